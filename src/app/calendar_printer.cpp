/*
 * Lays out and paints the month calendar onto a paged device, with one row per person and one
 * column per date, scaled so that every column fits the page width. paint first fixes every size
 * from the page and the widest day marks, then breaks the legend into lines once. It then draws
 * the person rows, repeating the title, the date header and the legend on each new page. setUp
 * only configures the printer, so it has to run before paint if its orientation is to shape the
 * sizes paint reads from the device.
 */
#include "calendar_printer.h"

#include "attendance_calendar.h"
#include "calendar_view.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace {

// Colours are kept as plain RGB numbers without alpha; OR-ing in 0xFF000000 makes them fully
// opaque, since a zero alpha would paint nothing.
QColor rgb(unsigned colour)
{
    return QColor::fromRgb(QRgb(0xFF000000u | colour));
}

// One legend entry; the weekend and holiday entries have an empty mark and show only their shade.
struct LegendItem
{
    QString mark;
    QString meaning;
    unsigned colour;
};

// The calendar's own legend in its order, followed by the weekend and holiday shades that unmarked
// cells use.
QList<LegendItem> legendItems()
{
    QList<LegendItem> items;
    for (const CalendarMark &mark : AttendanceCalendar::legend())
        items.append({mark.mark, mark.meaning, mark.colour});
    items.append({QString(), QStringLiteral("周末"), AttendanceCalendar::weekendShade()});
    items.append({QString(), QStringLiteral("节假日"), AttendanceCalendar::holidayShade()});
    return items;
}

} // namespace

void CalendarPrinter::setUp(QPrinter &printer, const CalendarContent &content)
{
    printer.setDocName(content.title);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter);
}

int CalendarPrinter::paint(const CalendarContent &content, QPagedPaintDevice &device)
{
    QPainter painter;
    // A device that cannot be painted on yields zero pages and nothing drawn.
    if (!painter.begin(&device))
        return 0;
    const qreal pageWidth = device.width();
    const qreal pageHeight = device.height();

    // Widths in characters: the name column four, a day as wide as its widest marks.
    int widest = 2;
    // widest starts at 2, so a month without any marks still gets two-character day columns.
    for (const PersonCalendar &person : content.persons) {
        for (const CalendarDay &day : person.days)
            widest = qMax(widest, int(AttendanceCalendar::marks(day).size()));
    }
    const qreal nameChars = 5;
    // Each day gets 0.6 character of padding beyond its widest marks, and at least one column is
    // counted so the division stays finite with no dates. Example: 30 dates with widest 2 give 5 +
    // 30 × 2.6 = 83 characters across the page.
    const qreal totalChars = nameChars + qMax<qsizetype>(1, content.dates.size()) * (widest + 0.6);
    // Few days would make huge letters: no more than 1/40 of the page height.
    const qreal charWidth = qMin(pageWidth / totalChars, pageHeight / 40.0);
    const qreal fontPixels = charWidth * 0.8;
    const qreal nameWidth = charWidth * nameChars;
    const qreal dayWidth = charWidth * (widest + 0.6);
    const qreal rowHeight = fontPixels * 1.8;
    const qreal headerHeight = fontPixels * 3.0;
    const qreal titleHeight = fontPixels * 2.6;

    QFont cellFont = painter.font();
    // qMax keeps the pixel size at least 1, because a very wide table on a small page could round
    // it to zero, which QFont does not accept.
    cellFont.setPixelSize(qMax(1, qRound(fontPixels)));
    QFont titleFont = cellFont;
    titleFont.setPixelSize(qMax(1, qRound(fontPixels * 1.5)));
    titleFont.setBold(true);
    // Measured against the device, so text widths match what is painted on it rather than the
    // screen.
    const QFontMetricsF metrics(cellFont, &device);

    // The legend lines, laid out once: swatch, meaning, a gap.
    const QList<LegendItem> items = legendItems();
    const qreal swatch = rowHeight * 0.8;
    QList<QList<LegendItem>> legendLines(1);
    qreal x = 0;
    for (const LegendItem &item : items) {
        const qreal width =
            swatch + fontPixels * 0.4 + metrics.horizontalAdvance(item.meaning) + fontPixels * 1.2;
        // Wraps to a new line when an item would pass the page width, but never leaves a line
        // empty, so an item wider than the page still gets a line of its own.
        if (x + width > pageWidth && !legendLines.constLast().isEmpty()) {
            legendLines.append(QList<LegendItem>());
            x = 0;
        }
        legendLines.last().append(item);
        x += width;
    }
    // The extra 0.8 font height is a gap above the first legend line; drawLegend starts below that
    // gap, so the legend sits flush with the page foot.
    const qreal legendHeight = legendLines.size() * rowHeight + fontPixels * 0.8;

    // Draws the centred title and the date header at the top of the current page and returns the y
    // where person rows begin.
    const auto drawHeader = [&]() {
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, pageWidth, titleHeight), Qt::AlignCenter, content.title);
        painter.setFont(cellFont);
        const qreal y = titleHeight;
        painter.drawRect(QRectF(0, y, nameWidth, headerHeight));
        painter.drawText(QRectF(0, y, nameWidth, headerHeight), Qt::AlignCenter, QStringLiteral("姓  名"));
        for (int d = 0; d < content.dates.size(); ++d) {
            const QString &date = content.dates.at(d);
            const QRectF cell(nameWidth + d * dayWidth, y, dayWidth, headerHeight);
            const unsigned shade =
                AttendanceCalendar::dateShade(date, content.holidayList, content.weekendList);
            painter.fillRect(cell, rgb(shade));
            painter.drawRect(cell);
            painter.drawText(cell, Qt::AlignCenter,
                             date.mid(8) + QLatin1Char('\n') + AttendanceCalendar::weekdayName(date));
        }
        return titleHeight + headerHeight;
    };
    // Paints the legend lines at the foot of the current page, each swatch centred vertically in
    // its row with its mark inside it.
    const auto drawLegend = [&]() {
        painter.setFont(cellFont);
        qreal y = pageHeight - legendHeight + fontPixels * 0.8;
        for (const QList<LegendItem> &line : legendLines) {
            qreal lx = 0;
            for (const LegendItem &item : line) {
                const QRectF box(lx, y + (rowHeight - swatch) / 2, swatch, swatch);
                painter.fillRect(box, rgb(item.colour));
                painter.drawRect(box);
                painter.drawText(box, Qt::AlignCenter, item.mark);
                lx += swatch + fontPixels * 0.4;
                const qreal textWidth = metrics.horizontalAdvance(item.meaning);
                painter.drawText(QRectF(lx, y, textWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 item.meaning);
                lx += textWidth + fontPixels * 1.2;
            }
            y += rowHeight;
        }
    };

    // Unmarked cells keep the column's shade.
    QList<unsigned> shades;
    // Column shades are computed once here instead of once per person and date.
    for (const QString &date : content.dates)
        shades.append(AttendanceCalendar::dateShade(date, content.holidayList, content.weekendList));

    int pages = 1;
    qreal y = drawHeader();
    drawLegend();
    // Person rows stop above the legend; a row that would cross bottom starts a new page with its
    // own header and legend.
    const qreal bottom = pageHeight - legendHeight;
    for (const PersonCalendar &person : content.persons) {
        if (y + rowHeight > bottom) {
            device.newPage();
            ++pages;
            y = drawHeader();
            drawLegend();
        }
        painter.setFont(cellFont);
        const QRectF nameCell(0, y, nameWidth, rowHeight);
        painter.drawRect(nameCell);
        // Names too long for the column are cut with an ellipsis, measured after the left inset of
        // 0.3 font height.
        painter.drawText(nameCell.adjusted(fontPixels * 0.3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(person.name, Qt::ElideRight, nameWidth - fontPixels * 0.3));
        for (int d = 0; d < content.dates.size(); ++d) {
            const QRectF cell(nameWidth + d * dayWidth, y, dayWidth, rowHeight);
            const auto day = person.days.constFind(content.dates.at(d));
            // A date the person has no entry for, or an empty entry, shows the column's weekend or
            // holiday shade; otherwise the day's colour and marks are drawn.
            if (day == person.days.cend() || day->isEmpty()) {
                painter.fillRect(cell, rgb(shades.at(d)));
            } else {
                painter.fillRect(cell, rgb(AttendanceCalendar::colour(*day)));
                painter.drawText(cell, Qt::AlignCenter, AttendanceCalendar::marks(*day));
            }
            painter.drawRect(cell);
        }
        y += rowHeight;
    }
    painter.end();
    // The first page plus one for each page break.
    return pages;
}
