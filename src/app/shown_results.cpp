/*
 * Tracks what the summary grid shows: a finished statistics run or an opened statistics-file
 * session. It tells them apart by comparing the grid model's table pointer with each one's own
 * table. It also holds the details popup and saves the session's corrections. A newly imported run
 * is handed to importFinishing listeners, who may take it with takeNewRun during the signal.
 */
#include "shown_results.h"

#include "person_details_popup.h"
#include "statistics_file_edit.h"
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

ShownResults::~ShownResults() = default;

SummaryTable *ShownResults::shownTable() const
{
    return m_grid.model()->table();
}

bool ShownResults::showsRun() const
{
    const SummaryTable *shown = shownTable();
    // Only pointer identity counts; another table with the same content is not the run.
    return shown && m_run && shown == &m_run->summary();
}

PersonDetailsPopup *ShownResults::detailsPopup() const
{
    return m_popup;
}

void ShownResults::setDetailsPopup(PersonDetailsPopup *popup)
{
    m_popup = popup;
}

void ShownResults::hideDetails()
{
    if (m_popup)
        m_popup->hide();
}

void ShownResults::setStatisticsFile(std::unique_ptr<StatisticsFileSession> session,
                                     const RemarkTexts &remarks)
{
    m_sessionRemarks = remarks;
    m_session = std::move(session);
}

bool ShownResults::showsStatisticsFile() const
{
    const SummaryTable *shown = shownTable();
    return shown && m_session && shown == &m_session->table();
}

bool ShownResults::hasUnsavedCorrections() const
{
    return showsStatisticsFile() && m_session->hasUnsavedEdits();
}

bool ShownResults::saveChangesNow()
{
    // While an export runs nothing is written and false is returned. With no session or no unsaved
    // edits there is nothing to do, and true is returned.
    if (m_exporting || !m_session || !m_session->hasUnsavedEdits())
        return !m_exporting;
    // On the window's thread: the caller goes on only once they are saved.
    // The caller greys "保存修改" out once they are.
    return m_session->writeBack(m_feedback);
}

void ShownResults::finishImport(std::unique_ptr<StatisticsRun> run, const ImportEnd &end)
{
    // The run is kept only while the signal is delivered; a run that no listener took is destroyed
    // by reset.
    m_newRun = std::move(run);
    Q_EMIT importFinishing(end);
    m_newRun.reset();
}

std::unique_ptr<StatisticsRun> ShownResults::takeNewRun()
{
    return std::move(m_newRun);
}
