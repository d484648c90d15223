/*
 * Connects the exceptions view, its approvals table and the summary grid's model to the window's
 * shown results. A model reset or a finished run schedules one deferred refresh. That refresh
 * rebuilds the view from the calendar content when the view is visible, and otherwise recomputes
 * only the late and early minutes that the grid's tooltips read from m_minutes. Settling and
 * editing approvals work only on a finished run's summary: they change the month's stored
 * approvals, save them, then have the sheet run again.
 */
#include "exception_commands.h"

#include "approvals_table.h"
#include "approvals_template.h"

#include "calendar_commands.h"
#include "person_details_popup.h"
#include "shell_integration.h"
#include "shown_results.h"
#include "statistics_file_edit.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QTimer>

#include <algorithm>

#include <optional>

namespace {

// Grid columns whose tooltips show the late and early minutes; every other column gets none.
constexpr int kLateColumn = 10;
constexpr int kEarlyLeaveColumn = 11;
// The kind whose span comes from checkInSpan; every other kind is given the leave span.
const QString kMakeUp = QStringLiteral("补卡");

// The name as a sheet writes it: the run spaces two-character names out
// ("张  三"), an approval names the person as HR does ("张三").
QString sheetName(const QString &formatted)
{
    // Only a four-character name with exactly two spaces in the middle is joined; any other length
    // or middle is returned unchanged.
    if (formatted.size() == 4 && formatted.mid(1, 2) == QStringLiteral("  "))
        return formatted.left(1) + formatted.right(1);
    return formatted;
}

} // namespace

ExceptionCommands::ExceptionCommands(ShownResults &shown, ExceptionsView &view)
    : QObject(&shown.window())
    , m_shown(shown)
    , m_view(view)
{
    // Both signals can fire around one change; scheduleRefresh merges them into a single refresh.
    connect(shown.grid().model(), &QAbstractItemModel::modelReset, this, &ExceptionCommands::scheduleRefresh);
    connect(&shown, &ShownResults::runFinished, this, &ExceptionCommands::scheduleRefresh);
    connect(&view, &ExceptionsView::exceptionClicked, this, &ExceptionCommands::showException);
    connect(&view, &ExceptionsView::settleRequested, this, &ExceptionCommands::settle);
    connect(view.approvalsTable(), &ApprovalsTable::listEdited, this, &ExceptionCommands::replaceApprovals);
    connect(view.approvalsTable(), &ApprovalsTable::templateRequested, this, &ExceptionCommands::writeTemplate);
    // The model asks this object for tooltips, so their text is only as current as m_minutes is
    // for the table shown.
    shown.grid().model()->setToolTipSource([this](int row, int column) { return cellToolTip(row, column); });
}

ExceptionRules ExceptionCommands::currentRules() const
{
    const SummaryTable *shown = m_shown.shownTable();
    StatisticsRun *run = m_shown.lastRun();
    // Named persons only count when the grid shows the last run's own summary; a reopened
    // statistics file or any other table gets an empty list.
    const bool showingRun = shown && run && shown == &run->summary();
    return ExceptionRules::fromSettings(m_shown.settings(), showingRun ? run->namedPersons() : NamedPersons());
}

ApprovalOutcome ExceptionCommands::currentApprovals() const
{
    const SummaryTable *shown = m_shown.shownTable();
    // The run is checked first, then the statistics file session; a table belonging to neither
    // gets an empty outcome.
    if (StatisticsRun *run = m_shown.lastRun(); shown && run && shown == &run->summary())
        return run->approvalOutcome();
    if (StatisticsFileSession *session = m_shown.statisticsFile(); shown && session && shown == &session->table())
        return session->approvals();
    return ApprovalOutcome();
}

QString ExceptionCommands::settleMonth() const
{
    const SummaryTable *shown = m_shown.shownTable();
    StatisticsRun *run = m_shown.lastRun();
    // Settling needs the shown table to be the last run's summary, no run in progress, and that
    // run in the finished state. Any other case yields an empty month, which canSettle and both
    // saving slots treat as a refusal.
    if (!shown || !run || shown != &run->summary() || m_shown.runActive()
        || m_shown.runState() != StatisticsRun::finishedState())
        return QString();
    return run->records().monthLabel();
}

bool ExceptionCommands::canSettle() const
{
    return !settleMonth().isEmpty();
}

void ExceptionCommands::refresh()
{
    const CalendarContent content = CalendarCommands::contentOf(m_shown);
    const ExceptionRules rules = currentRules();
    const ApprovalOutcome approvals = currentApprovals();
    // The minutes and the view's list come from the same content and rules, so tooltips and the
    // view agree after a refresh.
    m_minutes = MonthExceptions::minutesOf(content.persons, rules);
    m_view.setExceptions(MonthExceptions::of(content.persons, rules, approvals));
    const bool settling = canSettle();
    m_view.setSettlingEnabled(settling);
    ApprovalsTable *table = m_view.approvalsTable();
    // Editing follows the same condition as settling, since a save needs a month to store the list
    // under.
    table->setEditingEnabled(settling);
    table->setList(approvals.list, approvals.verdicts);
}

void ExceptionCommands::settle(const QList<MonthException> &exceptions, const QString &kind)
{
    const QString month = settleMonth();
    if (month.isEmpty() || exceptions.isEmpty())
        return;
    UserFeedback &feedback = m_shown.feedback();
    // The stored list is loaded afresh rather than taken from the shown outcome; an empty optional
    // stops here without saving anything.
    const std::optional<ApprovalList> stored = ApprovalStore::load(m_shown.services().dataFolder, month, feedback);
    if (!stored)
        return;
    ApprovalList list = *stored;
    const ExceptionRules rules = currentRules();
    bool added = false;
    for (const MonthException &e : exceptions) {
        const SettlementSpan span =
            kind == kMakeUp ? MonthExceptions::checkInSpan(e, rules) : MonthExceptions::leaveSpan(e);
        // An exception for which no span can be derived is skipped.
        if (span.from.isEmpty())
            continue;
        Approval a;
        a.name = sheetName(e.name);
        a.department = e.department;
        a.kind = kind;
        a.from = span.from;
        a.to = span.to;
        a.note = QStringLiteral("异常登记：") + MonthExceptions::description(e);
        // Two exceptions of one half (a missing check-in and a late arrival)
        // are settled by one leave.
        const bool known = std::any_of(list.entries.cbegin(), list.entries.cend(), [&a](const Approval &b) {
            return b.name == a.name && b.department == a.department && b.kind == a.kind && b.from == a.from
                   && b.to == a.to;
        });
        // A match with an entry already in the list is skipped, so settling the same exception
        // twice adds nothing.
        if (known)
            continue;
        a.line = int(list.entries.size()) + 1;
        list.entries.append(a);
        added = true;
    }
    // Nothing is saved or run again when every exception was skipped or already known; a failed
    // save also leaves the shown results as they are.
    if (!added || !ApprovalStore::save(m_shown.services().dataFolder, month, list, feedback))
        return;
    m_shown.rerunCurrentSheet();
}

void ExceptionCommands::replaceApprovals(const ApprovalList &list)
{
    const QString month = settleMonth();
    // While the shown table cannot settle, edits are dropped, not saved.
    if (month.isEmpty())
        return;
    if (!ApprovalStore::save(m_shown.services().dataFolder, month, list, m_shown.feedback()))
        return;
    m_shown.rerunCurrentSheet();
}

void ExceptionCommands::writeTemplate()
{
    const WindowServices &services = m_shown.services();
    const QString folder = services.dialogs.chooseFolder(&m_shown.window(), QStringLiteral("审批记录模板保存在什么地方？"));
    // A cancelled folder choice writes nothing.
    if (folder.isEmpty())
        return;
    const QString path = writeApprovalsTemplate(folder, m_shown.feedback());
    // The folder is opened only when a non-empty path shows the template was written.
    if (!path.isEmpty())
        services.shell.openPath(folder);
}

void ExceptionCommands::scheduleRefresh()
{
    // A refresh already queued covers this request as well.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // The zero-delay timer runs once control returns to the event loop, after the table change
    // that triggered it. The flag is cleared first, so a request made during the refresh queues
    // another one.
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        // Showing the view rebuilds its list; until then only the grid's
        // tooltips need anything, and they need the late and early lists
        // alone. The whole month's calendar and exceptions of a large sheet
        // would take seconds after every run.
        // The view is hidden unless it is the one the window shows.
        if (!m_view.isHidden())
            refresh();
        else
            m_minutes = MonthExceptions::minutesOf(
                CalendarCommands::personsOf(m_shown,
                                            {int(RemarkCategory::Late), int(RemarkCategory::EarlyLeave)}),
                currentRules());
    });
}

LatenessMinutes ExceptionCommands::minutesOfRow(int row) const
{
    // Rows above FirstPersonRow or past the list get QList::value's default-constructed value.
    return m_minutes.value(row - SummaryTable::FirstPersonRow);
}

QString ExceptionCommands::cellToolTip(int row, int column) const
{
    if (row < SummaryTable::FirstPersonRow || (column != kLateColumn && column != kEarlyLeaveColumn))
        return QString();
    const int index = row - SummaryTable::FirstPersonRow;
    // A row beyond the computed persons, such as one before the first refresh has run, has no
    // tooltip.
    if (index >= m_minutes.size())
        return QString();
    const LatenessMinutes minutes = m_minutes.at(index);
    return column == kLateColumn ? QStringLiteral("迟到共 %1 分钟").arg(minutes.late)
                                 : QStringLiteral("早退共 %1 分钟").arg(minutes.early);
}

void ExceptionCommands::showException(const MonthException &exception, const QPoint &globalPosition)
{
    PersonDetailsPopup *popup = m_shown.detailsPopup();
    if (!popup)
        return;
    PersonDetails details;
    details.title = exception.name;
    details.text = QStringLiteral("\r\n") + exception.date + QStringLiteral("  ")
                   + MonthExceptions::description(exception) + QStringLiteral("\r\n\r\n") + exception.text
                   + QStringLiteral("\r\n\r\n");
    // The exception's own text and photo part become the single entry the pop-up shows.
    details.entries.append({exception.text, exception.photoPart});
    // Placed beside the mouse as for a grid cell.
    popup->move(globalPosition + QPoint(3, 46));
    popup->showContent(details);
}
