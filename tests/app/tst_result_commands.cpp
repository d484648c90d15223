/*
 * Drives the main window's result commands through the WindowFixture test doubles. Each test
 * writes a five-row check-in sheet into a fresh temporary folder, opens the window on it, and
 * clicks the settings button to run the statistics. Modal windows that the commands open are
 * answered by polling timers from whenShown. Those timers are children of m_timers, so cleanup
 * stops them before the fixture goes. The export is compared part by part with a command-line
 * export of the same sheet and data folder. The reopened-file tests start from such a CLI export,
 * edit a count through the grid model, and then read back the statistics file and the pay workbook
 * beside it.
 */
#include "app_test_doubles.h"
#include "cli_process.h"
#include "department_selection_window.h"
#include "pay_workbook.h"
#include "person_details_popup.h"
#include "photo_viewer.h"
#include "result_commands.h"
#include "search_window.h"
#include "sheet_builder.h"
#include "shown_results.h"
#include "statistics_file.h"
#include "statistics_file_edit.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"
#include "workbook_cell_edit.h"
#include "zip_entries.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>


namespace {

// A photo link nothing answers on: the viewer's download fails without
// leaving the machine.
const QString kPhotoLink = QStringLiteral("http://127.0.0.1:9/zhang.jpg");

// Five check-ins in January, the default period: two people in one department and one in another.
// Only the first row carries kPhotoLink, so only one remark's details can hold that link.
QList<SheetRow> twoDepartments()
{
    // January is the default statistics period.
    return {
        {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("08:30:00"),
         QString(), {kPhotoLink}},
        {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("18:20:00")},
        {QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("05:10:00")},
        {QStringLiteral("王五"), QStringLiteral("销售部"), QStringLiteral("2027-01-05"), QStringLiteral("08:40:00")},
        {QStringLiteral("王五"), QStringLiteral("销售部"), QStringLiteral("2027-01-05"), QStringLiteral("18:10:00")},
    };
}

// Gives paths relative to the folder and sorts them, so two trees compare equal whatever order the
// iterator visits them in. A folder with no files gives an empty list.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Looks only in table column 1, the names, and returns the first match. It returns 0 when nobody
// matches, which callers reject with row > 0. Names must be given as the table spaces them, e.g.
// two characters with two spaces between.
int rowOf(const SummaryTable &table, const QString &name)
{
    for (int row = SummaryTable::FirstPersonRow; row <= table.lastPersonRow(); ++row) {
        if (table.text(row, 1) == name)
            return row;
    }
    return 0;
}

} // namespace

// The result commands driven through the main window: the details pop-up
// after a run, the search, the export on its worker thread (compared with
// the command-line export), and a reopened statistics file edited and saved.
class TestResultCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void detailsFollowTheCursorAndOpenThePhotos();
    void searchMovesTheCursorOrSaysWhy_data();
    void searchMovesTheCursorOrSaysWhy();
    void exportWritesWhatTheCommandLineWrites();
    void exportStopsWithoutFolderOrDepartment_data();
    void exportStopsWithoutFolderOrDepartment();
    void reopenedStatisticsFileIsEditedAndSaved_data();
    void reopenedStatisticsFileIsEditedAndSaved();
    void workbookPickedByHand_data();
    void workbookPickedByHand();

private:
    MainWindow &runSheet();
    QString cliExport(const QString &destination, const QString &departments);
    // Acts on the first visible window of type T once the code under test
    // has opened it (a modal window).
    template<typename T>
    void whenShown(const std::function<void(T *)> &act);
    void waitForWorker();

    // Rebuilt by init for every test function and every data row, so each case gets its own
    // window, data folder and recording doubles.
    std::unique_ptr<WindowFixture> m_fixture;
    // Holds the check-in sheet and every export or moved file of the case; it is removed last in
    // cleanup.
    std::unique_ptr<QTemporaryDir> m_files;
    // Parent of the whenShown timers; resetting it deletes any timer whose window never appeared,
    // so it cannot fire in the next case.
    std::unique_ptr<QObject> m_timers;
    QString m_sheet;
};

// The sheet is rewritten for each case, so an edit or move by one case never reaches another.
void TestResultCommands::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_files = std::make_unique<QTemporaryDir>();
    m_timers = std::make_unique<QObject>();
    QVERIFY(m_fixture->dir.isValid() && m_files->isValid());
    m_sheet = m_files->filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(m_sheet, twoDepartments(), checkInTitles()));
}

void TestResultCommands::cleanup()
{
    // The window can be missing when a case failed before opening it.
    if (m_fixture->window) {
        if (PhotoViewer *viewer = m_fixture->window->resultCommands()->photoViewer())
            viewer->closeViewer();
    }
    // Timers go before the fixture so no pending poll can act on windows that are being destroyed.
    m_timers.reset();
    m_fixture.reset();
    m_files.reset();
}

// The timer runs every 10 ms on the main thread, so it also fires inside the nested event loop of
// a modal window and acts while the triggering call is still blocked. It stops before acting and
// so acts at most once. The act usually captures the test's locals by reference, which stay alive
// because the trigger does not return until the window closes.
template<typename T>
void TestResultCommands::whenShown(const std::function<void(T *)> &act)
{
    auto *timer = new QTimer(m_timers.get());
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Hidden instances of T are skipped, so a window created but not yet shown is not
            // acted on too early.
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                timer->stop();
                act(t);
                return;
            }
        }
    });
    timer->start();
}

// QTRY keeps processing events while it polls, so the worker's results reach the window. It gives
// up after 120 s and fails the case.
void TestResultCommands::waitForWorker()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture->window->resultCommands()->workerRunning(), 120000);
}

// Opens the window with the sheet as its argument, then clicks the settings button. Callers check
// the run state right after this returns.
MainWindow &TestResultCommands::runSheet()
{
    MainWindow &w = m_fixture->open({m_sheet});
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("设置按钮")), Qt::LeftButton);
    return w;
}

// Uses the same sheet and data folder as the window, so both exports start from identical input.
// It returns an empty string after logging stderr when the exit code is non-zero, and also when
// stdout has fewer than two lines.
QString TestResultCommands::cliExport(const QString &destination, const QString &departments)
{
    const CliResult cli = runCli({QStringLiteral("export"), m_sheet, QStringLiteral("--to"), destination,
                                  QStringLiteral("--data-dir"), m_fixture->dataFolder(),
                                  QStringLiteral("--departments"), departments});
    if (cli.exitCode != 0) {
        qWarning() << cli.err;
        return QString();
    }
    // Its output: the workbook's path, then the statistics file's.
    return cli.out.split(QLatin1Char('\n')).value(1);
}

void TestResultCommands::detailsFollowTheCursorAndOpenThePhotos()
{
    // Starts true, so the check further down fails unless the success message was seen while the
    // viewer was not on top.
    bool viewerOnTopAtSuccess = true;
    m_fixture->messages.onMessage = [&](const QString &text) {
        if (text == QStringLiteral("签到数据导入成功！"))
            viewerOnTopAtSuccess = m_fixture->window->resultCommands()->photoViewer()->staysOnTop();
    };
    MainWindow &w = runSheet();
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    PersonDetailsPopup *popup = w.shownResults()->detailsPopup();
    PhotoViewer *viewer = w.resultCommands()->photoViewer();
    QVERIFY(popup && viewer);
    // The viewer gave way to the success message and is on top again.
    QVERIFY(!viewerOnTopAtSuccess);
    QVERIFY(viewer->staysOnTop());

    const SummaryTable &table = w.lastRun()->summary();
    const int row = rowOf(table, QStringLiteral("张  三"));
    QVERIFY(row > 0);
    // The count whose details hold the photo of the 08:30 check-in.
    int column = 0;
    for (int c = 3; c <= 14 && !column; ++c) {
        if (w.lastRun()->remarks().entry(RemarkCategory(c - 2), row - 2).detail.contains(kPhotoLink))
            column = c;
    }
    QVERIFY(column > 0);
    const RemarkEntry &remark = w.lastRun()->remarks().entry(RemarkCategory(column - 2), row - 2);

    QTableView *body = w.grid()->bodyView();
    // The popup is placed relative to this global point, and the expected position below is this
    // point moved by (3, 46).
    const QPoint mouse = body->viewport()->mapToGlobal(QPoint(40, 30));
    // The move comes before the selection so the popup learns the cursor position it is placed by.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), QPointF(mouse), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(body->viewport(), &move);
    // Grid indexes are one less than table coordinates, so this selects the count cell found
    // above.
    body->setCurrentIndex(body->model()->index(row - 1, column - 1));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->pos(), mouse + QPoint(3, 46));
    QCOMPARE(popup->title(), QStringLiteral("张  三"));
    QVERIFY(popup->text().endsWith(remark.visible));
    QTreeWidgetItem *photoEntry = nullptr;
    // Entry column 1 holds the links and column 0 a label that must not be empty.
    for (int i = 0; i < popup->entryList()->topLevelItemCount(); ++i) {
        if (popup->entryList()->topLevelItem(i)->text(1).contains(kPhotoLink))
            photoEntry = popup->entryList()->topLevelItem(i);
    }
    QVERIFY(photoEntry);
    QVERIFY(!photoEntry->text(0).isEmpty());

    // A double click opens the entry's photos in the viewer.
    popup->entryList()->setCurrentItem(photoEntry);
    // The signal is emitted directly rather than simulating a double click, so no mouse position
    // is needed.
    Q_EMIT popup->entryList()->itemDoubleClicked(photoEntry, 0);
    QCOMPARE(viewer->count(), 1);
    QVERIFY(viewer->caption().contains(QStringLiteral("张  三")));
    viewer->closeViewer();

    // The name cell hides it; so does the wheel.
    body->setCurrentIndex(body->model()->index(row - 1, 0));
    QVERIFY(!popup->isVisible());
    body->setCurrentIndex(body->model()->index(row - 1, column - 1));
    QVERIFY(popup->isVisible());
    // One wheel notch upward (angle delta 120) is enough to hide the popup.
    QWheelEvent wheel(QPointF(10, 10), body->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(body->viewport(), &wheel);
    QVERIFY(!popup->isVisible());
}

void TestResultCommands::searchMovesTheCursorOrSaysWhy_data()
{
    QTest::addColumn<QString>("typed");
    // Names are typed unspaced; a found name is written as the table spaces it, and the not-found
    // message repeats the typed name spaced in the same way.
    QTest::addColumn<QString>("foundName"); // empty: nothing found
    QTest::addColumn<QString>("message");
    QTest::newRow("two characters") << QStringLiteral("王五") << QStringLiteral("王  五") << QString();
    QTest::newRow("not in the table") << QStringLiteral("赵六") << QString()
                                      << QStringLiteral("未查找到 \"赵  六\" ，请检查是否输入正确。");
    QTest::newRow("nothing typed") << QString() << QString() << QStringLiteral("搜索失败：未输入欲搜索的名字。");
}

void TestResultCommands::searchMovesTheCursorOrSaysWhy()
{
    QFETCH(QString, typed);
    QFETCH(QString, foundName);
    QFETCH(QString, message);
    MainWindow &w = runSheet();
    m_fixture->messages.clear();
    QTableView *body = w.grid()->bodyView();
    // A cursor set away from the name column lets the failure cases prove the search left it where
    // it was.
    body->setCurrentIndex(body->model()->index(2, 4));

    bool searched = false;
    // Registered before the trigger, because the modal search window blocks trigger() until Enter
    // closes it.
    whenShown<SearchWindow>([&](SearchWindow *window) {
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("nameField"));
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return); // Enter presses "搜索"
        searched = true;
    });
    QAction *entry = nullptr;
    // Looks for the entry in every menu of the menu bar by its text; top-level actions without a
    // menu are skipped.
    for (QAction *menu : w.menuBar()->actions()) {
        for (QAction *a : menu->menu() ? menu->menu()->actions() : QList<QAction *>()) {
            if (a->text() == QStringLiteral("查找搜索"))
                entry = a;
        }
    }
    QVERIFY(entry);
    entry->trigger();
    // Only true if the search window was shown and answered during trigger().
    QVERIFY(searched);

    if (foundName.isEmpty()) {
        QCOMPARE(m_fixture->messages.entries().size(), 1);
        QCOMPARE(m_fixture->messages.entries().constFirst().title, QStringLiteral("搜索失败"));
        QCOMPARE(m_fixture->messages.entries().constFirst().text, message);
        QCOMPARE(body->currentIndex(), body->model()->index(2, 4));
    } else {
        QVERIFY(m_fixture->messages.entries().isEmpty());
        const int row = rowOf(w.lastRun()->summary(), foundName);
        QVERIFY(row > 0);
        // A hit moves the cursor to the name column of the found row and shows no message.
        QCOMPARE(body->currentIndex(), body->model()->index(row - 1, 0));
    }
}

void TestResultCommands::exportWritesWhatTheCommandLineWrites()
{
    MainWindow &w = runSheet();
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    m_fixture->messages.clear();
    const QString byWindow = m_files->filePath(QStringLiteral("window"));
    QVERIFY(QDir().mkpath(byWindow));
    // The folder double answers the one folder question with byWindow; clearing prompts leaves
    // only the export's own question recorded.
    m_fixture->dialogs.folders = {byWindow};
    m_fixture->dialogs.prompts.clear();

    // Only the second department is ticked in the real selection window.
    QStringList offered;
    bool busyMeanwhile = false;
    whenShown<DepartmentSelectionWindow>([&](DepartmentSelectionWindow *window) {
        // The choice is asked for by the worker; the commands wait and the
        // counts cannot be edited meanwhile.
        busyMeanwhile = w.resultCommands()->workerRunning()
            && !m_fixture->find<QPushButton>(QStringLiteral("按钮_导入"))->isEnabled()
            && !m_fixture->find<QPushButton>(QStringLiteral("设置按钮"))->isEnabled()
            && !(w.grid()->model()->flags(w.grid()->model()->index(2, 2)) & Qt::ItemIsEditable);
        for (int i = 0; i < window->list()->count(); ++i)
            offered.append(window->list()->item(i)->text());
        // Ticks only the second offered department; the order of the offered list is checked after
        // the worker ends.
        window->list()->item(1)->setCheckState(Qt::Checked);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    });
    auto *exportButton = m_fixture->find<QPushButton>(QStringLiteral("按钮_导出"));
    QVERIFY(exportButton->isEnabled());
    QVERIFY(w.grid()->model()->flags(w.grid()->model()->index(2, 2)) & Qt::ItemIsEditable);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // The folder question is asked before the worker starts, so it is already recorded when the
    // click returns.
    QCOMPARE(m_fixture->dialogs.prompts, QStringList{QStringLiteral("您希望考勤表保存在什么地方？")});
    waitForWorker();

    QCOMPARE(offered, (QStringList{QStringLiteral("生产部"), QStringLiteral("销售部")}));
    QVERIFY(busyMeanwhile);
    QVERIFY(m_fixture->messages.firstLines().contains(QStringLiteral("导出考勤表成功！")));
    // The window writes into a subfolder of the chosen folder, named after the run's month label
    // followed by a fixed suffix; the shell double must have opened exactly that folder.
    const QString exportFolder = QDir(byWindow).filePath(w.lastRun()->records().monthLabel() + QStringLiteral("考勤统计"));
    QCOMPARE(m_fixture->shell.opened, QStringList{exportFolder});
    QVERIFY(m_fixture->find<QPushButton>(QStringLiteral("按钮_导入"))->isEnabled());
    QVERIFY(m_fixture->find<QPushButton>(QStringLiteral("设置按钮"))->isEnabled());
    // After a finished export the export button stays disabled, while import and settings are
    // enabled again.
    QVERIFY(!exportButton->isEnabled());
    QCOMPARE(w.windowTitle(), MainWindow::baseCaption());
    QVERIFY(w.grid()->model()->flags(w.grid()->model()->index(2, 2)) & Qt::ItemIsEditable);

    const QString byCli = m_files->filePath(QStringLiteral("cli"));
    QVERIFY(QDir().mkpath(byCli));
    // The CLI is given the same single department the window ticked, so the two outputs can match
    // file for file.
    const QString cliStatistics = cliExport(byCli, QStringLiteral("销售部"));
    QVERIFY(!cliStatistics.isEmpty());
    // The CLI's files are all beside its statistics file, so that file's folder is compared with
    // the window's export folder.
    const QString cliFolder = QFileInfo(cliStatistics).absolutePath();
    QCOMPARE(filesUnder(exportFolder), filesUnder(cliFolder));
    QCOMPARE(filesUnder(exportFolder).size(), 3); // pay workbook, calendar workbook, statistics file

    for (const QString &name : filesUnder(exportFolder)) {
        const QString mine = QDir(exportFolder).filePath(name);
        const QString theirs = QDir(cliFolder).filePath(name);
        // The statistics file has no package timestamps, so it must match byte for byte.
        if (name.endsWith(QStringLiteral(".vrdq"))) {
            QFile a(mine), b(theirs);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(a.readAll(), b.readAll());
            continue;
        }
        // The package's own timestamps aside, every part of the workbook.
        const QHash<QString, QByteArray> mineParts = zipEntries(mine);
        const QHash<QString, QByteArray> theirParts = zipEntries(theirs);
        QVERIFY(!mineParts.isEmpty());
        QStringList names = mineParts.keys();
        names.sort();
        QStringList theirNames = theirParts.keys();
        theirNames.sort();
        QCOMPARE(names, theirNames);
        for (const QString &part : names) {
            if (part.startsWith(QStringLiteral("xl/")))
                QCOMPARE(mineParts.value(part), theirParts.value(part));
        }
        // Guards against two workbooks that match only because neither holds a worksheet.
        QVERIFY(mineParts.keys().contains(QStringLiteral("xl/worksheets/sheet1.xml")));
    }
}

void TestResultCommands::exportStopsWithoutFolderOrDepartment_data()
{
    QTest::addColumn<bool>("folderChosen");
    QTest::addColumn<QStringList>("messages");
    // With the folder list empty the folder question gets no answer, so the export stops silently
    // before the departments are asked for.
    QTest::newRow("no folder") << false << QStringList();
    QTest::newRow("no department") << true << QStringList{QStringLiteral("您未选择导出保存任何一个部门。")};
}

void TestResultCommands::exportStopsWithoutFolderOrDepartment()
{
    QFETCH(bool, folderChosen);
    QFETCH(QStringList, messages);
    runSheet();
    m_fixture->messages.clear();
    const QString destination = m_files->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    if (folderChosen)
        m_fixture->dialogs.folders = {destination};
    // A single empty selection answers the department question whenever it is asked.
    m_fixture->dialogs.departmentAnswers = {QStringList()};

    auto *exportButton = m_fixture->find<QPushButton>(QStringLiteral("按钮_导出"));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    waitForWorker();
    QCOMPARE(m_fixture->messages.texts(), messages);
    // The department question is recorded only when a folder was chosen.
    QCOMPARE(m_fixture->dialogs.departmentLists.size(), folderChosen ? 1 : 0);
    // Neither stop writes anything or opens a folder, and all three buttons must be usable again.
    QVERIFY(filesUnder(destination).isEmpty());
    QVERIFY(m_fixture->shell.opened.isEmpty());
    for (const QString &name : {QStringLiteral("按钮_导入"), QStringLiteral("设置按钮"), QStringLiteral("按钮_导出")})
        QVERIFY2(m_fixture->find<QPushButton>(name)->isEnabled(), qPrintable(name));
}

void TestResultCommands::reopenedStatisticsFileIsEditedAndSaved_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("argument") << false;
    QTest::newRow("drop") << true;
}

void TestResultCommands::reopenedStatisticsFileIsEditedAndSaved()
{
    QFETCH(bool, dropped);
    const QString destination = m_files->filePath(QStringLiteral("cli"));
    QVERIFY(QDir().mkpath(destination));
    // Exports every department so the reopened file holds the whole table, with details for each
    // person.
    const QString path = cliExport(destination, QStringLiteral("all"));
    QVERIFY(QFileInfo::exists(path));
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const std::optional<StatisticsFileContents> before = StatisticsFile::parse(original.readAll());
    original.close();
    QVERIFY(before);

    bool viewerOnTopAtSuccess = true;
    m_fixture->messages.onMessage = [&](const QString &text) {
        if (text == QStringLiteral("导入考勤统计数据成功！"))
            viewerOnTopAtSuccess = m_fixture->window->resultCommands()->photoViewer()->staysOnTop();
    };
    // In the drop case the window starts with no file, so the drop below is the only thing that
    // opens it.
    MainWindow &w = m_fixture->open(dropped ? QStringList() : QStringList{path});
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("设置按钮")), Qt::LeftButton);
    if (dropped) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The enter event goes first so the window can accept the drag before the drop arrives.
        QDragEnterEvent enter(w.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QDropEvent drop(w.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
    }
    // QTRY, because the file may be loaded only after further events have been processed.
    QTRY_COMPARE(w.currentFile(), path);
    QVERIFY(m_fixture->messages.texts().contains(QStringLiteral("导入考勤统计数据成功！")));
    QVERIFY(!viewerOnTopAtSuccess);
    QVERIFY(w.resultCommands()->photoViewer()->staysOnTop());

    // The file's table is shown, with its details behind the counts.
    SummaryTableModel *model = w.grid()->model();
    QVERIFY(model->table());
    const int row = rowOf(*model->table(), QStringLiteral("王  五"));
    QVERIFY(row > 0);
    QCOMPARE(model->table()->text(row, 2), QStringLiteral("销售部"));
    QCOMPARE(model->table()->text(row, 3), before->table.text(row, 3));
    auto *exportButton = m_fixture->find<QPushButton>(QStringLiteral("按钮_导出"));
    // The export button turns into a save button for a reopened file, and it stays disabled until
    // a count changes.
    QCOMPARE(exportButton->text(), QStringLiteral("保存修改"));
    QVERIFY(!exportButton->isEnabled());
    int column = 0;
    // File details are indexed like remarks, with table row - 2 and column - 2; the first count
    // column with details is used.
    for (int c = 3; c <= 14 && !column; ++c) {
        if (!before->details.cell(row - 2, c - 2).details.isEmpty())
            column = c;
    }
    QVERIFY(column > 0);
    QTableView *body = w.grid()->bodyView();
    body->setCurrentIndex(body->model()->index(row - 1, column - 1));
    PersonDetailsPopup *popup = w.shownResults()->detailsPopup();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->title(), QStringLiteral("王  五"));
    QVERIFY(popup->text().endsWith(before->details.cell(row - 2, column - 2).summary));
    QCOMPARE(popup->entries(), splitDetailList(before->details.cell(row - 2, column - 2).details));

    // Text that is not a count is refused before any file is looked at.
    m_fixture->messages.clear();
    // setData reports true even when it refuses the text; the refusal shows in the unchanged value
    // and the message.
    QVERIFY(model->setData(model->index(row - 1, 2), QStringLiteral("abc")));
    QCOMPARE(model->index(row - 1, 2).data().toString(), before->table.text(row, 3));
    QCOMPARE(m_fixture->messages.firstLines(), QStringList{QStringLiteral("修改失败：请输入数字！")});
    QVERIFY(!exportButton->isEnabled());

    // An early-shift count corrected: the workbook beside the file takes it.
    m_fixture->messages.clear();
    // Always differs from the current value: 7 becomes 8, and anything else becomes 7.
    const QString corrected = before->table.text(row, 3) == QStringLiteral("7") ? QStringLiteral("8")
                                                                                : QStringLiteral("7");
    QVERIFY(model->setData(model->index(row - 1, 2), corrected));
    QCOMPARE(model->index(row - 1, 2).data().toString(), corrected);
    // On failure the recorded texts, joined by "|", are shown.
    QVERIFY2(m_fixture->messages.entries().isEmpty(), qPrintable(m_fixture->messages.texts().join(QLatin1Char('|'))));
    QVERIFY(exportButton->isEnabled());
    QCOMPARE(exportButton->text(), QStringLiteral("保存修改"));

    QTest::mouseClick(exportButton, Qt::LeftButton);
    waitForWorker();
    QVERIFY2(m_fixture->messages.entries().isEmpty(), qPrintable(m_fixture->messages.texts().join(QLatin1Char('|'))));
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(m_fixture->find<QPushButton>(QStringLiteral("按钮_导入"))->isEnabled());

    // The same QFile is reopened to read what the save wrote in place of the original.
    QVERIFY(original.open(QIODevice::ReadOnly));
    const std::optional<StatisticsFileContents> after = StatisticsFile::parse(original.readAll());
    QVERIFY(after);
    QCOMPARE(after->table.text(row, 3), corrected);
    // Only the count changed; the detail block must come back identical.
    QCOMPARE(after->detailBlock, before->detailBlock);

    // The pay workbook's name is derived from the statistics file's name and is looked for in the
    // same folder.
    const QString workbook = QDir(QFileInfo(path).absolutePath())
                                 .filePath(StatisticsFileSession::monthWorkbookName(QFileInfo(path).fileName()));
    WorkbookCellEditor editor;
    QVERIFY(editor.open(workbook));
    const int sheet = int(editor.sheetNames().indexOf(QStringLiteral("销售部")));
    QVERIFY(sheet >= 0);
    const std::optional<int> personRow = editor.findRow(sheet, QStringLiteral("王  五"));
    QVERIFY(personRow);
    // payWorkbookColumn gives the workbook column for table column 3, and joining it with the
    // found row number forms the cell reference read here.
    QCOMPARE(editor.cellText(sheet, payWorkbookColumn(3, false) + QString::number(*personRow)), corrected);
}

void TestResultCommands::workbookPickedByHand_data()
{
    QTest::addColumn<bool>("yes");
    // The picks answer the file dialog in order, and an empty string stands for a cancelled
    // dialog.
    QTest::addColumn<QStringList>("picked"); // "workbook" stands for the moved pay workbook
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("messages"); // after the question

    const QString notFound = QStringLiteral("修改数据失败：未查找到需要修改的加班补扣表！");
    const QString kinds =
        QStringLiteral("所选文件无法修改：只能选择 .xlsx 或 .xlsm 格式的加班补扣表，请重新选择！");
    // Answering no asks for no file and ends in the not-found message.
    QTest::newRow("No") << false << QStringList() << false << QStringList{notFound};
    QTest::newRow("Yes, the workbook")
        << true << QStringList{QStringLiteral("workbook")} << true << QStringList();
    QTest::newRow("Yes, an .xls first, then the workbook")
        << true << QStringList{QStringLiteral("old.xls"), QStringLiteral("workbook")} << true
        << QStringList{kinds};
    // A wrong kind is refused with a message and asked again; cancelling then ends like answering
    // no.
    QTest::newRow("Yes, a text file, then cancelled")
        << true << QStringList{QStringLiteral("notes.txt"), QString()} << false
        << QStringList{kinds, notFound};
}

// No pay workbook beside the reopened file: the user is asked 是/否 whether
// to point at one, and the dialog takes only the kinds the correction opens.
void TestResultCommands::workbookPickedByHand()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, picked);
    QFETCH(bool, taken);
    QFETCH(QStringList, messages);

    const QString destination = m_files->filePath(QStringLiteral("cli"));
    QVERIFY(QDir().mkpath(destination));
    const QString path = cliExport(destination, QStringLiteral("all"));
    QVERIFY(QFileInfo::exists(path));
    const QString besideFile =
        QDir(QFileInfo(path).absolutePath())
            .filePath(StatisticsFileSession::monthWorkbookName(QFileInfo(path).fileName()));
    const QString moved = m_files->filePath(QStringLiteral("工资表.xlsx"));
    // Moving the workbook away leaves nothing beside the file, which triggers the question.
    QVERIFY(QFile::rename(besideFile, moved));
    // Every name is turned into a path in m_files, empty strings are kept as cancels, and
    // "workbook" becomes the moved workbook.
    for (QString &file : picked) {
        if (file == QStringLiteral("workbook"))
            file = moved;
        else if (!file.isEmpty())
            file = m_files->filePath(file);
    }
    m_fixture->dialogs.workbooks = picked;

    MainWindow &w = m_fixture->open({path});
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("设置按钮")), Qt::LeftButton);
    QTRY_COMPARE(w.currentFile(), path);
    SummaryTableModel *model = w.grid()->model();
    const int row = rowOf(*model->table(), QStringLiteral("王  五"));
    QVERIFY(row > 0);
    const QString old = model->table()->text(row, 3);
    const QString corrected = old == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7");

    m_fixture->messages.clear();
    // The recording double answers the next yes/no question with this value.
    m_fixture->messages.setNextAnswer(yes);
    QVERIFY(model->setData(model->index(row - 1, 2), corrected));
    const QList<RecordingFeedback::Entry> &entries = m_fixture->messages.entries();
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.first().text, QStringLiteral("未找到需要修改的加班补扣表，是否手动设置？"));
    QCOMPARE(entries.first().title, QStringLiteral("设置表格路径"));
    QVERIFY(entries.first().question);
    QVERIFY(entries.first().yesNo);
    // Every message after the question is compared, in order, with the case's list.
    QCOMPARE(m_fixture->messages.texts().mid(1), messages);
    // Every planned pick must have been consumed by the dialog.
    QVERIFY(m_fixture->dialogs.workbooks.isEmpty());
    // The count changes, and saving becomes possible, only when a workbook was taken.
    QCOMPARE(model->table()->text(row, 3), taken ? corrected : old);
    QCOMPARE(m_fixture->find<QPushButton>(QStringLiteral("按钮_导出"))->isEnabled(), taken);
}

// QTEST_MAIN is used instead of the GUI-less main because these tests create widgets.
QTEST_MAIN(TestResultCommands)
#include "tst_result_commands.moc"
