// The results the main window shows, as the commands on them see it: the
// grid and the table in it, the last run behind it, the run state, whether a
// run or an export is busy, and the settings, services and feedback they
// work with. The window owns it, keeps it current and announces through it
// what the clerk asked for (export, "保存修改", search, a statistics file,
// an edit of one); the commands ask the window through it for what only the
// window does (the buttons around an export, "保存修改" pending, showing a
// statistics file's table, running the sheet again). So the commands know
// this object, not the window, and the window only wires them together.
#pragma once

#include "window_services.h"

#include <QObject>
#include <QString>

class AttendanceSettings;
class StatisticsRun;
class SummaryGrid;
class SummaryTable;
class QWidget;
class UserFeedback;

class ShownResults : public QObject
{
    Q_OBJECT

public:
    // All of them must outlive this object; `window` is the parent of the
    // commands' dialogs and windows.
    ShownResults(QWidget &window, SummaryGrid &grid, AttendanceSettings &settings, const WindowServices &services,
                 UserFeedback &feedback, QObject *parent = nullptr);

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

    // Kept current by the window.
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

Q_SIGNALS:
    // From the window to the commands.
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
};
