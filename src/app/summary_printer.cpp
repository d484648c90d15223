#include "summary_printer.h"

#include "summary_grid.h"
#include "summary_table.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int kColumns = SummaryTable::SummaryColumns;
constexpr int kRemarksColumn = SummaryTable::SummaryColumns;
// The notes column keeps at least half its grid width; the other columns
// grow to their widest text, up to three times their grid width (longer
// texts wrap).
constexpr qreal kRemarksMinimumShare = 0.5;
constexpr qreal kWidestColumnShare = 3.0;

int lastRowToPrint(const SummaryTable &table)
{
    int last = table.lastPersonRow();
    // A table whose row counter was not kept still prints what it holds.
    for (int r = table.rowCount(); r > last; --r) {
        if (!table.text(r, 1).isEmpty())
            return r;
    }
    return last;
}

// The lines `text` takes in a column `width` wide: broken at its own line
// breaks, then between words or, where a word is too long (Chinese text has
// no spaces), anywhere.
QStringList wrapLines(const QString &text, const QFont &font, QPaintDevice *device, qreal width)
{
    QStringList lines;
    const QStringList paragraphs =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font, device);
    for (const QString &paragraph : paragraphs) {
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return lines;
}

// One row as printed: the lines of each of its cells.
struct PrintedRow
{
    int row = 0;
    QList<QStringList> cells; // index 0 is column 1
    int lineCount = 1;
};

// Where the columns and texts of the printed table go on a page `pageWidth`
// wide, in device pixels.
class TableLayout
{
public:
    TableLayout(const SummaryTable &table, int firstRow, int lastRow, QPaintDevice &device, qreal pageWidth)
        : m_device(device)
    {
        int totalUnits = 0;
        for (int c = 1; c <= kColumns; ++c)
            totalUnits += SummaryGrid::columnWidthUnits(c);
        const qreal unit = pageWidth / totalUnits;

        // First at the grid's text size; when the widest texts and the notes
        // together do not fit the page, everything shrinks by the same factor.
        setScale(unit);
        QList<qreal> widths = naturalWidths(table, firstRow, lastRow, unit);
        const qreal remarksMinimum =
            SummaryGrid::columnWidthUnits(kRemarksColumn) * unit * kRemarksMinimumShare;
        qreal fixed = 0;
        for (qreal w : widths)
            fixed += w;
        if (fixed + remarksMinimum > pageWidth) {
            setScale(unit * pageWidth / (fixed + remarksMinimum));
            widths = naturalWidths(table, firstRow, lastRow, m_unit);
            fixed = 0;
            for (qreal w : widths)
                fixed += w;
            // Whole-pixel font sizes may leave the columns a little too wide.
            const qreal room =
                pageWidth - SummaryGrid::columnWidthUnits(kRemarksColumn) * m_unit * kRemarksMinimumShare;
            if (fixed > room) {
                for (qreal &w : widths)
                    w *= room / fixed;
                fixed = room;
            }
        }
        widths.append(pageWidth - fixed);
        m_widths = widths;
    }

    const QFont &titleFont() const { return m_titleFont; }
    const QFont &fontOf(int row) const { return row == 2 ? m_headerFont : m_cellFont; }
    qreal width(int column) const { return m_widths.at(column - 1); }
    qreal padding() const { return m_padding; }
    qreal lineHeight() const { return m_lineHeight; }
    qreal titleHeight() const { return SummaryGrid::rowHeightUnits(1) * m_unit; }
    qreal minimumRowHeight() const { return SummaryGrid::rowHeightUnits(2) * m_unit; }

    PrintedRow layOut(const SummaryTable &table, int row) const
    {
        PrintedRow printed;
        printed.row = row;
        for (int c = 1; c <= kColumns; ++c) {
            const QString text = table.text(row, c);
            QStringList lines = text.isEmpty()
                                    ? QStringList()
                                    : wrapLines(text, fontOf(row), &m_device, width(c) - 2 * m_padding);
            printed.lineCount = qMax(printed.lineCount, int(lines.size()));
            printed.cells.append(lines);
        }
        return printed;
    }

    qreal heightOf(int lines) const { return qMax(minimumRowHeight(), lines * m_lineHeight + 2 * m_padding); }

private:
    void setScale(qreal unit)
    {
        m_unit = unit;
        m_cellFont = QFont();
        m_cellFont.setPixelSize(qMax(1, qRound(SummaryGrid::CellTextUnits * unit)));
        m_headerFont = m_cellFont;
        m_headerFont.setBold(true);
        m_titleFont = m_cellFont;
        m_titleFont.setPixelSize(qMax(1, qRound(SummaryGrid::TitleTextUnits * unit)));
        m_titleFont.setBold(true);
        m_lineHeight = QFontMetricsF(m_cellFont, &m_device).lineSpacing();
        m_padding = m_cellFont.pixelSize() * 0.4;
    }

    // Columns 1 to 16 as wide as their widest text, at least their grid width.
    QList<qreal> naturalWidths(const SummaryTable &table, int firstRow, int lastRow, qreal unit) const
    {
        const QFontMetricsF cells(m_cellFont, &m_device);
        const QFontMetricsF headers(m_headerFont, &m_device);
        QList<qreal> widths;
        for (int c = 1; c < kRemarksColumn; ++c) {
            const qreal grid = SummaryGrid::columnWidthUnits(c) * unit;
            qreal widest = headers.horizontalAdvance(table.text(2, c));
            for (int r = firstRow; r <= lastRow; ++r)
                widest = qMax(widest, cells.horizontalAdvance(table.text(r, c)));
            widths.append(std::clamp(widest + 2 * m_padding + 1, grid, grid * kWidestColumnShare));
        }
        return widths;
    }

    QPaintDevice &m_device;
    QList<qreal> m_widths;
    qreal m_unit = 1;
    QFont m_cellFont;
    QFont m_headerFont;
    QFont m_titleFont;
    qreal m_lineHeight = 1;
    qreal m_padding = 1;
};

class PagePainter
{
public:
    PagePainter(QPainter &painter, const TableLayout &layout, qreal pageWidth)
        : m_painter(painter)
        , m_layout(layout)
        , m_pageWidth(pageWidth)
    {
    }

    qreal drawTitle(const QString &title, qreal y)
    {
        const qreal height = m_layout.titleHeight();
        m_painter.setFont(m_layout.titleFont());
        m_painter.drawText(QRectF(0, y, m_pageWidth, height), Qt::AlignCenter | Qt::TextSingleLine, title);
        return height;
    }

    // Draws lines [from, to) of `row`, `height` high; a whole row centres
    // each cell's lines, a part of a split row starts them at the top.
    void drawRow(const PrintedRow &row, int from, int to, qreal y, qreal height)
    {
        const bool whole = from == 0 && to >= row.lineCount;
        m_painter.setFont(m_layout.fontOf(row.row));
        const qreal pad = m_layout.padding();
        const qreal lineHeight = m_layout.lineHeight();
        qreal x = 0;
        for (int c = 1; c <= kColumns; ++c) {
            const qreal width = m_layout.width(c);
            m_painter.drawRect(QRectF(x, y, width, height));
            const QStringList &lines = row.cells.at(c - 1);
            const int last = qMin(to, int(lines.size()));
            const Qt::Alignment horizontal = row.row >= SummaryTable::FirstPersonRow && c == kRemarksColumn
                                                 ? Qt::AlignLeft
                                                 : Qt::AlignHCenter;
            qreal lineTop = whole ? y + (height - (last - from) * lineHeight) / 2 : y + pad;
            for (int i = from; i < last; ++i) {
                m_painter.drawText(QRectF(x + pad, lineTop, width - 2 * pad, lineHeight),
                                   horizontal | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
                lineTop += lineHeight;
            }
            x += width;
        }
    }

private:
    QPainter &m_painter;
    const TableLayout &m_layout;
    qreal m_pageWidth;
};

} // namespace

void SummaryPrinter::setUp(QPrinter &printer)
{
    printer.setDocName(SummaryTable::title());
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter);
}

int SummaryPrinter::paint(const SummaryTable &table, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;

    // The painter starts at the top left of the printable area, inside the margins.
    const qreal pageWidth = device.width();
    const qreal pageHeight = device.height();
    const int firstRow = SummaryTable::FirstPersonRow;
    const int lastRow = lastRowToPrint(table);
    const TableLayout layout(table, firstRow, lastRow, device, pageWidth);
    PagePainter pagePainter(painter, layout, pageWidth);
    painter.setPen(QPen(Qt::black, qMax(1.0, layout.lineHeight() / 40)));

    const PrintedRow header = layout.layOut(table, 2);
    const qreal headerHeight = layout.heightOf(header.lineCount);
    const QString title = table.text(1, 1);
    const auto startPage = [&] {
        qreal y = pagePainter.drawTitle(title, 0);
        pagePainter.drawRow(header, 0, header.lineCount, y, headerHeight);
        return y + headerHeight;
    };

    // Rows are laid out one at a time, so a table of any length is printed
    // page by page without holding more than the row at hand.
    int pages = 1;
    const qreal bodyTop = layout.titleHeight() + headerHeight;
    qreal y = startPage();
    for (int r = firstRow; r <= lastRow; ++r) {
        const PrintedRow row = layout.layOut(table, r);
        const qreal height = layout.heightOf(row.lineCount);
        const bool fitsAPage = bodyTop + height <= pageHeight;
        if (y + height > pageHeight && (fitsAPage || y > bodyTop)) {
            // A row that fits on a page is never split; a taller one starts on
            // a fresh page and runs on over the next.
            device.newPage();
            ++pages;
            y = startPage();
        }
        if (y + height <= pageHeight) {
            pagePainter.drawRow(row, 0, row.lineCount, y, height);
            y += height;
            continue;
        }
        const qreal padding = layout.padding();
        int from = 0;
        while (from < row.lineCount) {
            const int room = qMax(1, int((pageHeight - y - 2 * padding) / layout.lineHeight()));
            const int to = qMin(row.lineCount, from + room);
            const qreal partHeight = layout.heightOf(to - from);
            pagePainter.drawRow(row, from, to, y, partHeight);
            y += partHeight;
            from = to;
            if (from < row.lineCount) {
                device.newPage();
                ++pages;
                y = startPage();
            }
        }
    }
    painter.end();
    return pages;
}
