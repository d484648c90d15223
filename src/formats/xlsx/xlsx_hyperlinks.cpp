/*
 * Turns the ref attribute of a sheet's hyperlink element into a range of zero-based cells and
 * collects it with the element's id and location. parseCellReference returns where it stopped, so
 * addHyperlink can look for a colon and a second reference after it.
 */
#include "xlsx_hyperlinks.h"

#include <algorithm>
#include <cctype>

namespace Xlsx {

// Letters count in base 26 from A=1, so "AB" is 1*26+2 = 28, stored as column 27, and "AB12" sets
// row 11. More than three letters, more than seven digits, no part at all or row 0 return nullptr;
// an absent part leaves its output untouched.
const char *parseCellReference(const char *text, int &column, int &row)
{
    const char *p = text;
    if (*p == '$')
        ++p;
    int letters = 0;
    int columnNumber = 0;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        columnNumber = columnNumber * 26 + ((*p | 0x20) - 'a' + 1);
        if (++letters > 3)
            return nullptr;
        ++p;
    }
    if (*p == '$')
        ++p;
    int rowNumber = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        rowNumber = rowNumber * 10 + (*p - '0');
        if (++digits > 7)
            return nullptr;
        ++p;
    }
    if (letters == 0 && digits == 0)
        return nullptr;
    if (letters)
        column = columnNumber - 1;
    if (digits) {
        if (rowNumber == 0)
            return nullptr;
        row = rowNumber - 1;
    }
    return p;
}

void addHyperlink(XmlTagScanner &xml, std::vector<PendingHyperlink> &links)
{
    const std::string_view refText = xml.attribute("ref");
    if (!refText.data())
        return;
    // The parser walks until a character that cannot belong to a reference, so it needs the
    // terminator the copy adds.
    const std::string refCopy(refText);
    const char *ref = refCopy.c_str();

    // Starts as the whole sheet, so a part the reference lacks keeps the full extent: "A:C" covers
    // columns 0 to 2 in every row.
    HyperlinkRange link;
    link.firstColumn = 0;
    link.firstRow = 0;
    link.lastColumn = 16383;
    link.lastRow = kSheetRowLimit - 1;
    const char *rest = parseCellReference(ref, link.firstColumn, link.firstRow);
    if (!rest)
        return;
    if (*rest == ':') {
        if (!parseCellReference(rest + 1, link.lastColumn, link.lastRow))
            return;
    } else {
        // A single cell, or a bare column or row standing for all of it.
        const bool hasLetters = std::isalpha(static_cast<unsigned char>(ref[ref[0] == '$' ? 1 : 0]));
        const bool hasDigits = rest > ref && std::isdigit(static_cast<unsigned char>(rest[-1]));
        if (hasLetters)
            link.lastColumn = link.firstColumn;
        if (hasDigits)
            link.lastRow = link.firstRow;
    }
    if (link.firstColumn > link.lastColumn)
        std::swap(link.firstColumn, link.lastColumn);
    if (link.firstRow > link.lastRow)
        std::swap(link.firstRow, link.lastRow);
    if (link.firstColumn >= kSheetColumnLimit)
        return;
    link.lastColumn = std::min(link.lastColumn, kSheetColumnLimit - 1);

    std::string id(xml.attribute("id"));
    std::string location(xml.attribute("location"));
    // A link with neither a relationship id nor a location is dropped.
    if (!id.empty() || !location.empty())
        links.push_back({link, std::move(id), std::move(location)});
}

} // namespace Xlsx
