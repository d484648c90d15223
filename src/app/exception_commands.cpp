#include "exception_commands.h"

#include "calendar_commands.h"
#include "main_window.h"
#include "person_details_popup.h"
#include "result_commands.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QTimer>

namespace {

constexpr int kLateColumn = 10;
constexpr int kEarlyLeaveColumn = 11;

} // namespace

ExceptionCommands::ExceptionCommands(MainWindow &window, ResultCommands &results, CalendarCommands &calendar,
                                     ExceptionsView &view)
    : QObject(&window)
    , m_window(window)
    , m_results(results)
    , m_calendar(calendar)
    , m_view(view)
{
    connect(window.grid()->model(), &QAbstractItemModel::modelReset, this, &ExceptionCommands::scheduleRefresh);
    connect(&window, &MainWindow::runFinished, this, &ExceptionCommands::scheduleRefresh);
    connect(&view, &ExceptionsView::exceptionClicked, this, &ExceptionCommands::showException);
    window.grid()->model()->setToolTipSource([this](int row, int column) { return cellToolTip(row, column); });
}

ExceptionRules ExceptionCommands::currentRules() const
{
    const SummaryTable *shown = m_window.grid()->model()->table();
    StatisticsRun *run = m_window.lastRun();
    const bool showingRun = shown && run && shown == &run->summary();
    return ExceptionRules::fromSettings(m_window.settings(), showingRun ? run->namedPersons() : NamedPersons());
}

void ExceptionCommands::refresh()
{
    const CalendarContent content = m_calendar.currentContent();
    const ExceptionRules rules = currentRules();
    m_minutes = MonthExceptions::minutesOf(content.persons, rules);
    m_view.setExceptions(MonthExceptions::of(content.persons, rules));
}

void ExceptionCommands::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

LatenessMinutes ExceptionCommands::minutesOfRow(int row) const
{
    return m_minutes.value(row - SummaryTable::FirstPersonRow);
}

QString ExceptionCommands::cellToolTip(int row, int column) const
{
    if (row < SummaryTable::FirstPersonRow || (column != kLateColumn && column != kEarlyLeaveColumn))
        return QString();
    const int index = row - SummaryTable::FirstPersonRow;
    if (index >= m_minutes.size())
        return QString();
    const LatenessMinutes minutes = m_minutes.at(index);
    return column == kLateColumn ? QStringLiteral("迟到共 %1 分钟").arg(minutes.late)
                                 : QStringLiteral("早退共 %1 分钟").arg(minutes.early);
}

void ExceptionCommands::showException(const MonthException &exception, const QPoint &globalPosition)
{
    PersonDetailsPopup *popup = m_results.detailsPopup();
    if (!popup)
        return;
    PersonDetails details;
    details.title = exception.name;
    details.text = QStringLiteral("\r\n") + exception.date + QStringLiteral("  ")
                   + MonthExceptions::description(exception) + QStringLiteral("\r\n\r\n") + exception.text
                   + QStringLiteral("\r\n\r\n");
    details.entries.append({exception.text, exception.photoPart});
    // Placed beside the mouse as for a grid cell.
    popup->move(globalPosition + QPoint(3, 46));
    popup->showContent(details);
}
