/*
 * Drives the whole main window through a WindowFixture. The fixture's test dialogs answer file and
 * folder prompts from queues, its message recorder keeps every box and answers questions from
 * queued answers, and its shell records shortcuts and registrations. init makes a fresh fixture
 * and a temporary folder for sheets, and cleanup drops both, so each test opens a new window. Most
 * tests open the window and leave the settings page, which enables import and imports a file given
 * as argument. They then act on buttons, the grid model or window methods and check the window's
 * state, its messages and the files in the data folder.
 */
#include "app_test_doubles.h"
#include "file_io.h"
#include "gbk_text.h"
#include "import_commands.h"
#include "record_files.h"
#include "scheme_store.h"
#include "settings_page.h"
#include "sheet_builder.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>

// The main window driven through its controls: start, the two views, the
// import by argument, dialog and drop, cell edits, zoom, printing and the
// close procedure with its questions.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsOnTheSettingsPageAfterTheFirstLoad();
    void closeRequestsBeforeTheFirstLoadAreIgnored();
    void menusHoldTheirEntriesInOrder_data();
    void menusHoldTheirEntriesInOrder();
    void menuEntriesThatCannotActAreGreyedOut();
    void importsTheFileGivenAsArgumentWhenTheSettingsPageIsLeft_data();
    void importsTheFileGivenAsArgumentWhenTheSettingsPageIsLeft();
    void importsADroppedFileAtOnce();
    void cancelledFileDialogChangesNothing();
    void noDesktopIconBesideTheInstallers();
    void importOffersEveryFileItReads_data();
    void importOffersEveryFileItReads();
    void headerErrorLeavesAnEmptyTable();
    void sheetOutsideThePeriodIsAskedAbout_data();
    void sheetOutsideThePeriodIsAskedAbout();
    void failedImportReturnsToIdle_data();
    void failedImportReturnsToIdle();
    void cellEditsGoThroughTheModel_data();
    void cellEditsGoThroughTheModel();
    void textThatIsNotACountIsRefused();
    void correctingACountInTheGrid();
    void closeAsksItsQuestions_data();
    void closeAsksItsQuestions();
    void ctrlWheelZoomIsKeptAcrossStarts();
    void printAndPreviewWriteTheTable();
    void shellCommandsReportTheirOutcome_data();
    void shellCommandsReportTheirOutcome();
    void restoreDefaultsRestartsWithoutStoring();
    void exportHooksDriveTheButtonRules();

private:
    // Writes a check-in sheet into the sheets folder and returns its path, or an empty string when
    // the write fails; titles defaults to the standard header, so only tests that break the header
    // pass their own.
    QString writeSheet(const QString &name, const QList<SheetRow> &rows, const QStringList &titles = checkInTitles());
    // Three check-ins on 2027-01-04 for two people of 生产部; 李四 has only one, at 05:10.
    QList<SheetRow> smallMonth() const;
    // Clicks the settings button once, asserting the page was up before and gone after; a file
    // given as argument is imported only at this step.
    void leaveSettingsPage();
    QPushButton *button(const QString &name) const { return m_fixture->find<QPushButton>(name); }

    // Created anew in init and released in cleanup, together with the window it opens.
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_sheets;
};

void TestMainWindow::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_sheets = std::make_unique<QTemporaryDir>();
    QVERIFY(m_fixture->dir.isValid());
}

void TestMainWindow::cleanup()
{
    m_fixture.reset();
    m_sheets.reset();
}

QList<SheetRow> TestMainWindow::smallMonth() const
{
    // January is the default statistics period.
    const auto row = [](const QString &name, const QString &date, const QString &time) {
        return SheetRow{name, QStringLiteral("生产部"), date, time};
    };
    return {row(QStringLiteral("张三"), QStringLiteral("2027-01-04"), QStringLiteral("08:30:00")),
            row(QStringLiteral("张三"), QStringLiteral("2027-01-04"), QStringLiteral("18:20:00")),
            row(QStringLiteral("李四"), QStringLiteral("2027-01-04"), QStringLiteral("05:10:00"))};
}

QString TestMainWindow::writeSheet(const QString &name, const QList<SheetRow> &rows, const QStringList &titles)
{
    const QString path = m_sheets->filePath(name);
    if (!writeCheckInSheet(path, rows, titles))
        return QString();
    return path;
}

void TestMainWindow::leaveSettingsPage()
{
    QVERIFY(m_fixture->window->settingsPageShown());
    QTest::mouseClick(button(QStringLiteral("设置按钮")), Qt::LeftButton);
    QVERIFY(!m_fixture->window->settingsPageShown());
}

void TestMainWindow::startsOnTheSettingsPageAfterTheFirstLoad()
{
    // Opened with false and initialised by hand below, so the checks before initialise see the
    // window before its first load; the file type is already registered at this point.
    MainWindow &w = m_fixture->open({}, false);
    QCOMPARE(w.windowTitle(), QStringLiteral("Pelvanti系统v3.6"));
    QCOMPARE(w.size(), QSize(918, 584));
    QCOMPARE(m_fixture->shell.registrations, 1);
    QCOMPARE(m_fixture->shell.lastRegistration.fileTypeDescription, QStringLiteral("Pelvanti汇总表格文件"));
    QVERIFY(!m_fixture->shell.lastRegistration.iconPng.isEmpty());
    QCOMPARE(button(QStringLiteral("设置按钮"))->text(), QStringLiteral("考勤设置"));
    QCOMPARE(button(QStringLiteral("按钮_导入"))->text(), QStringLiteral("导入签到表"));
    QCOMPARE(button(QStringLiteral("按钮_导出"))->text(), QStringLiteral("导出考勤表"));

    w.initialise();
    QVERIFY(w.settingsLoaded());
    QVERIFY(w.settingsPageShown());
    QVERIFY(!button(QStringLiteral("按钮_导入"))->isEnabled());
    QVERIFY(button(QStringLiteral("设置按钮"))->isEnabled());
    QVERIFY(!button(QStringLiteral("按钮_导出"))->isEnabled());
    QCOMPARE(m_fixture->shell.shortcuts, 1); // silently, at every load
    // The first load leaves a fasz.dll file in the data folder.
    QVERIFY(QFileInfo::exists(QDir(m_fixture->dataFolder()).filePath(QStringLiteral("fasz.dll"))));
    auto *tabs = m_fixture->find<QTabWidget>(QStringLiteral("设置页"));
    QVERIFY(tabs && tabs->isVisible());
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("签到表格式设置"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("时间及节日设置"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("工资及其他设置"));
    // A first start says nothing: its default scheme counts the month at
    // hand, weekends listed.
    QVERIFY2(m_fixture->messages.entries().isEmpty(), qPrintable(m_fixture->messages.texts().join(QLatin1Char('|'))));

    m_fixture->messages.clear();
    // Messages are cleared so that only what leaving the page says is counted: the single zoom
    // hint.
    leaveSettingsPage();
    QVERIFY(m_fixture->window->grid()->isVisible());
    QVERIFY(!tabs->isVisible());
    // Showing the grid maximises the window, and going back to the settings page restores its
    // normal size.
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());
    QCOMPARE(m_fixture->messages.entries().size(), 1);
    QCOMPARE(m_fixture->messages.entries().constFirst().title, QStringLiteral("提示"));
    QCOMPARE(m_fixture->messages.entries().constFirst().text, QStringLiteral("Ctrl键+鼠标滚轮 可调节表格显示大小。"));

    // Back to the settings page: normal size, import off again.
    QTest::mouseClick(button(QStringLiteral("设置按钮")), Qt::LeftButton);
    QVERIFY(w.settingsPageShown());
    QVERIFY(!(w.windowState() & Qt::WindowMaximized));
    QVERIFY(!button(QStringLiteral("按钮_导入"))->isEnabled());
}

void TestMainWindow::closeRequestsBeforeTheFirstLoadAreIgnored()
{
    MainWindow &w = m_fixture->open({}, false);
    // Before the first load close() is refused, and no question is shown.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(m_fixture->messages.entries().isEmpty());
}

void TestMainWindow::menusHoldTheirEntriesInOrder_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // A separator is written as - in the expected lists, as the test renders QAction separators.
    const QString sep = QStringLiteral("-");
    QTest::newRow("文件") << QStringLiteral("文件")
                        << QStringList{QStringLiteral("打开签到表"), sep, QStringLiteral("查找搜索"), sep,
                                       QStringLiteral("打印"), QStringLiteral("打印预览"), sep, QStringLiteral("退出")};
    QTest::newRow("软件设置") << QStringLiteral("软件设置")
                          << QStringList{QStringLiteral("创建桌面快捷方式"), sep, QStringLiteral("清除右键关联"), sep,
                                         QStringLiteral("考勤设置")};
    QTest::newRow("pop-up") << QStringLiteral("右键菜单")
                            << QStringList{QStringLiteral("导入签到表"), sep, QStringLiteral("取消右键关联"),
                                           QStringLiteral("考勤内容设置"), sep, QStringLiteral("搜索"), sep,
                                           QStringLiteral("预览"), QStringLiteral("页面打印")};
}

void TestMainWindow::menusHoldTheirEntriesInOrder()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    MainWindow &w = m_fixture->open();
    QList<QAction *> actions;
    // The pop-up menu is found by its object name; the other two are reached through the menu bar,
    // whose titles must be exactly 文件 then 软件设置.
    if (menu == QStringLiteral("右键菜单")) {
        actions = w.findChild<QMenu *>(menu)->actions();
    } else {
        QStringList titles;
        for (QAction *a : w.menuBar()->actions()) {
            titles.append(a->text());
            if (a->text() == menu)
                actions = a->menu()->actions();
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("文件"), QStringLiteral("软件设置")}));
    }
    QStringList texts;
    for (QAction *a : actions)
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(texts, entries);
}

// An entry that would do nothing now is greyed out, its tooltip saying why,
// and comes back when it can act.
void TestMainWindow::menuEntriesThatCannotActAreGreyedOut()
{
    MainWindow &w = m_fixture->open();
    QMenu *popup = w.findChild<QMenu *>(QStringLiteral("右键菜单"));
    QMenu *file = nullptr;
    for (QAction *a : w.menuBar()->actions()) {
        if (a->text() == QStringLiteral("文件"))
            file = a->menu();
    }
    QVERIFY(popup && file);
    // Finds an action by its exact text and returns null when the menu lacks it.
    const auto entry = [](QMenu *menu, const QString &text) {
        for (QAction *a : menu->actions()) {
            if (a->text() == text)
                return a;
        }
        return static_cast<QAction *>(nullptr);
    };
    const QList<QAction *> importEntries{entry(popup, QStringLiteral("导入签到表")),
                                         entry(file, QStringLiteral("打开签到表"))};
    const QList<QAction *> searchEntries{entry(popup, QStringLiteral("搜索")),
                                         entry(file, QStringLiteral("查找搜索"))};

    // The settings page is up: no import, no search in the hidden grid.
    QVERIFY(w.settingsPageShown());
    // Emitting aboutToShow by hand runs the window's update of the entries without opening the
    // menus.
    Q_EMIT popup->aboutToShow();
    Q_EMIT file->aboutToShow();
    for (QAction *a : importEntries + searchEntries) {
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        // Each greyed entry's tooltip names 考勤设置, the button that leaves the settings page.
        QVERIFY2(a->toolTip().contains(QStringLiteral("考勤设置")), qPrintable(a->toolTip()));
    }
    QVERIFY(entry(popup, QStringLiteral("考勤内容设置"))->isEnabled());
    QVERIFY(entry(file, QStringLiteral("退出"))->isEnabled());
    QVERIFY(entry(popup, QStringLiteral("页面打印"))->isEnabled());

    leaveSettingsPage();
    Q_EMIT popup->aboutToShow();
    Q_EMIT file->aboutToShow();
    for (QAction *a : importEntries + searchEntries)
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));

    // While an export runs nothing that would wait for it is offered.
    w.beginExport();
    Q_EMIT popup->aboutToShow();
    Q_EMIT file->aboutToShow();
    for (QAction *a : importEntries + QList<QAction *>{entry(popup, QStringLiteral("考勤内容设置")),
                                                       entry(file, QStringLiteral("退出"))}) {
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        QVERIFY(!a->toolTip().isEmpty());
    }
    w.finishExport(false);
    Q_EMIT popup->aboutToShow();
    QVERIFY(importEntries.constFirst()->isEnabled());
}

void TestMainWindow::importsTheFileGivenAsArgumentWhenTheSettingsPageIsLeft_data()
{
    QTest::addColumn<bool>("marker");
    QTest::newRow("file") << false;
    QTest::newRow("qd then file") << true;
}

void TestMainWindow::importsTheFileGivenAsArgumentWhenTheSettingsPageIsLeft()
{
    QFETCH(bool, marker);
    const QString sheet = writeSheet(QStringLiteral("sheet.xlsx"), smallMonth());
    QVERIFY(!sheet.isEmpty());
    QStringList arguments = {sheet};
    // With the qd marker in front, the same sheet is imported as with the path alone.
    if (marker)
        arguments.prepend(QStringLiteral("qd"));
    MainWindow &w = m_fixture->open(arguments);
    QVERIFY(!w.lastRun()); // nothing before the settings page is left
    leaveSettingsPage();

    QVERIFY(w.lastRun());
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    QCOMPARE(w.currentFile(), sheet);
    QCOMPARE(w.windowTitle(), QStringLiteral("Pelvanti系统v3.6"));
    QVERIFY(m_fixture->messages.texts().contains(QStringLiteral("签到数据导入成功！")));
    const SummaryTable *table = w.grid()->model()->table();
    QCOMPARE(table, &w.lastRun()->summary());
    // Model row 2, column 0 holds the first person's name, 张三 padded to 张  三; row 3 holds 李四.
    QCOMPARE(w.grid()->model()->index(2, 0).data().toString(), QStringLiteral("张  三"));
    QCOMPARE(w.grid()->model()->index(3, 0).data().toString(), QStringLiteral("李  四"));
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());
    QVERIFY(button(QStringLiteral("设置按钮"))->isEnabled());
    QVERIFY(button(QStringLiteral("按钮_导出"))->isEnabled());
    // The run's records folder exists on disk after the import.
    QVERIFY(QFileInfo(w.lastRun()->records().folder()).isDir());
    QVERIFY(m_fixture->dialogs.prompts.isEmpty()); // no file dialog

    // Leaving the settings page again does not import the argument again.
    const StatisticsRun *run = w.lastRun();
    QTest::mouseClick(button(QStringLiteral("设置按钮")), Qt::LeftButton);
    leaveSettingsPage();
    // The argument is used once: the same run stays after the page is left a second time.
    QCOMPARE(w.lastRun(), run);
}

void TestMainWindow::importsADroppedFileAtOnce()
{
    const QString sheet = writeSheet(QStringLiteral("dropped.xlsx"), smallMonth());
    MainWindow &w = m_fixture->open();
    leaveSettingsPage();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(sheet)});
    const QPoint at = w.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    // The events go straight to the window; the enter event must be accepted before the drop is
    // sent.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    // QTRY lets the import finish after the drop event has returned.
    QTRY_COMPARE(w.runState(), QStringLiteral("导入完成"));
    QCOMPARE(w.currentFile(), sheet);
    QCOMPARE(w.grid()->model()->index(2, 0).data().toString(), QStringLiteral("张  三"));
}

// Installed for all users, the program finds the installer's desktop icon
// and puts none of its own beside it; asked for by hand, it makes one.
void TestMainWindow::noDesktopIconBesideTheInstallers()
{
    m_fixture->shell.sharedShortcut = true;
    MainWindow &w = m_fixture->open({}, false);
    w.initialise();
    QVERIFY(w.settingsLoaded());
    // Unlike a plain first start, which makes one shortcut silently at load, none is made here.
    QCOMPARE(m_fixture->shell.shortcuts, 0);
    w.createDesktopShortcut();
    QCOMPARE(m_fixture->shell.shortcuts, 1);
}

void TestMainWindow::importOffersEveryFileItReads_data()
{
    QTest::addColumn<QString>("file");
    // Each name carries one extension the import reads, spreadsheet and text forms alike.
    for (const char *name : {"签到表.xls", "签到表.xlsx", "汇总.vrdq", "考勤.et", "打卡记录.csv",
                             "export.txt", "export.tsv", "1_attlog.dat", "report.html", "report.htm"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

// Every kind of file the import reads is offered by a filter of its own
// kind, not only under 所有文件; the last filter shows every file.
void TestMainWindow::importOffersEveryFileItReads()
{
    QFETCH(QString, file);
    const QStringList filters = ImportCommands::importFilter().split(QStringLiteral(";;"));
    QVERIFY(filters.size() >= 2);
    QCOMPARE(filters.constLast(), QStringLiteral("所有文件 (*)"));
    const auto offers = [&file](const QString &filter) {
        // A filter reads like 所有文件 (*): its patterns lie between the first ( and the last ),
        // separated by spaces, and each becomes an anchored regular expression that must match the
        // whole name.
        const qsizetype open = filter.indexOf(QLatin1Char('('));
        const QStringList patterns =
            filter.mid(open + 1, filter.lastIndexOf(QLatin1Char(')')) - open - 1).split(QLatin1Char(' '));
        for (const QString &pattern : patterns) {
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                    .match(file)
                    .hasMatch())
                return true;
        }
        return false;
    };
    // The last filter is left out of any_of, so each file must also be offered by a filter of its
    // own kind.
    QVERIFY(std::any_of(filters.cbegin(), filters.cend() - 1, offers));
    QVERIFY(offers(filters.constLast()));
}

void TestMainWindow::cancelledFileDialogChangesNothing()
{
    MainWindow &w = m_fixture->open();
    leaveSettingsPage();
    // An empty path is what the test dialog returns for a cancelled file dialog.
    m_fixture->dialogs.files = {QString()};
    QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
    QCOMPARE(m_fixture->dialogs.prompts, QStringList{ImportCommands::importFilter()});
    QVERIFY(!w.lastRun());
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());
    QVERIFY(button(QStringLiteral("设置按钮"))->isEnabled());
    // Export stays off because no run exists yet.
    QVERIFY(!button(QStringLiteral("按钮_导出"))->isEnabled());
}

void TestMainWindow::headerErrorLeavesAnEmptyTable()
{
    const QString good = writeSheet(QStringLiteral("good.xlsx"), smallMonth());
    QStringList titles = checkInTitles();
    // Replacing header title 2 makes the sheet's header unreadable to the import.
    titles[2] = QStringLiteral("日子");
    const QString bad = writeSheet(QStringLiteral("bad.xlsx"), smallMonth(), titles);
    MainWindow &w = m_fixture->open();
    leaveSettingsPage();
    // The dialog hands out one file per import: the first import gets good, the second bad.
    m_fixture->dialogs.files = {good, bad};
    QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    const QString firstFolder = w.lastRun()->records().folder();

    m_fixture->messages.clear();
    QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
    QVERIFY(!m_fixture->messages.entries().isEmpty());
    QCOMPARE(m_fixture->messages.entries().constFirst().icon, MessageIcon::Error);
    // The failed import replaced the results with an empty table: the person rows are blank while
    // the title in row 0 stays.
    QCOMPARE(w.grid()->model()->index(2, 0).data().toString(), QString());
    QCOMPARE(w.grid()->model()->index(0, 0).data().toString(), QStringLiteral("Pelvanti汇总表"));
    QVERIFY(!button(QStringLiteral("按钮_导出"))->isEnabled());
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());
    QCOMPARE(w.windowTitle(), QStringLiteral("Pelvanti系统v3.6"));
    QVERIFY(!QFileInfo::exists(firstFolder)); // the replaced results' records are gone
}

void TestMainWindow::sheetOutsideThePeriodIsAskedAbout_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("是: counted over the sheet's month") << true;
    QTest::newRow("否: nothing changes") << false;
}

// A November sheet after a January one, with the January period: the window
// asks before anything is counted.
void TestMainWindow::sheetOutsideThePeriodIsAskedAbout()
{
    QFETCH(bool, yes);
    const QString january = writeSheet(QStringLiteral("january.xlsx"), smallMonth());
    // Two check-ins of 王五, on 2026-11-05 and 2026-11-06, outside the January period.
    const QString november = writeSheet(QStringLiteral("november.xlsx"),
                                        {{QStringLiteral("王五"), QStringLiteral("保安部"),
                                          QStringLiteral("2026-11-05"), QStringLiteral("08:30:00")},
                                         {QStringLiteral("王五"), QStringLiteral("保安部"),
                                          QStringLiteral("2026-11-06"), QStringLiteral("08:30:00")}});
    MainWindow &w = m_fixture->open();
    leaveSettingsPage();
    m_fixture->dialogs.files = {january, november};
    QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    const QString januaryFolder = w.lastRun()->records().folder();
    const QString weekendsBefore = w.settings().text(QStringLiteral("周末编辑框"));
    // Weekend text and revision are read before the question, to show that a 否 answer changes no
    // setting.
    const quint64 revisionBefore = w.settings().revision();

    m_fixture->messages.clear();
    // The queued answer replies to the period question, which is the first entry recorded after
    // the click.
    m_fixture->messages.setNextAnswer(yes);
    QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
    const RecordingFeedback::Entry &asked = m_fixture->messages.entries().constFirst();
    QVERIFY(asked.question);
    QCOMPARE(asked.title, QStringLiteral("统计时间段"));
    QCOMPARE(asked.text,
             QStringLiteral("签到表的日期（2026-11-01 至 2026-11-30）不在统计时间段（01-01 至 01-31）内。"
                            "是否按签到表的月份统计？"));
    // After the click returns, the run state and both buttons are as after a completed import,
    // whatever the answer.
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    QVERIFY(button(QStringLiteral("按钮_导出"))->isEnabled());
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());
    const auto field = [this](const QString &name) { return m_fixture->find<QLineEdit>(name)->text(); };
    const QString weekendControl =
        m_fixture->find<QPlainTextEdit>(QStringLiteral("周末编辑框"))->toPlainText();

    if (!yes) {
        // The January results stay, nothing of November was written, and the settings are as they were.
        QCOMPARE(m_fixture->messages.entries().size(), 1);
        QCOMPARE(w.currentFile(), january);
        QCOMPARE(m_fixture->find<QLabel>(QStringLiteral("状态栏"))->text(), QStringLiteral("导入完成：january.xlsx"));
        // The progress bar stands at 0 because nothing was counted.
        QCOMPARE(m_fixture->find<QProgressBar>(QStringLiteral("进度条"))->value(), 0);
        QCOMPARE(w.grid()->model()->index(2, 0).data().toString(), QStringLiteral("张  三"));
        QVERIFY(QFileInfo::exists(januaryFolder));
        QVERIFY(
            !QFileInfo::exists(QDir(m_fixture->dataFolder()).filePath(QStringLiteral("2026年11月考勤统计"))));
        QCOMPARE(w.settings().revision(), revisionBefore);
        QCOMPARE(field(QStringLiteral("签月1")), QStringLiteral("01"));
        // The settings hold the weekend list with \r\n breaks while the control shows \n, so the
        // stored text is converted before comparing.
        QCOMPARE(weekendControl,
                 QString(weekendsBefore).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }
    // Counted over November, and the settings page shows the period and weekend days taken.
    QCOMPARE(m_fixture->messages.texts().constLast(), QStringLiteral("签到数据导入成功！"));
    QCOMPARE(w.currentFile(), november);
    QCOMPARE(w.grid()->model()->index(2, 0).data().toString(), QStringLiteral("王  五"));
    QCOMPARE(w.lastRun()->records().folder(),
             QDir(m_fixture->dataFolder()).filePath(QStringLiteral("2026年11月考勤统计")));
    // The period becomes 11-01 to 11-30, the whole of the sheet's month.
    QCOMPARE((QStringList{field(QStringLiteral("签月1")), field(QStringLiteral("签日1")),
                          field(QStringLiteral("签月2")), field(QStringLiteral("签日2"))}),
             (QStringList{"11", "01", "11", "30"}));
    // November 2026 begins on a Sunday, so its weekend days are the Sundays 01, 08, 15, 22, 29 and
    // the Saturdays 07, 14, 21, 28, written two to a line.
    QCOMPARE(weekendControl,
             QStringLiteral("11-01,11-07,\n11-08,11-14,\n11-15,11-21,\n11-22,11-28,\n11-29,"));
    QCOMPARE(w.settings().monthLength(), 30);
    // 王五: absent on 11-02 to 11-04 and the 16 workdays after 11-06, and in both afternoons.
    QCOMPARE(w.grid()->model()->index(2, 12).data().toString(), QStringLiteral("40"));
}

void TestMainWindow::failedImportReturnsToIdle_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("status");
    // A sheet read up to its error replaces the results; one that cannot be
    // opened leaves them, and their status line, as they were.
    QTest::newRow("header error") << QStringLiteral("bad.xlsx") << QString();
    // text.xlsx holds plain bytes, not a workbook, so it cannot be opened.
    QTest::newRow("unreadable file") << QStringLiteral("text.xlsx") << QStringLiteral("导入完成：good.xlsx");
}

void TestMainWindow::failedImportReturnsToIdle()
{
    QFETCH(QString, failing);
    QFETCH(QString, status);

    const QString good = writeSheet(QStringLiteral("good.xlsx"), smallMonth());
    QStringList titles = checkInTitles();
    titles[2] = QStringLiteral("日子");
    QVERIFY(!writeSheet(QStringLiteral("bad.xlsx"), smallMonth(), titles).isEmpty());
    QVERIFY(FileIo::writeAtomically(m_sheets->filePath(QStringLiteral("text.xlsx")), "not a workbook"));
    MainWindow &w = m_fixture->open();
    leaveSettingsPage();
    m_fixture->dialogs.files = {good, m_sheets->filePath(failing)};
    QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));

    auto *bar = m_fixture->find<QProgressBar>(QStringLiteral("进度条"));
    auto *statusLine = m_fixture->find<QLabel>(QStringLiteral("状态栏"));
    QString statusDuringError;
    // The message hook runs while the error box is shown and takes the status line at that moment.
    m_fixture->messages.onMessage = [&](const QString &) { statusDuringError = statusLine->text(); };
    QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
    QCOMPARE(statusDuringError, QStringLiteral("正在导入：") + failing); // the error box stands over the run
    // Afterwards the bar is back at its minimum and the title at the base caption.
    QCOMPARE(bar->value(), bar->minimum());
    QCOMPARE(statusLine->text(), status);
    QCOMPARE(w.windowTitle(), MainWindow::baseCaption());
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());
    QVERIFY(button(QStringLiteral("设置按钮"))->isEnabled());
}

void TestMainWindow::cellEditsGoThroughTheModel_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("recordText");
    QTest::newRow("early shifts of 李四 are written back")
        << 4 << 3 << QStringLiteral("3") << QStringLiteral("3") << QStringLiteral("姓名：李  四早班：3");
    QTest::newRow("notes column keeps its text") << 3 << 17 << QStringLiteral("x") << QString() << QString();
    QTest::newRow("header row keeps its text") << 2 << 3 << QStringLiteral("x") << QStringLiteral("早班") << QString();
    QTest::newRow("row past the last person") << 9 << 3 << QStringLiteral("5") << QString() << QString();
}

void TestMainWindow::cellEditsGoThroughTheModel()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, newText);
    QFETCH(QString, shown);
    QFETCH(QString, recordText);

    const QString sheet = writeSheet(QStringLiteral("sheet.xlsx"), smallMonth());
    MainWindow &w = m_fixture->open({sheet});
    leaveSettingsPage();
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    m_fixture->messages.clear();

    SummaryTableModel *model = w.grid()->model();
    // Each data row gives the table's 1-based row and column; the model's indices are one less.
    const QModelIndex cell = model->index(row - 1, column - 1);
    const QString before = cell.data().toString();
    // Rows with neither a shown text nor a record text expect the cell to keep the text it had.
    if (shown == QString() && recordText.isEmpty())
        shown = before;
    // setData reports true even where the edit is not taken, so the shown text decides.
    QVERIFY(model->setData(cell, newText));
    QCOMPARE(cell.data().toString(), shown);
    QVERIFY(m_fixture->messages.entries().isEmpty());
    // The department's statistics file is read as GBK text; an accepted edit shows up in it, e.g.
    // 姓名：李  四早班：3 once 李四's 早班 is 3.
    const QString records = Gbk::readFile(w.lastRun()->records().statisticsFilePath(QStringLiteral("生产部")));
    if (!recordText.isEmpty())
        QVERIFY2(records.contains(recordText), qPrintable(records));
    // Only the cells whose edits reach the records are editable in the view.
    QCOMPARE(model->flags(cell).testFlag(Qt::ItemIsEditable), !recordText.isEmpty());
}

void TestMainWindow::textThatIsNotACountIsRefused()
{
    const QString sheet = writeSheet(QStringLiteral("sheet.xlsx"), smallMonth());
    MainWindow &w = m_fixture->open({sheet});
    leaveSettingsPage();
    m_fixture->messages.clear();
    const QString path = w.lastRun()->records().statisticsFilePath(QStringLiteral("生产部"));
    const QString records = Gbk::readFile(path);
    SummaryTableModel *model = w.grid()->model();
    const QModelIndex cell = model->index(3, 2); // 李四, 早班
    const QString before = cell.data().toString();
    // setData still returns true; the refusal shows as the unchanged cell, one 错误 box and a
    // records file left as it was.
    QVERIFY(model->setData(cell, QStringLiteral("abc")));
    QCOMPARE(cell.data().toString(), before);
    QCOMPARE(m_fixture->messages.firstLines(), QStringList{QStringLiteral("修改失败：请输入数字！")});
    QCOMPARE(m_fixture->messages.entries().constFirst().title, QStringLiteral("错误"));
    QCOMPARE(Gbk::readFile(path), records);
}

void TestMainWindow::correctingACountInTheGrid()
{
    const QString sheet = writeSheet(QStringLiteral("sheet.xlsx"), smallMonth());
    MainWindow &w = m_fixture->open({sheet});
    leaveSettingsPage();
    // The window must be active for the view to take focus, so that F2 opens an editor that
    // becomes the focus widget.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView *view = w.grid()->bodyView();
    const QModelIndex cell = w.grid()->model()->index(2, 9); // 张三, 迟到
    view->setFocus();
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // The old count is selected, so typing replaces it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY lets the committed value reach the model after Return.
    QTRY_COMPARE(cell.data().toString(), QStringLiteral("7"));
    const QString records = Gbk::readFile(w.lastRun()->records().statisticsFilePath(QStringLiteral("生产部")));
    QVERIFY2(records.contains(QStringLiteral("迟到：7")), qPrintable(records));
}

void TestMainWindow::closeAsksItsQuestions_data()
{
    QTest::addColumn<bool>("afterRun");
    QTest::addColumn<bool>("changesPending");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("closes");
    // Three possible questions: the plain one, one for results not yet exported, and one for
    // corrections not yet saved.
    const QString plain = QStringLiteral("您确定要关闭吗？");
    const QString unsaved = QStringLiteral("考勤统计表还未保存，您确定要关闭吗？");
    const QString changes = QStringLiteral("修改的内容还未保存，您确定要关闭吗？");
    QTest::newRow("nothing to save, OK") << false << false << QList<bool>{true} << QStringList{plain} << true;
    QTest::newRow("nothing to save, Cancel") << false << false << QList<bool>{false} << QStringList{plain} << false;
    QTest::newRow("results not exported, Cancel")
        << true << false << QList<bool>{false} << QStringList{unsaved} << false;
    QTest::newRow("results not exported, OK") << true << false << QList<bool>{true} << QStringList{unsaved} << true;
    // Pending corrections are asked about once, not after the question on the table.
    QTest::newRow("changes not saved, Cancel")
        << true << true << QList<bool>{false} << QStringList{changes} << false;
    QTest::newRow("changes not saved, OK")
        << true << true << QList<bool>{true} << QStringList{changes} << true;
}

void TestMainWindow::closeAsksItsQuestions()
{
    QFETCH(bool, afterRun);
    QFETCH(bool, changesPending);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, questions);
    QFETCH(bool, closes);

    const QString sheet = writeSheet(QStringLiteral("sheet.xlsx"), smallMonth());
    // Importing the argument sheet gives a run whose results are not exported.
    MainWindow &w = m_fixture->open(afterRun ? QStringList{sheet} : QStringList{});
    leaveSettingsPage();
    if (changesPending)
        w.setSaveChangesPending(true);
    const QString folder = afterRun ? w.lastRun()->records().folder() : QString();

    // Closing from the settings page only goes back to the grid.
    QTest::mouseClick(button(QStringLiteral("设置按钮")), Qt::LeftButton);
    m_fixture->messages.clear();
    // From the settings page a close request only returns to the grid; it is refused and asks
    // nothing.
    QVERIFY(!w.close());
    QVERIFY(!w.settingsPageShown());
    QVERIFY(w.isVisible());
    m_fixture->messages.clear();

    const QString zoomFile = QDir(m_fixture->dataFolder()).filePath(QStringLiteral("rjsz.dll"));
    // The zoom file is removed first, so its return shows the settings were stored during this
    // close.
    QFile::remove(zoomFile);
    // Each queued answer is used by one question, in order.
    for (bool answer : answers)
        m_fixture->messages.setNextAnswer(answer);
    QCOMPARE(w.close(), closes);

    QStringList asked;
    for (const RecordingFeedback::Entry &e : m_fixture->messages.entries()) {
        QVERIFY(e.question);
        QCOMPARE(e.title, QStringLiteral("关闭软件"));
        asked.append(e.text);
    }
    QCOMPARE(asked, questions);
    QCOMPARE(w.closeAccepted(), closes);
    QCOMPARE(w.isVisible(), !closes);
    QVERIFY(QFileInfo::exists(zoomFile)); // the settings are stored first, whatever the answer
    if (afterRun)
        QCOMPARE(QFileInfo::exists(folder), !closes);
}

void TestMainWindow::ctrlWheelZoomIsKeptAcrossStarts()
{
    MainWindow &w = m_fixture->open();
    leaveSettingsPage();
    QWidget *viewport = w.grid()->bodyView()->viewport();
    const int before = w.grid()->bodyView()->columnWidth(16);

    // A plain wheel notch of 120 scrolls and leaves the zoom at 100.
    QWheelEvent plain(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &plain);
    QCOMPARE(w.grid()->zoom(), 100);

    QWheelEvent notch(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &notch);
    QApplication::sendEvent(viewport, &notch);
    // Two Ctrl notches raise the zoom from 100 to 120, 10 per notch, and the columns grow wider.
    QCOMPARE(w.grid()->zoom(), 120);
    QVERIFY(w.grid()->bodyView()->columnWidth(16) > before);

    // The answer is for the plain close question; on closing, the zoom is written to rjsz.dll as
    // 120.
    m_fixture->messages.setNextAnswer(true);
    QVERIFY(w.close());
    QCOMPARE(Gbk::readFile(QDir(m_fixture->dataFolder()).filePath(QStringLiteral("rjsz.dll"))),
             QStringLiteral("120"));

    // A new start on the same data folder finds the zoom again.
    WindowServices services{m_fixture->messages, m_fixture->dialogs, m_fixture->shell, m_fixture->dataFolder(),
                            {}, -1, {}};
    MainWindow again(services);
    again.initialise();
    QCOMPARE(again.grid()->zoom(), 120);
}

void TestMainWindow::printAndPreviewWriteTheTable()
{
    const QString sheet = writeSheet(QStringLiteral("sheet.xlsx"), smallMonth());
    MainWindow &w = m_fixture->open({sheet});
    leaveSettingsPage();
    // The test dialogs write print output into this file, and both print and preview must leave it
    // non-empty.
    m_fixture->dialogs.printFile = m_sheets->filePath(QStringLiteral("printed.pdf"));
    w.print();
    QVERIFY(QFileInfo(m_fixture->dialogs.printFile).size() > 0);
    // Removed between the two calls, so the size check after preview sees the preview's output.
    QFile::remove(m_fixture->dialogs.printFile);
    w.printPreview();
    QCOMPARE(m_fixture->dialogs.previews, 1);
    QVERIFY(QFileInfo(m_fixture->dialogs.printFile).size() > 0);
}

void TestMainWindow::shellCommandsReportTheirOutcome_data()
{
    QTest::addColumn<bool>("shortcut");
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("shortcut made") << true << true << QStringLiteral("已创建") << QStringLiteral("创建桌面快捷方式成功！");
    QTest::newRow("shortcut failed") << true << false << QStringLiteral("错误")
                                     << QStringLiteral("创建桌面快捷方式失败：请重试！");
    QTest::newRow("entry removed") << false << true << QStringLiteral("清除成功") << QStringLiteral("右键关联已成功清除");
}

void TestMainWindow::shellCommandsReportTheirOutcome()
{
    QFETCH(bool, shortcut);
    QFETCH(bool, succeed);
    QFETCH(QString, title);
    QFETCH(QString, text);
    MainWindow &w = m_fixture->open();
    m_fixture->messages.clear();
    // The shell's result decides the message: success or failure for a shortcut, the cleared note
    // for the context entry.
    m_fixture->shell.succeed = succeed;
    if (shortcut)
        w.createDesktopShortcut();
    else
        w.removeContextEntry();
    QCOMPARE(m_fixture->messages.entries().size(), 1);
    QCOMPARE(m_fixture->messages.entries().constFirst().title, title);
    QCOMPARE(m_fixture->messages.entries().constFirst().text, text);
    if (shortcut) {
        QCOMPARE(m_fixture->shell.lastShortcut.name, QStringLiteral("Pelvanti系统"));
        QCOMPARE(m_fixture->shell.lastShortcut.description, QStringLiteral("Zelmaro科技"));
    } else {
        QCOMPARE(m_fixture->shell.removals, 1);
    }
}

void TestMainWindow::restoreDefaultsRestartsWithoutStoring()
{
    MainWindow &w = m_fixture->open();
    const QString schemeFile = QDir(m_fixture->dataFolder()).filePath(w.schemes().currentSchemeFile());
    QVERIFY(QFileInfo::exists(schemeFile));
    const QString list = Gbk::readFile(QDir(m_fixture->dataFolder()).filePath(QStringLiteral("fasz.dll")));

    // Declining the reset question keeps the scheme file and restarts nothing.
    m_fixture->messages.setNextAnswer(false);
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("恢复默认设置按钮")), Qt::LeftButton);
    QCOMPARE(m_fixture->restarts, 0);
    QVERIFY(QFileInfo::exists(schemeFile));

    m_fixture->messages.clear();
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("恢复默认设置按钮")), Qt::LeftButton);
    // With no answer queued the reset goes ahead here, as the success message and the restart
    // show.
    QCOMPARE(m_fixture->messages.texts(),
             (QStringList{QStringLiteral("您确定要继续重置为默认设置吗？"), QStringLiteral("重置为默认设置成功！")}));
    QCOMPARE(m_fixture->restarts, 1);
    QVERIFY(w.closeAccepted());
    QVERIFY(!w.isVisible());
    QVERIFY(!QFileInfo::exists(schemeFile));
    // The reset deletes the current scheme file but leaves fasz.dll with the content it had, and
    // the window closes for the restart.
    QCOMPARE(Gbk::readFile(QDir(m_fixture->dataFolder()).filePath(QStringLiteral("fasz.dll"))), list);
}

void TestMainWindow::exportHooksDriveTheButtonRules()
{
    const QString sheet = writeSheet(QStringLiteral("sheet.xlsx"), smallMonth());
    MainWindow &w = m_fixture->open({sheet});
    leaveSettingsPage();
    int exports = 0;
    // The handler does the exporter's part: it begins an export, checks that every button and
    // close are locked, then finishes with success.
    connect(&w, &MainWindow::exportRequested, this, [&] {
        ++exports;
        w.beginExport();
        QVERIFY(!button(QStringLiteral("按钮_导入"))->isEnabled());
        QVERIFY(!button(QStringLiteral("设置按钮"))->isEnabled());
        QVERIFY(!button(QStringLiteral("按钮_导出"))->isEnabled());
        QVERIFY(!w.close()); // an export in progress is not broken off
        w.finishExport(true);
    });
    QTest::mouseClick(button(QStringLiteral("按钮_导出")), Qt::LeftButton);
    QCOMPARE(exports, 1);
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());
    QVERIFY(button(QStringLiteral("设置按钮"))->isEnabled());
    // After a successful export with nothing changed, export stays off.
    QVERIFY(!button(QStringLiteral("按钮_导出"))->isEnabled());

    w.setSaveChangesPending(true);
    // With corrections pending, the export button reads 保存修改 and sends saveChangesRequested
    // instead of exportRequested.
    QCOMPARE(button(QStringLiteral("按钮_导出"))->text(), QStringLiteral("保存修改"));
    QVERIFY(button(QStringLiteral("按钮_导出"))->isEnabled());
    int saves = 0;
    connect(&w, &MainWindow::saveChangesRequested, this, [&] { ++saves; });
    QTest::mouseClick(button(QStringLiteral("按钮_导出")), Qt::LeftButton);
    QCOMPARE(saves, 1);
    QCOMPARE(exports, 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
