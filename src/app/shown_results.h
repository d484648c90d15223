// The results the main window shows, as the commands on them see it: the
// grid and the table in it, the last run behind it, the reopened statistics
// file, the details pop-up beside them, the run state, whether a run or an
// export is busy, and the settings, services and feedback they work with.
// The window owns it, keeps it current and announces through it what the
// clerk asked for (export, "保存修改", search, a statistics file, an edit of
// one); the commands ask the window through it for what only the window does
// (the buttons around an import or an export, "保存修改" pending, showing a
// statistics file's table or a run's, running the sheet again). So the
// commands know this object, not the window nor each other, and the window
// only wires them together.
#pragma once

#include "remark_texts.h"
#include "window_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AttendanceSettings;
class PersonDetailsPopup;
class StatisticsFileSession;
class StatisticsRun;
class SummaryGrid;
class SummaryTable;
class QWidget;
class UserFeedback;

// How the run of an import ended, for the window's buttons, status line and
// settings page.
struct ImportEnd
{
    QStringList paths;      // the files read, the first as the current one
    bool succeeded = false; // the run completed
    // No corrections were saved before the run: when the run does not
    // replace the results shown, the export button is as before the import.
    bool exportKept = true;
    bool settingsChanged = false; // the run took the period or the weekend days from the sheet
};

class ShownResults : public QObject
{
    Q_OBJECT

public:
    // All of them must outlive this object; `window` is the parent of the
    // commands' dialogs and windows.
    ShownResults(QWidget &window, SummaryGrid &grid, AttendanceSettings &settings, const WindowServices &services,
                 UserFeedback &feedback, QObject *parent = nullptr);
    ~ShownResults() override;

    QWidget &window() const { return m_window; }
    SummaryGrid &grid() const { return m_grid; }
    // The table the grid shows; nullptr for none.
    SummaryTable *shownTable() const;
    AttendanceSettings &settings() const { return m_settings; }
    const WindowServices &services() const { return m_services; }
    // The feedback of the window: message boxes, the progress bar, the caption.
    UserFeedback &feedback() const { return m_feedback; }

    // The last run whose results the grid shows (or showed); nullptr before the first.
    StatisticsRun *lastRun() const { return m_run; }
    // The grid shows the last run's table.
    bool showsRun() const;
    // "正在导入" or "导入完成" (StatisticsRun's states), empty before the first.
    QString runState() const { return m_runState; }
    // An import is running.
    bool runActive() const { return m_runActive; }
    // An export or a write back is running.
    bool exporting() const { return m_exporting; }
    // A count of the last run was corrected in the grid since the run or
    // its last completed export: the corrections its export would save.
    bool runCorrected() const { return m_runCorrected; }
    // The run shown has grid corrections its last export (if any) does not hold.
    bool hasUnexportedRunCorrections() const { return m_runCorrected && showsRun(); }

    // The details pop-up that follows the grid cursor and shows a clicked
    // calendar day or exception; nullptr before the first settings load.
    // ResultCommands creates it and hands it over.
    PersonDetailsPopup *detailsPopup() const;
    void setDetailsPopup(PersonDetailsPopup *popup);
    void hideDetails();

    // The reopened statistics file, nullptr before the first, and the detail
    // texts behind its table.
    StatisticsFileSession *statisticsFile() const { return m_session.get(); }
    const RemarkTexts &statisticsFileRemarks() const { return m_sessionRemarks; }
    // Takes the place of the file before; the grid must have left its table.
    void setStatisticsFile(std::unique_ptr<StatisticsFileSession> session, const RemarkTexts &remarks);
    // The grid shows the reopened file's table.
    bool showsStatisticsFile() const;
    // A reopened statistics file with corrections not saved yet is on screen.
    bool hasUnsavedCorrections() const;
    // Saves the corrections of the reopened statistics file before anything
    // replaces it; false when they could not be saved (the message said why)
    // or an export or a write back is running.
    bool saveChangesNow();

    // Kept current by the window; the run state and whether a run is
    // active by the import.
    void setLastRun(StatisticsRun *run) { m_run = run; }
    void setRunState(const QString &state) { m_runState = state; }
    void setRunActive(bool active) { m_runActive = active; }
    void setExporting(bool exporting) { m_exporting = exporting; }
    void setRunCorrected(bool corrected) { m_runCorrected = corrected; }

    // Asked of the window by the commands; done when these return.
    void beginExport() { Q_EMIT exportBeginning(); }
    void finishExport(bool completed) { Q_EMIT exportFinishing(completed); }
    void setSaveChangesPending(bool pending) { Q_EMIT saveChangesPendingSet(pending); }
    void showStatisticsTable(SummaryTable *table, const QString &path, int editBound)
    {
        Q_EMIT statisticsTableShown(table, path, editBound);
    }
    void rerunCurrentSheet() { Q_EMIT sheetRerunWanted(); }
    // Asked of the window by the import (ImportCommands), which tracks the
    // run state itself: the commands greyed out while it goes on; the end
    // before any run; the export of the run shown, `paths` imported once it
    // has completed; the status line and the progress bar of a run about to
    // start; the end of the run, whose `run` (when there is one) replaces
    // the results shown.
    void beginImport() { Q_EMIT importBeginning(); }
    void cancelImport(bool exportKept) { Q_EMIT importCancelled(exportKept); }
    void exportBeforeImport(const QStringList &paths) { Q_EMIT exportBeforeImportWanted(paths); }
    void showImportStarting(const QStringList &paths) { Q_EMIT importStarting(paths); }
    void finishImport(std::unique_ptr<StatisticsRun> run, const ImportEnd &end);
    // The run finishImport() handed over, for the window to keep.
    std::unique_ptr<StatisticsRun> takeNewRun();

Q_SIGNALS:
    // From the window to the commands; a statistics file and a finished run
    // come from the import.
    void initialised();
    void exportRequested();
    void saveChangesRequested();
    void searchRequested();
    void statisticsFileRequested(const QString &path);
    void statisticsCellEdited(int row, int column, const QString &oldText, const QString &newText);
    void runFinished(bool succeeded);

    // From the commands to the window (see the functions above).
    void exportBeginning();
    void exportFinishing(bool completed);
    void saveChangesPendingSet(bool pending);
    void statisticsTableShown(SummaryTable *table, const QString &path, int editBound);
    void sheetRerunWanted();
    void importBeginning();
    void importCancelled(bool exportKept);
    void exportBeforeImportWanted(const QStringList &paths);
    void importStarting(const QStringList &paths);
    void importFinishing(const ImportEnd &end);

private:
    QWidget &m_window;
    SummaryGrid &m_grid;
    AttendanceSettings &m_settings;
    WindowServices m_services;
    UserFeedback &m_feedback;
    StatisticsRun *m_run = nullptr;
    QString m_runState;
    bool m_runActive = false;
    bool m_exporting = false;
    bool m_runCorrected = false;
    QPointer<PersonDetailsPopup> m_popup;
    std::unique_ptr<StatisticsFileSession> m_session;
    RemarkTexts m_sessionRemarks;
    std::unique_ptr<StatisticsRun> m_newRun;
};
