// The "人员名单" view of the main window: the roster kept in the data folder
// shown, imported from a file, typed, saved and written as a template; and
// the next import of the example sheet with it: everybody employed in the
// month listed, the days outside employment marked, the check-ins before
// joining among the exceptions.
#include "app_test_doubles.h"
#include "calendar_commands.h"
#include "example_month.h"
#include "exception_commands.h"
#include "exceptions_view.h"
#include "file_io.h"
#include "gbk_text.h"
#include "roster.h"
#include "roster_view.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

class TestRosterView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewKeepsTheRoster();
    void importWithTheRoster();
};

void TestRosterView::viewKeepsTheRoster()
{
    WindowFixture fixture;
    const QString sheet = ExampleMonth::writeSheet(fixture);
    MainWindow &w = ExampleMonth::import(fixture, sheet);
    auto *toggle = fixture.find<QPushButton>(QStringLiteral("人员名单按钮"));
    QVERIFY(toggle && toggle->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(w.rosterShown());
    auto *table = fixture.find<QTableWidget>(QStringLiteral("人员名单表"));
    QVERIFY(table && table->isVisible());
    QCOMPARE(table->rowCount(), 0);

    // 导入: the file's persons in the table, not yet kept.
    const QString file = fixture.dir.filePath(QStringLiteral("名单.csv"));
    QVERIFY(FileIo::writeAtomically(
        file,
        QStringLiteral("员工编号,姓名,部门,入职时间\r\n1,李芳,生产部,2026-11-16\r\n2,王建国,生产部,\r\n")
            .toUtf8()));
    fixture.dialogs.files = {file};
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("人员名单导入按钮")), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("2026-11-16"));
    QVERIFY(w.rosterView()->modified());
    QVERIFY(!QFileInfo::exists(RosterStore::path(fixture.dataFolder())));

    // 添加 and typing; a date that is no date is refused on 保存.
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("人员名单添加按钮")), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 3);
    table->item(2, 1)->setText(QStringLiteral("周新"));
    table->item(2, 2)->setText(QStringLiteral("生产部"));
    table->item(2, 4)->setText(QStringLiteral("月底"));
    fixture.messages.clear();
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("人员名单保存按钮")), Qt::LeftButton);
    QCOMPARE(
        fixture.messages.texts(),
        QStringList{QStringLiteral("人员名单未保存：第3行的离职日期“月底”无法识别（请写成 2026-11-16）。")});
    QVERIFY(!QFileInfo::exists(RosterStore::path(fixture.dataFolder())));
    table->item(2, 4)->setText(QStringLiteral("2026/11/20"));

    // 删除 the selected row, then 保存: kept in the data folder as the table shows it.
    table->selectRow(1);
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("人员名单删除按钮")), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 2);
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("人员名单保存按钮")), Qt::LeftButton);
    QVERIFY(!w.rosterView()->modified());
    RosterList expected;
    expected.persons = {
        {QStringLiteral("1"), QStringLiteral("李芳"), QStringLiteral("生产部"), QDate(2026, 11, 16), {}},
        {QString(), QStringLiteral("周新"), QStringLiteral("生产部"), {}, QDate(2026, 11, 20)}};
    QCOMPARE(RosterStore::load(fixture.dataFolder()), expected);
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("2026-11-20"));
    QCOMPARE(fixture.find<QLabel>(QStringLiteral("人员名单状态"))->text(),
             QStringLiteral("2 人，保存在数据文件夹的 人员名单.csv"));

    // The template goes where the clerk says, and the folder is opened.
    const QString folder = fixture.dir.filePath(QStringLiteral("模板"));
    fixture.dialogs.folders = {folder};
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("人员名单模板按钮")), Qt::LeftButton);
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("人员名单模板.xlsx"))));
    QCOMPARE(fixture.shell.opened.value(0), folder);

    // Back to the grid, and the other views take turns with it.
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("异常按钮")), Qt::LeftButton);
    QVERIFY(w.exceptionsShown());
    QVERIFY(!toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(w.rosterShown());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(w.grid()->isVisible());
}

void TestRosterView::importWithTheRoster()
{
    WindowFixture fixture;
    const QString sheet = ExampleMonth::writeSheet(fixture);
    // The example's persons, 李芳 joining on the 16th, 王建国 leaving on the
    // 10th, and two persons without a check-in (one in a department of her own).
    QVERIFY(FileIo::writeAtomically(
        RosterStore::path(fixture.dataFolder()),
        Gbk::encode(QStringLiteral("工号,姓名,部门,入职日期,离职日期\r\n"
                                   "1,李芳,生产部,2026-11-16,\r\n2,王建国,生产部,,2026-11-10\r\n"
                                   "3,赵敏,生产部,,\r\n4,陈晓东,生产部,,\r\n5,周新,生产部,2026-11-20,\r\n"
                                   "6,刘洋,销售部,,\r\n7,孙丽华,销售部,,\r\n8,钱多,财务部,,\r\n"))));
    MainWindow &w = ExampleMonth::import(fixture, sheet);
    QCOMPARE(w.runState(), StatisticsRun::finishedState());
    const SummaryTable &table = w.lastRun()->summary();
    QStringList listed;
    for (int row = SummaryTable::FirstPersonRow; row <= table.lastPersonRow(); ++row)
        listed.append(table.text(row, 1) + QLatin1Char('/') + table.text(row, 13) + QLatin1Char('/') +
                      table.text(row, 17).section(QLatin1Char(','), 0, 0));
    // 周新 joins on Friday the 20th: 20, 23..27, 30 = 7 workdays (the 11th is a holiday in this month).
    QCOMPARE(listed.mid(4, 1), QStringList{QStringLiteral("周  新/14/本期无签到记录")});
    QCOMPARE(listed.constLast(), QStringLiteral("钱  多/40/本期无签到记录")); // 20 workdays
    QCOMPARE(listed.size(), 8);

    // The calendar marks the days before joining and after leaving.
    const CalendarContent calendar = w.calendarCommands()->currentContent();
    QCOMPARE(AttendanceCalendar::marks(calendar.persons.at(4).days.value(QStringLiteral("2026-11-19"))),
             QStringLiteral("外"));
    QVERIFY(!calendar.persons.at(4)
                 .days.value(QStringLiteral("2026-11-20"))
                 .has(CalendarKind::OutsideEmployment));

    // The exceptions list 李芳's check-ins before the 16th and 王建国's after the 10th.
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("异常按钮")), Qt::LeftButton);
    int before = 0;
    int after = 0;
    for (const MonthException &e : w.exceptionsView()->model()->exceptions()) {
        before += e.kind == ExceptionKind::BeforeJoining && e.name == QStringLiteral("李  芳");
        after += e.kind == ExceptionKind::AfterLeaving && e.name == QStringLiteral("王建国");
    }
    QVERIFY(before > 0);
    QVERIFY(after > 0);
    QString screenshots = qEnvironmentVariable("PELVANTI_SCREENSHOT_DIR");
    if (!screenshots.isEmpty()) {
        w.resize(1280, 760);
        QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("人员名单按钮")), Qt::LeftButton);
        QTest::qWait(200);
        w.grab().save(QDir(screenshots).filePath(QStringLiteral("roster_view_offscreen.png")));
    }
}

QTEST_MAIN(TestRosterView)
#include "tst_roster_view.moc"
