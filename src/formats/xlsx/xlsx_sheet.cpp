/*
 * Reads a worksheet in two passes over one stream. SheetHeadReader feeds expat the text before the
 * cell data, noting the dimension, the window position just past the sheetData start tag and the
 * elements open around it. SheetReader hands the cell data to a WorksheetScanner, and readTail
 * walks what follows for hyperlinks, from where the scanner stopped or after the last sheetData
 * end tag.
 */
#include "xlsx_sheet.h"

#include <cstring>

namespace Xlsx {

bool SheetHeadReader::read(PartStream &stream)
{
    m_parser = XML_ParserCreate(stream.encoding());
    if (!m_parser)
        return false;
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, onStartElement, onEndElement);
    size_t fed = 0;
    XML_Status status = XML_STATUS_OK;
    // more is given the window's start, so all text read so far stays at its front: fed stays a
    // valid offset, and expat's byte indexes, counted from the document start, point into m_text.
    for (;;) {
        m_text = stream.begin();
        const size_t size = size_t(stream.end() - stream.begin());
        status = feedParser(m_parser, m_text + fed, size - fed, stream.atEnd());
        fed = size;
        if (status != XML_STATUS_OK || sheetDataEnd || m_unusable || stream.atEnd())
            break;
        const char *from = stream.begin();
        if (!stream.more(from))
            break;
    }
    XML_ParserFree(m_parser);
    m_parser = nullptr;
    if (m_unusable || stream.failed())
        return false;
    // Stopping the parser at sheetData makes the status an error, so finding sheetData is enough;
    // without it the whole part must have parsed.
    return sheetDataEnd || (status == XML_STATUS_OK && stream.atEnd());
}

XML_Status SheetHeadReader::feedParser(XML_Parser parser, const char *text, size_t size, bool last)
{
    constexpr size_t kPiece = 64 * 1024;
    size_t at = 0;
    // XML_Parse takes an int length, so the text goes in pieces; with nothing left to feed, the
    // loop still runs once so a final empty call can end the document.
    do {
        const size_t step = std::min(kPiece, size - at);
        const bool final = last && at + step == size;
        const XML_Status status = XML_Parse(parser, text + at, int(step), final);
        if (status != XML_STATUS_OK)
            return status;
        at += step;
    } while (at < size);
    return XML_STATUS_OK;
}

void SheetHeadReader::onStartElement(void *data, const char *name, const char **attributes)
{
    auto *self = static_cast<SheetHeadReader *>(data);
    const XML_Index index = XML_GetCurrentByteIndex(self->m_parser);
    const int count = XML_GetCurrentByteCount(self->m_parser);
    const char *local = localName(name);
    if (std::strcmp(local, "dimension") == 0) {
        if (const char *ref = attributeValue(attributes, "ref")) {
            int column = 0;
            int firstRow = 0;
            int lastRow = -1;
            const char *rest = parseCellReference(ref, column, firstRow);
            // "A1:D20" gives 20; a single "A1", or a second reference without a row such as
            // "A1:D", gives the first row, 1.
            if (rest && *rest == ':' && parseCellReference(rest + 1, column, lastRow) && lastRow >= 0)
                self->dimensionLastRow = lastRow + 1;
            else if (rest)
                self->dimensionLastRow = firstRow + 1;
        }
    } else if (std::strcmp(local, "sheetData") == 0) {
        // Cell data that comes out of an entity's replacement text has no
        // place in the part's own text for the scanner to start from.
        if (index < 0 || count < 2) {
            self->m_unusable = true;
        } else {
            // Index and count cover the start tag, so end is just past its '>', and a '/' before
            // that marks an empty sheetData.
            const char *end = self->m_text + size_t(index) + size_t(count);
            self->sheetDataEnd = end;
            self->sheetDataName = name;
            self->sheetDataEmpty = end[-2] == '/';
            // The full names of the elements around sheetData, whose end tags the tail walk
            // expects.
            self->enclosing = self->m_open;
        }
        XML_StopParser(self->m_parser, XML_FALSE);
    }
    self->m_open.emplace_back(name);
}

void SheetHeadReader::onEndElement(void *data, const char *)
{
    auto *self = static_cast<SheetHeadReader *>(data);
    if (!self->m_open.empty())
        self->m_open.pop_back();
}

bool SheetReader::open(const Package &package, const std::string &part)
{
    if (!m_stream.open(package, part) || !m_head.read(m_stream))
        return false;
    if (m_head.sheetDataEnd && !m_head.sheetDataEmpty)
        m_scanner =
            std::make_unique<WorksheetScanner>(m_head.sheetDataEnd, m_stream.end(), m_head.sheetDataName);
    return true;
}

bool SheetReader::readTail(const std::function<void(const PendingHyperlink &)> &onLink)
{
    const char *from = nullptr;
    if (!m_head.sheetDataEnd) {
        return true; // no cell data, so no rows to link
    } else if (m_head.sheetDataEmpty) {
        from = m_head.sheetDataEnd;
    } else if (m_scanner->finished()) {
        from = m_scanner->position();
    } else {
        from = findLastSheetDataEnd();
        if (!from)
            return true; // cut short: nothing after the cell data to read
    }
    // The scanner holds pointers into the window, which the walk moves.
    m_scanner.reset();
    std::vector<PendingHyperlink> links;
    return walkPart(m_stream, from, m_head.enclosing,
                    [&links, &onLink](XmlTagScanner &xml, const XmlTagScanner::Tag &tag) {
                        if (tag.local == "hyperlink") {
                            addHyperlink(xml, links);
                            // Each link is handed on at once, so the vector never holds more than
                            // one.
                            for (const PendingHyperlink &link : links)
                                onLink(link);
                            links.clear();
                        }
                        return Walk::Continue;
                    });
}

const char *SheetReader::findLastSheetDataEnd()
{
    const std::string endTag = "</" + m_head.sheetDataName;
    // An end tag cut by the end of the window is looked for again.
    const size_t overlap = endTag.size() + 64;
    const char *tail = nullptr;
    const char *searchFrom = m_stream.begin();
    for (;;) {
        const std::string_view text(searchFrom, size_t(m_stream.end() - searchFrom));
        for (size_t at = text.find(endTag); at != std::string_view::npos; at = text.find(endTag, at + 1)) {
            size_t i = at + endTag.size();
            while (i < text.size() &&
                   (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
                ++i;
            if (i < text.size() && text[i] == '>')
                tail = searchFrom + i + 1;
        }
        if (m_stream.atEnd())
            break;
        // The text from the last match on is kept, or else the last overlap bytes, so a tag cut by
        // the window's end is searched again; more moves the kept text to the front, which then
        // becomes tail.
        const char *keep = tail ? tail : std::max(searchFrom, m_stream.end() - overlap);
        const size_t kept = size_t(m_stream.end() - keep);
        if (!m_stream.more(keep))
            break;
        if (tail)
            tail = keep;
        searchFrom = keep + (kept > overlap ? kept - overlap : 0);
    }
    return m_stream.failed() ? nullptr : tail;
}

} // namespace Xlsx
