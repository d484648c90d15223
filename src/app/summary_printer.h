// Prints the summary table: the title and header rows on every page, then
// the person rows, the 17 summary columns scaled to the page width, in the
// grid's proportions.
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
