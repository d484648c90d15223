#include "app_test_doubles.h"
#include "host_tool.h"
#include "message_box_feedback.h"
#include "summary_grid.h"
#include "summary_printer.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QAbstractItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

namespace {

// What a poppler tool prints for `arguments`, the last of them the PDF;
// empty when it fails.
QString popplerOutput(const QString &tool, QStringList arguments)
{
    const int pdf = arguments.size() - 1 - (arguments.constLast() == QStringLiteral("-"));
    arguments[pdf] = HostTool::hostPath(arguments.at(pdf));
    const HostTool::Result run = HostTool::run(HostTool::find(tool), arguments, 120000);
    if (!run.finished || run.exitCode != 0)
        return QString();
    return QString::fromUtf8(run.out);
}

// Text as compared with what a PDF gives back. The CJK font serves some
// characters and their radicals (日 and ⽇) with one glyph, and the PDF names
// the glyph by the radical; both sides are brought to the same form (NFKC,
// which also turns full-width punctuation into ASCII, and 长 and 门 by hand,
// the latter where the font's Hong Kong face is taken), with no white space,
// which wrapping adds.
QString comparable(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC)
        .replace(QChar(0x2ED3), QChar(u'长'))
        .replace(QChar(0x2ED4), QChar(u'门'))
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

// The text of the notes column of `pdf`, page after page: the words below
// the header row and right of every duration. A cell's lines share their
// baseline with the other cells of the row, so the plain text of the page
// mixes them; the word boxes tell the columns apart.
QString notesColumnText(const QString &pdf)
{
    const QString html =
        popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    struct Word
    {
        qreal xMin, yMin, xMax, yMax;
        QString text;
    };
    static const QRegularExpression wordPattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    static const QRegularExpression duration(QStringLiteral("^\\d+:\\d\\d:\\d\\d$"));
    QList<QList<Word>> pages;
    qreal durationsRight = 0;
    for (const QString &page : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        QList<Word> words;
        for (const QRegularExpressionMatch &m : wordPattern.globalMatch(page)) {
            const Word word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                            m.captured(4).toDouble(), m.captured(5)};
            if (duration.match(word.text).hasMatch())
                durationsRight = qMax(durationsRight, word.xMax);
            words.append(word);
        }
        pages.append(words);
    }
    QString notes;
    for (const QList<Word> &words : pages) {
        qreal headerBottom = 0;
        for (const Word &word : words) {
            if (comparable(word.text) == comparable(SummaryTable::headers().constLast()))
                headerBottom = word.yMax;
        }
        for (const Word &word : words) {
            if (word.yMin > headerBottom && word.xMin > durationsRight)
                notes += word.text;
        }
    }
    return notes;
}

} // namespace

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
    void printedTableHoldsEveryText_data();
    void printedTableHoldsEveryText();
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
    QCOMPARE(grid.model()->index(4, 16).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(grid.model()->index(1, 16).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(grid.model()->index(1, 3).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!grid.model()->index(2, 3).data(Qt::FontRole).value<QFont>().bold());
    // A count is typed in the cell's own size, zoomed as the cell is.
    const QModelIndex count = grid.model()->index(4, 3);
    std::unique_ptr<QWidget> editor(
        body->itemDelegate()->createEditor(body->viewport(), QStyleOptionViewItem(), count));
    QVERIFY(editor);
    QCOMPARE(editor->font().pixelSize(), count.data(Qt::FontRole).value<QFont>().pixelSize());
    QVERIFY(editor->font().pixelSize() > 0);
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
    QTest::addColumn<int>("noteLength");
    QTest::addColumn<bool>("severalPages");
    QTest::newRow("empty table") << 0 << 0 << false;
    QTest::newRow("a few persons") << 5 << 20 << false;
    // Notes are printed whole: five long ones take more than a page.
    QTest::newRow("a few persons, long notes") << 5 << 600 << true;
    QTest::newRow("rows past 500") << 600 << 200 << true;
}

void TestSummaryGrid::longTablesPrintOnSeveralPages()
{
    QFETCH(int, persons);
    QFETCH(int, noteLength);
    QFETCH(bool, severalPages);
    SummaryTable table;
    for (int i = 0; i < persons; ++i) {
        table.setText(3 + i, 1, QStringLiteral("张  三"));
        table.setText(3 + i, 17, QString(noteLength, QChar(u'注')));
    }
    table.setLastPersonRow(2 + persons);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("table.pdf")));
    pdf.setPageOrientation(QPageLayout::Landscape);
    const int pages = SummaryPrinter::paint(table, pdf);
    QVERIFY(pages >= 1);
    QCOMPARE(pages > 1, severalPages);
}

void TestSummaryGrid::printedTableHoldsEveryText_data()
{
    QTest::addColumn<int>("persons");
    QTest::addColumn<int>("noteRepeats");
    QTest::addColumn<int>("pages"); // 0: more than one

    QTest::newRow("one person, long note and hours") << 1 << 12 << 1;
    QTest::newRow("many persons") << 150 << 3 << 0;
    QTest::newRow("a note longer than a page") << 2 << 400 << 0;
    QTest::newRow("rows past 500") << 600 << 1 << 0;
}

// The print as a PDF, read back as text: every person once, every duration
// whole on its line, every note whole, the title and the header row on
// every page, landscape.
void TestSummaryGrid::printedTableHoldsEveryText()
{
    QFETCH(int, persons);
    QFETCH(int, noteRepeats);
    QFETCH(int, pages);
    if (HostTool::find(QStringLiteral("pdftotext")).isEmpty() ||
        HostTool::find(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are needed to read the printed PDF back");

    SummaryTable table;
    QStringList notes;
    for (int i = 0; i < persons; ++i) {
        const int row = SummaryTable::FirstPersonRow + i;
        table.setText(row, 1, QStringLiteral("员工%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        table.setText(row, 2, QStringLiteral("生产部"));
        for (int c = 3; c <= 14; ++c)
            table.setText(row, c, QString::number((i + c) % 23));
        table.setText(row, 15, QStringLiteral("%1:06:59").arg(134 + i));
        table.setText(row, 16, QStringLiteral("%1:30:05").arg(20 + i));
        QString note;
        for (int n = 0; n < noteRepeats; ++n)
            note += QStringLiteral("11月%1日%2号早班迟到%3分钟，").arg(n % 30 + 1).arg(i + 1).arg(n);
        notes.append(note);
        table.setText(row, 17, note);
    }
    table.setLastPersonRow(SummaryTable::FirstPersonRow + persons - 1);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("summary.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    SummaryPrinter::setUp(printer);
    const int printed = SummaryPrinter::paint(table, printer);
    if (pages > 0)
        QCOMPARE(printed, pages);
    else
        QVERIFY(printed > 1);

    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(printed))),
             qPrintable(info));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    QVERIFY(size.hasMatch());
    QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());

    for (int page = 1; page <= printed; ++page) {
        const QString text = popplerOutput(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                            QString::number(page), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Pelvanti")), qPrintable(QString::number(page)));
        QVERIFY2(comparable(text).contains(comparable(SummaryTable::title())),
                 qPrintable(QString::number(page)));
        for (const QString &header : SummaryTable::headers())
            QVERIFY2(comparable(text).contains(comparable(header)), qPrintable(header));
    }

    const QString text = popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    const QString flat = comparable(text);
    const QString notesText = comparable(notesColumnText(pdf));
    QVERIFY(!text.contains(QChar(0x2026))); // nothing cut off with "…"
    for (int i = 0; i < persons; ++i) {
        const int row = SummaryTable::FirstPersonRow + i;
        QCOMPARE(flat.count(comparable(table.text(row, 1))), 1);
        QVERIFY2(text.contains(table.text(row, 15)), qPrintable(table.text(row, 15)));
        QVERIFY2(text.contains(table.text(row, 16)), qPrintable(table.text(row, 16)));
        QVERIFY2(notesText.contains(comparable(notes.at(i))), qPrintable(table.text(row, 1)));
    }
}

void TestSummaryGrid::messageBoxesShowTheTextAndMapTheAnswer_data()
{
    QTest::addColumn<QString>("kind"); // message, okCancel or yesNo
    QTest::addColumn<bool>("pressFirst");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    const QStringList okCancel{QStringLiteral("确定"), QStringLiteral("取消")};
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    QTest::newRow("error message") << QStringLiteral("message") << true << int(QMessageBox::Critical)
                                   << QStringList{QStringLiteral("确定")};
    QTest::newRow("question, OK") << QStringLiteral("okCancel") << true << int(QMessageBox::Question)
                                  << okCancel;
    QTest::newRow("question, Cancel")
        << QStringLiteral("okCancel") << false << int(QMessageBox::Question) << okCancel;
    // A question that asks "是否…？" is answered 是 or 否.
    QTest::newRow("yes-or-no question, Yes")
        << QStringLiteral("yesNo") << true << int(QMessageBox::Question) << yesNo;
    QTest::newRow("yes-or-no question, No")
        << QStringLiteral("yesNo") << false << int(QMessageBox::Question) << yesNo;
}

void TestSummaryGrid::messageBoxesShowTheTextAndMapTheAnswer()
{
    QFETCH(QString, kind);
    QFETCH(bool, pressFirst);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    MessageBoxFeedback feedback;
    QString title;
    QString text;
    QStringList shownButtons;
    int shownIcon = -1;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        shownIcon = int(box->icon());
        const QList<QAbstractButton *> all = box->buttons();
        for (QAbstractButton *b : all)
            shownButtons.append(b->text());
        QAbstractButton *press = nullptr;
        for (QAbstractButton *b : all) {
            if (b->text() == (pressFirst ? buttons.constFirst() : buttons.constLast()))
                press = b;
        }
        QVERIFY(press);
        press->click();
    });
    bool answer = true;
    QString expectedTitle = QStringLiteral("错误");
    QString expectedText = QStringLiteral("第一行\n第二行");
    if (kind == QStringLiteral("okCancel")) {
        answer = feedback.askQuestion(QStringLiteral("关闭软件"), QStringLiteral("您确定要关闭吗？"));
        expectedTitle = QStringLiteral("关闭软件");
        expectedText = QStringLiteral("您确定要关闭吗？");
    } else if (kind == QStringLiteral("yesNo")) {
        answer = feedback.askYesNo(QStringLiteral("设置表格路径"),
                                   QStringLiteral("未找到需要修改的加班补扣表，是否手动设置？"));
        expectedTitle = QStringLiteral("设置表格路径");
        expectedText = QStringLiteral("未找到需要修改的加班补扣表，是否手动设置？");
    } else {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("第一行\r\n第二行"), MessageIcon::Error);
    }
    QCOMPARE(shownIcon, icon);
    QCOMPARE(title, expectedTitle);
    QCOMPARE(text, expectedText);
    QCOMPARE(answer, pressFirst);
    std::sort(shownButtons.begin(), shownButtons.end());
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(shownButtons, buttons);
}

QTEST_MAIN(TestSummaryGrid)
#include "tst_summary_grid.moc"
