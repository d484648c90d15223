#include "worksheet_scanner.h"

#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsName(char c)
{
    return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'';
}

std::string_view localPart(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The column of a cell reference such as "AB12" or "$AB$12"; a reference of
// digits only leaves `column` as it is. false when the text is no reference.
bool referenceColumn(std::string_view text, int &column)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '$')
        ++i;
    int letters = 0;
    int number = 0;
    for (; i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')); ++i) {
        number = number * 26 + ((text[i] | 0x20) - 'a' + 1);
        if (++letters > 3)
            return false;
    }
    if (i < text.size() && text[i] == '$')
        ++i;
    int digits = 0;
    int row = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        row = row * 10 + (text[i] - '0');
        if (++digits > 7)
            return false;
    }
    if ((letters == 0 && digits == 0) || (digits > 0 && row == 0))
        return false;
    if (letters)
        column = number - 1;
    return true;
}

// The leading decimal digits of an attribute value; 0 when there are none
// or they run past any sensible row or style number.
int leadingNumber(std::string_view text)
{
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

bool isXmlCharacter(quint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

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

bool needsDecoding(std::string_view raw, bool cdata)
{
    return std::memchr(raw.data(), '\r', raw.size()) ||
           (!cdata && std::memchr(raw.data(), '&', raw.size()));
}

} // namespace

bool WorksheetScanner::Text::append(std::string_view raw, bool cdata)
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

WorksheetScanner::WorksheetScanner(const char *begin, const char *end, std::string_view sheetDataName)
    : m_position(begin)
    , m_end(end)
    , m_sheetDataName(sheetDataName)
{
}

bool WorksheetScanner::fail()
{
    m_damaged = true;
    m_inRow = false;
    return false;
}

bool WorksheetScanner::skipPast(std::string_view terminator)
{
    const std::string_view rest(m_position, size_t(m_end - m_position));
    const size_t at = rest.find(terminator);
    if (at == std::string_view::npos)
        return fail();
    m_position += at + terminator.size();
    return true;
}

bool WorksheetScanner::readName(std::string_view &name)
{
    const char *start = m_position;
    while (m_position < m_end && !endsName(*m_position))
        ++m_position;
    if (m_position == start || m_position == m_end)
        return fail();
    name = std::string_view(start, size_t(m_position - start));
    return true;
}

bool WorksheetScanner::readAttributes(TagKind &kind)
{
    m_attributes.clear();
    for (;;) {
        while (m_position < m_end && isSpace(*m_position))
            ++m_position;
        if (m_position == m_end)
            return fail();
        if (*m_position == '>') {
            ++m_position;
            kind = TagKind::Start;
            return true;
        }
        if (*m_position == '/') {
            if (m_end - m_position < 2 || m_position[1] != '>')
                return fail();
            m_position += 2;
            kind = TagKind::Empty;
            return true;
        }
        Attribute attribute;
        if (!readName(attribute.name))
            return false;
        while (m_position < m_end && isSpace(*m_position))
            ++m_position;
        if (m_position == m_end || *m_position != '=')
            return fail();
        ++m_position;
        while (m_position < m_end && isSpace(*m_position))
            ++m_position;
        if (m_position == m_end || (*m_position != '"' && *m_position != '\''))
            return fail();
        const char quote = *m_position++;
        const auto *close =
            static_cast<const char *>(std::memchr(m_position, quote, size_t(m_end - m_position)));
        if (!close)
            return fail();
        attribute.value = std::string_view(m_position, size_t(close - m_position));
        m_position = close + 1;
        m_attributes.push_back(attribute);
    }
}

bool WorksheetScanner::nextTag(Tag &tag, Text *text)
{
    for (;;) {
        const auto *open =
            static_cast<const char *>(std::memchr(m_position, '<', size_t(m_end - m_position)));
        if (!open)
            return fail(); // the text ends inside the cell data
        if (text && open > m_position && !text->append({m_position, size_t(open - m_position)}, false))
            return fail();
        m_position = open + 1;
        if (m_position == m_end)
            return fail();

        const char c = *m_position;
        if (c == '/') {
            ++m_position;
            if (!readName(tag.name))
                return false;
            while (m_position < m_end && isSpace(*m_position))
                ++m_position;
            if (m_position == m_end || *m_position != '>')
                return fail();
            ++m_position;
            tag.kind = TagKind::End;
            tag.local = localPart(tag.name);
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
            return fail(); // no declarations inside the cell data
        }
        if (!readName(tag.name) || !readAttributes(tag.kind))
            return false;
        tag.local = localPart(tag.name);
        return true;
    }
}

bool WorksheetScanner::skipElement(std::string_view name)
{
    const size_t base = m_open.size();
    m_open.push_back(name);
    Tag tag;
    while (m_open.size() > base) {
        if (!nextTag(tag, nullptr))
            return false;
        if (tag.kind == TagKind::Start) {
            m_open.push_back(tag.name);
        } else if (tag.kind == TagKind::End) {
            if (tag.name != m_open.back())
                return fail();
            m_open.pop_back();
        }
    }
    return true;
}

bool WorksheetScanner::readTextElement(std::string_view name, Text &text)
{
    Tag tag;
    for (;;) {
        if (!nextTag(tag, &text))
            return false;
        if (tag.kind == TagKind::End)
            return tag.name == name || fail();
        if (tag.kind == TagKind::Start && !skipElement(tag.name))
            return false;
    }
}

bool WorksheetScanner::readInlineString(std::string_view name)
{
    // The text runs may sit in rich-text runs at any depth; a phonetic
    // reading (rPh) is a reading aid, not part of the shown text.
    const size_t base = m_open.size();
    m_open.push_back(name);
    Tag tag;
    while (m_open.size() > base) {
        if (!nextTag(tag, nullptr))
            return false;
        if (tag.kind == TagKind::End) {
            if (tag.name != m_open.back())
                return fail();
            m_open.pop_back();
        } else if (tag.kind == TagKind::Start) {
            if (tag.local == "t") {
                if (!readTextElement(tag.name, m_value))
                    return false;
            } else if (tag.local == "rPh") {
                if (!skipElement(tag.name))
                    return false;
            } else {
                m_open.push_back(tag.name);
            }
        }
    }
    return true;
}

std::string_view WorksheetScanner::decodedAttribute(std::string_view raw)
{
    if (!std::memchr(raw.data(), '&', raw.size()))
        return raw;
    m_decoded.clear();
    if (!appendCharacterData(m_decoded, raw, false))
        return {};
    return m_decoded;
}

bool WorksheetScanner::nextRow(quint32 wantedColumns)
{
    while (m_inRow) {
        if (!nextCell() && m_damaged)
            return false;
    }
    if (m_finished || m_damaged)
        return false;
    m_wanted = wantedColumns;

    Tag tag;
    while (nextTag(tag, nullptr)) {
        if (tag.kind == TagKind::End) {
            if (tag.name != m_sheetDataName)
                return fail();
            m_finished = true;
            return false;
        }
        if (tag.local != "row") {
            if (tag.kind == TagKind::Start && !skipElement(tag.name))
                return false;
            continue;
        }
        int number = 0;
        for (const Attribute &attribute : m_attributes) {
            if (localPart(attribute.name) == "r") {
                number = leadingNumber(decodedAttribute(attribute.value));
                break;
            }
        }
        m_rowIndex = number > 0 ? number - 1 : m_rowIndex + 1;
        m_column = -1;
        m_rowName = tag.name;
        m_inRow = tag.kind == TagKind::Start;
        return true;
    }
    return false;
}

bool WorksheetScanner::nextCell()
{
    Tag tag;
    while (m_inRow) {
        if (!nextTag(tag, nullptr))
            return false;
        if (tag.kind == TagKind::End) {
            if (tag.name != m_rowName)
                return fail();
            m_inRow = false;
            return false;
        }
        if (tag.local != "c") {
            if (tag.kind == TagKind::Start && !skipElement(tag.name))
                return false;
            continue;
        }

        std::string_view reference;
        std::string_view type;
        std::string_view style;
        for (const Attribute &attribute : m_attributes) {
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
        int column = m_column + 1;
        if (!reference.empty() && !referenceColumn(decodedAttribute(reference), column))
            column = m_column + 1;
        m_column = column;
        if (column < 0 || column >= 32 || !((m_wanted >> column) & 1u)) {
            if (tag.kind == TagKind::Start && !skipElement(tag.name))
                return false;
            continue;
        }

        m_value.clear();
        m_cellType = CellType::Number;
        if (!type.empty()) {
            type = decodedAttribute(type);
            if (type == "s")
                m_cellType = CellType::SharedString;
            else if (type == "str")
                m_cellType = CellType::FormulaString;
            else if (type == "inlineStr")
                m_cellType = CellType::InlineString;
            else if (type == "b")
                m_cellType = CellType::Boolean;
            else if (type == "e")
                m_cellType = CellType::Error;
            else if (type == "d")
                m_cellType = CellType::IsoDate;
        }
        m_style = style.empty() ? 0 : leadingNumber(decodedAttribute(style));
        if (tag.kind == TagKind::Empty)
            return true;

        const std::string_view cellName = tag.name;
        for (;;) {
            if (!nextTag(tag, nullptr))
                return false;
            if (tag.kind == TagKind::End) {
                if (tag.name != cellName)
                    return fail();
                return true;
            }
            if (tag.kind == TagKind::Empty)
                continue;
            if (tag.local == "v") {
                if (!readTextElement(tag.name, m_value))
                    return false;
            } else if (tag.local == "is") {
                if (!readInlineString(tag.name))
                    return false;
            } else if (!skipElement(tag.name)) {
                return false;
            }
        }
    }
    return false;
}
