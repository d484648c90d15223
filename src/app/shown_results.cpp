#include "shown_results.h"

#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table_model.h"

ShownResults::ShownResults(QWidget &window, SummaryGrid &grid, AttendanceSettings &settings,
                           const WindowServices &services, UserFeedback &feedback, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_grid(grid)
    , m_settings(settings)
    , m_services(services)
    , m_feedback(feedback)
{
}

SummaryTable *ShownResults::shownTable() const
{
    return m_grid.model()->table();
}

bool ShownResults::showsRun() const
{
    const SummaryTable *shown = shownTable();
    return shown && m_run && shown == &m_run->summary();
}
