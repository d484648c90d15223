/*
 * Keeps a calendar view in step with the results window and answers its clicks. Resets of the
 * summary grid's model and finished runs mark the calendar stale; a zero-delay timer merges them
 * into one rebuild, done only while the view is visible. contentOf and personsOf find which source
 * the shown table belongs to, the last run or an open statistics file, and build the calendar from
 * it. A clicked day opens the details popup beside the mouse, and turning the wheel hides it.
 */
#include "calendar_commands.h"

#include "attendance_settings.h"
#include "calendar_workbook.h"
#include "person_details_popup.h"
#include "shown_results.h"
#include "statistics_file_edit.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QTimer>

#include <functional>

namespace {

// "2026年11月" from the first date the calendar shows.
QString monthLabelOf(const QStringList &dates)
{
    if (dates.isEmpty())
        return QString();
    const QString &first = dates.constFirst();
    // "2026-11-03" gives "2026" from the first four characters and "11" from the two after the
    // separator; a shorter string just yields shorter pieces.
    return first.left(4) + QStringLiteral("年") + first.mid(5, 2) + QStringLiteral("月");
}

} // namespace

CalendarCommands::CalendarCommands(ShownResults &shown, CalendarView &view)
    : QObject(&shown.window())
    , m_shown(shown)
    , m_view(view)
{
    connect(shown.grid().model(), &QAbstractItemModel::modelReset, this,
            &CalendarCommands::scheduleRefresh);
    connect(&shown, &ShownResults::runFinished, this, &CalendarCommands::scheduleRefresh);
    connect(&view, &CalendarView::dayClicked, this, &CalendarCommands::showDay);
    connect(&view, &CalendarView::wheelTurned, &shown, &ShownResults::hideDetails);
}

CalendarContent CalendarCommands::contentOf(const ShownResults &shownResults)
{
    CalendarContent content;
    const SummaryTable *shown = shownResults.shownTable();
    QString monthLabel;
    const AttendanceSettings &settings = shownResults.settings();
    // The settings-only period is replaced by one built with the run's records when the shown
    // table is that run's summary.
    CalendarPeriod period = CalendarWorkbook::periodOf(settings);
    // The pointer comparisons pick a source only when the shown table is exactly that source's
    // table; with neither, persons stay empty while dates are still built from the period.
    if (StatisticsRun *run = shownResults.lastRun(); shown && run && shown == &run->summary()) {
        content.persons = CalendarWorkbook::calendarOfRun(run->summary(), run->remarks(), run->records());
        monthLabel = run->records().monthLabel();
        period = CalendarWorkbook::periodOf(settings, run->records());
    } else if (StatisticsFileSession *session = shownResults.statisticsFile();
               shown && session && shown == &session->table()) {
        content.persons =
            AttendanceCalendar::ofStatisticsFile(session->table(), session->details(), session->workDates());
    }
    content.dates = AttendanceCalendar::columnDates(content.persons, period);
    AttendanceCalendar::markEmployment(content.persons, content.dates);
    content.holidayList = settings.text(QStringLiteral("节假日编辑框"));
    content.weekendList = settings.text(QStringLiteral("周末编辑框"));
    // The run's own month label is preferred; otherwise the first column date is used, and with no
    // dates the title is just "考勤月历".
    if (monthLabel.isEmpty())
        monthLabel = monthLabelOf(content.dates);
    content.title = monthLabel + QStringLiteral("考勤月历");
    return content;
}

// Each entry of `lists` from 1 to DetailLists fills that detail list for every person, with other
// values ignored: with lists {2}, every list but the second stays empty. Returns nothing when the
// shown table belongs to neither source.
QList<PersonCalendar> CalendarCommands::personsOf(const ShownResults &shownResults, const QList<int> &lists)
{
    const SummaryTable *shown = shownResults.shownTable();
    const SummaryTable *table = nullptr;
    std::function<QString(int person, int list)> detail;
    if (StatisticsRun *run = shownResults.lastRun(); shown && run && shown == &run->summary()) {
        table = &run->summary();
        const RemarkTexts *remarks = &run->remarks();
        detail = [remarks](int p, int c) { return remarks->entry(RemarkCategory(c), p).detail; };
    } else if (StatisticsFileSession *session = shownResults.statisticsFile();
               shown && session && shown == &session->table()) {
        table = &session->table();
        const StatisticsDetails *details = &session->details();
        detail = [details](int p, int c) { return details->cell(p, c).details; };
    }
    if (!table)
        return {};
    // The lambda refers to the local `lists` and `detail`, so ofTable must use it before returning
    // and never keep it.
    return AttendanceCalendar::ofTable(*table, [&lists, &detail](int p) {
        QStringList details(AttendanceCalendar::DetailLists);
        for (int c : lists) {
            if (c >= 1 && c <= AttendanceCalendar::DetailLists)
                details[c - 1] = detail(p, c);
        }
        return details;
    });
}

void CalendarCommands::refresh()
{
    // Cleared before rebuilding, so a change signalled during setContent marks it stale again.
    m_stale = false;
    m_view.setContent(currentContent());
}

void CalendarCommands::scheduleRefresh()
{
    m_stale = true;
    // Several signals in one pass of the event loop queue a single rebuild; while the view is
    // hidden, the stale mark simply stays set.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        if (m_stale && m_view.isVisible())
            refresh();
    });
}

void CalendarCommands::showDay(int row, const QString &date, const QPoint &globalPosition)
{
    PersonDetailsPopup *popup = m_shown.detailsPopup();
    const PersonCalendar *person = m_view.model()->person(row);
    if (!popup || !person)
        return;
    // A date without records gives an empty day, which is shown with a "no records for this day"
    // line instead of entries.
    const CalendarDay day = person->days.value(date);
    PersonDetails details;
    details.title = person->name;
    details.text = QStringLiteral("\r\n") + date + QStringLiteral("\r\n\r\n");
    if (day.isEmpty())
        details.text += QStringLiteral("没有这一天的考勤记录。");
    for (const CalendarEntry &entry : day.entries) {
        details.text += entry.text + QStringLiteral("\r\n\r\n");
        details.entries.append({entry.text, entry.photoPart});
    }
    // Placed beside the mouse as for a grid cell.
    popup->move(globalPosition + QPoint(3, 46));
    popup->showContent(details);
}
