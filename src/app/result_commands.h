// The commands that work on the results the main window shows: the person
// details pop-up that follows the grid cursor, the name search, the photo
// viewer, the export of a finished run and the reopening of a statistics
// file with its corrections and "保存修改". The pop-up and the reopened file
// are kept in ShownResults, where the calendar and exception commands find
// them too. The export and the write back run on a worker thread;
// everything they report, and the department choice, is handed to the
// window's thread. They know the window only as ShownResults.
#pragma once

#include "window_services.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class NameSearch;
class PhotoViewer;
class QThread;
class RemarkTexts;
class ShownResults;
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
    PhotoViewer *photoViewer() const { return m_viewer; }
    // An export or a write back is running on its worker thread.
    bool workerRunning() const { return m_worker != nullptr; }

    // A message is about to be shown / was closed: the photo viewer must not
    // stay on top of it meanwhile.
    bool lowerViewer();
    void raiseViewer();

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

    PhotoViewer *m_viewer = nullptr;
    NameSearch *m_search = nullptr;
    QPoint m_mouse;
    bool m_mouseKnown = false;

    QThread *m_worker = nullptr;
};
