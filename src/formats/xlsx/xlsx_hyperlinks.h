// The hyperlinks of a sheet, after its cell data, and the cell references
// and ranges they and the dimension are given in.
#pragma once

#include "sheet_source.h"
#include "worksheet_scanner.h"

#include <string>
#include <vector>

namespace Xlsx {

// Reads "AB12", "AB", "12" or "$AB$12"; a missing part stays at its default.
// Returns the rest of the text, or nullptr when it is no cell reference.
const char *parseCellReference(const char *text, int &column, int &row);

// A hyperlink of the sheet before its relationship id is looked up.
struct PendingHyperlink
{
    HyperlinkRange range;
    std::string id;
    std::string location;
};

// A <hyperlink> element after the cell data; the tag scanner stands on it.
void addHyperlink(XmlTagScanner &xml, std::vector<PendingHyperlink> &links);

} // namespace Xlsx
