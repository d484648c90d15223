#include "app_test_doubles.h"
#include "message_box_feedback.h"
#include "summary_grid.h"
#include "summary_printer.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPdfWriter>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

// The grid on its own: layout, fixed title and header rows, zoom limits,
// printing of long tables, and the message boxes the window asks through.
class TestSummaryGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutFollowsTheUnitsAndTheZoom();
    void titleAndHeadersStayAboveTheRows();
    void tableOfTheMostPersonsIsOneModel();
    void zoomStaysWithinItsLimits_data();
    void zoomStaysWithinItsLimits();
    void longTablesPrintOnSeveralPages_data();
    void longTablesPrintOnSeveralPages();
    void messageBoxesShowTheTextAndMapTheAnswer_data();
    void messageBoxesShowTheTextAndMapTheAnswer();
};

void TestSummaryGrid::layoutFollowsTheUnitsAndTheZoom()
{
    SummaryGrid grid;
    SummaryTable table;
    grid.model()->setTable(&table);
    QTableView *body = grid.bodyView();
    // Widths keep the proportions of the grid units.
    QCOMPARE(body->columnWidth(0), grid.pixels(180));
    QCOMPARE(body->columnWidth(1), grid.pixels(220));
    QCOMPARE(body->columnWidth(16), grid.pixels(1100));
    QCOMPARE(grid.headerView()->rowHeight(0), grid.pixels(160));
    const int narrow = body->columnWidth(2);
    grid.setZoom(200);
    QVERIFY(qAbs(body->columnWidth(2) - 2 * narrow) <= 1);
    QCOMPARE(grid.headerView()->columnWidth(2), body->columnWidth(2));
    // Notes are left-aligned in person rows, everything else centred.
    QCOMPARE(grid.model()->index(4, 16).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(grid.model()->index(1, 16).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(grid.model()->index(1, 3).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!grid.model()->index(2, 3).data(Qt::FontRole).value<QFont>().bold());
}

void TestSummaryGrid::titleAndHeadersStayAboveTheRows()
{
    SummaryGrid grid;
    SummaryTable table;
    for (int r = 3; r <= 200; ++r)
        table.setText(r, 1, QString::number(r));
    grid.model()->setTable(&table);
    grid.resize(800, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(grid.bodyView()->isRowHidden(0) && grid.bodyView()->isRowHidden(1));
    QCOMPARE(grid.headerView()->model()->rowCount(), 2);
    QCOMPARE(grid.headerView()->columnSpan(0, 0), SummaryTable::SummaryColumns);
    grid.bodyView()->scrollTo(grid.model()->index(150, 0));
    QVERIFY(grid.bodyView()->rowAt(0) > 2);
    QCOMPARE(grid.headerView()->rowAt(0), 0); // the title row is still on top
}

// The grid shows as many rows as the table has persons, through one model:
// the header view never holds the person rows, and switching between a long
// and a short table keeps the fixed rows and the title's span.
void TestSummaryGrid::tableOfTheMostPersonsIsOneModel()
{
    SummaryGrid grid;
    SummaryTable large;
    for (int p = 0; p < SummaryTable::MaxPersons; ++p)
        large.setText(SummaryTable::FirstPersonRow + p, 1, QStringLiteral("员工%1").arg(p + 1));
    large.setLastPersonRow(SummaryTable::MaxRowCount);
    SummaryTable small;
    grid.resize(800, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    for (SummaryTable *table : {&large, &small, &large}) {
        grid.model()->setTable(table);
        QCOMPARE(grid.bodyView()->model()->rowCount(), table->rowCount());
        QCOMPARE(grid.headerView()->model()->rowCount(), 2);
        QCOMPARE(grid.headerView()->columnSpan(0, 0), SummaryTable::SummaryColumns);
        QVERIFY(grid.bodyView()->isRowHidden(0) && grid.bodyView()->isRowHidden(1));
    }
    QCOMPARE(grid.bodyView()->model()->rowCount(), 20002);

    // The last person can be reached, and Ctrl and the wheel zoom the long table.
    const QModelIndex last = grid.model()->index(SummaryTable::MaxRowCount - 1, 0);
    QCoreApplication::processEvents(); // the view lays out the new rows
    grid.bodyView()->scrollTo(last);
    QTRY_VERIFY(grid.bodyView()->visualRect(last).intersects(grid.bodyView()->viewport()->rect()));
    QCOMPARE(last.data().toString(), QStringLiteral("员工20000"));
    const QPointF at(100, 100);
    QWheelEvent wheel(at, grid.bodyView()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid.bodyView()->viewport(), &wheel);
    QCOMPARE(grid.zoom(), SummaryGrid::DefaultZoom + 10);
    QCOMPARE(grid.bodyView()->rowHeight(SummaryTable::MaxRowCount - 1), grid.pixels(130));
}

void TestSummaryGrid::zoomStaysWithinItsLimits_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("applied");
    QTest::newRow("ordinary") << 150 << 150;
    QTest::newRow("too small") << -20 << SummaryGrid::MinimumZoom;
    QTest::newRow("too large") << 5000 << SummaryGrid::MaximumZoom;
}

void TestSummaryGrid::zoomStaysWithinItsLimits()
{
    QFETCH(int, zoom);
    QFETCH(int, applied);
    SummaryGrid grid;
    grid.setZoom(zoom);
    QCOMPARE(grid.zoom(), applied);
}

void TestSummaryGrid::longTablesPrintOnSeveralPages_data()
{
    QTest::addColumn<int>("persons");
    QTest::addColumn<bool>("severalPages");
    QTest::newRow("empty table") << 0 << false;
    QTest::newRow("a few persons") << 5 << false;
    QTest::newRow("a table of 500 rows") << 498 << true;
    QTest::newRow("rows past 500") << 600 << true;
}

void TestSummaryGrid::longTablesPrintOnSeveralPages()
{
    QFETCH(int, persons);
    QFETCH(bool, severalPages);
    SummaryTable table;
    for (int i = 0; i < persons; ++i) {
        table.setText(3 + i, 1, QStringLiteral("张  三"));
        table.setText(3 + i, 17, QString(200, QChar(u'注')));
    }
    table.setLastPersonRow(2 + persons);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("table.pdf")));
    pdf.setPageOrientation(QPageLayout::Landscape);
    const int pages = SummaryPrinter::paint(table, pdf);
    QVERIFY(pages >= 1);
    QCOMPARE(pages > 1, severalPages);
}

void TestSummaryGrid::messageBoxesShowTheTextAndMapTheAnswer_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<int>("icon");
    QTest::newRow("error message") << false << true << int(QMessageBox::Critical);
    QTest::newRow("question, OK") << true << true << int(QMessageBox::Question);
    QTest::newRow("question, Cancel") << true << false << int(QMessageBox::Question);
}

void TestSummaryGrid::messageBoxesShowTheTextAndMapTheAnswer()
{
    QFETCH(bool, question);
    QFETCH(bool, pressOk);
    QFETCH(int, icon);
    MessageBoxFeedback feedback;
    QString title;
    QString text;
    int shownIcon = -1;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        shownIcon = int(box->icon());
        box->button(pressOk ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    bool answer = true;
    if (question)
        answer = feedback.askQuestion(QStringLiteral("关闭软件"), QStringLiteral("您确定要关闭吗？"));
    else
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("第一行\r\n第二行"), MessageIcon::Error);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(title, question ? QStringLiteral("关闭软件") : QStringLiteral("错误"));
    QCOMPARE(text, question ? QStringLiteral("您确定要关闭吗？") : QStringLiteral("第一行\n第二行"));
    QCOMPARE(answer, pressOk);
}

QTEST_MAIN(TestSummaryGrid)
#include "tst_summary_grid.moc"
