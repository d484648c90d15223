#include "summary_printer.h"

#include "summary_grid.h"
#include "summary_table.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace {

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
    const QRect page(0, 0, device.width(), device.height());
    int totalUnits = 0;
    for (int c = 1; c <= SummaryTable::SummaryColumns; ++c)
        totalUnits += SummaryGrid::columnWidthUnits(c);
    const qreal scale = qreal(page.width()) / totalUnits;
    const auto px = [scale](int units) { return qMax(1.0, units * scale); };

    QFont cellFont = painter.font();
    cellFont.setPixelSize(int(px(SummaryGrid::CellTextUnits)));
    QFont titleFont = cellFont;
    titleFont.setPixelSize(int(px(SummaryGrid::TitleTextUnits)));
    titleFont.setBold(true);
    QFont headerFont = cellFont;
    headerFont.setBold(true);

    const auto drawRow = [&](int row, qreal y) {
        const qreal height = px(SummaryGrid::rowHeightUnits(row));
        if (row == 1) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(0, y, page.width(), height), Qt::AlignCenter, table.text(1, 1));
            return height;
        }
        painter.setFont(row == 2 ? headerFont : cellFont);
        qreal x = 0;
        for (int c = 1; c <= SummaryTable::SummaryColumns; ++c) {
            const qreal width = px(SummaryGrid::columnWidthUnits(c));
            const QRectF cell(x, y, width, height);
            painter.drawRect(cell);
            const int alignment = row >= SummaryTable::FirstPersonRow && c == SummaryTable::SummaryColumns
                                      ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                      : int(Qt::AlignCenter);
            const QRectF inner = cell.adjusted(height * 0.1, 0, -height * 0.1, 0);
            const QString text = QFontMetrics(painter.font(), &device)
                                     .elidedText(table.text(row, c), Qt::ElideRight, int(inner.width()));
            painter.drawText(inner, alignment, text);
            x += width;
        }
        return height;
    };

    const int lastRow = lastRowToPrint(table);
    int pages = 1;
    qreal y = drawRow(1, 0);
    y += drawRow(2, y);
    for (int r = SummaryTable::FirstPersonRow; r <= lastRow; ++r) {
        if (y + px(SummaryGrid::rowHeightUnits(r)) > page.height()) {
            device.newPage();
            ++pages;
            y = drawRow(1, 0);
            y += drawRow(2, y);
        }
        y += drawRow(r, y);
    }
    painter.end();
    return pages;
}
