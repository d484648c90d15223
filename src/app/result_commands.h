// The commands that work on the results the main window shows: the person
// details pop-up that follows the grid cursor, the name search, the photo
// viewer, the export of a finished run and the reopened statistics file with
// its corrections and "保存修改". The export and the write back run on a
// worker thread; everything they report, and the department choice, is
// handed to the window's thread. They know the window only as ShownResults.
#pragma once

#include "remark_texts.h"
#include "window_services.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class NameSearch;
class PersonDetailsPopup;
class PhotoViewer;
class QThread;
class ShownResults;
class StatisticsFileSession;
class SummaryTable;
class UserFeedback;

class ResultCommands : public QObject
{
    Q_OBJECT

public:
    // Messages go through the window's feedback (message boxes, progress
    // bar, caption); `shown` must outlive this object.
    explicit ResultCommands(ShownResults &shown);
    ~ResultCommands() override;

    // Created once the first settings load is done; nullptr before.
    PersonDetailsPopup *detailsPopup() const { return m_popup; }
    PhotoViewer *photoViewer() const { return m_viewer; }
    // The reopened statistics file, nullptr before the first.
    StatisticsFileSession *statisticsFile() const { return m_session.get(); }
    // An export or a write back is running on its worker thread.
    bool workerRunning() const { return m_worker != nullptr; }

    // A message is about to be shown / was closed: the photo viewer must not
    // stay on top of it meanwhile.
    bool lowerViewer();
    void raiseViewer();

    // Saves the corrections of the reopened statistics file before anything
    // replaces it; false when they could not be saved (the message said why).
    bool saveChangesNow();

    // Waits for a running worker, still serving what it hands to this thread.
    void finishWorker();

private:
    void createWindows();
    void showDetails(int row, int column);
    void hideDetails();
    void search();
    void showFoundPerson(int row);
    void startExport();
    void openStatisticsFile(const QString &path);
    void editStatisticsCell(int row, int column, const QString &oldText, const QString &newText);
    // The workbook a correction goes to when none lies beside the file.
    QString pickWorkbook();
    void saveChanges();
    // The detail texts behind the table the grid shows, nullptr for none.
    const RemarkTexts *remarksOfShownTable() const;
    void startWorker(std::function<bool(UserFeedback &)> job, std::function<void(bool)> done);

    ShownResults &m_shown;
    WindowServices m_services;
    UserFeedback &m_feedback;

    PersonDetailsPopup *m_popup = nullptr;
    PhotoViewer *m_viewer = nullptr;
    NameSearch *m_search = nullptr;
    QPoint m_mouse;
    bool m_mouseKnown = false;

    std::unique_ptr<StatisticsFileSession> m_session;
    RemarkTexts m_sessionRemarks;

    QThread *m_worker = nullptr;
};
