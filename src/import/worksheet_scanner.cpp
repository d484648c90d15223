/*
 * Reads rows and cells of worksheet XML by scanning raw bytes instead of running a full XML
 * parser. XmlTagScanner walks tags over a byte range, gathers character data into XmlText and
 * resolves references, and on any malformed spot marks itself damaged and jumps to the end, so
 * every later read returns false. WorksheetScanner uses it to step row by row with nextRow() and
 * then cell by cell with nextCell(). It first tries direct matches for the common unprefixed "<row
 * ...>" and "<c ...><v>...</v></c>" forms, and falls back to the general tag walk for anything
 * else. Cells outside the wanted column mask are passed over before their value is read.
 */
#include "worksheet_scanner.h"

#include <array>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Characters that end a name: a table, as names are most of what is read.
constexpr auto kEndsName = [] {
    std::array<bool, 256> table{};
    // '=' and both quote characters are in the set, so an attribute name stops at "=" even with no
    // space before it.
    for (unsigned char c : {' ', '\t', '\n', '\r', '/', '>', '=', '<', '"', '\''})
        table[c] = true;
    return table;
}();

// Characters that end a short attribute value on the plain cell path, or
// send the cell the general way.
constexpr auto kEndsPlainValue = [] {
    std::array<bool, 256> table{};
    // A quote ends the value. '&' or '<' in a value makes readPlainCell give up, so the general
    // path decodes it or finds the fault.
    for (unsigned char c : {'"', '\'', '&', '<'})
        table[c] = true;
    return table;
}();

// Characters that end plain character data, or make it need decoding.
constexpr auto kEndsPlainText = [] {
    std::array<bool, 256> table{};
    // '\r' is in the set because line ends must become "\n" and '&' because references must be
    // resolved; either one sends the value through XmlText::append.
    for (unsigned char c : {'<', '&', '\r'})
        table[c] = true;
    return table;
}();

bool endsName(char c)
{
    return kEndsName[static_cast<unsigned char>(c)];
}

// The column of a cell reference such as "AB12" or "$AB$12"; a reference of
// digits only leaves `column` as it is. false when the text is no reference.
bool referenceColumn(std::string_view text, int &column)
{
    // Letters give a base-26 number with A as 1: "AB12" gives 1*26+2 = 28, which is column 27
    // counted from zero, and "XFD" gives 16384, which is column 16383. A letters-only text also
    // counts as a reference.
    const char *p = text.data();
    const char *end = p + text.size();
    if (p < end && *p == '$')
        ++p;
    // Three letters reach column XFD, the last one a sheet has; a fourth
    // makes it no reference, and is refused before it can grow the number.
    const char *letters = p;
    int number = 0;
    // OR-ing with 0x20 folds upper case onto lower case, and the unsigned compare rejects anything
    // outside a..z in one test.
    for (; p < end && unsigned((*p | 0x20) - 'a') < 26u; ++p) {
        if (p - letters == 3)
            return false;
        number = number * 26 + ((*p | 0x20) - 'a' + 1);
    }
    const long letterCount = p - letters;
    if (p < end && *p == '$')
        ++p;
    const char *digits = p;
    bool nonZero = false;
    for (; p < end && unsigned(*p - '0') < 10u; ++p)
        nonZero = nonZero || *p != '0';
    const long digitCount = p - digits;
    // Refuses a text with neither letters nor digits, more than seven digits, or digits that are
    // all zero, as in "A0".
    if ((letterCount == 0 && digitCount == 0) || digitCount > 7 || (digitCount > 0 && !nonZero))
        return false;
    if (letterCount)
        column = number - 1;
    return true;
}

// The leading decimal digits of an attribute value; 0 when there are none
// or they run past any sensible row or style number.
int leadingNumber(std::string_view text)
{
    // Stops at the first non-digit, so "12abc" gives 12. Before each digit, a value above
    // 100000000 gives 0: "123456789" stays, but "1234567890" gives 0, which keeps the result well
    // inside int.
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        if (value > 100000000)
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The characters XML 1.0 allows, so a reference such as "&#0;" or a surrogate code is refused.
bool isXmlCharacter(quint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Standard UTF-8 encoding in one to four bytes; callers pass only codes that isXmlCharacter
// accepts.
void appendUtf8(std::string &out, quint32 c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Appends character data with its line ends normalised to "\n", as every
// XML parser hands them out, and outside CDATA its references resolved.
// false on a reference XML does not allow.
bool appendCharacterData(std::string &out, std::string_view raw, bool cdata)
{
    // `out` may already hold part of the value when an error returns false; callers then treat the
    // whole value as failed.
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\r') {
            out += '\n';
            i += (i + 1 < raw.size() && raw[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (c != '&' || cdata) {
            out += c;
            ++i;
            continue;
        }
        const size_t semicolon = raw.find(';', i + 1);
        // A reference longer than twelve characters up to its ';' is refused. The longest valid
        // one, "&#x10FFFF;", fits within that.
        if (semicolon == std::string_view::npos || semicolon - i > 12)
            return false;
        const std::string_view name = raw.substr(i + 1, semicolon - i - 1);
        if (name == "amp") {
            out += '&';
        } else if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() >= 2 && name[0] == '#') {
            // Only a lower-case 'x' marks hex: "&#x41;" and "&#65;" both give 'A', and "&#;" or
            // "&#x;" fails because no digits follow.
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            quint32 code = 0;
            for (char d : digits) {
                int value;
                if (d >= '0' && d <= '9')
                    value = d - '0';
                else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f')
                    value = (d | 0x20) - 'a' + 10;
                else
                    return false;
                code = code * (hex ? 16 : 10) + quint32(value);
                // Checked after every digit, so a long run of digits fails before the value can
                // overflow.
                if (code > 0x10FFFF)
                    return false;
            }
            if (!isXmlCharacter(code))
                return false;
            appendUtf8(out, code);
        } else {
            return false;
        }
        i = semicolon + 1;
    }
    return true;
}

// Values and names are short: a plain loop beats a call to memchr there.
bool contains(std::string_view text, char c)
{
    // Long texts go to memchr, and short ones to the loop below.
    if (text.size() > 32)
        return std::memchr(text.data(), c, text.size()) != nullptr;
    for (char t : text) {
        if (t == c)
            return true;
    }
    return false;
}

bool same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The next `c` at or after `from`: a plain loop over the first few
// characters, as tags mostly follow each other closely and values are short.
const char *findChar(const char *from, const char *end, char c)
{
    const char *stop = end - from > 16 ? from + 16 : end;
    for (const char *p = from; p < stop; ++p) {
        if (*p == c)
            return p;
    }
    return stop == end ? nullptr : static_cast<const char *>(std::memchr(stop, c, size_t(end - stop)));
}

const char *findOpen(const char *from, const char *end)
{
    return findChar(from, end, '<');
}

// Raw data needs the slow path only for a '\r', or for an '&' outside CDATA.
bool needsDecoding(std::string_view raw, bool cdata)
{
    return contains(raw, '\r') || (!cdata && contains(raw, '&'));
}

} // namespace

// nextCell compares the address of this view's data, not its text, to know that the current row
// was opened by readPlainRow.
const std::string_view WorksheetScanner::kPlainRowName = "row";

// The first plain piece is only viewed, with no copy, so a simple value like "<v>12</v>" costs no
// allocation. Once a second piece arrives, or a piece that needs decoding, the view is copied into
// m_copy and every later piece is appended there.
bool XmlText::append(std::string_view raw, bool cdata)
{
    if (raw.empty())
        return true;
    const bool plain = !needsDecoding(raw, cdata);
    if (!m_copied) {
        if (plain && m_view.empty()) {
            m_view = raw;
            return true;
        }
        m_copy.assign(m_view);
        m_copied = true;
    }
    if (plain) {
        m_copy.append(raw);
        return true;
    }
    return appendCharacterData(m_copy, raw, cdata);
}

XmlTagScanner::XmlTagScanner(const char *begin, const char *end)
    : m_position(begin)
    , m_end(end)
{
}

// Moving to the end makes every later next() find no '<', so a damaged scanner only returns false
// from then on.
bool XmlTagScanner::fail()
{
    m_damaged = true;
    m_position = m_end;
    return false;
}

// Moves just past the first `terminator` from the current position, or fails when there is none.
bool XmlTagScanner::skipPast(std::string_view terminator)
{
    const std::string_view rest(m_position, size_t(m_end - m_position));
    const size_t at = rest.find(terminator);
    if (at == std::string_view::npos)
        return fail();
    m_position += at + terminator.size();
    return true;
}

// `local` is what follows the first colon, so "x:row" has local name "row". A name that is empty
// or that runs to the end of the input fails.
bool XmlTagScanner::readName(std::string_view &name, std::string_view &local)
{
    const char *start = m_position;
    const char *end = m_end;
    const char *p = start;
    const char *colon = nullptr;
    while (p < end && !endsName(*p)) {
        if (*p == ':' && !colon)
            colon = p;
        ++p;
    }
    m_position = p;
    if (p == start || p == end)
        return fail();
    name = std::string_view(start, size_t(p - start));
    local = colon ? std::string_view(colon + 1, size_t(p - colon - 1)) : name;
    return true;
}

// Attribute values are kept raw, as views into the input; attribute() and decoded() resolve
// references only when a value is asked for. The tag ends as Start on '>' or as Empty on "/>".
bool XmlTagScanner::readAttributes(Kind &kind)
{
    m_attributes.clear();
    const char *p = m_position;
    const char *end = m_end;
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return fail();
        if (*p == '>') {
            m_position = p + 1;
            kind = Kind::Start;
            return true;
        }
        if (*p == '/') {
            if (end - p < 2 || p[1] != '>')
                return fail();
            m_position = p + 2;
            kind = Kind::Empty;
            return true;
        }
        const char *nameStart = p;
        const char *colon = nullptr;
        while (p < end && !endsName(*p)) {
            if (*p == ':' && !colon)
                colon = p;
            ++p;
        }
        if (p == nameStart)
            return fail();
        const std::string_view name(nameStart, size_t(p - nameStart));
        while (p < end && isSpace(*p))
            ++p;
        if (p == end || *p != '=')
            return fail();
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end || (*p != '"' && *p != '\''))
            return fail();
        const char quote = *p++;
        const char *valueStart = p;
        // The value runs to the next matching quote, so the other quote character may appear
        // inside it.
        p = findChar(p, end, quote);
        if (!p)
            return fail();
        m_attributes.push_back({name,
                                colon ? std::string_view(colon + 1, size_t(name.end() - colon - 1)) : name,
                                std::string_view(valueStart, size_t(p - valueStart))});
        ++p;
    }
}

// Returns false without damage when no '<' is left. Processing instructions and comments are
// skipped, CDATA content goes into `text` unresolved, and any other "<!" fails. Character data
// between tags is collected only when a `text` is given.
bool XmlTagScanner::next(Tag &tag, XmlText *text)
{
    for (;;) {
        const char *open = findOpen(m_position, m_end);
        if (!open) {
            m_position = m_end;
            return false;
        }
        if (text && open > m_position && !text->append({m_position, size_t(open - m_position)}, false))
            return fail();
        m_position = open + 1;
        if (m_position == m_end)
            return fail();

        const char c = *m_position;
        // An end tag may have spaces before its '>' but no attributes.
        if (c == '/') {
            ++m_position;
            if (!readName(tag.name, tag.local))
                return false;
            while (m_position < m_end && isSpace(*m_position))
                ++m_position;
            if (m_position == m_end || *m_position != '>')
                return fail();
            ++m_position;
            tag.kind = Kind::End;
            return true;
        }
        if (c == '?') {
            if (!skipPast("?>"))
                return false;
            continue;
        }
        if (c == '!') {
            const std::string_view rest(m_position, size_t(m_end - m_position));
            if (rest.substr(0, 3) == "!--") {
                m_position += 3;
                if (!skipPast("-->"))
                    return false;
                continue;
            }
            if (rest.substr(0, 8) == "![CDATA[") {
                const size_t close = rest.find("]]>", 8);
                if (close == std::string_view::npos)
                    return fail();
                if (text && !text->append(rest.substr(8, close - 8), true))
                    return fail();
                m_position += close + 3;
                continue;
            }
            return fail(); // no declarations inside the content
        }
        if (!readName(tag.name, tag.local) || !readAttributes(tag.kind))
            return false;
        return true;
    }
}

// m_decoded is reused, so the view lasts only until the next call. A bad reference gives an empty
// view, the same as an empty value.
std::string_view XmlTagScanner::decodedCopy(std::string_view raw)
{
    m_decoded.clear();
    if (!appendCharacterData(m_decoded, raw, false))
        return {};
    return m_decoded;
}

// The first attribute whose local name matches, with any prefix ignored.
std::string_view XmlTagScanner::attribute(std::string_view local)
{
    for (const Attribute &attribute : m_attributes) {
        if (same(attribute.local, local))
            return decoded(attribute.value);
    }
    return {};
}

// Pushes onto the shared m_open stack and stops when the stack is back at its starting size. Each
// end tag must match the innermost open name, or the scanner fails. Text inside the element is not
// collected.
bool XmlTagScanner::skipElement(std::string_view name)
{
    const size_t base = m_open.size();
    m_open.push_back(name);
    Tag tag;
    while (m_open.size() > base) {
        if (!next(tag))
            return fail();
        if (tag.kind == Kind::Start) {
            m_open.push_back(tag.name);
        } else if (tag.kind == Kind::End) {
            if (!same(tag.name, m_open.back()))
                return fail();
            m_open.pop_back();
        }
    }
    return true;
}

// Collects the character data up to the end tag of `name`. Nested elements are skipped together
// with their text.
bool XmlTagScanner::readText(std::string_view name, XmlText &text)
{
    Tag tag;
    for (;;) {
        if (!next(tag, &text))
            return fail();
        if (tag.kind == Kind::End)
            return same(tag.name, name) || fail();
        if (tag.kind == Kind::Start && !skipElement(tag.name))
            return false;
    }
}

// Collects the text of every "t" element at any depth, drops "rPh" elements with their text, and
// descends into any other element.
bool XmlTagScanner::readRichText(std::string_view name, XmlText &text)
{
    const size_t base = m_open.size();
    m_open.push_back(name);
    Tag tag;
    while (m_open.size() > base) {
        if (!next(tag))
            return fail();
        if (tag.kind == Kind::End) {
            if (!same(tag.name, m_open.back()))
                return fail();
            m_open.pop_back();
        } else if (tag.kind == Kind::Start) {
            if (same(tag.local, "t")) {
                if (!readText(tag.name, text))
                    return false;
            } else if (same(tag.local, "rPh")) {
                if (!skipElement(tag.name))
                    return false;
            } else {
                m_open.push_back(tag.name);
            }
        }
    }
    return true;
}

WorksheetScanner::WorksheetScanner(const char *begin, const char *end, std::string_view sheetDataName)
    : m_xml(begin, end)
    , m_sheetDataName(sheetDataName)
{
}

// Also ends the current row, so nextRow does not try to drain a row from a damaged scanner.
bool WorksheetScanner::fail()
{
    m_damaged = true;
    m_inRow = false;
    m_xml.fail();
    return false;
}

// The value comes from a "v" or an "is" child; any other child element is skipped and empty
// children are ignored.
bool WorksheetScanner::readCellContent(std::string_view name)
{
    XmlTagScanner::Tag tag;
    for (;;) {
        if (!m_xml.next(tag))
            return fail();
        if (tag.kind == XmlTagScanner::Kind::End)
            return same(tag.name, name) || fail();
        if (tag.kind == XmlTagScanner::Kind::Empty)
            continue;
        if (same(tag.local, "v")) {
            if (!m_xml.readText(tag.name, m_value))
                return fail();
        } else if (same(tag.local, "is")) {
            if (!m_xml.readRichText(tag.name, m_value))
                return fail();
        } else if (!m_xml.skipElement(tag.name)) {
            return fail();
        }
    }
}

// Applies only when "<row" stands exactly at the current position, with unprefixed attribute
// names. On any other form, a prefixed name (':' stops the name before '='), or an '&' in "r", it
// returns false without moving, and nextRow reads the tag the general way.
bool WorksheetScanner::readPlainRow()
{
    const char *p = m_xml.position();
    const char *end = m_xml.end();
    if (end - p < 5 || std::memcmp(p, "<row", 4) != 0 || !(isSpace(p[4]) || p[4] == '>' || p[4] == '/'))
        return false;
    p += 4;
    int number = 0;
    bool empty = false;
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        // Two bytes are needed so that p[1] can be read below.
        if (end - p < 2)
            return false;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p[1] != '>')
                return false;
            p += 2;
            empty = true;
            break;
        }
        const char *name = p;
        while (p < end && !endsName(*p) && *p != ':')
            ++p;
        if (p == name || end - p < 2 || p[0] != '=' || (p[1] != '"' && p[1] != '\''))
            return false;
        const bool isNumber = p - name == 1 && *name == 'r';
        const char *value = p + 2;
        const char *close = findChar(value, end, p[1]);
        if (!close)
            return false;
        if (isNumber) {
            const std::string_view text(value, size_t(close - value));
            if (contains(text, '&'))
                return false;
            number = leadingNumber(text);
        }
        p = close + 1;
    }
    m_xml.moveTo(p);
    // "r" counts from 1, so r="7" gives index 6. A missing or unreadable "r" gives the index after
    // the previous row's.
    m_rowIndex = number > 0 ? number - 1 : m_rowIndex + 1;
    m_column = -1;
    m_rowName = kPlainRowName;
    m_inRow = !empty;
    return true;
}

bool WorksheetScanner::nextRow(quint32 wantedColumns)
{
    // Reads through any cells left in the current row, so the position is past its end tag before
    // the next row is looked for.
    while (m_inRow) {
        if (!nextCell() && m_damaged)
            return false;
    }
    if (m_finished || m_damaged)
        return false;
    // Kept so that startCell can test each cell of this row against the mask.
    m_wanted = wantedColumns;
    if (readPlainRow())
        return true;

    XmlTagScanner::Tag tag;
    for (;;) {
        if (!m_xml.next(tag))
            return fail();
        // The only end tag allowed here is that of the sheet data element. After it, m_finished
        // makes every later call return false.
        if (tag.kind == XmlTagScanner::Kind::End) {
            if (!same(tag.name, m_sheetDataName))
                return fail();
            m_finished = true;
            return false;
        }
        // Other elements between rows are skipped whole.
        if (!same(tag.local, "row")) {
            if (tag.kind == XmlTagScanner::Kind::Start && !m_xml.skipElement(tag.name))
                return fail();
            continue;
        }
        const int number = leadingNumber(m_xml.attribute("r"));
        m_rowIndex = number > 0 ? number - 1 : m_rowIndex + 1;
        m_column = -1;
        m_rowName = tag.name;
        m_inRow = tag.kind == XmlTagScanner::Kind::Start;
        return true;
    }
}

// Accepts only single-letter attribute names with values under 32 bytes that hold no '&', '<' or
// other quote. The content must be either an empty tag or "<v>" right after the start tag, with
// "</v></c>" right after the value. Anything else returns false without moving, and the general
// path takes the cell.
bool WorksheetScanner::readPlainCell(PlainCell &cell)
{
    const char *p = m_xml.position();
    const char *end = m_xml.end();
    if (end - p < 4 || p[0] != '<' || p[1] != 'c' || !(isSpace(p[2]) || p[2] == '>' || p[2] == '/'))
        return false;
    p += 2;
    bool empty = false;
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        if (end - p < 2)
            return false;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p[1] != '>')
                return false;
            p += 2;
            empty = true;
            break;
        }
        if (end - p < 4 || p[1] != '=' || (p[2] != '"' && p[2] != '\''))
            return false;
        const char name = p[0];
        const char quote = p[2];
        const char *value = p + 3;
        const char *q = value;
        // The value of the fast path has at most 31 bytes; a longer one fails and is read the
        // general way.
        const char *stop = end - q > 32 ? q + 32 : end;
        while (q < stop && !kEndsPlainValue[static_cast<unsigned char>(*q)])
            ++q;
        if (q == stop || *q != quote)
            return false;
        const std::string_view text(value, size_t(q - value));
        // Single-letter attributes other than r, t and s are passed over.
        if (name == 'r')
            cell.reference = text;
        else if (name == 't')
            cell.type = text;
        else if (name == 's')
            cell.style = text;
        p = q + 1;
    }
    if (!empty) {
        if (end - p < 3 || p[0] != '<' || p[1] != 'v' || p[2] != '>')
            return false;
        const char *close = p + 3;
        while (close < end && !kEndsPlainText[static_cast<unsigned char>(*close)])
            ++close;
        // A value that stopped on '&' or '\r' is marked, and nextCell sends it through
        // XmlText::append for decoding.
        cell.valuePlain = close < end && *close == '<';
        if (!cell.valuePlain)
            close = findOpen(close, end);
        if (!close || end - close < 8 || std::memcmp(close, "</v></c>", 8) != 0)
            return false;
        cell.value = std::string_view(p + 3, size_t(close - p - 3));
        p = close + 8;
    }
    m_xml.moveTo(p);
    return true;
}

// The column comes from the reference, or is the previous column plus one when the reference is
// missing or unreadable. Columns of 32 or more, and columns whose bit is not set in m_wanted,
// return false so the caller passes the cell over: with a mask of 0b101, a cell in column B (1) is
// skipped.
bool WorksheetScanner::startCell(std::string_view reference, std::string_view type, std::string_view style,
                                 bool plain)
{
    int column = m_column + 1;
    // A value from the general path may still hold references, so it is decoded before it is read.
    if (!reference.empty() && !referenceColumn(plain ? reference : m_xml.decoded(reference), column))
        column = m_column + 1;
    m_column = column;
    if (column < 0 || column >= 32 || !((m_wanted >> column) & 1u))
        return false;

    m_value.clear();
    // A missing or unknown "t" leaves the cell as a number.
    m_cellType = CellType::Number;
    if (!type.empty()) {
        if (!plain)
            type = m_xml.decoded(type);
        if (same(type, "s"))
            m_cellType = CellType::SharedString;
        else if (same(type, "str"))
            m_cellType = CellType::FormulaString;
        else if (same(type, "inlineStr"))
            m_cellType = CellType::InlineString;
        else if (same(type, "b"))
            m_cellType = CellType::Boolean;
        else if (same(type, "e"))
            m_cellType = CellType::Error;
        else if (same(type, "d"))
            m_cellType = CellType::IsoDate;
    }
    // The style is the leading number of "s", or 0 when there is none.
    m_style = style.empty() ? 0 : leadingNumber(plain ? style : m_xml.decoded(style));
    return true;
}

// Returns true with m_value, m_cellType, m_style and m_column set for the next wanted cell.
// Returns false at the row's end or on failure, which callers tell apart through m_damaged.
bool WorksheetScanner::nextCell()
{
    XmlTagScanner::Tag tag;
    while (m_inRow) {
        // Nearly every cell is <c r=".." t=".."><v>value</v></c>: taken in
        // one step, anything else the general way.
        PlainCell plain;
        if (readPlainCell(plain)) {
            // readPlainCell has already moved past an unwanted cell, so the loop simply goes on.
            if (!startCell(plain.reference, plain.type, plain.style, true))
                continue;
            if (plain.valuePlain)
                m_value.assign(plain.value);
            else if (!m_value.append(plain.value, false))
                return fail();
            return true;
        }
        // The literal "</row>" is matched only for rows opened by readPlainRow, because a row read
        // the general way may carry a prefix and must be closed by its own name.
        if (m_rowName.data() == kPlainRowName.data() && m_xml.end() - m_xml.position() >= 6 &&
            std::memcmp(m_xml.position(), "</row>", 6) == 0) {
            m_xml.moveTo(m_xml.position() + 6);
            m_inRow = false;
            return false;
        }

        if (!m_xml.next(tag))
            return fail();
        if (tag.kind == XmlTagScanner::Kind::End) {
            if (!same(tag.name, m_rowName))
                return fail();
            m_inRow = false;
            return false;
        }
        // Children of the row other than "c" cells are skipped whole.
        if (tag.local.size() != 1 || tag.local[0] != 'c') {
            if (tag.kind == XmlTagScanner::Kind::Start && !m_xml.skipElement(tag.name))
                return fail();
            continue;
        }

        std::string_view reference;
        std::string_view type;
        std::string_view style;
        for (const XmlTagScanner::Attribute &attribute : m_xml.attributes()) {
            if (attribute.name.size() != 1)
                continue;
            switch (attribute.name[0]) {
            case 'r':
                reference = attribute.value;
                break;
            case 't':
                type = attribute.value;
                break;
            case 's':
                style = attribute.value;
                break;
            default:
                break;
            }
        }
        if (!startCell(reference, type, style, false)) {
            if (tag.kind == XmlTagScanner::Kind::Start && !m_xml.skipElement(tag.name))
                return fail();
            continue;
        }
        // An empty cell tag is a wanted cell with an empty value, since startCell has already
        // cleared m_value.
        if (tag.kind == XmlTagScanner::Kind::Empty || readCellContent(tag.name))
            return true;
        // readCellContent has already called fail(), so the scanner is damaged here.
        return false;
    }
    return false;
}
