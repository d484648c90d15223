/*
 * Connects the signals of ShownResults and its SummaryGrid to the commands on shown results: a
 * details pop-up that follows the grid's current cell, a name search that moves the grid to the
 * person it finds, the export of the last run, and reopening, editing and writing back a
 * statistics file. Export and write back run one job at a time on a QThread held in m_worker;
 * while it is set, further export, save and cell-edit requests return at once. The job reports
 * through GuiThreadFeedback, which blocks the worker until each call has run on the window's
 * thread, so finishWorker has to keep delivering those calls while it waits, or both threads would
 * wait on each other. The pop-up and photo viewer are made on ShownResults::initialised and
 * deleted in the destructor after the worker has ended.
 */
#include "result_commands.h"

#include "attendance_settings.h"
#include "export_run.h"
#include "person_details_popup.h"
#include "photo_viewer.h"
#include "record_files.h"
#include "search_window.h"
#include "shell_integration.h"
#include "shown_results.h"
#include "statistics_file.h"
#include "statistics_file_edit.h"
#include "statistics_run.h"
#include "summary_edit.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"
#include "user_feedback.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QTableView>
#include <QThread>

namespace {

const QString kFolderPrompt = QStringLiteral("您希望考勤表保存在什么地方？");
const QString kWorkbookKindMessage =
    QStringLiteral("所选文件无法修改：只能选择 .xlsx 或 .xlsm 格式的加班补扣表，请重新选择！");

// Only the extension is tested, and without regard to case, so a name ending in ".XLSM" passes and
// a name with no extension is refused; the file itself is never opened here.
bool isEditableWorkbookName(const QString &path)
{
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
           || path.endsWith(QStringLiteral(".xlsm"), Qt::CaseInsensitive);
}

// Feedback for a worker thread: every call is carried out on the thread of
// `context` (the window's), the worker waiting until it is done.
class GuiThreadFeedback : public UserFeedback
{
public:
    // Holds the target by reference, so the window's feedback must outlive every worker that
    // reports through this object.
    GuiThreadFeedback(QObject *context, UserFeedback &target)
        : m_context(context)
        , m_target(target)
    {
    }

    void showMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        // Capturing by reference works because call does not return until the lambda has run, so
        // title, text and icon are still alive on the worker's stack.
        call([&] { m_target.showMessage(title, text, icon); });
    }
    bool askQuestion(const QString &title, const QString &text) override
    {
        // The lambda writes answer on the window's thread; the blocking call finishes that write
        // before the return below reads it.
        bool answer = false;
        call([&] { answer = m_target.askQuestion(title, text); });
        return answer;
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        bool answer = false;
        call([&] { answer = m_target.askYesNo(title, text); });
        return answer;
    }
    int askChoice(const QString &title, const QString &text, const QStringList &buttons) override
    {
        int answer = 0;
        call([&] { answer = m_target.askChoice(title, text, buttons); });
        return answer;
    }
    void setProgress(qint64 position, qint64 maximum) override
    {
        call([&] { m_target.setProgress(position, maximum); });
    }
    void setCaption(const QString &caption) override
    {
        call([&] { m_target.setCaption(caption); });
    }
    // Runs on the calling thread without going through call, so the worker reads this value
    // directly.
    bool showsCaption() const override { return m_target.showsCaption(); }

    // Runs `f` on the window's thread and returns when it is done.
    void call(const std::function<void()> &f)
    {
        // On the window's own thread a BlockingQueuedConnection would wait for itself, so the
        // function is run directly there instead.
        if (QThread::currentThread() == m_context->thread())
            f();
        else
            QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
    }

private:
    QObject *m_context;
    UserFeedback &m_target;
};

// What an export reads, copied when it starts: the window stays usable
// meanwhile and nothing it changes reaches the worker half-way.
struct ExportJob
{
    AttendanceSettings settings;
    RecordFiles records;
    SummaryTable summary;
    RemarkTexts remarks;
    // Empty when the job is built; the worker fills it after the export, and the done callback
    // reads it once the thread has finished.
    QString exportFolder;
    NamedPersons namedPersons;
    ApprovalOutcome approvals;
};

// Copies each person's summary flag and detail text for every statistics column into RemarkTexts,
// and uses the column number as the RemarkCategory.
RemarkTexts remarksOf(const StatisticsDetails &details, int persons)
{
    RemarkTexts remarks;
    // The count is held between 0 and SummaryTable::MaxPersons, so a negative count gives empty
    // remarks.
    persons = qBound(0, persons, int(SummaryTable::MaxPersons));
    // Sized before the loop, which asks for entries from person 1 up to the count.
    remarks.ensurePersons(persons);
    for (int p = 1; p <= persons; ++p) {
        for (int c = 1; c <= StatisticsDetails::Columns; ++c) {
            const DetailCell &cell = details.cell(p, c);
            RemarkEntry &entry = remarks.entry(RemarkCategory(c), p);
            entry.visible = cell.summary;
            entry.detail = cell.details;
        }
    }
    return remarks;
}

} // namespace

// Parented to the window, so it is deleted along with the window, and every connection below has
// this object as receiver.
ResultCommands::ResultCommands(ShownResults &shown)
    : QObject(&shown.window())
    , m_shown(shown)
    , m_services(shown.services())
    , m_feedback(shown.feedback())
{
    connect(&shown, &ShownResults::initialised, this, &ResultCommands::createWindows);
    connect(&shown, &ShownResults::exportRequested, this, &ResultCommands::startExport);
    connect(&shown, &ShownResults::saveChangesRequested, this, &ResultCommands::saveChanges);
    connect(&shown, &ShownResults::searchRequested, this, &ResultCommands::search);
    connect(&shown, &ShownResults::statisticsFileRequested, this, &ResultCommands::openStatisticsFile);
    connect(&shown, &ShownResults::statisticsCellEdited, this, &ResultCommands::editStatisticsCell);
    // The pop-up is hidden when a run finishes and when the wheel turns, so it is not left over
    // cells that have scrolled away.
    connect(&shown, &ShownResults::runFinished, this, &ResultCommands::hideDetails);

    SummaryGrid *grid = &shown.grid();
    connect(grid, &SummaryGrid::currentCellChanged, this, &ResultCommands::showDetails);
    // Remembers the last mouse position over the grid for placing the pop-up; until the mouse
    // first moves there, showDetails uses the global cursor position.
    connect(grid, &SummaryGrid::mouseMoved, this, [this](const QPoint &position) {
        m_mouse = position;
        m_mouseKnown = true;
    });
    connect(grid, &SummaryGrid::wheelTurned, this, &ResultCommands::hideDetails);

    m_search = new NameSearch(m_feedback, this);
    connect(m_search, &NameSearch::personFound, this, &ResultCommands::showFoundPerson);
}

ResultCommands::~ResultCommands()
{
    // Ends any worker first; its finished handler is disconnected there, so the done callback does
    // not run during destruction.
    finishWorker();
    delete m_shown.detailsPopup();
    m_shown.setDetailsPopup(nullptr);
    delete m_viewer;
}

void ResultCommands::createWindows()
{
    // Guard: another initialised signal creates no second pop-up or viewer.
    if (m_shown.detailsPopup())
        return;
    m_viewer = new PhotoViewer(m_feedback, &m_shown.window());
    m_viewer->setObjectName(QStringLiteral("photoViewer"));
    auto *popup = new PersonDetailsPopup(m_feedback, &m_shown.window());
    popup->hide();
    connect(popup, &PersonDetailsPopup::openPhotosRequested, m_viewer, &PhotoViewer::open);
    m_shown.setDetailsPopup(popup);
}

// Returns true only when it actually took the viewer off the top, which tells the caller whether
// raiseViewer is needed afterwards.
bool ResultCommands::lowerViewer()
{
    if (!m_viewer || !m_viewer->staysOnTop())
        return false;
    m_viewer->setStaysOnTop(false);
    return true;
}

void ResultCommands::raiseViewer()
{
    if (m_viewer)
        m_viewer->setStaysOnTop(true);
}

// The shown table is matched by address: the last run's summary gives that run's remarks, and a
// shown statistics file gives that file's remarks.
const RemarkTexts *ResultCommands::remarksOfShownTable() const
{
    const SummaryTable *shown = m_shown.shownTable();
    if (!shown)
        return nullptr;
    if (StatisticsRun *run = m_shown.lastRun(); run && shown == &run->summary())
        return &run->remarks();
    if (m_shown.showsStatisticsFile())
        return &m_shown.statisticsFileRemarks();
    return nullptr;
}

void ResultCommands::showDetails(int row, int column)
{
    PersonDetailsPopup *popup = m_shown.detailsPopup();
    if (!popup)
        return;
    const SummaryTable *table = m_shown.shownTable();
    const RemarkTexts *remarks = remarksOfShownTable();
    // With no table or no remarks the pop-up is hidden, not left showing an earlier cell.
    if (!table || !remarks) {
        popup->hide();
        return;
    }
    popup->showDetails(*table, *remarks, row, column, m_mouseKnown ? m_mouse : QCursor::pos());
}

void ResultCommands::hideDetails()
{
    m_shown.hideDetails();
}

void ResultCommands::search()
{
    const SummaryTable *table = m_shown.shownTable();
    if (table)
        m_search->start(*table, &m_shown.window());
}

void ResultCommands::showFoundPerson(int row)
{
    QTableView *body = m_shown.grid().bodyView();
    // The found row counts from 1 and the body model from 0, so found row 5 selects model row 4.
    const QModelIndex index = body->model()->index(row - 1, 0);
    body->setCurrentIndex(index);
    body->scrollTo(index);
}

// feedback and result are shared_ptrs held by both the thread's lambda and the finished handler;
// the worker writes result and the handler reads it on this object's thread after the thread has
// ended.
void ResultCommands::startWorker(std::function<bool(UserFeedback &)> job, std::function<void(bool)> done)
{
    auto feedback = std::make_shared<GuiThreadFeedback>(this, m_feedback);
    auto result = std::make_shared<bool>(false);
    m_worker = QThread::create([job = std::move(job), feedback, result] { *result = job(*feedback); });
    m_worker->setObjectName(QStringLiteral("resultWorker"));
    // m_worker is cleared before done runs, so done may start another worker; the thread is the
    // sender of this very signal, so it is freed with deleteLater.
    connect(m_worker, &QThread::finished, this, [this, result, done = std::move(done)] {
        QThread *worker = m_worker;
        m_worker = nullptr;
        if (worker)
            worker->deleteLater();
        done(*result);
    });
    m_worker->start();
}

void ResultCommands::finishWorker()
{
    if (!m_worker)
        return;
    QThread *worker = m_worker;
    m_worker = nullptr;
    // With the finished handler gone, done never runs for a worker that is ended this way.
    disconnect(worker, nullptr, this, nullptr);
    // The worker may be waiting for this thread (a message, the department
    // choice): keep serving those calls until it ends.
    while (!worker->wait(QDeadlineTimer(20)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // wait has returned true, so the thread has stopped and can be deleted directly.
    delete worker;
}

void ResultCommands::startExport()
{
    StatisticsRun *run = m_shown.lastRun();
    if (m_worker || !run)
        return;
    // beginExport comes before the folder dialog; cancelling the dialog (an empty path) undoes it
    // with finishExport(false).
    m_shown.beginExport();
    const QString destination = m_services.dialogs.chooseFolder(&m_shown.window(), kFolderPrompt);
    if (destination.isEmpty()) {
        m_shown.finishExport(false);
        return;
    }

    auto job = std::make_shared<ExportJob>(
        ExportJob{m_shown.settings(), run->records(), run->summary(), run->remarks(), QString(),
                  run->namedPersons(), run->approvalOutcome()});
    // The selection window is modal and belongs to the window's thread.
    const auto choose = [this](const QStringList &departments) {
        QStringList chosen;
        // Runs on the worker thread; the blocking invoke waits until the dialog has returned,
        // which keeps the reference to chosen valid.
        QMetaObject::invokeMethod(
            this, [&] { chosen = m_services.dialogs.chooseDepartments(&m_shown.window(), departments); },
            Qt::BlockingQueuedConnection);
        return chosen;
    };
    // The job and done lambdas share one ExportJob, so done can read the folder the worker wrote.
    startWorker(
        [job, destination, choose](UserFeedback &feedback) {
            ExportRun exporter(job->settings, job->records, job->summary, job->remarks, feedback);
            exporter.setNamedPersons(job->namedPersons);
            exporter.setApprovals(job->approvals);
            const bool exported = exporter.run(destination, choose);
            job->exportFolder = exporter.exportFolderPath();
            return exported;
        },
        [this, job](bool exported) {
            // Caption and progress are reset whatever the outcome; the export folder is opened
            // only after a successful export.
            m_feedback.setCaption(StatisticsRun::baseCaption());
            m_feedback.setProgress(0, 1);
            m_shown.finishExport(exported);
            if (exported)
                m_services.shell.openPath(job->exportFolder);
        });
}

void ResultCommands::openStatisticsFile(const QString &path)
{
    auto session = std::make_unique<StatisticsFileSession>();
    // If the file fails to open, the shown table and the earlier file stay as they were.
    if (!session->open(path, m_feedback))
        return;
    hideDetails();
    SummaryTable &table = session->table();
    // Moves the table's last person row up to the edit bound when it is lower.
    if (table.lastPersonRow() < session->editBound())
        table.setLastPersonRow(session->editBound());
    const RemarkTexts remarks =
        remarksOf(session->details(), session->editBound() - SummaryTable::FirstPersonRow + 1);
    m_shown.showStatisticsTable(&table, path, session->editBound());
    // The grid has left the previous file's table; it may go now.
    m_shown.setStatisticsFile(std::move(session), remarks);
}

void ResultCommands::editStatisticsCell(int row, int column, const QString &oldText, const QString &newText)
{
    StatisticsFileSession *session = m_shown.statisticsFile();
    // Ignored while a worker runs, or when the grid shows some table other than this file's.
    if (!session || m_worker || m_shown.shownTable() != &session->table())
        return;
    SummaryEditRequest edit;
    edit.row = row;
    edit.column = column;
    edit.oldText = oldText;
    edit.newText = newText;
    edit.runState = m_shown.runState();
    edit.editBound = session->editBound();
    // The new text is in the table before applyEdit runs; the cell is refreshed afterwards either
    // way, so the grid shows whatever applyEdit leaves.
    session->table().setText(row, column, newText);
    const bool taken =
        session->applyEdit(edit, m_shown.settings(), m_feedback, [this] { return pickWorkbook(); });
    m_shown.grid().model()->refreshCell(row, column);
    if (taken)
        m_shown.setSaveChangesPending(true);
}

QString ResultCommands::pickWorkbook()
{
    // The correction edits the workbook's package in place, which only the
    // .xlsx kinds are; a file of another kind typed into the dialog is
    // turned back with the kinds that work, and the dialog asked again.
    for (;;) {
        const QString path = m_services.dialogs.chooseWorkbookFile(&m_shown.window());
        // Cancelling the dialog returns the empty path unchanged; the loop ends only on a cancel
        // or an accepted extension.
        if (path.isEmpty() || isEditableWorkbookName(path))
            return path;
        m_feedback.showMessage(QStringLiteral("错误"), kWorkbookKindMessage, MessageIcon::Error);
    }
}

void ResultCommands::saveChanges()
{
    StatisticsFileSession *session = m_shown.statisticsFile();
    if (m_worker || !session)
        return;
    m_shown.beginExport();
    // The write back runs between the same beginExport and finishExport pair as an export; the
    // worker gets the session as a raw pointer, and ShownResults keeps owning it.
    startWorker([session](UserFeedback &feedback) { return session->writeBack(feedback); },
                [this](bool saved) { m_shown.finishExport(saved); });
}
