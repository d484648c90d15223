/*
 * Drives the main window's exceptions view over the example month that ExampleMonth writes and
 * imports. What the view and the grid show is compared with what MonthExceptions computes from the
 * window's current calendar content and exception rules. init gives each test a fresh
 * WindowFixture and writes the example sheet into it; cleanup destroys the fixture and the window
 * with it, and importExample must run before anything reads the window. The last test settles one
 * exception and checks the rerun, then exports and reopens the exported statistics file.
 */
#include "app_test_doubles.h"
#include "approvals_table.h"
#include "calendar_commands.h"
#include "calendar_view.h"
#include "example_month.h"
#include "exception_commands.h"
#include "exceptions_view.h"
#include "person_details_popup.h"
#include "result_commands.h"
#include "shown_results.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

// Returns the first model row whose exception has the given kind, or -1 when the list holds none;
// exception(r) is expected to be non-null for every r below rowCount.
int rowOf(const ExceptionsModel &model, ExceptionKind kind)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.exception(r)->kind == kind)
            return r;
    }
    return -1;
}

// The grid's 迟到 and 早退 tooltips give the minutes of the whole calendar
// of the table shown, some of them late.
void verifyTooltipMinutes(MainWindow &w)
{
    // Model rows and columns are one less than the summary table's 1-based ones, hence row - 1
    // below.
    const SummaryTableModel *model = w.grid()->model();
    const QList<LatenessMinutes> minutes = MonthExceptions::minutesOf(
        w.calendarCommands()->currentContent().persons, w.exceptionCommands()->currentRules());
    bool someLate = false;
    // minutes holds one entry per person in the order of the calendar's persons, so person p sits
    // on summary row FirstPersonRow + p.
    for (int p = 0; p < minutes.size(); ++p) {
        const int row = SummaryTable::FirstPersonRow + p;
        QCOMPARE(model->index(row - 1, 9).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("迟到共 %1 分钟").arg(minutes.at(p).late));
        QCOMPARE(model->index(row - 1, 10).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("早退共 %1 分钟").arg(minutes.at(p).early));
        someLate = someLate || minutes.at(p).late > 0;
    }
    // Requiring at least one nonzero late count keeps the check from passing on a month where
    // every tooltip would read 0 minutes.
    QVERIFY(someLate);
    // Other count cells keep no tooltip; rows past the persons have none.
    QVERIFY(model->index(2, 11).data(Qt::ToolTipRole).isNull());
    QVERIFY(
        model->index(SummaryTable::FirstPersonRow + int(minutes.size()), 9).data(Qt::ToolTipRole).isNull());
}

} // namespace

// The "异常" view of the main window over the example sheet of November
// 2026: what it lists, its filters, a clicked row in the details pop-up, the
// minutes in the grid's tooltips.
class TestExceptionsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void viewListsTheRunsExceptions();
    void filtersNarrowTheList();
    void clickedRowShowsItsEntryWithPhotos();
    void gridTooltipsGiveTheMinutes();
    void settledExceptionDisappearsAndIsKept();

private:
    MainWindow &importExample();

    // Created anew in init and reset in cleanup, so no window state carries from one test to the
    // next.
    std::unique_ptr<WindowFixture> m_fixture;
    // Path of the example sheet written into the fixture; init rejects an empty path, which means
    // the write failed.
    QString m_sheet;
};

void TestExceptionsView::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_sheet = ExampleMonth::writeSheet(*m_fixture);
    QVERIFY(!m_sheet.isEmpty());
}

void TestExceptionsView::cleanup()
{
    m_fixture.reset();
}

MainWindow &TestExceptionsView::importExample()
{
    return ExampleMonth::import(*m_fixture, m_sheet);
}

void TestExceptionsView::viewListsTheRunsExceptions()
{
    MainWindow &w = importExample();
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    // Freshly imported, the window shows the grid and not the exceptions, with the toggle button
    // unchecked.
    QVERIFY(!w.exceptionsShown());
    auto *toggle = m_fixture->find<QPushButton>(QStringLiteral("异常按钮"));
    QVERIFY(toggle && toggle->isVisible() && !toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(w.exceptionsShown());
    QVERIFY(w.exceptionsView()->isVisible());

    // The list is the month's exceptions of the calendar the window shows.
    const CalendarContent calendar = w.calendarCommands()->currentContent();
    // The expected list is computed separately from the same persons and rules and compared whole,
    // so order and content must both match; more than 20 entries give the comparison something to
    // compare.
    const QList<MonthException> expected =
        MonthExceptions::of(calendar.persons, w.exceptionCommands()->currentRules());
    const ExceptionsModel *model = w.exceptionsView()->model();
    QVERIFY(expected.size() > 20);
    QCOMPARE(model->exceptions(), expected);
    QCOMPARE(model->rowCount(), expected.size());
    // Unfiltered, the count label reads 共 N 条异常 with N the full count; with a filter set it starts
    // with 显示 instead (see filtersNarrowTheList).
    QCOMPARE(m_fixture->find<QLabel>(QStringLiteral("异常条数"))->text(),
             QStringLiteral("共 %1 条异常").arg(expected.size()));
    const int late = rowOf(*model, ExceptionKind::Late);
    QVERIFY(late >= 0);
    const MonthException &e = *model->exception(late);
    // The Kind column shows the Chinese kind name, Minutes the exception's own minute count, and
    // Name the formatted name the model holds.
    QCOMPARE(model->index(late, ExceptionsModel::Kind).data().toString(), QStringLiteral("迟到"));
    QCOMPARE(model->index(late, ExceptionsModel::Minutes).data().toInt(), e.minutes);
    QVERIFY(e.minutes > 0);
    QCOMPARE(model->index(late, ExceptionsModel::Name).data().toString(), e.name);

    // The calendar and the exceptions take turns with the grid.
    auto *calendarToggle = m_fixture->find<QPushButton>(QStringLiteral("月历按钮"));
    // Checking the calendar unchecks the exceptions toggle and the other way round; a second click
    // on the checked exceptions toggle hides the view and brings back the grid.
    QTest::mouseClick(calendarToggle, Qt::LeftButton);
    QVERIFY(w.calendarShown());
    QVERIFY(!toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(w.exceptionsShown());
    QVERIFY(!calendarToggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!w.exceptionsShown());
    QVERIFY(w.grid()->isVisible());
}

void TestExceptionsView::filtersNarrowTheList()
{
    MainWindow &w = importExample();
    w.showExceptions(true);
    ExceptionsView *view = w.exceptionsView();
    const ExceptionsModel *model = view->model();
    // Snapshot of the unfiltered list, used to check that each filter narrows it and that going
    // back to index 0 restores all of it.
    const QList<MonthException> all = model->exceptions();

    auto *kind = m_fixture->find<QComboBox>(QStringLiteral("异常类型"));
    // The row count is read right after the combo box changes, with no event processing in
    // between, so the filter must apply at once.
    kind->setCurrentIndex(kind->findText(QStringLiteral("早退")));
    QVERIFY(model->rowCount() > 0);
    for (int r = 0; r < model->rowCount(); ++r)
        QCOMPARE(model->exception(r)->kind, ExceptionKind::EarlyLeave);
    QVERIFY(m_fixture->find<QLabel>(QStringLiteral("异常条数"))->text().startsWith(QStringLiteral("显示 ")));
    // Index 0 of the kind box lifts the kind filter, as the full count coming back shows.
    kind->setCurrentIndex(0);
    QCOMPARE(model->rowCount(), all.size());

    auto *department = m_fixture->find<QComboBox>(QStringLiteral("异常部门"));
    QVERIFY(department->count() >= 2);
    // Index 1 is a real department; the strict bounds require it to hold some of the exceptions
    // but not all of them.
    department->setCurrentIndex(1);
    const QString chosen = department->currentText();
    QVERIFY(model->rowCount() > 0 && model->rowCount() < all.size());
    for (int r = 0; r < model->rowCount(); ++r)
        QCOMPARE(model->exception(r)->department, chosen);
    department->setCurrentIndex(0);

    // A name typed without the spacing of the formatted names finds them.
    const QString name = all.constFirst().name;
    // Names in the list are padded with spaces (张三 shows as 张  三), so typing the bare characters
    // must still match.
    m_fixture->find<QLineEdit>(QStringLiteral("异常姓名"))->setText(QString(name).remove(QLatin1Char(' ')));
    QVERIFY(model->rowCount() > 0);
    for (int r = 0; r < model->rowCount(); ++r)
        QCOMPARE(model->exception(r)->name, name);
}

void TestExceptionsView::clickedRowShowsItsEntryWithPhotos()
{
    MainWindow &w = importExample();
    w.showExceptions(true);
    ExceptionsView *view = w.exceptionsView();
    const ExceptionsModel *model = view->model();
    int row = -1;
    // The first late exception that carries a photo part, so the pop-up's entry can be compared
    // with both its text and its photo.
    for (int r = 0; r < model->rowCount() && row < 0; ++r) {
        if (model->exception(r)->kind == ExceptionKind::Late && !model->exception(r)->photoPart.isEmpty())
            row = r;
    }
    QVERIFY(row >= 0);
    const MonthException e = *model->exception(row);
    QTableView *table = view->tableView();
    // Scrolling first puts the row inside the viewport, so visualRect gives a point the click can
    // hit.
    table->scrollTo(model->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(model->index(row, ExceptionsModel::Name)).center());
    PersonDetailsPopup *popup = w.shownResults()->detailsPopup();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->title(), e.name);
    QVERIFY(popup->text().contains(e.date));
    // The pop-up lists exactly one entry, the exception's text paired with its photo part, and the
    // click also makes that exception the view's whole selection.
    QCOMPARE(popup->entries(), (QList<DetailEntry>{{e.text, e.photoPart}}));
    QCOMPARE(view->selectedExceptions(), QList<MonthException>{e});
}

void TestExceptionsView::gridTooltipsGiveTheMinutes()
{
    MainWindow &w = importExample();
    // Lets any work queued by the import run before the tooltips are read.
    QCoreApplication::processEvents();
    // Out of sight, the view's list waits; the minutes do not.
    QVERIFY(!w.exceptionsShown());
    verifyTooltipMinutes(w);
}

void TestExceptionsView::settledExceptionDisappearsAndIsKept()
{
    MainWindow &w = importExample();
    w.showExceptions(true);
    ExceptionsView *view = w.exceptionsView();
    const ExceptionsModel *model = view->model();
    // A half-day absence of a workday.
    int row = -1;
    // Weekend days are ruled out by their weekday names 六 and 日, so the chosen afternoon absence
    // lies on a workday.
    for (int r = 0; r < model->rowCount() && row < 0; ++r) {
        const MonthException *e = model->exception(r);
        if (e->kind == ExceptionKind::Absence && e->half == DayHalf::Afternoon &&
            AttendanceCalendar::weekdayName(e->date) != QStringLiteral("六") &&
            AttendanceCalendar::weekdayName(e->date) != QStringLiteral("日"))
            row = r;
    }
    QVERIFY(row >= 0);
    const MonthException e = *model->exception(row);
    // Person 0 sits on FirstPersonRow, so e.person picks the summary row whose column 13 is read
    // before and after settling.
    const int summaryRow = SummaryTable::FirstPersonRow + e.person;
    const int absencesBefore = w.lastRun()->summary().text(summaryRow, 13).toInt();
    // Counted beforehand, so the rerun can be shown not to add another success message.
    const int successes = int(m_fixture->messages.texts().count(QStringLiteral("签到数据导入成功！")));

    // Two clicks: the row, then "请假" (事假, the kind offered first).
    QTableView *table = view->tableView();
    table->scrollTo(model->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(model->index(row, ExceptionsModel::Date)).center());
    auto *leave = m_fixture->find<QPushButton>(QStringLiteral("请假按钮"));
    QVERIFY(leave->isEnabled());
    QVERIFY(!m_fixture->find<QPushButton>(QStringLiteral("补卡按钮"))->isEnabled());
    QTest::mouseClick(leave, Qt::LeftButton);

    // The sheet ran again at once, without a second success message.
    QTRY_VERIFY(!model->exceptions().contains(e));
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    QCOMPARE(m_fixture->messages.texts().count(QStringLiteral("签到数据导入成功！")), successes);
    // The grid, the calendar and the details follow.
    QCOMPARE(w.lastRun()->summary().text(summaryRow, 13).toInt(), absencesBefore - 1);
    const CalendarDay day = w.calendarCommands()->currentContent().persons.at(e.person).days.value(e.date);
    QVERIFY(!day.has(CalendarKind::AbsenceAfternoon));
    QVERIFY(day.has(CalendarKind::LeaveAfternoon));
    // Remarks are looked up by person number plus one, while the calendar's persons are indexed
    // from 0.
    const QString absences = w.lastRun()->remarks().entry(RemarkCategory::Absence, e.person + 1).detail;
    QVERIFY(!absences.contains(e.text));
    QVERIFY(absences.contains(QStringLiteral("请假：") + e.date + QStringLiteral(" 下午（事假）")));
    // The approvals table shows the entry as used.
    QTableWidget *approvals = view->approvalsTable()->table();
    QCOMPARE(approvals->rowCount(), 1);
    QCOMPARE(approvals->item(0, ApprovalsTable::Kind)->text(), QStringLiteral("事假"));
    QCOMPARE(approvals->item(0, ApprovalsTable::From)->text(), e.date + QStringLiteral(" 下午"));
    QCOMPARE(approvals->item(0, ApprovalsTable::Result)->text(), QStringLiteral("已使用"));

    // Exported and opened again, the statistics file keeps the approval.
    const QString exportFolder = m_fixture->dir.filePath(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(exportFolder));
    // The queued answers feed the export's folder prompt and its department question.
    m_fixture->dialogs.folders = {exportFolder};
    m_fixture->dialogs.departmentAnswers = {{QStringLiteral("生产部"), QStringLiteral("销售部")}};
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("按钮_导出")), Qt::LeftButton);
    // The export runs on a worker, and up to 60 seconds are allowed before its success message is
    // checked.
    QTRY_VERIFY_WITH_TIMEOUT(!w.resultCommands()->workerRunning(), 60000);
    QVERIFY(m_fixture->messages.firstLines().contains(QStringLiteral("导出考勤表成功！")));
    QString statisticsFile;
    // The export folder is searched recursively for the .vrdq statistics file; if there are
    // several, the last one the iterator yields is kept.
    for (QDirIterator it(exportFolder, {QStringLiteral("*.vrdq")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        statisticsFile = it.next();
    QVERIFY(!statisticsFile.isEmpty());
    // The view is hidden before reopening, so the tooltip check runs with the exceptions list out
    // of sight, as in gridTooltipsGiveTheMinutes.
    w.showExceptions(false);
    w.importFile(statisticsFile);
    QTRY_VERIFY(w.currentFile() == statisticsFile);
    // The reopened file's minutes, with the view out of sight.
    QCoreApplication::processEvents();
    verifyTooltipMinutes(w);
    // QCOMPARE and QVERIFY inside the helper return only from the helper, so a failure there has
    // to be caught here before the test goes on.
    if (QTest::currentTestFailed())
        return;
    w.showExceptions(true);
    // refresh recomputes the list for the reopened file; the settled exception must stay gone and
    // its approval still read 已使用, so the approval came back from the exported file.
    w.exceptionCommands()->refresh();
    QVERIFY(!w.exceptionCommands()->canSettle());
    QVERIFY(!model->exceptions().contains(e));
    QCOMPARE(approvals->rowCount(), 1);
    // In the reopened file the approval's name shows without the padding spaces of the list's
    // names.
    QCOMPARE(approvals->item(0, ApprovalsTable::Name)->text(), QString(e.name).remove(QLatin1Char(' ')));
    QCOMPARE(approvals->item(0, ApprovalsTable::Result)->text(), QStringLiteral("已使用"));
    // With the exception gone and nothing left to settle, as canSettle reported, the 请假 button
    // stays off.
    QVERIFY(!leave->isEnabled());
}

QTEST_MAIN(TestExceptionsView)
#include "tst_exceptions_view.moc"
