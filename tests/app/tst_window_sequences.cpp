/*
 * Drives the main window the way a clerk would, through clicks, key presses, cell edits and
 * answers to its boxes, then checks that the grid, the export button, the close question and the
 * files on disk still agree. init gives each test a fresh WindowFixture, plus a temporary folder
 * holding a two-department check-in sheet; cleanup drops both. Helpers open and activate the
 * window, make a statistics file with the command-line export, leave the settings page, import
 * through the import button with a queued file-dialog answer, and type into grid cells or settings
 * fields key by key. Answers to the window's questions are queued on the fixture's message
 * recorder before the action that asks them.
 */
#include "app_test_doubles.h"
#include "approvals_table.h"
#include "attendance_calendar.h"
#include "attendance_settings.h"
#include "calendar_commands.h"
#include "cli_process.h"
#include "exceptions_view.h"
#include "file_io.h"
#include "gbk_text.h"
#include "holiday_lists.h"
#include "message_box_feedback.h"
#include "person_details_popup.h"
#include "official_holidays.h"
#include "result_commands.h"
#include "sheet_builder.h"
#include "shown_results.h"
#include "statistics_file.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"
#include "topmost_pause.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace {

// The first line shown when a settings field refuses a typed value. Refusals add a second line
// naming the field and its range, so only first lines are compared with this.
const QString kInputError = QStringLiteral("输入格式错误：请检查后重新输入！");
// The whole text of the three-button question (保存修改, 不保存, 取消) asked before a correction would be
// dropped. It is compared whole and also counted among first lines.
const QString kUnsavedQuestion = QStringLiteral("修改的内容还未保存，是否先保存修改？");

// Five punches in two departments on two January days. In the summary the two-character names show
// with two spaces inserted, so lookups below use the spaced form. One test imports only the last
// two rows, as a sheet without the first person.
QList<SheetRow> twoDepartments()
{
    // The first person has a full day, the second a single early punch, and the third, in the
    // other department, a full day on the next date.
    return {
        {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("08:30:00")},
        {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("18:20:00")},
        {QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("05:10:00")},
        {QStringLiteral("王五"), QStringLiteral("销售部"), QStringLiteral("2027-01-05"), QStringLiteral("08:40:00")},
        {QStringLiteral("王五"), QStringLiteral("销售部"), QStringLiteral("2027-01-05"), QStringLiteral("18:10:00")},
    };
}

// Finds a person by the name in column 1, scanning the table's person rows from FirstPersonRow
// through lastPersonRow inclusive. Row and column are the table's own numbers, one above the
// model's indexes, as typeIntoCell shows.
int rowOf(const SummaryTable &table, const QString &name)
{
    for (int row = SummaryTable::FirstPersonRow; row <= table.lastPersonRow(); ++row) {
        if (table.text(row, 1) == name)
            return row;
    }
    // 0 is never a person row, so callers check row > 0. One test expects 0 to prove that a person
    // is absent from the next sheet.
    return 0;
}

// Messages have a fixed first line and optional details below it. This keeps only the first lines,
// so "表格打开失败1：请重试！\n…notes.xls…" compares as just "表格打开失败1：请重试！".
QStringList firstLines(const QStringList &texts)
{
    QStringList lines;
    for (const QString &t : texts)
        lines.append(t.section(QLatin1Char('\n'), 0, 0));
    return lines;
}

// Reads a saved statistics file back for comparison with what the grid showed.
std::optional<StatisticsFileContents> readStatisticsFile(const QString &path)
{
    const std::optional<QByteArray> bytes = FileIo::readAll(path);
    // A file that cannot be read gives an empty optional. Otherwise the parser's own optional is
    // passed through, so a failed parse is empty as well.
    return bytes ? StatisticsFile::parse(*bytes) : std::nullopt;
}

} // namespace

// The window played as a clerk plays it, through its buttons, the keyboard,
// the grid's cells and answers to its boxes: sequences after which what the
// grid shows, what the buttons act on and what is saved must still agree.
class TestWindowSequences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failedImportKeepsTheReopenedFileInCharge();
    // Each _data slot fills a table of rows; the test slot with the same name then runs once per
    // row, fetching its values with QFETCH, with init and cleanup around every run.
    void unsavedCorrectionsAreAskedAbout_data();
    void unsavedCorrectionsAreAskedAbout();
    void correctionAfterAnExportCanBeExportedAgain();
    void greyedButtonsSayWhy();
    void refusedValueIsRefusedEveryTime_data();
    void refusedValueIsRefusedEveryTime();
    void runStopsOnASettingNoRuleAccepts();
    void firstStartIsCalm();
    void emptyWeekendListOfASavedSchemeIsReported();
    void importShowsTheFirstRows();
    void templateThatCannotBeOpenedSaysWhereItIs();
    void messagesSayMoreOnASecondLine();
    void detailsPopupGivesWayToMessagesAndEscapeClosesIt();
    void statisticsFileGivenAtStartShowsItsTable();
    void filesOpenedFromTheShellGoToTheRunningWindow();

    void importAsksBeforeDroppingARunCorrection_data();
    void importAsksBeforeDroppingARunCorrection();
    void weekendFillKeepsTheDaysOff_data();
    void weekendFillKeepsTheDaysOff();
    void holidayFillSaysWhenThereIsNone();
    void exitQuitsFromTheSettingsPage();
    void greyedButtonsOnTheSettingsPageSayWhy();
    void settingsPageFitsTheFirstSize();
    void approvalsOfAnotherSheetAreCountedOnceAndKept();
    void approvalRowsAreNumberedAsTheTableShowsThem();
    void reopenedFileShowsTheRunsCalendar();

private:
    MainWindow &openWindow(const QStringList &arguments = {});
    QString cliExport(const QString &destination);
    void leaveSettingsPage();
    void clickImport(const QString &file);
    // Types `text` into a count cell of the grid and presses Enter.
    void typeIntoCell(int row, int column, const QString &text);
    // Into the field, replace its text, Tab out of it.
    void typeIntoField(QWidget *field, const QString &text);
    // Every message box is a real modal box, answered with 确定 once it is up.
    void answerBoxesModally();
    void waitForWorker();
    // 文件 > 退出 as the clerk picks it.
    void chooseExit();
    // Looks up buttons by object name, such as 按钮_导出, not by caption. The export button's caption
    // changes between 导出考勤表 and 保存修改 while its name stays the same.
    QPushButton *button(const QString &name) const { return m_fixture->find<QPushButton>(name); }

    // Recreated for each test. One test resets it midway to start a second window with other
    // arguments.
    std::unique_ptr<WindowFixture> m_fixture;
    // Holds the check-in sheets, the exports and the command line's own data folder, all apart
    // from the window's data folder.
    std::unique_ptr<QTemporaryDir> m_files;
    // The path of the two-department workbook. reopenedFileShowsTheRunsCalendar writes it again
    // with an extra punch.
    QString m_sheet;
};

// Creates the fixture first, so its data folder exists, then the files folder and the sheet that
// most tests pass at start or import.
void TestWindowSequences::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_files = std::make_unique<QTemporaryDir>();
    // A failed QVERIFY in init fails the test row before its body runs, so no test works with a
    // missing folder.
    QVERIFY(m_fixture->dir.isValid() && m_files->isValid());
    m_sheet = m_files->filePath(QStringLiteral("sheet.xlsx"));
    // The sheet is written with the titles from checkInTitles.
    QVERIFY(writeCheckInSheet(m_sheet, twoDepartments(), checkInTitles()));
}

void TestWindowSequences::cleanup()
{
    // The window goes before the folder holding the files it was shown.
    m_fixture.reset();
    m_files.reset();
}

// Opens the fixture's window with the given program arguments and makes it the active window, so
// key presses and focus reach its widgets.
MainWindow &TestWindowSequences::openWindow(const QStringList &arguments)
{
    MainWindow &w = m_fixture->open(arguments);
    QApplication::setActiveWindow(&w);
    // The result of the wait is ignored. A platform that never reports the window active then
    // costs only the wait's time and does not fail the test.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&w);
    return w;
}

// Makes a statistics file of m_sheet without the window, by the command line's export of all
// departments. Its data folder is "cli-data" under the files folder, so the window's data folder
// and scheme are left untouched.
QString TestWindowSequences::cliExport(const QString &destination)
{
    QDir().mkpath(destination);
    const CliResult cli = runCli({QStringLiteral("export"), m_sheet, QStringLiteral("--to"), destination,
                                  QStringLiteral("--data-dir"), m_files->filePath(QStringLiteral("cli-data")),
                                  QStringLiteral("--departments"), QStringLiteral("all")});
    // On failure it logs the command's stderr and returns an empty path. Callers catch that with
    // QFileInfo::exists.
    if (cli.exitCode != 0) {
        qWarning() << cli.err;
        return QString();
    }
    // Its output: the workbook's path, then the statistics file's.
    return cli.out.split(QLatin1Char('\n')).value(1);
}

// The settings button toggles the settings page. A sheet given at start is imported only once the
// page is left, so this is also how such tests start their run.
void TestWindowSequences::leaveSettingsPage()
{
    QVERIFY(m_fixture->window->settingsPageShown());
    QTest::mouseClick(button(QStringLiteral("设置按钮")), Qt::LeftButton);
    QVERIFY(!m_fixture->window->settingsPageShown());
}

// The fixture's file dialog answers with the queued path. Most callers inspect the result right
// after the click, so the import has ended by then, except where a retrying compare follows.
void TestWindowSequences::clickImport(const QString &file)
{
    m_fixture->dialogs.files = {file};
    QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
}

// Edits a grid cell by keyboard. The table's numbers become model indexes by subtracting one, so
// typeIntoCell(row, 11, …) edits model column 10.
void TestWindowSequences::typeIntoCell(int row, int column, const QString &text)
{
    QTableView *body = m_fixture->window->grid()->bodyView();
    const QModelIndex index = body->model()->index(row - 1, column - 1);
    body->setCurrentIndex(index);
    body->scrollTo(index);
    // F2 opens the delegate's editor.
    QTest::keyClick(body, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    // The editor is looked up among the viewport's line edits, keeping the last visible one.
    for (QLineEdit *e : body->viewport()->findChildren<QLineEdit *>()) {
        if (e->isVisible())
            editor = e;
    }
    QVERIFY(editor);
    // A QPointer, because committing may delete the editor. The wait below then accepts either a
    // deleted or a hidden editor.
    QPointer<QLineEdit> open = editor;
    // Selects the old text first, so the typed text replaces the count rather than being added to
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text once the key press is over.
    QTRY_VERIFY(!open || !open->isVisible());
}

// Replaces a settings field's text by keyboard and leaves it with Tab. Leaving the field is what
// triggers its rule, which refuses, pads or rewrites the value.
void TestWindowSequences::typeIntoField(QWidget *field, const QString &text)
{
    auto *tabs = m_fixture->find<QTabWidget>(QStringLiteral("设置页"));
    // A field on a hidden tab cannot take focus, so the tab that contains it is shown first.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(field))
            tabs->setCurrentIndex(i);
    }
    // The click is skipped when the field already has focus. The retrying check then waits for
    // focus either way.
    if (!field->hasFocus())
        QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects everything. An empty text is typed as Backspace, which clears the selection,
    // so "" also leaves the field empty.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// Replaces the recorder's onMessage hook, so every message is also shown as a real modal box over
// the window.
void TestWindowSequences::answerBoxesModally()
{
    // The program's own boxes, modal over the window; the clerk clicks 确定
    // once one is up.
    auto boxes = std::make_shared<MessageBoxFeedback>(m_fixture->window.get());
    m_fixture->messages.onMessage = [boxes](const QString &text) {
        // The timer is armed before the box is shown, so it fires while the modal box is up and
        // clicks its first button, the 确定 the clerk would press.
        QTimer::singleShot(50, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
        });
        boxes->showMessage(QStringLiteral("错误"), text, MessageIcon::Error);
    };
}

// Exports and saves of corrections run on the result commands' worker. This polls until it stops,
// allowing up to 120000 ms (two minutes).
void TestWindowSequences::waitForWorker()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture->window->resultCommands()->workerRunning(), 120000);
}

// After a reopened statistics file was corrected, an import of a file that
// is no workbook fails: the grid, "保存修改" and the close question still
// belong to the reopened file; nothing switches to the earlier run.
void TestWindowSequences::failedImportKeepsTheReopenedFileInCharge()
{
    // Made by the command line from the same sheet, so its person rows are numbered as in the
    // window's own run.
    const QString statistics = cliExport(m_files->filePath(QStringLiteral("exported")));
    QVERIFY(QFileInfo::exists(statistics));
    const QString notAWorkbook = m_files->filePath(QStringLiteral("notes.xls"));
    // A file named .xls that holds GBK text and no workbook, so opening it as a sheet fails.
    QVERIFY(Gbk::writeFile(notAWorkbook, QStringLiteral("这不是表格")));

    MainWindow &w = openWindow({m_sheet});
    leaveSettingsPage();
    QVERIFY(w.lastRun());
    auto *exportButton = button(QStringLiteral("按钮_导出"));
    QCOMPARE(exportButton->text(), QStringLiteral("导出考勤表"));

    // The retrying compare allows the switch to the reopened file to happen after the click
    // returns.
    clickImport(statistics);
    QTRY_COMPARE(w.currentFile(), statistics);
    const SummaryTable *reopened = w.grid()->model()->table();
    const int row = rowOf(*reopened, QStringLiteral("李  四"));
    QVERIFY(row > 0);
    // The new value always differs from the old one: "1" becomes "2", anything else becomes "1".
    const QString corrected = reopened->text(row, 11) == QStringLiteral("1") ? QStringLiteral("2") : QStringLiteral("1");
    typeIntoCell(row, 11, corrected);
    QCOMPARE(reopened->text(row, 11), corrected);
    // A correction to a reopened statistics file turns the export button into 保存修改, which writes
    // back to that file.
    QCOMPARE(exportButton->text(), QStringLiteral("保存修改"));
    QVERIFY(exportButton->isEnabled());

    m_fixture->messages.clear();
    // Choice 1 is the second button, 不保存, so the window drops the correction question and goes on
    // to read the bad file.
    m_fixture->messages.setNextChoice(1); // 不保存: go on with the import
    clickImport(notAWorkbook);
    // Exactly two messages: the question, then the failure, compared on their first lines only.
    QCOMPARE(firstLines(m_fixture->messages.texts()),
             (QStringList{kUnsavedQuestion, QStringLiteral("表格打开失败1：请重试！")}));
    // The sheet was not read: the corrected file is still what is shown and
    // what the button acts on.
    QCOMPARE(w.grid()->model()->table(), reopened);
    QCOMPARE(reopened->text(row, 11), corrected);
    QCOMPARE(w.currentFile(), statistics);
    QCOMPARE(exportButton->text(), QStringLiteral("保存修改"));
    QVERIFY(exportButton->isEnabled());

    m_fixture->messages.clear();
    // Answering no to the close question makes close() return false. The wording is the one used
    // for unsaved corrections of a reopened file.
    m_fixture->messages.setNextAnswer(false);
    QVERIFY(!w.close());
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("修改的内容还未保存，您确定要关闭吗？")});

    // The kept 保存修改 still targets the reopened file: once the worker is done the file on disk
    // holds the correction, and the button greys out with nothing left to save.
    QTest::mouseClick(exportButton, Qt::LeftButton);
    waitForWorker();
    const std::optional<StatisticsFileContents> saved = readStatisticsFile(statistics);
    QVERIFY(saved);
    QCOMPARE(saved->table.text(row, 11), corrected);
    QVERIFY(!exportButton->isEnabled());
}

void TestWindowSequences::unsavedCorrectionsAreAskedAbout_data()
{
    // Six rows: each of the three answers, paired with a check-in sheet or a second statistics
    // file as the next import.
    QTest::addColumn<bool>("nextIsStatisticsFile");
    // The numbers are the positions of the question's buttons, as checked in the test below.
    QTest::addColumn<int>("choice"); // 0 保存修改, 1 不保存, 2 取消
    for (bool statisticsFile : {false, true}) {
        const char *next = statisticsFile ? "another statistics file" : "a check-in sheet";
        QTest::addRow("%s, 保存修改", next) << statisticsFile << 0;
        QTest::addRow("%s, 不保存", next) << statisticsFile << 1;
        QTest::addRow("%s, 取消", next) << statisticsFile << 2;
    }
}

void TestWindowSequences::unsavedCorrectionsAreAskedAbout()
{
    QFETCH(bool, nextIsStatisticsFile);
    QFETCH(int, choice);
    const QString statistics = cliExport(m_files->filePath(QStringLiteral("exported")));
    QVERIFY(QFileInfo::exists(statistics));
    // A copy with the same file name in the folder "other". Only its path tells it apart, so the
    // currentFile comparisons tell which file is in charge.
    const QString other = m_files->filePath(QStringLiteral("other/") + QFileInfo(statistics).fileName());
    QVERIFY(QDir().mkpath(QFileInfo(other).absolutePath()));
    QVERIFY(QFile::copy(statistics, other));
    const QString next = nextIsStatisticsFile ? other : m_sheet;

    // Given at start, the statistics file is shown as soon as the settings
    // are loaded.
    MainWindow &w = openWindow({statistics});
    QTRY_COMPARE(w.currentFile(), statistics);
    SummaryTable *reopened = w.grid()->model()->table();
    const int row = rowOf(*reopened, QStringLiteral("王  五"));
    QVERIFY(row > 0);
    const QString old = reopened->text(row, 3);
    // Toggles between "7" and "8", so the typed value always differs from the saved one.
    const QString corrected = old == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7");
    typeIntoCell(row, 3, corrected);
    auto *exportButton = button(QStringLiteral("按钮_导出"));
    QVERIFY(exportButton->isEnabled());

    m_fixture->messages.clear();
    m_fixture->messages.setNextChoice(choice);
    clickImport(next);
    const QList<RecordingFeedback::Entry> &asked = m_fixture->messages.entries();
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.constFirst().text, kUnsavedQuestion);
    QCOMPARE(asked.constFirst().buttons,
             (QStringList{QStringLiteral("保存修改"), QStringLiteral("不保存"), QStringLiteral("取消")}));

    // Only 保存修改 writes the correction to disk. 不保存 and 取消 leave the old value there.
    const std::optional<StatisticsFileContents> onDisk = readStatisticsFile(statistics);
    QVERIFY(onDisk);
    QCOMPARE(onDisk->table.text(row, 3), choice == 0 ? corrected : old);
    // 取消: the same table, the correction, the current file and the enabled 保存修改 all stay as they
    // were.
    if (choice == 2) {
        QCOMPARE(w.grid()->model()->table(), reopened);
        QCOMPARE(reopened->text(row, 3), corrected);
        QCOMPARE(w.currentFile(), statistics);
        QCOMPARE(exportButton->text(), QStringLiteral("保存修改"));
        QVERIFY(exportButton->isEnabled());
    } else {
        QTRY_COMPARE(w.currentFile(), next);
        // A sheet must bring a new table. For the statistics copy the object may be reused, so
        // that check is waived.
        QVERIFY(w.grid()->model()->table() != reopened || nextIsStatisticsFile);
        // A reopened statistics file is saved with 保存修改, while a run of a sheet is exported with
        // 导出考勤表.
        QCOMPARE(exportButton->text(), nextIsStatisticsFile ? QStringLiteral("保存修改") : QStringLiteral("导出考勤表"));
        // Both the copy, taken before the correction, and a fresh run of the sheet hold the old
        // count at the same row.
        QCOMPARE(w.grid()->model()->table()->text(row, 3), old);
    }
}

// A count corrected after the export is in the record files; the export is
// offered again and writes it, and closing before that asks first.
void TestWindowSequences::correctionAfterAnExportCanBeExportedAgain()
{
    MainWindow &w = openWindow({m_sheet});
    leaveSettingsPage();
    auto *exportButton = button(QStringLiteral("按钮_导出"));
    const QString destination = m_files->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    const QStringList departments{QStringLiteral("生产部"), QStringLiteral("销售部")};
    // The folder dialog and the department question are answered from these queues, picking both
    // departments.
    m_fixture->dialogs.folders = {destination};
    m_fixture->dialogs.departmentAnswers = {departments};
    QTest::mouseClick(exportButton, Qt::LeftButton);
    waitForWorker();
    QVERIFY(!exportButton->isEnabled());
    // Once the export is done the button is greyed, and its tooltip says why.
    QVERIFY(!exportButton->toolTip().isEmpty());
    // The export opens its folder through the shell, and the fixture records the path. The
    // statistics file in it is named from the run's month label.
    const QString exportFolder = m_fixture->shell.opened.value(0);
    const QString statistics =
        QDir(exportFolder).filePath(w.lastRun()->records().monthLabel() + QStringLiteral("考勤统计汇总表.vrdq"));
    QVERIFY(QFileInfo::exists(statistics));

    const int row = rowOf(w.lastRun()->summary(), QStringLiteral("张  三"));
    QVERIFY(row > 0);
    // Toggles "3" and "4" in column 10, so the edit changes the count.
    const QString corrected = w.lastRun()->summary().text(row, 10) == QStringLiteral("3") ? QStringLiteral("4")
                                                                                          : QStringLiteral("3");
    m_fixture->messages.clear();
    typeIntoCell(row, 10, corrected);
    // A correction after an export is taken silently; no box comes up.
    QVERIFY(m_fixture->messages.entries().isEmpty());
    QCOMPARE(w.lastRun()->summary().text(row, 10), corrected);
    QVERIFY(exportButton->isEnabled());
    // The run, not a reopened file, now holds an unexported change. The button comes back as 导出考勤表
    // rather than 保存修改.
    QCOMPARE(exportButton->text(), QStringLiteral("导出考勤表"));

    m_fixture->messages.setNextAnswer(false);
    QVERIFY(!w.close());
    // Closing now asks with the wording for an unexported run, not the one for unsaved
    // corrections.
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("考勤统计表还未保存，您确定要关闭吗？")});

    m_fixture->messages.clear();
    // Fresh answers for the second export's folder and department dialogs.
    m_fixture->dialogs.folders = {destination};
    m_fixture->dialogs.departmentAnswers = {departments};
    QTest::mouseClick(exportButton, Qt::LeftButton);
    waitForWorker();
    QVERIFY(firstLines(m_fixture->messages.texts()).contains(QStringLiteral("导出考勤表成功！")));
    const std::optional<StatisticsFileContents> exported = readStatisticsFile(statistics);
    QVERIFY(exported);
    QCOMPARE(exported->table.text(row, 10), corrected);
}

void TestWindowSequences::greyedButtonsSayWhy()
{
    openWindow({m_sheet});
    // The settings, import and export buttons, checked at several moments.
    const QList<QPushButton *> buttons{button(QStringLiteral("设置按钮")), button(QStringLiteral("按钮_导入")),
                                       button(QStringLiteral("按钮_导出"))};
    // For each button, either it is enabled with no tooltip, or it is greyed with a tooltip that
    // says why. Any other pairing fails and names the moment and the button.
    const auto check = [&](const char *when) {
        for (QPushButton *b : buttons) {
            const QString what = QStringLiteral("%1: %2").arg(QLatin1String(when), b->text());
            QVERIFY2(b->isEnabled() || !b->toolTip().isEmpty(), qPrintable(what));
            QVERIFY2(!b->isEnabled() || b->toolTip().isEmpty(), qPrintable(what));
        }
    };
    // On the settings page, before anything has been read.
    check("settings page");
    m_fixture->dialogs.files.clear();
    // Leaving the page runs the sheet given at start.
    leaveSettingsPage();
    check("after the run");

    // An export stopped without a folder leaves it enabled; one that is
    // done greys it out, saying so.
    m_fixture->dialogs.folders = {m_files->path()};
    m_fixture->dialogs.departmentAnswers = {{QStringLiteral("生产部")}};
    // The export, answered with one department and the files folder.
    QTest::mouseClick(buttons.at(2), Qt::LeftButton);
    waitForWorker();
    check("after the export");
    QVERIFY(!buttons.at(2)->isEnabled());

    const QString notAWorkbook = m_files->filePath(QStringLiteral("notes.xls"));
    QVERIFY(Gbk::writeFile(notAWorkbook, QStringLiteral("x")));
    // A failed import must not leave a greyed button without a reason, or an enabled one with a
    // stale reason.
    clickImport(notAWorkbook);
    check("after a failed import");
}

void TestWindowSequences::refusedValueIsRefusedEveryTime_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("typed");   // one after the other, each followed by Tab
    QTest::addColumn<QStringList>("results"); // what the field holds after each
    QTest::addColumn<QString>("message");     // the first line shown each time, empty for none
    QTest::addColumn<QString>("place");       // refusals: in the second line, with the range
    QTest::addColumn<QString>("range");
    const QString period = QStringLiteral("签到表统计时间段设置不正确：请检查修改！");
    // Builds the expected field contents for values that are refused but kept: a one-character
    // value gets a leading zero, so "0" is expected as "00" while "24" stays "24".
    const auto refused = [](const QStringList &typed) {
        QStringList results;
        for (const QString &t : typed)
            results.append(t.size() < 2 ? QLatin1Char('0') + t : t);
        return results;
    };
    // Every kind of field whose rule does something, each given a value its
    // rule refuses or rewrites, three times in a row.
    const QStringList hours{QStringLiteral("24"), QStringLiteral("99"), QStringLiteral("24")};
    QTest::newRow("hour") << QStringLiteral("早时1") << hours << refused(hours) << kInputError
                          << QStringLiteral("早班上班签到时间 上班 开始小时") << QStringLiteral("00～23");
    const QStringList evening{QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("30")};
    QTest::newRow("hour of the evening start") << QStringLiteral("晚时上1") << evening << refused(evening)
                                               << kInputError << QStringLiteral("晚班签到时间 上班 开始小时")
                                               << QStringLiteral("00～23");
    // 60 and 75 are outside the minute range 00～59, so all three are refused.
    const QStringList minutes{QStringLiteral("60"), QStringLiteral("75"), QStringLiteral("60")};
    QTest::newRow("minute") << QStringLiteral("下下分2") << minutes << refused(minutes) << kInputError
                            << QStringLiteral("下午下班签到时间 签到 结束分钟") << QStringLiteral("00～59");
    const QStringList months{QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("13")};
    QTest::newRow("month") << QStringLiteral("签月2") << months << refused(months) << kInputError
                           << QStringLiteral("签到表统计时间 结束月份") << QStringLiteral("01～12");
    const QStringList february{QStringLiteral("30"), QStringLiteral("27"), QStringLiteral("30")};
    QTest::newRow("february") << QStringLiteral("二月天数框") << february << refused(february) << kInputError
                              << QStringLiteral("二月天数") << QStringLiteral("28 或 29");
    // "0" is refused like "13" and kept padded as "00".
    const QStringList entryMonths{QStringLiteral("13"), QStringLiteral("0"), QStringLiteral("13")};
    QTest::newRow("holiday month entry") << QStringLiteral("法月") << entryMonths << refused(entryMonths)
                                         << kInputError << QStringLiteral("签到表包含法定节假日 月")
                                         << QStringLiteral("01～12");
    // An offset field rewrites rather than refuses: "0", "x" and an empty text all become "00",
    // with no message.
    QTest::newRow("offset") << QStringLiteral("迟范围") << QStringList{QStringLiteral("0"), QStringLiteral("x"), QString()}
                            << QStringList{QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00")}
                            << QString() << QString() << QString();
    // Day 40, 32 and 0 are all quietly set to "01".
    QTest::newRow("day") << QStringLiteral("签日1") << QStringList{QStringLiteral("40"), QStringLiteral("32"), QStringLiteral("0")}
                         << QStringList{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01")} << QString()
                         << QString() << QString();
    // The first start's period runs over one month, from day 01: an end day
    // of 01 is the one-day period, said every time.
    QTest::newRow("period end day") << QStringLiteral("签日2")
                                    << QStringList{QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("01")}
                                    << QStringList{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01")}
                                    << period << QString() << QString();
    // A weekend-day entry out of range becomes "01" without a message.
    QTest::newRow("weekend day entry") << QStringLiteral("周天")
                                       << QStringList{QStringLiteral("32"), QStringLiteral("99"), QStringLiteral("32")}
                                       << QStringList{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01")}
                                       << QString() << QString() << QString();
    // Money is padded to three digits, and an empty field becomes "000".
    QTest::newRow("money") << QStringLiteral("早费") << QStringList{QStringLiteral("5"), QStringLiteral("7"), QString()}
                           << QStringList{QStringLiteral("005"), QStringLiteral("007"), QStringLiteral("000")}
                           << QString() << QString() << QString();
    // The department list gets a trailing comma after each typed name.
    QTest::newRow("department list") << QStringLiteral("通宵班编辑框")
                                     << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
                                     << QStringList{QStringLiteral("A,"), QStringLiteral("B,"), QStringLiteral("C,")}
                                     << QString() << QString() << QString();
}

// Typed, Tab, the box answered with 确定 (a real modal box each time), typed
// again: the field's rule applies every time, not only the first.
void TestWindowSequences::refusedValueIsRefusedEveryTime()
{
    QFETCH(QString, field);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, results);
    QFETCH(QString, message);
    QFETCH(QString, place);
    QFETCH(QString, range);
    openWindow();
    // Each refusal is shown in a real modal box. Focus then leaves the field and comes back as the
    // box closes, which is the path the focus checks test.
    answerBoxesModally();
    m_fixture->messages.clear();
    // The row's field name doubles as the widget's object name and as the key of the settings
    // value.
    QWidget *control = m_fixture->window->findChild<QWidget *>(field);
    QVERIFY(control);
    // Only the department list is a plain text edit here. Any control that is not a line edit is
    // treated as one.
    const auto shownText = [control] {
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return edit->text();
        return static_cast<QPlainTextEdit *>(control)->toPlainText();
    };

    // Counts the messages expected so far. Comparing after each entry shows that every refusal
    // gives exactly one box and no rewrite gives any.
    int shown = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        typeIntoField(control, typed.at(i));
        if (!message.isEmpty()) {
            ++shown;
            // The box comes up from the focus change after Tab, so its arrival is awaited.
            QTRY_COMPARE(m_fixture->messages.texts().size(), shown);
            const QString text = m_fixture->messages.texts().constLast();
            QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), message);
            if (!place.isEmpty()) {
                // Everything after the first line, where the place, the range and the typed value
                // are named.
                const QString reason = text.section(QLatin1Char('\n'), 1);
                QVERIFY2(reason.contains(place) && reason.contains(range) && reason.contains(typed.at(i)),
                         qPrintable(reason));
            }
        }
        QCOMPARE(m_fixture->messages.texts().size(), shown);
        QCOMPARE(shownText(), results.at(i));
        // The settings store holds exactly what the field shows, refused values included.
        QCOMPARE(m_fixture->window->settings().text(field), results.at(i));
        // A refused field has the focus back; any other the user left.
        if (!place.isEmpty())
            QTRY_VERIFY(control->hasFocus());
        else
            QTRY_VERIFY(!control->hasFocus());
    }
}

// A refused value left in its field never reaches a run: the window and the
// command line stop before the sheet is read, naming the field.
void TestWindowSequences::runStopsOnASettingNoRuleAccepts()
{
    MainWindow &w = openWindow();
    // 99 is not an hour. It is refused, kept in the field and reported.
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("早时1")), QStringLiteral("99"));
    QCOMPARE(firstLines(m_fixture->messages.texts()).constLast(), kInputError);
    leaveSettingsPage();
    m_fixture->messages.clear();
    clickImport(m_sheet);
    // A single message. The run stops on the stored 99 before the sheet is read.
    QCOMPARE(m_fixture->messages.entries().size(), 1);
    const QString refusal = m_fixture->messages.texts().constFirst();
    QVERIFY2(refusal.contains(QStringLiteral("早班上班签到时间 上班 开始小时")) && refusal.contains(QStringLiteral("99")),
             qPrintable(refusal));
    // No run was made, and the import button stays usable so the clerk can try again once the
    // field is corrected.
    QVERIFY(!w.lastRun());
    QCOMPARE(w.grid()->model()->table()->lastPersonRow(), 2);
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());

    // The command line with the same value given by --set fails too: exit code non-zero, the field
    // named on stderr, nothing on stdout.
    const CliResult cli = runCli({QStringLiteral("run"), m_sheet, QStringLiteral("--data-dir"),
                                  m_files->filePath(QStringLiteral("cli-data")), QStringLiteral("--set"),
                                  QStringLiteral("早时1=99")});
    QVERIFY(cli.exitCode != 0);
    QVERIFY2(cli.err.contains(QStringLiteral("早班上班签到时间 上班 开始小时")), qPrintable(cli.err));
    QVERIFY(cli.out.isEmpty());
}

void TestWindowSequences::firstStartIsCalm()
{
    MainWindow &w = openWindow();
    QVERIFY(w.settingsPageShown());
    QVERIFY2(m_fixture->messages.entries().isEmpty(), qPrintable(m_fixture->messages.texts().join(QLatin1Char('|'))));
    // The default period is the whole month of the fixture's today, from day 01 to the month's
    // last day. In a non-leap February the end day is "28".
    const QDate month(m_fixture->today.year(), m_fixture->today.month(), 1);
    const AttendanceSettings &s = w.settings();
    QCOMPARE(s.text(QStringLiteral("签月1")), month.toString(QStringLiteral("MM")));
    QCOMPARE(s.text(QStringLiteral("签日1")), QStringLiteral("01"));
    QCOMPARE(s.text(QStringLiteral("签月2")), month.toString(QStringLiteral("MM")));
    QCOMPARE(s.text(QStringLiteral("签日2")), QString::number(month.daysInMonth()));
    // The default weekend list is that of the one month. The plain text edit shows it with "\n"
    // where the stored text has "\r\n".
    QCOMPARE(s.text(QStringLiteral("周末编辑框")), weekendListOfMonths(month, month));
    QCOMPARE(m_fixture->find<QPlainTextEdit>(QStringLiteral("周末编辑框"))->toPlainText(),
             weekendListOfMonths(month, month).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // What the scheme file holds is what the page shows.
    AttendanceSettings stored;
    stored.applySchemeText(Gbk::readFile(
        QDir(m_fixture->dataFolder()).filePath(w.schemes().currentSchemeFile())));
    QCOMPARE(stored.text(QStringLiteral("周末编辑框")), s.text(QStringLiteral("周末编辑框")));
    QCOMPARE(stored.text(QStringLiteral("签日2")), s.text(QStringLiteral("签日2")));

    // The month's sheet is counted without a question.
    leaveSettingsPage();
    m_fixture->messages.clear();
    clickImport(m_sheet);
    // Exactly one message, the success of the import: no question about the period or the weekend
    // list.
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("签到数据导入成功！")});
}

// Only a list the clerk emptied and saved is complained about.
void TestWindowSequences::emptyWeekendListOfASavedSchemeIsReported()
{
    openWindow();
    // Answers yes to the question that the clear button asks first.
    m_fixture->messages.setNextAnswer(true);
    QTest::mouseClick(button(QStringLiteral("清空按钮")), Qt::LeftButton);
    QVERIFY(m_fixture->window->settings().text(QStringLiteral("周末编辑框")).isEmpty());
    m_fixture->messages.clear();
    QTest::mouseClick(button(QStringLiteral("方案保存按钮")), Qt::LeftButton);
    // The save succeeds first, and only then is the empty weekend list reported.
    QCOMPARE(m_fixture->messages.texts(), (QStringList{QStringLiteral("新方案保存成功！"),
                                                       QStringLiteral("周末输入不正确：请检查修改 时间及节日设置！")}));
}

void TestWindowSequences::importShowsTheFirstRows()
{
    QList<SheetRow> many;
    // 120 persons named with zero-padded three-digit numbers, from 员工000 to 员工119, enough rows to
    // make the grid scroll.
    for (int i = 0; i < 120; ++i)
        many.append({QStringLiteral("员工%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("生产部"),
                     QStringLiteral("2027-01-04"), QStringLiteral("08:30:00")});
    const QString large = m_files->filePath(QStringLiteral("large.xlsx"));
    QVERIFY(writeCheckInSheet(large, many, checkInTitles()));

    MainWindow &w = openWindow({large});
    leaveSettingsPage();
    QTableView *body = w.grid()->bodyView();
    body->scrollToBottom();
    body->horizontalScrollBar()->setValue(body->horizontalScrollBar()->maximum());
    // Makes sure the grid really scrolled, so the reset checked below is meaningful.
    QVERIFY(body->verticalScrollBar()->value() > 0);

    clickImport(m_sheet);
    QCOMPARE(w.currentFile(), m_sheet);
    QCOMPARE(body->verticalScrollBar()->value(), body->verticalScrollBar()->minimum());
    QCOMPARE(body->horizontalScrollBar()->value(), body->horizontalScrollBar()->minimum());
    // View rows count from 0, so the first row shown is FirstPersonRow - 1.
    QCOMPARE(body->rowAt(0), SummaryTable::FirstPersonRow - 1);
}

void TestWindowSequences::templateThatCannotBeOpenedSaysWhereItIs()
{
    openWindow();
    m_fixture->messages.clear();
    m_fixture->shell.succeed = false; // no program to open it with
    m_fixture->dialogs.folders = {m_files->path()};
    auto *tabs = m_fixture->find<QTabWidget>(QStringLiteral("设置页"));
    tabs->setCurrentIndex(0);
    // The template is written to the queued folder and handed to the shell. The shell fails, so
    // one message must give the written path in native separators.
    QTest::mouseClick(button(QStringLiteral("打开签到表模板按钮")), Qt::LeftButton);
    QCOMPARE(m_fixture->shell.opened.size(), 1);
    const QString written = m_fixture->shell.opened.constFirst();
    QVERIFY(QFileInfo::exists(written));
    QCOMPARE(m_fixture->messages.texts().size(), 1);
    QVERIFY2(m_fixture->messages.texts().constFirst().contains(QDir::toNativeSeparators(written)),
             qPrintable(m_fixture->messages.texts().constFirst()));
}

// A statistics file double-clicked in the shell starts the program with it:
// its table is shown after the first settings load, with no detour over the
// settings page and no hint to click away.
void TestWindowSequences::statisticsFileGivenAtStartShowsItsTable()
{
    const QString statistics = cliExport(m_files->filePath(QStringLiteral("exported")));
    QVERIFY(QFileInfo::exists(statistics));
    MainWindow &w = openWindow({statistics});
    // A statistics file given at start skips the settings page.
    QVERIFY(!w.settingsPageShown());
    QTRY_COMPARE(w.runState(), QStringLiteral("导入完成"));
    QCOMPARE(w.currentFile(), statistics);
    // The hint about zooming with Ctrl and the mouse wheel is not shown for such a start.
    QVERIFY2(!m_fixture->messages.texts().contains(QStringLiteral("Ctrl键+鼠标滚轮 可调节表格显示大小。")),
             qPrintable(m_fixture->messages.texts().join(QLatin1Char('|'))));
    // A sheet given at start still waits for the clerk to leave the settings.
    m_fixture.reset();
    m_fixture = std::make_unique<WindowFixture>();
    MainWindow &withSheet = openWindow({m_sheet});
    QVERIFY(withSheet.settingsPageShown());
    QVERIFY(!withSheet.lastRun());
}

// A later start hands its files to the window that runs: before the first
// settings load they wait as the program's arguments, after it they are
// imported at once (the settings page left for them).
void TestWindowSequences::filesOpenedFromTheShellGoToTheRunningWindow()
{
    // Opened without its first settings load. Files handed over now are kept until initialise
    // runs.
    MainWindow &early = m_fixture->open({}, false);
    early.openFromShell({m_sheet});
    early.initialise();
    QVERIFY(early.settingsPageShown());
    leaveSettingsPage();
    QTRY_COMPARE(early.runState(), QStringLiteral("导入完成"));
    QCOMPARE(early.currentFile(), m_sheet);

    const QString statistics = cliExport(m_files->filePath(QStringLiteral("exported")));
    QVERIFY(QFileInfo::exists(statistics));
    // After the first load, files handed over are imported at once, without returning to the
    // settings page.
    early.openFromShell({statistics});
    QTRY_COMPARE(early.currentFile(), statistics);
    QCOMPARE(early.runState(), QStringLiteral("导入完成"));
}

// The details of a count stay above the window, but a refused correction's
// box opens above them, with nothing of ours over it; Escape then closes the
// details, from the grid as from the pop-up itself.
void TestWindowSequences::detailsPopupGivesWayToMessagesAndEscapeClosesIt()
{
    MainWindow &w = openWindow({m_sheet});
    leaveSettingsPage();
    QVERIFY(w.lastRun());
    const int row = rowOf(w.lastRun()->summary(), QStringLiteral("张  三"));
    QTableView *body = w.grid()->bodyView();
    // Selecting model column 2 of a person's row, the table's column 3, shows that count's details
    // pop-up.
    body->setCurrentIndex(body->model()->index(row - 1, 2));
    PersonDetailsPopup *popup = w.shownResults()->detailsPopup();
    QVERIFY(popup && popup->isVisible());

    // Starts as "no box shown", so the comparison fails if the timer never ran while a box was up.
    QStringList coveringTheBox{QStringLiteral("no box shown")};
    bool popupStillShown = false;
    auto boxes = std::make_shared<MessageBoxFeedback>(&w);
    // Like answerBoxesModally, but while the box is up it also records which of our windows are
    // topmost and whether the pop-up is still shown.
    m_fixture->messages.onMessage = [&, boxes](const QString &text) {
        QTimer::singleShot(50, [&] {
            coveringTheBox.clear();
            for (QWidget *window : TopmostPause::topmostWindows())
                coveringTheBox.append(window->objectName());
            popupStillShown = popup->isVisible();
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
        });
        boxes->showMessage(QStringLiteral("错误"), text, MessageIcon::Error);
    };
    m_fixture->messages.clear();
    // "abc" is not a count, so the correction is refused in a modal box.
    typeIntoCell(row, 3, QStringLiteral("abc"));
    QCOMPARE(m_fixture->messages.firstLines(), QStringList{QStringLiteral("修改失败：请输入数字！")});
    // An empty list: while the box is up, none of our windows is topmost.
    QCOMPARE(coveringTheBox, QStringList());
    // The pop-up stays shown behind the box rather than being closed for it.
    QVERIFY(popupStillShown);

    // Moving to the next count keeps the pop-up shown.
    body->setCurrentIndex(body->model()->index(row - 1, 3));
    QVERIFY(popup->isVisible());
    // The clerk is back in the window (the offscreen platform hands the
    // activation back to no window after a box).
    QApplication::setActiveWindow(&w);
    // Escape pressed in the grid closes the pop-up.
    QTest::keyClick(body, Qt::Key_Escape);
    QVERIFY(!popup->isVisible());
    body->setCurrentIndex(body->model()->index(row - 1, 2));
    QVERIFY(popup->isVisible());
    // Escape pressed in the pop-up itself closes it as well.
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(!popup->isVisible());
}

// The specified first line stays as it is; the line under it says what the
// clerk needs to know.
void TestWindowSequences::messagesSayMoreOnASecondLine()
{
    MainWindow &w = openWindow({m_sheet});
    leaveSettingsPage();

    // A file that is no workbook: its name and why.
    const QString notAWorkbook = m_files->filePath(QStringLiteral("notes.xls"));
    QVERIFY(Gbk::writeFile(notAWorkbook, QStringLiteral("x")));
    m_fixture->messages.clear();
    clickImport(notAWorkbook);
    QStringList lines = m_fixture->messages.texts().value(0).split(QLatin1Char('\n'));
    // Exactly two lines: the fixed failure line, and one that names the file.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("表格打开失败1：请重试！"));
    QVERIFY2(lines.at(1).contains(QStringLiteral("notes.xls")), qPrintable(lines.at(1)));

    // Not a count: the forms a count takes, halves where the column has them.
    const int row = rowOf(w.lastRun()->summary(), QStringLiteral("张  三"));
    // Both columns refuse "abc" and mention whole numbers. Only column 9 also gives 1.5 as an
    // example, since that column takes halves.
    for (int column : {3, 9}) {
        m_fixture->messages.clear();
        typeIntoCell(row, column, QStringLiteral("abc"));
        lines = m_fixture->messages.texts().value(0).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("修改失败：请输入数字！"));
        QVERIFY2(lines.at(1).contains(QStringLiteral("整数")), qPrintable(lines.at(1)));
        QCOMPARE(lines.at(1).contains(QStringLiteral("1.5")), column == 9);
    }

    // The export: where it went.
    const QString destination = m_files->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    m_fixture->dialogs.folders = {destination};
    m_fixture->dialogs.departmentAnswers = {{QStringLiteral("生产部")}};
    m_fixture->messages.clear();
    QTest::mouseClick(button(QStringLiteral("按钮_导出")), Qt::LeftButton);
    waitForWorker();
    QString success;
    // Other messages can come with the export, so the success message is looked up by its first
    // line.
    for (const QString &t : m_fixture->messages.texts()) {
        if (t.startsWith(QStringLiteral("导出考勤表成功！")))
            success = t;
    }
    lines = success.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("导出考勤表成功！"));
    // The second line gives the folder the shell was asked to open, in native separators.
    QVERIFY2(lines.at(1).contains(QDir::toNativeSeparators(m_fixture->shell.opened.value(0))), qPrintable(lines.at(1)));
}

void TestWindowSequences::chooseExit()
{
    // Finds the 文件 menu and its 退出 entry by their captions and triggers it as a click would. QFAIL
    // ends the test if either is missing.
    for (QAction *menu : m_fixture->window->menuBar()->actions()) {
        if (menu->text() != QStringLiteral("文件"))
            continue;
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->text() == QStringLiteral("退出")) {
                entry->trigger();
                return;
            }
        }
    }
    QFAIL("no 退出 entry");
}

void TestWindowSequences::importAsksBeforeDroppingARunCorrection_data()
{
    // Six rows: each answer paired with an import started by a drop or by the button.
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("choice"); // 0 保存修改, 1 不保存, 2 取消
    for (bool dropped : {false, true}) {
        const char *how = dropped ? "dropped" : "导入签到表";
        QTest::addRow("%s, 保存修改", how) << dropped << 0;
        QTest::addRow("%s, 不保存", how) << dropped << 1;
        QTest::addRow("%s, 取消", how) << dropped << 2;
    }
}

// A count of the run corrected in the grid, then another sheet: the window
// asks as for a reopened statistics file. 保存修改 exports the correction
// first and imports after; 取消 keeps the run and its correction.
void TestWindowSequences::importAsksBeforeDroppingARunCorrection()
{
    QFETCH(bool, dropped);
    QFETCH(int, choice);
    const QString next = m_files->filePath(QStringLiteral("next.xlsx"));
    // The next sheet holds only rows from index 3 on, the other department's person, so the
    // corrected person is absent from its run.
    QVERIFY(writeCheckInSheet(next, twoDepartments().mid(3), checkInTitles()));

    MainWindow &w = openWindow({m_sheet});
    leaveSettingsPage();
    QVERIFY(w.lastRun());
    const SummaryTable *run = &w.lastRun()->summary();
    const int row = rowOf(*run, QStringLiteral("张  三"));
    QVERIFY(row > 0);
    // Toggles "1" and "2" in column 10, so the correction changes the count.
    const QString corrected = run->text(row, 10) == QStringLiteral("1") ? QStringLiteral("2") : QStringLiteral("1");
    typeIntoCell(row, 10, corrected);
    QCOMPARE(run->text(row, 10), corrected);

    const QString destination = m_files->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    // Answers for the export that 保存修改 starts, taking both departments.
    m_fixture->dialogs.folders = {destination};
    m_fixture->dialogs.departmentAnswers = {{QStringLiteral("生产部"), QStringLiteral("销售部")}};
    m_fixture->messages.clear();
    m_fixture->messages.setNextChoice(choice);
    // Drag-enter must be accepted before the drop is sent, as in a real drag. Both events land at
    // (50, 50) in the window.
    if (dropped) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(next)});
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QApplication::sendEvent(&w, &drop);
    } else {
        clickImport(next);
    }
    // Retried, because a dropped file may be handled only once the event loop runs.
    QTRY_VERIFY(!m_fixture->messages.entries().isEmpty());
    const RecordingFeedback::Entry asked = m_fixture->messages.entries().constFirst();
    QCOMPARE(asked.text, kUnsavedQuestion);
    QCOMPARE(asked.buttons, (QStringList{QStringLiteral("保存修改"), QStringLiteral("不保存"), QStringLiteral("取消")}));

    // 取消: after a short wait for anything queued, the run, its table object, the correction and
    // the enabled export all remain.
    if (choice == 2) {
        QTest::qWait(50);
        QCOMPARE(w.currentFile(), m_sheet);
        QCOMPARE(&w.lastRun()->summary(), run);
        QCOMPARE(run->text(row, 10), corrected);
        QVERIFY(button(QStringLiteral("按钮_导出"))->isEnabled());
        return;
    }
    // 保存修改 exports first, so the file named after the sheet's month is complete and holds the
    // correction before the next sheet replaces the run.
    if (choice == 0) {
        waitForWorker();
        const QString statistics = QDir(m_fixture->shell.opened.value(0))
                                       .filePath(QStringLiteral("2027年01月考勤统计汇总表.vrdq"));
        const std::optional<StatisticsFileContents> exported = readStatisticsFile(statistics);
        QVERIFY2(exported, qPrintable(statistics));
        QCOMPARE(exported->table.text(row, 10), corrected);
    }
    QTRY_COMPARE(w.currentFile(), next);
    // The new run has no row for the corrected person, so rowOf returns 0.
    QCOMPARE(rowOf(w.lastRun()->summary(), QStringLiteral("张  三")), 0);
    // One question, not a second one once the export has saved the correction.
    QCOMPARE(firstLines(m_fixture->messages.texts()).count(kUnsavedQuestion), 1);
}

void TestWindowSequences::weekendFillKeepsTheDaysOff_data()
{
    // The two fills in either order: 按年份填入节假日 then 按月份填入周末, or the reverse.
    QTest::addColumn<bool>("holidaysFirst");
    QTest::newRow("按年份填入节假日 first") << true;
    QTest::newRow("按月份填入周末 first") << false;
}

// October of a year the built-in table knows: whichever fill comes first,
// the weekend list ends with the days off in lieu and without the make-up
// workdays.
void TestWindowSequences::weekendFillKeepsTheDaysOff()
{
    QFETCH(bool, holidaysFirst);
    MainWindow &w = openWindow();
    // The period is set to October 1 to 31.
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("签月1")), QStringLiteral("10"));
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("签日1")), QStringLiteral("01"));
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("签月2")), QStringLiteral("10"));
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("签日2")), QStringLiteral("31"));
    // The period's months are placed near today's date. The test is skipped when the built-in
    // table does not cover that year.
    const std::optional<PeriodMonths> months = periodMonthsNear(w.settings(), QDate::currentDate());
    QVERIFY(months);
    const OfficialHolidays &table = OfficialHolidays::builtIn();
    if (!table.knowsYear(months->first.year()))
        QSKIP("the built-in table does not know this October");

    m_fixture->messages.clear();
    const QStringList order = holidaysFirst ? QStringList{QStringLiteral("按年份填入节假日按钮"), QStringLiteral("按月份填入周末按钮")}
                                            : QStringList{QStringLiteral("按月份填入周末按钮"), QStringLiteral("按年份填入节假日按钮")};
    for (const QString &fill : order) {
        // Each fill asks whether to replace the list; the answer is queued as yes.
        m_fixture->messages.setNextAnswer(true); // 确定 on "是否替换"
        QTest::mouseClick(button(fill), Qt::LeftButton);
    }
    const QString list = w.settings().text(QStringLiteral("周末编辑框"));
    int restDays = 0;
    // Walks from months->first while the month is October. A day is off if the table marks it a
    // rest day, or if it is a Saturday or Sunday the table does not mark a make-up workday.
    for (QDate day = months->first; day.month() == 10; day = day.addDays(1)) {
        const std::optional<OfficialDayKind> kind = table.kind(day);
        const bool off = kind == OfficialDayKind::RestDay
                         || (day.dayOfWeek() >= Qt::Saturday && kind != OfficialDayKind::MakeUpWorkday);
        // Counts rest days that fall on weekdays. These appear only through the holiday table.
        restDays += kind == OfficialDayKind::RestDay && day.dayOfWeek() < Qt::Saturday;
        // Entries read like "10-01,", so each day's presence in the list must match whether it is
        // off.
        QVERIFY2(list.contains(day.toString(QStringLiteral("MM-dd,"))) == off,
                 qPrintable(day.toString(Qt::ISODate) + QStringLiteral(" in ") + list));
    }
    // Without a weekday rest day the check could not tell a list that dropped the holidays from a
    // correct one.
    QVERIFY(restDays > 0);
    // The field shows the stored list with "\n" in place of "\r\n".
    QCOMPARE(m_fixture->find<QPlainTextEdit>(QStringLiteral("周末编辑框"))->toPlainText(),
             QString(list).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// A period without a public holiday: the fill says so rather than nothing.
void TestWindowSequences::holidayFillSaysWhenThereIsNone()
{
    MainWindow &w = openWindow();
    // An August period from the 1st to the 31st.
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("签月1")), QStringLiteral("08"));
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("签日1")), QStringLiteral("01"));
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("签月2")), QStringLiteral("08"));
    typeIntoField(m_fixture->find<QLineEdit>(QStringLiteral("签日2")), QStringLiteral("31"));
    const std::optional<PeriodMonths> months = periodMonthsNear(w.settings(), QDate::currentDate());
    QVERIFY(months);
    if (!OfficialHolidays::builtIn().knowsYear(months->first.year()))
        QSKIP("the built-in table does not know this August");
    m_fixture->messages.clear();
    QTest::mouseClick(button(QStringLiteral("按年份填入节假日按钮")), Qt::LeftButton);
    // Nothing is filled, and the clerk is told so in one message.
    QVERIFY(w.settings().text(QStringLiteral("节假日编辑框")).isEmpty());
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("统计时间段内没有法定节假日。")});
}

// 文件 > 退出 on the settings page is the close procedure's question, and
// the end when it is answered 确定; 取消 leaves everything as it was.
void TestWindowSequences::exitQuitsFromTheSettingsPage()
{
    MainWindow &w = openWindow();
    QVERIFY(w.settingsPageShown());
    m_fixture->messages.clear();
    // No to the close question: closeAccepted() is false and the settings page stays.
    m_fixture->messages.setNextAnswer(false);
    chooseExit();
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("您确定要关闭吗？")});
    QVERIFY(!w.closeAccepted());
    QVERIFY(w.settingsPageShown());

    m_fixture->messages.clear();
    // Yes to the same question: the close is accepted and the window is hidden.
    m_fixture->messages.setNextAnswer(true);
    chooseExit();
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("您确定要关闭吗？")});
    QVERIFY(w.closeAccepted());
    QVERIFY(!w.isVisible());
}

// On the settings page the greyed import and export buttons say why when
// the mouse rests on them, as the menu entry does, also while the window is
// not the active one (a message box of another program, a desktop without a
// window manager).
void TestWindowSequences::greyedButtonsOnTheSettingsPageSayWhy()
{
    MainWindow &w = openWindow();
    QVERIFY(w.settingsPageShown());
    // A second window is placed beside the main one and made active, so the main window is not the
    // active one.
    QWidget other;
    other.resize(100, 100);
    other.move(w.geometry().bottomRight() + QPoint(20, 20));
    other.show();
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!w.isActiveWindow());
    for (const QString &name : {QStringLiteral("按钮_导入"), QStringLiteral("按钮_导出")}) {
        QPushButton *b = button(name);
        QVERIFY(!b->isEnabled());
        // Hides any tooltip left from the previous button first, so the check sees a fresh one.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // The mouse comes to rest on the button.
        QTest::mouseMove(&w, b->mapTo(&w, b->rect().center() - QPoint(5, 0)));
        QTest::mouseMove(&w, b->mapTo(&w, b->rect().center()));
        QTRY_VERIFY2(QToolTip::isVisible(), qPrintable(name));
        QVERIFY2(!QToolTip::text().isEmpty(), qPrintable(name));
        // The tooltip shown is the button's own, the same reason the greyed-button test asks for.
        QCOMPARE(QToolTip::text(), b->toolTip());
    }
}

// At the window's first size every button of the settings page can be
// reached: inside the window, and not hidden under the page's edge.
void TestWindowSequences::settingsPageFitsTheFirstSize()
{
    MainWindow &w = openWindow();
    QVERIFY(w.settingsPageShown());
    auto *tabs = m_fixture->find<QTabWidget>(QStringLiteral("设置页"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // A short wait lets the newly shown tab lay itself out before the buttons are measured.
        QTest::qWait(20);
        for (QPushButton *b : tabs->widget(i)->findChildren<QPushButton *>()) {
            // Buttons hidden within the tab are skipped. Only those that can be seen must fit.
            if (!b->isVisibleTo(tabs->widget(i)))
                continue;
            // The visible part must be the whole button. On failure the message gives both areas,
            // such as 50 of 2400 shown.
            const QRect shown = b->visibleRegion().boundingRect();
            QVERIFY2(shown == b->rect(), qPrintable(QStringLiteral("%1: %2 of %3 shown")
                                                        .arg(b->text())
                                                        .arg(shown.width() * shown.height())
                                                        .arg(b->width() * b->height())));
        }
    }
}

namespace {

// Builds an approval entry from name, department, kind and start date, leaving the other fields at
// their defaults.
Approval approval(const QString &name, const QString &department, const QString &kind, const QString &from)
{
    Approval a;
    a.name = name;
    a.department = department;
    a.kind = kind;
    a.from = from;
    return a;
}

} // namespace

// The month's approvals list holds entries of another sheet's persons: the
// import says so once and leaves them in the list, where the other sheet's
// import uses them.
void TestWindowSequences::approvalsOfAnotherSheetAreCountedOnceAndKept()
{
    const QString other = m_files->filePath(QStringLiteral("other.xlsx"));
    QVERIFY(writeCheckInSheet(other,
                              {{QStringLiteral("赵六"), QStringLiteral("仓储部"), QStringLiteral("2027-01-04"),
                                QStringLiteral("08:30:00")},
                               {QStringLiteral("钱七"), QStringLiteral("仓储部"), QStringLiteral("2027-01-04"),
                                QStringLiteral("08:40:00")}},
                              checkInTitles()));
    ApprovalList list;
    // Four entries. Entries 0, 2 and 3 belong to the other sheet's two persons and entry 1 to a
    // person of m_sheet. No entry has a department.
    list.entries = {approval(QStringLiteral("赵六"), QString(), QStringLiteral("事假"), QStringLiteral("2027-01-05")),
                    approval(QStringLiteral("张三"), QString(), QStringLiteral("事假"), QStringLiteral("2027-01-05")),
                    approval(QStringLiteral("钱七"), QString(), QStringLiteral("病假"), QStringLiteral("2027-01-06")),
                    approval(QStringLiteral("赵六"), QString(), QStringLiteral("事假"), QStringLiteral("2027-01-07"))};
    // A separate recorder, so the save's own feedback is kept out of the fixture's messages.
    RecordingFeedback quiet;
    const QString month = QStringLiteral("2027年01月");
    QVERIFY(ApprovalStore::save(m_fixture->dataFolder(), month, list, quiet));
    // The stored bytes, kept to prove the import leaves the list unchanged on disk.
    const QByteArray stored = FileIo::readAll(ApprovalStore::path(m_fixture->dataFolder(), month)).value_or(QByteArray());

    MainWindow &w = openWindow({m_sheet});
    m_fixture->messages.clear();
    leaveSettingsPage();
    QVERIFY(w.lastRun());
    QStringList notes;
    for (const RecordingFeedback::Entry &e : m_fixture->messages.entries()) {
        if (e.title == QStringLiteral("审批记录提示"))
            notes.append(e.text);
    }
    // A single note for the three entries outside this sheet, not one note per entry.
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.constFirst().section(QLatin1Char('\n'), 0, 0), QStringLiteral("3 条审批的人员不在本表中"));
    QVERIFY2(!notes.constFirst().contains(QStringLiteral("签到表中没有此人")), qPrintable(notes.constFirst()));
    QCOMPARE(FileIo::readAll(ApprovalStore::path(m_fixture->dataFolder(), month)).value_or(QByteArray()), stored);

    // The other sheet of the month finds its entries and uses them.
    m_fixture->messages.clear();
    clickImport(other);
    QCOMPARE(w.currentFile(), other);
    // The other sheet's run judges all four entries, and the three entries for its own persons are
    // not refused.
    const QList<ApprovalVerdict> verdicts = w.lastRun()->approvalOutcome().verdicts;
    QCOMPARE(verdicts.size(), 4);
    for (int i : {0, 2, 3})
        QVERIFY(verdicts.at(i).status != ApprovalVerdict::Status::Refused);
    // From the other sheet's side, only the one entry for m_sheet's person lies outside it.
    QCOMPARE(firstLines(m_fixture->messages.texts()),
             (QStringList{QStringLiteral("签到数据导入成功！"), QStringLiteral("1 条审批的人员不在本表中")}));
}

// The approvals table under "异常" is what the clerk numbers by: a refused
// entry is named by its row there, and the count above it follows rows
// added before they are saved.
void TestWindowSequences::approvalRowsAreNumberedAsTheTableShowsThem()
{
    ApprovalList list;
    list.entries = {approval(QStringLiteral("张三"), QString(), QStringLiteral("事假"), QStringLiteral("2027-01-05")),
                    approval(QStringLiteral("王五"), QString(), QStringLiteral("病假"), QStringLiteral("2027-01-06")),
                    approval(QStringLiteral("李四"), QString(), QStringLiteral("探亲假"), QStringLiteral("2027-01-06"))};
    RecordingFeedback quiet;
    QVERIFY(ApprovalStore::save(m_fixture->dataFolder(), QStringLiteral("2027年01月"), list, quiet));

    MainWindow &w = openWindow({m_sheet});
    m_fixture->messages.clear();
    leaveSettingsPage();
    QString note;
    for (const RecordingFeedback::Entry &e : m_fixture->messages.entries()) {
        if (e.title == QStringLiteral("审批记录提示"))
            note = e.text;
    }
    // The note's second line starts with the entry's row as the approvals table numbers it from 1,
    // "第3行", followed by the name.
    QCOMPARE(note.section(QLatin1Char('\n'), 1, 1).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("第3行 李四"));

    QTest::mouseClick(button(QStringLiteral("异常按钮")), Qt::LeftButton);
    QVERIFY(w.exceptionsShown());
    QTest::qWait(50); // the clerk reads the list before typing
    ApprovalsTable *approvals = w.exceptionsView()->approvalsTable();
    // The table widget counts rows from 0, so the third entry is item row 2.
    QCOMPARE(approvals->table()->item(2, ApprovalsTable::Name)->text(), QStringLiteral("李四"));
    // The first label inside the approvals table is its title, which carries the count.
    auto *title = approvals->findChild<QLabel *>();
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("本月审批记录（3 条）"));
    // The add button puts focus on a new row's editor. The typed name and Enter add a fourth row,
    // and the title follows before anything is saved.
    QTest::mouseClick(button(QStringLiteral("审批添加")), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zhao"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(approvals->table()->rowCount(), 4);
    QCOMPARE(title->text(), QStringLiteral("本月审批记录（4 条）"));
    // Deleting the selected first row brings the count back to 3.
    approvals->table()->selectRow(0);
    QTest::mouseClick(button(QStringLiteral("审批删除")), Qt::LeftButton);
    QCOMPARE(title->text(), QStringLiteral("本月审批记录（3 条）"));
}

// A Saturday on the weekend list with a check-in that fits no window counts
// nothing but shows the day as worked; the exported statistics file, opened
// again, shows the same calendar as the run.
void TestWindowSequences::reopenedFileShowsTheRunsCalendar()
{
    QList<SheetRow> rows = twoDepartments();
    // Adds a 03:10 punch on Saturday 2027-01-09 and writes m_sheet again before the window opens
    // it.
    rows.append({QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2027-01-09"), QStringLiteral("03:10:00")});
    QVERIFY(writeCheckInSheet(m_sheet, rows, checkInTitles()));

    MainWindow &w = openWindow({m_sheet});
    leaveSettingsPage();
    QVERIFY(w.lastRun());
    // Flattens the calendar into one string per person and date (name, date, marks), so two
    // calendars compare as lists.
    const auto marksOf = [&w] {
        QStringList marks;
        const CalendarContent content = w.calendarCommands()->currentContent();
        for (const PersonCalendar &person : content.persons) {
            for (const QString &date : content.dates)
                marks.append(person.name + date + AttendanceCalendar::marks(person.days.value(date)));
        }
        return marks;
    };
    const QStringList ofRun = marksOf();
    // The Saturday shows the check-in mark 签 although the punch fits no window.
    QVERIFY(ofRun.contains(QStringLiteral("张  三2027-01-09签")));

    const QString destination = m_files->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    m_fixture->dialogs.folders = {destination};
    m_fixture->dialogs.departmentAnswers = {{QStringLiteral("生产部"), QStringLiteral("销售部")}};
    QTest::mouseClick(button(QStringLiteral("按钮_导出")), Qt::LeftButton);
    waitForWorker();
    const QString statistics =
        QDir(m_fixture->shell.opened.value(0)).filePath(QStringLiteral("2027年01月考勤统计汇总表.vrdq"));
    QVERIFY(QFileInfo::exists(statistics));
    // Reopening the exported file must rebuild the same calendar, marks included.
    clickImport(statistics);
    QTRY_COMPARE(w.currentFile(), statistics);
    QCOMPARE(marksOf(), ofRun);
}

// Generates main, which runs every private slot as a test in the order declared, with init and
// cleanup around each.
QTEST_MAIN(TestWindowSequences)
#include "tst_window_sequences.moc"
