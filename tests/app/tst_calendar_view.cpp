/*
 * Tests the month calendar on a real MainWindow through a WindowFixture. init writes the example
 * sheet into a fresh fixture, each test imports it with November 2026 settings through
 * ExampleMonth::import, and cleanup destroys the fixture so that no window or folder carries over
 * between tests. The checks compare the calendar model with the last run's summary, click cells to
 * reach the details pop-up and send wheel events for zoom and hiding. The printer test builds
 * calendar content by hand and counts the pages CalendarPrinter paints into PDF writers.
 */
#include "app_test_doubles.h"
#include "attendance_calendar.h"
#include "calendar_commands.h"
#include "calendar_printer.h"
#include "calendar_view.h"
#include "example_month.h"
#include "person_details_popup.h"
#include "result_commands.h"
#include "shown_results.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"

#include <QHeaderView>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <QWheelEvent>

// The month calendar in the main window, over the example sheet of November
// 2026: its rows and columns, a clicked day in the details pop-up, the zoom
// shared with the grid, and the print-out.
class TestCalendarView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void calendarShowsTheRun();
    void clickedDayShowsItsEntries();
    void zoomFollowsTheGrid();
    void wholeMonthFitsTheWindow();
    void printsEveryPersonWithHeaderAndLegend();

private:
    MainWindow &importExample();

    // Held by pointer so that each test starts on a new fixture with its own temporary data
    // folder.
    std::unique_ptr<WindowFixture> m_fixture;
    QString m_sheet;
};

void TestCalendarView::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_sheet = ExampleMonth::writeSheet(*m_fixture);
    // A failure here fails the test before it starts, since every test needs the sheet.
    QVERIFY(!m_sheet.isEmpty());
}

void TestCalendarView::cleanup()
{
    // WindowFixture declares the window last, so it is destroyed before the temporary folder it
    // works in.
    m_fixture.reset();
}

MainWindow &TestCalendarView::importExample()
{
    return ExampleMonth::import(*m_fixture, m_sheet);
}

void TestCalendarView::calendarShowsTheRun()
{
    MainWindow &w = importExample();
    QCOMPARE(w.runState(), QStringLiteral("导入完成"));
    // The summary stays the default view.
    QVERIFY(!w.calendarShown());
    auto *toggle = m_fixture->find<QPushButton>(QStringLiteral("月历按钮"));
    QVERIFY(toggle && toggle->isVisible() && !toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(w.calendarShown());
    QVERIFY(w.calendarView()->isVisible());

    const CalendarModel *model = w.calendarView()->model();
    const SummaryTable &summary = w.lastRun()->summary();
    // The summary's person rows start at row 3, so the calendar has lastPersonRow - 2 rows. A last
    // person row of 5 gives 3 rows, and model row r is summary row r + 3.
    QCOMPARE(model->rowCount(), summary.lastPersonRow() - 2);
    // One column per day of November, with column 0 on the 1st.
    QCOMPARE(model->columnCount(), 30);
    QCOMPARE(model->date(0), QStringLiteral("2026-11-01"));
    QCOMPARE(model->content().title, QStringLiteral("2026年11月考勤月历"));
    for (int r = 0; r < model->rowCount(); ++r)
        QCOMPARE(model->headerData(r, Qt::Vertical).toString(), summary.text(r + 3, 1));

    // Weekend and holiday columns are shaded, workdays are not.
    const auto headerShade = [&](int column) {
        // Masks off alpha so that only the RGB part is compared with the shade constants.
        return model->headerData(column, Qt::Horizontal, Qt::BackgroundRole).value<QColor>().rgb() & 0xFFFFFF;
    };
    QCOMPARE(headerShade(6), AttendanceCalendar::weekendShade());  // 11-07
    QCOMPARE(headerShade(10), AttendanceCalendar::holidayShade()); // 11-11
    // Column index is the day minus one, so column 1 is 11-02, a workday with a white header.
    QCOMPARE(headerShade(1), 0xFFFFFFu);
    // The header shows the two-digit day and, below it, the weekday.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("02\n一"));

    // Each cell shows the marks of the person's day, in the colour of the day.
    int marked = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const CalendarDay day = model->day(r, c);
            const QModelIndex index = model->index(r, c);
            // Every cell's text must equal marks(day), empty days included. The background is
            // checked only on marked days.
            QCOMPARE(index.data().toString(), AttendanceCalendar::marks(day));
            if (!day.isEmpty()) {
                ++marked;
                QCOMPARE(index.data(Qt::BackgroundRole).value<QColor>().rgb() & 0xFFFFFF,
                         AttendanceCalendar::colour(day));
            }
        }
    }
    // A floor that fails if the run filled the calendar with hardly any entries.
    QVERIFY(marked > 100);

    // Back to the summary.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!w.calendarShown());
    QVERIFY(w.grid()->isVisible());
}

void TestCalendarView::clickedDayShowsItsEntries()
{
    MainWindow &w = importExample();
    // Switches views directly, without the toggle button.
    w.showCalendar(true);
    CalendarView *view = w.calendarView();
    // The first late arrival of the first person, with its photos.
    int column = -1;
    // The column < 0 condition stops the search at the first late day.
    for (int c = 0; c < view->model()->columnCount() && column < 0; ++c) {
        const CalendarDay day = view->model()->day(0, c);
        if (day.has(CalendarKind::Late))
            column = c;
    }
    QVERIFY(column >= 0);
    const CalendarDay day = view->model()->day(0, column);

    QTableView *table = view->tableView();
    // Scrolling first brings the cell into the viewport, so that visualRect gives a point the
    // click can reach.
    table->scrollTo(view->model()->index(0, column));
    const QPoint at = table->visualRect(view->model()->index(0, column)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    PersonDetailsPopup *popup = w.shownResults()->detailsPopup();
    QVERIFY(popup->isVisible());
    // The pop-up stands 3 pixels right of and 46 below the clicked point, in screen coordinates.
    QCOMPARE(popup->pos(), table->viewport()->mapToGlobal(at) + QPoint(3, 46));
    // Row 0 of the model is the first person, summary row 3.
    QCOMPARE(popup->title(), w.lastRun()->summary().text(3, 1));
    QVERIFY(popup->text().contains(view->model()->date(column)));
    const QList<DetailEntry> entries = popup->entries();
    QCOMPARE(entries.size(), day.entries.size());
    bool latePhoto = false;
    for (const DetailEntry &entry : entries)
        latePhoto = latePhoto || (entry.text.startsWith(QStringLiteral("迟到：")) &&
                                  entry.photoPart.startsWith(QLatin1Char('*')));
    QVERIFY(latePhoto);

    // A day without entries says so; the wheel hides the pop-up.
    int empty = -1;
    for (int c = 0; c < view->model()->columnCount() && empty < 0; ++c) {
        if (view->model()->day(0, c).isEmpty())
            empty = c;
    }
    QVERIFY(empty >= 0);
    table->scrollTo(view->model()->index(0, empty));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(view->model()->index(0, empty)).center());
    QVERIFY(popup->isVisible());
    QVERIFY(popup->entries().isEmpty());
    // One plain wheel step of 120 with no modifier. Sent to the viewport, it must close the
    // pop-up.
    QWheelEvent wheel(QPointF(10, 10), table->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
    QVERIFY(!popup->isVisible());
}

// At the usual zoom every day of the month is in the window, the 30th too,
// the marks of a day in two lines where its column is narrow; zoomed in, the
// days keep their size and the table scrolls.
void TestCalendarView::wholeMonthFitsTheWindow()
{
    MainWindow &w = importExample();
    w.showCalendar(true);
    CalendarView *view = w.calendarView();
    QTableView *table = view->tableView();
    for (const int width : {1600, 1200, 1000}) {
        w.showNormal();
        w.resize(width, 700);
        // QTRY_COMPARE waits until the resize and the relayout of the columns have taken effect.
        QTRY_COMPARE(w.width(), width);
        // A scroll maximum of 0 means no horizontal scrolling, and the next check confirms that
        // the last column's right edge is inside the viewport.
        QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
        const int last = view->model()->columnCount() - 1;
        QVERIFY(table->columnViewportPosition(last) + table->columnWidth(last) <= table->viewport()->width());
    }
    w.grid()->setZoom(150);
    // Zoom set on the grid reaches the calendar: its columns widen past the viewport and a scroll
    // range appears.
    QVERIFY(table->horizontalScrollBar()->maximum() > 0);
}

void TestCalendarView::zoomFollowsTheGrid()
{
    MainWindow &w = importExample();
    w.showCalendar(true);
    CalendarView *view = w.calendarView();
    QCOMPARE(view->zoom(), w.grid()->zoom());
    const int before = view->zoom();
    const int width = view->tableView()->horizontalHeader()->defaultSectionSize();
    // Ctrl with a delta of 240 is two wheel steps. The expected rise of 20 is 10 per step, applied
    // to both the calendar and the grid.
    QWheelEvent wheel(QPointF(10, 10), view->tableView()->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->tableView()->viewport(), &wheel);
    QCOMPARE(view->zoom(), before + 20);
    QCOMPARE(w.grid()->zoom(), before + 20);
    QVERIFY(view->tableView()->horizontalHeader()->defaultSectionSize() > width);
    // Setting the zoom on the grid carries back to the calendar.
    w.grid()->setZoom(50);
    QCOMPARE(view->zoom(), 50);

    // For a look at it: PELVANTI_CALENDAR_SCREENSHOT=path.png saves the window.
    const QString shot = qEnvironmentVariable("PELVANTI_CALENDAR_SCREENSHOT");
    if (!shot.isEmpty()) {
        w.grid()->setZoom(100);
        w.resize(1500, 900);
        // Finds the first late day of row 0, or returns an invalid index when there is none.
        const QModelIndex late = [&] {
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                if (view->model()->day(0, c).has(CalendarKind::Late))
                    return view->model()->index(0, c);
            }
            return QModelIndex();
        }();
        // The waits let the layout and the pop-up finish painting before the grab.
        QTest::qWait(200);
        QTest::mouseClick(view->tableView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->tableView()->visualRect(late).center());
        QTest::qWait(300);
        QPixmap image = w.grab();
        // The pop-up is a window of its own: drawn in where it stands.
        PersonDetailsPopup *popup = w.shownResults()->detailsPopup();
        if (popup->isVisible()) {
            QPainter painter(&image);
            // w.grab() does not hold the separate pop-up window, so it is grabbed on its own and
            // painted at its position mapped into window coordinates.
            painter.drawPixmap(w.mapFromGlobal(popup->pos()), popup->grab());
        }
        QVERIFY(image.save(shot));
    }
}

void TestCalendarView::printsEveryPersonWithHeaderAndLegend()
{
    // The content is built without a window: 30 dates and 120 people, each with one late entry on
    // 11-02.
    CalendarContent content;
    content.title = QStringLiteral("2026年11月考勤月历");
    for (int d = 1; d <= 30; ++d)
        content.dates.append(QStringLiteral("2026-11-%1").arg(d, 2, 10, QLatin1Char('0')));
    content.weekendList = ExampleMonth::kWeekends;
    for (int p = 0; p < 120; ++p) {
        PersonCalendar person;
        person.name = QStringLiteral("员工%1").arg(p);
        person.days[QStringLiteral("2026-11-02")].entries.append(
            {CalendarKind::Late, 8, QStringLiteral("08:50:00"), {}, {}, {}});
        content.persons.append(person);
    }
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("calendar.pdf")));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(300);
    // paint returns the number of pages it drew.
    const int pages = CalendarPrinter::paint(content, pdf);
    // About 25 rows fit a landscape page besides the title, header and legend.
    QVERIFY2(pages >= 3 && pages <= 8, qPrintable(QString::number(pages)));
    content.persons.resize(3);
    QPdfWriter single(dir.filePath(QStringLiteral("short.pdf")));
    single.setPageOrientation(QPageLayout::Landscape);
    // resize keeps the first three people, and they must fit on a single page.
    QCOMPARE(CalendarPrinter::paint(content, single), 1);
}

QTEST_MAIN(TestCalendarView)
#include "tst_calendar_view.moc"
