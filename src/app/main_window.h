// The program's only window: the three command buttons and the title strip
// over either the settings page or the grid view, the menus, where the
// import's files come from (file argument, dialog, drop or the shell), the
// enabling of the commands around imports and exports, and the close
// procedure with its questions.
//
// The import lives in ImportCommands; the commands on the results (search,
// photo viewer, export, statistics files; the calendar; the exceptions) in
// ResultCommands, CalendarCommands and ExceptionCommands. The window creates
// them side by side and hands each ShownResults, the state of the results it
// shows (the details pop-up and the reopened statistics file among it),
// through which they hear the export button, the search entries, statistics
// files, edits of them and finished runs, and ask for beginExport(),
// finishExport(), setSaveChangesPending(), showStatisticsTable(),
// rerunCurrentSheet() and the steps of an import; they never see the window
// itself nor each other.
#pragma once

#include "attendance_settings.h"
#include "scheme_store.h"
#include "user_feedback.h"
#include "window_services.h"

#include <QMainWindow>

#include <memory>

class QAction;
class CalendarCommands;
class CalendarView;
class ExceptionCommands;
class ExceptionsView;
class ImportCommands;
struct ImportEnd;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ResultCommands;
class RosterView;
class SettingsPage;
class ShownResults;
class StatisticsRun;
class SummaryGrid;
class SummaryTable;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const WindowServices &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString baseCaption();

    AttendanceSettings &settings() { return m_settings; }
    SchemeStore &schemes() { return m_schemes; }
    SettingsPage *settingsPage() const { return m_settingsPage; }
    SummaryGrid *grid() const { return m_grid; }
    // The month calendar beside the grid (the "月历" button); the grid is shown first.
    CalendarView *calendarView() const { return m_calendar; }
    CalendarCommands *calendarCommands() const { return m_calendarCommands; }
    bool calendarShown() const;
    // The month's open exceptions (the "异常" button), shown instead of the grid.
    ExceptionsView *exceptionsView() const { return m_exceptions; }
    ExceptionCommands *exceptionCommands() const { return m_exceptionCommands; }
    RosterView *rosterView() const { return m_roster; }
    bool rosterShown() const;
    bool exceptionsShown() const;
    // The last run whose results the grid shows; nullptr before the first.
    StatisticsRun *lastRun() const { return m_run.get(); }
    QString dataFolder() const { return m_services.dataFolder; }
    const WindowServices &services() const { return m_services; }
    // The first file of the last import (or the statistics file shown), and
    // all of them when the import read several.
    QString currentFile() const { return m_currentFile; }
    QStringList currentFiles() const { return m_currentFiles; }
    QString runState() const;
    bool settingsLoaded() const { return m_settingsLoaded; }
    bool settingsPageShown() const { return m_settingsShown; }
    bool runActive() const;
    // The close procedure has let the program end.
    bool closeAccepted() const { return m_closeAccepted; }
    // The feedback a statistics run or another long action reports through:
    // messages as boxes, progress into the progress bar and the caption.
    UserFeedback &runFeedback();
    ResultCommands *resultCommands() const { return m_results; }
    ImportCommands *importCommands() const { return m_imports; }
    ShownResults *shownResults() const { return m_shown; }

public Q_SLOTS:
    // The first settings load (normally 6000 ms after start).
    void initialise();
    void toggleSettingsPage();
    // The import command: the first pending file, else the file dialog.
    void importCheckInSheet();
    // Replaces the pending-file list by `path` and imports it.
    void importFile(const QString &path);
    // Imports the sheet shown once more (the month's approvals changed);
    // its success is told by the status line alone.
    void rerunCurrentSheet();
    // The same with several files, read one after another as one sheet.
    void importFiles(const QStringList &paths);
    // Files opened from the shell while the program runs (a later start
    // handed them over): the window comes to the front and imports them,
    // at once or, before the first settings load, as the program's arguments.
    void openFromShell(const QStringList &paths);
    void print();
    void printPreview();
    // Shows the month calendar (true) or the summary grid (false) in the grid view.
    void showCalendar(bool shown);
    // Shows the month's exceptions (true) or the summary grid (false).
    void showExceptions(bool shown);
    // Shows the roster kept in the data folder (true) or the summary grid (false).
    void showRoster(bool shown);
    void createDesktopShortcut();
    void removeContextEntry();
    // The close procedure (close box, leaving the settings page).
    void requestClose();
    // "退出": the close procedure's questions from either view; the
    // program ends unless one is cancelled.
    void exitProgram();

    // Button rules of an export run or a write back (ResultCommands asks for
    // these through ShownResults).
    void beginExport();
    void finishExport(bool completed);
    // After an edit of a reopened statistics file the export button offers
    // "保存修改"; a successful write back takes it away again.
    void setSaveChangesPending(bool pending);
    // Shows a table that does not come from a run (a reopened statistics
    // file): its counts up to `editBound` may be edited, each edit is handed
    // to ShownResults::statisticsCellEdited().
    void showStatisticsTable(SummaryTable *table, const QString &path, int editBound);

Q_SIGNALS:
    // The export button, as its caption says; passed on to ShownResults.
    void exportRequested();
    void saveChangesRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class WindowFeedback;

    void buildCommandRow(QWidget *central);
    void buildGridView();
    void buildMenus();
    void showPopupMenu(const QPoint &globalPosition);
    // Greys out the menu entries that could not act now and says why.
    void updateMenuEntries();
    QString busyReason() const;
    // Why a command button is greyed out, empty while it is enabled.
    QString disabledReason(const QPushButton *button) const;
    void refreshButtonTips();
    void applyLoad(const SchemeLoad &load);
    void resetGrid(int zoom);
    void showSettingsPage();
    // `hint`: with the zoom hint, as when the clerk leaves the page.
    void leaveSettingsPage(bool hint = true);
    void setMaximiseBox(bool enabled);
    void restoreCommandButtons();
    // The steps of an import (ImportCommands asks for them through
    // ShownResults): the commands greyed out, the end before any run, the
    // export of the run shown first, the status line of a run about to
    // start, and the end of the run with the run that replaces the results.
    void beginImport();
    void cancelImport(bool exportKept);
    void exportBeforeImport(const QStringList &paths);
    void showImportStarting(const QStringList &paths);
    void finishImport(const ImportEnd &end);
    bool startedWithStatisticsFile() const;
    // Shows `view` (or, `shown` false, the grid) with its button checked and
    // the others not; false when it was so already.
    bool switchResultView(QWidget *view, QPushButton *button, bool shown);
    void editCell(int row, int column, const QString &newText);
    void replaceRun(std::unique_ptr<StatisticsRun> run);
    void removeRunFolder(const StatisticsRun *run);
    void restartProgram();
    void updateGridEditing();
    // A reopened statistics file with corrections not saved yet is on screen.
    bool hasUnsavedCorrections() const;
    // An export or a write back is running.
    bool exporting() const;
    // The questions of the close procedure from the grid view, and the end.
    void closeAfterQuestions();
    void showFirstRows();

    WindowServices m_services;
    std::unique_ptr<WindowFeedback> m_feedback;
    AttendanceSettings m_settings;
    SchemeStore m_schemes;

    SettingsPage *m_settingsPage = nullptr;
    SummaryGrid *m_grid = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_gridView = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_titleStrip = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QMenu *m_popup = nullptr;
    QList<QAction *> m_importEntries;
    QList<QAction *> m_settingsEntries;
    QList<QAction *> m_searchEntries;
    QAction *m_exitEntry = nullptr;
    ShownResults *m_shown = nullptr; // the run state and the last run live here
    ResultCommands *m_results = nullptr;
    QStackedWidget *m_resultViews = nullptr;
    CalendarView *m_calendar = nullptr;
    CalendarCommands *m_calendarCommands = nullptr;
    QPushButton *m_calendarButton = nullptr;
    ExceptionsView *m_exceptions = nullptr;
    ExceptionCommands *m_exceptionCommands = nullptr;
    ImportCommands *m_imports = nullptr;
    QPushButton *m_exceptionsButton = nullptr;
    RosterView *m_roster = nullptr;
    QPushButton *m_rosterButton = nullptr;

    std::unique_ptr<StatisticsRun> m_run;
    std::unique_ptr<SummaryTable> m_blankTable;
    QString m_currentFile;
    QStringList m_currentFiles;
    bool m_settingsLoaded = false;
    bool m_settingsShown = false;
    bool m_argumentsPending = true; // the program arguments wait for the first leave of the settings page
    SummaryTable *m_statisticsTable = nullptr;
    int m_statisticsEditBound = 2;
    bool m_inCloseEvent = false;
    bool m_closeAccepted = false;
    bool m_quietSuccess = false; // the run's success message is left out
    QStringList m_importAfterExport; // imported once the export asked for before it has completed
    bool m_exportEnabledBeforeImport = false;
    QString m_statusBeforeImport;
};
