// Prints the summary table: the title and header rows on every page, then
// the person rows. The 17 summary columns fill the page width: each column
// as wide as its longest text (at least its grid width), the notes column the
// rest, all of it scaled down when the page is too narrow. Texts wrap within
// their cells and rows grow to hold them; a row taller than a page runs on
// over the next.
#pragma once

class QPagedPaintDevice;
class QPrinter;
class SummaryTable;

namespace SummaryPrinter {

// The page set-up of the printed table: landscape, 8 mm margins, the title
// as the document name.
void setUp(QPrinter &printer);

// Draws the table onto the device; returns the number of pages.
int paint(const SummaryTable &table, QPagedPaintDevice &device);

} // namespace SummaryPrinter
