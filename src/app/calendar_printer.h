// Prints the month calendar: landscape, the name column and the days scaled
// to the page width, the title and the date header on every page and the
// legend at the foot of every page.
#pragma once

class QPagedPaintDevice;
class QPrinter;
struct CalendarContent;

namespace CalendarPrinter {

// Landscape, 8 mm margins, the calendar's title as the document name.
void setUp(QPrinter &printer, const CalendarContent &content);

// Draws the calendar onto the device; returns the number of pages.
int paint(const CalendarContent &content, QPagedPaintDevice &device);

} // namespace CalendarPrinter
