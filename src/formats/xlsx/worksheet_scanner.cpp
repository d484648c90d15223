#include "worksheet_scanner.h"

#include <QtAlgorithms>

#include <array>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PELVANTI_SCAN_SSE2 1
#endif

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Characters that end a name: a table, as names are most of what is read.
// '?' ends the target of a processing instruction without data ("<?x?>").
constexpr auto kEndsName = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '/', '>', '=', '<', '"', '\'', '?'})
        table[c] = true;
    return table;
}();

// Characters that end a short attribute value in a row or cell tag taken in
// one step, or send the tag the general way: anything to resolve, normalise
// or check.
constexpr auto kEndsPlainValue = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = true;
    for (unsigned char c : {'"', '\'', '&', '<'})
        table[c] = true;
    return table;
}();

// Characters that end a value in a cell taken in one step, or send the cell
// the general way.
constexpr auto kEndsPlainText = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = true;
    for (unsigned char c : {'<', '&', ']', '>'})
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
    const char *p = text.data();
    const char *end = p + text.size();
    if (p < end && *p == '$')
        ++p;
    // Three letters reach column XFD, the last one a sheet has; a fourth
    // makes it no reference, and is refused before it can grow the number.
    const char *letters = p;
    int number = 0;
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

// The length of the UTF-8 sequence at p that encodes a character XML allows;
// 0 for anything else (overlong forms, surrogates, U+FFFE, U+FFFF, beyond
// U+10FFFF, cut short).
int utf8Length(const char *p, const char *end)
{
    const auto byte = [p, end](int i) { return p + i < end ? static_cast<unsigned char>(p[i]) : 0u; };
    const unsigned lead = byte(0);
    const auto continuation = [&byte](int i) { return (byte(i) & 0xC0u) == 0x80u; };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = byte(1);
        if (!continuation(1) || !continuation(2))
            return 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0))
            return 0;
        if (lead == 0xEF && second == 0xBF && byte(2) >= 0xBE)
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(1);
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

// What a reference at `raw[at]` (the '&') stands for; false when XML does
// not allow it. `next` is set just past its ';'.
bool readReference(std::string_view raw, size_t at, quint32 &code, std::string_view &predefined, size_t &next)
{
    const size_t semicolon = raw.find(';', at + 1);
    if (semicolon == std::string_view::npos)
        return false;
    const std::string_view name = raw.substr(at + 1, semicolon - at - 1);
    next = semicolon + 1;
    code = 0;
    predefined = {};
    if (name == "amp") {
        predefined = "&";
    } else if (name == "lt") {
        predefined = "<";
    } else if (name == "gt") {
        predefined = ">";
    } else if (name == "quot") {
        predefined = "\"";
    } else if (name == "apos") {
        predefined = "'";
    } else if (name.size() >= 2 && name[0] == '#') {
        // Any number of leading zeros is allowed.
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return false;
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
        return isXmlCharacter(code);
    } else {
        return false;
    }
    return true;
}

enum class Content : quint8 {
    Text,      // character data: references resolved, line ends normalised
    Attribute, // an attribute value: besides, tab and line ends become spaces
    Cdata,     // a CDATA section: line ends normalised only
};

// Appends text with its references resolved and line ends normalised to
// "\n" (in attribute values every tab and line end becomes one space), as
// every XML parser hands them out; a reference gives its character as it is.
// false on a reference XML does not allow.
bool appendCharacterData(std::string &out, std::string_view raw, Content content)
{
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\r' || ((c == '\n' || c == '\t') && content == Content::Attribute)) {
            out += content == Content::Attribute ? ' ' : '\n';
            i += (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (c != '&' || content == Content::Cdata) {
            out += c;
            ++i;
            continue;
        }
        quint32 code = 0;
        std::string_view predefined;
        if (!readReference(raw, i, code, predefined, i))
            return false;
        if (predefined.empty())
            appendUtf8(out, code);
        else
            out += predefined;
    }
    return true;
}

// Bytes that need a closer look in character data and attribute values:
// markup, references, control characters and anything not ASCII.
constexpr auto kNeedsCheck = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    for (int c = 0x7F; c < 0x100; ++c)
        table[c] = true;
    for (unsigned char c : {'<', '&', ']', '>'})
        table[c] = true;
    return table;
}();

// The first byte from p on that needs a closer look (see kNeedsCheck), or
// end: sixteen bytes at a time where the processor has the instructions,
// as most of a sheet's text is plain ASCII.
const char *skipUnremarkable(const char *p, const char *end)
{
#ifdef PELVANTI_SCAN_SSE2
    const __m128i below = _mm_set1_epi8(0x20); // signed: controls, and every byte from 0x80
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i less = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i bracket = _mm_set1_epi8(']');
    const __m128i greater = _mm_set1_epi8('>');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i flagged = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del));
        flagged = _mm_or_si128(flagged, _mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, amp)));
        flagged = _mm_or_si128(flagged, _mm_or_si128(_mm_cmpeq_epi8(v, bracket), _mm_cmpeq_epi8(v, greater)));
        const int mask = _mm_movemask_epi8(flagged);
        if (mask)
            return p + qCountTrailingZeroBits(quint32(mask));
        p += 16;
    }
#endif
    while (p < end && !kNeedsCheck[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// Where an attribute value quoted with `quote` and starting at p ends (its
// closing quote), or nullptr when the text ends first; `simple` tells
// whether the value holds only plain ASCII that needs neither checking nor
// resolving (no reference, markup, control character or byte from 0x7F).
// Sixteen bytes at a time where the processor has the instructions.
const char *findValueEnd(const char *p, const char *end, char quote, bool &simple)
{
    simple = true;
#ifdef PELVANTI_SCAN_SSE2
    const __m128i below = _mm_set1_epi8(0x20); // signed: controls, and every byte from 0x80
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i less = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i closing = _mm_set1_epi8(quote);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int quotes = _mm_movemask_epi8(_mm_cmpeq_epi8(v, closing));
        __m128i flagged = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del));
        flagged = _mm_or_si128(flagged, _mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, amp)));
        const int special = _mm_movemask_epi8(flagged);
        if (quotes) {
            const int at = qCountTrailingZeroBits(quint32(quotes));
            if (special & ((1 << at) - 1))
                simple = false;
            return p + at;
        }
        if (special)
            simple = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == static_cast<unsigned char>(quote))
            return p;
        if (c < 0x20 || c >= 0x7F || c == '<' || c == '&')
            simple = false;
    }
    return nullptr;
}

// Whether text holds only what XML allows there: characters XML allows in
// valid UTF-8, references that resolve, no "]]>" in character data, no '<'
// in an attribute value. Comments, processing instructions and CDATA
// sections are checked as Content::Cdata (their characters only). With
// `plain`, tells whether the text holds nothing to resolve or normalise (no
// reference, tab or line end), so it can be taken as it stands.
bool isWellFormed(std::string_view text, Content content, bool *plain = nullptr)
{
    const char *p = text.data();
    const char *end = p + text.size();
    bool unchanged = true;
    for (;;) {
        p = skipUnremarkable(p, end);
        if (p == end)
            break;
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            const int length = utf8Length(p, end);
            if (!length)
                return false;
            p += length;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            if (c != '\t' && c != '\n' && c != '\r' && c != 0x7F)
                return false;
            unchanged = unchanged && c == 0x7F;
            ++p;
            continue;
        }
        if (c == '&' && content != Content::Cdata) {
            quint32 code = 0;
            std::string_view predefined;
            size_t next = 0;
            if (!readReference(text, size_t(p - text.data()), code, predefined, next))
                return false;
            unchanged = false;
            p = text.data() + next;
            continue;
        }
        if (c == '<' && content != Content::Cdata)
            return false;
        if (c == ']' && content == Content::Text && end - p >= 3 && p[1] == ']' && p[2] == '>')
            return false;
        ++p;
    }
    if (plain)
        *plain = unchanged;
    return true;
}

// Name characters XML allows in the ASCII range; anything beyond ASCII is
// taken as allowed once it is valid UTF-8.
constexpr auto kNameStart = [] {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = true;
    table['_'] = true;
    table[':'] = true;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = true;
    return table;
}();

constexpr auto kNameCharacter = [] {
    std::array<bool, 256> table = kNameStart;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    table['-'] = true;
    table['.'] = true;
    return table;
}();

// Name characters that need no closer look: all but ':' and what lies
// beyond ASCII.
constexpr auto kPlainNameCharacter = [] {
    std::array<bool, 256> table = kNameCharacter;
    table[':'] = false;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = false;
    return table;
}();

bool isName(std::string_view name)
{
    if (name.empty() || !kNameStart[static_cast<unsigned char>(name[0])])
        return false;
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!kNameCharacter[c])
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8Length(name.data() + i, name.data() + name.size());
        if (!length)
            return false;
        i += size_t(length);
    }
    return true;
}

bool isNamespaceDeclaration(std::string_view name)
{
    return name.substr(0, 5) == "xmlns" && (name.size() == 5 || name[5] == ':');
}

// Values and names are short: a plain loop beats a call to memchr there.
bool contains(std::string_view text, char c)
{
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

bool needsDecoding(std::string_view raw, Content content)
{
    if (content == Content::Attribute)
        return contains(raw, '&') || contains(raw, '\r') || contains(raw, '\n') || contains(raw, '\t');
    return contains(raw, '\r') || (content == Content::Text && contains(raw, '&'));
}

} // namespace

const std::string_view WorksheetScanner::kPlainRowName = "row";

bool XmlText::append(std::string_view raw, bool cdata)
{
    if (raw.empty())
        return true;
    const Content content = cdata ? Content::Cdata : Content::Text;
    const bool plain = !needsDecoding(raw, content);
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
    return appendCharacterData(m_copy, raw, content);
}

XmlTagScanner::XmlTagScanner(const char *begin, const char *end)
    : m_position(begin)
    , m_end(end)
{
}

void XmlTagScanner::startDocument()
{
    if (m_end - m_position >= 3 && std::memcmp(m_position, "\xEF\xBB\xBF", 3) == 0)
        m_position += 3;
    m_documentStart = m_position;
}

void XmlTagScanner::resume(const char *position, const char *end)
{
    m_position = position;
    m_end = end;
    m_damaged = false;
    m_open.clear();
}

bool XmlTagScanner::fail()
{
    m_damaged = true;
    m_position = m_end;
    return false;
}

bool XmlTagScanner::skipPast(std::string_view terminator, bool comment)
{
    const std::string_view rest(m_position, size_t(m_end - m_position));
    const size_t at = rest.find(terminator);
    if (at == std::string_view::npos || !isWellFormed(rest.substr(0, at), Content::Cdata))
        return fail();
    // "--" may only end a comment.
    if (comment &&
        (rest.substr(0, at).find("--") != std::string_view::npos || (at > 0 && rest[at - 1] == '-')))
        return fail();
    m_position += at + terminator.size();
    return true;
}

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
    if (!isName(name))
        return fail();
    local = colon ? std::string_view(colon + 1, size_t(p - colon - 1)) : name;
    return true;
}

bool XmlTagScanner::readAttributes(Kind &kind)
{
    m_attributes.clear();
    m_declarations.clear();
    const char *p = m_position;
    const char *end = m_end;
    for (;;) {
        const char *spaceStart = p;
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
        // Attributes stand apart from the name and from each other.
        if (p == spaceStart)
            return fail();
        const char *nameStart = p;
        while (p < end && kPlainNameCharacter[static_cast<unsigned char>(*p)])
            ++p;
        // A prefix or a character beyond ASCII: the rest of the name, then
        // the whole of it checked.
        const char *colon = nullptr;
        if (p < end && kNameCharacter[static_cast<unsigned char>(*p)]) {
            while (p < end && kNameCharacter[static_cast<unsigned char>(*p)])
                ++p;
            if (!isName(std::string_view(nameStart, size_t(p - nameStart))))
                return fail();
            colon = static_cast<const char *>(std::memchr(nameStart, ':', size_t(p - nameStart)));
        }
        const std::string_view name(nameStart, size_t(p - nameStart));
        if (name.empty() || !kNameStart[static_cast<unsigned char>(*nameStart)] || (p < end && !endsName(*p)))
            return fail();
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
        bool simple = true;
        p = findValueEnd(p, end, quote, simple);
        if (!p)
            return fail();
        const std::string_view value(valueStart, size_t(p - valueStart));
        bool plain = true;
        if (!simple && !isWellFormed(value, Content::Attribute, &plain))
            return fail();
        for (const Attribute &other : m_attributes) {
            if (same(other.name, name))
                return fail();
        }
        for (std::string_view other : m_declarations) {
            if (same(other, name))
                return fail();
        }
        // A namespace declaration is no attribute of the element.
        if (isNamespaceDeclaration(name))
            m_declarations.push_back(name);
        else
            m_attributes.push_back(
                {name, colon ? std::string_view(colon + 1, size_t(name.end() - colon - 1)) : name, value,
                 plain});
        ++p;
    }
}

bool XmlTagScanner::next(Tag &tag, XmlText *text)
{
    for (;;) {
        const char *open = findOpen(m_position, m_end);
        if (!open) {
            const std::string_view data(m_position, size_t(m_end - m_position));
            if (!isWellFormed(data, Content::Text) || (text && !text->append(data, false)))
                return fail();
            m_position = m_end;
            return false;
        }
        if (open > m_position) {
            const std::string_view data(m_position, size_t(open - m_position));
            if (!isWellFormed(data, Content::Text) || (text && !text->append(data, false)))
                return fail();
        }
        m_position = open + 1;
        if (m_position == m_end)
            return fail();

        const char c = *m_position;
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
            ++m_position;
            std::string_view target;
            std::string_view local;
            if (!readName(target, local))
                return false;
            // The XML declaration stands only at the very start.
            const bool declaration = target.size() == 3 && (target[0] | 0x20) == 'x' &&
                                     (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
            if (declaration && open != m_documentStart)
                return fail();
            if (!isSpace(*m_position) && *m_position != '?')
                return fail();
            if (!skipPast("?>", false))
                return false;
            continue;
        }
        if (c == '!') {
            const std::string_view rest(m_position, size_t(m_end - m_position));
            if (rest.substr(0, 3) == "!--") {
                m_position += 3;
                if (!skipPast("-->", true))
                    return false;
                continue;
            }
            if (rest.substr(0, 8) == "![CDATA[") {
                const size_t close = rest.find("]]>", 8);
                if (close == std::string_view::npos)
                    return fail();
                const std::string_view data = rest.substr(8, close - 8);
                if (!isWellFormed(data, Content::Cdata) || (text && !text->append(data, true)))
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

std::string_view XmlTagScanner::decodedCopy(std::string_view raw)
{
    m_decoded.clear();
    if (!appendCharacterData(m_decoded, raw, Content::Attribute))
        return {};
    return m_decoded;
}
std::string_view XmlTagScanner::attribute(std::string_view local)
{
    for (const Attribute &attribute : m_attributes) {
        if (same(attribute.local, local))
            return attribute.plain ? attribute.value : decodedCopy(attribute.value);
    }
    return {};
}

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

bool WorksheetScanner::fail()
{
    m_damaged = true;
    m_inRow = false;
    m_xml.fail();
    return false;
}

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

void WorksheetScanner::resume(Mark mark, const char *end)
{
    m_xml.resume(mark.position, end);
    m_rowValuesUsed = 0;
    m_rowIndex = mark.rowIndex;
    m_damaged = false;
    m_finished = false;
    m_inRow = false;
    m_column = -1;
}

bool WorksheetScanner::readCommonRow()
{
    const char *p = m_xml.position();
    const char *const end = m_xml.end();
    if (end - p < 256 || std::memcmp(p, "<row r=\"", 8) != 0 || unsigned(p[8] - '1') >= 9u)
        return false;
    p += 8;
    int number = 0;
    const char *digits = p;
    while (unsigned(*p - '0') < 10u && p - digits < 7)
        number = number * 10 + (*p++ - '0');
    if (*p != '"')
        return false;
    ++p;
    // A few more attributes of plain lowercase or capital letters, each once.
    std::array<std::string_view, 4> names;
    size_t nameCount = 0;
    while (*p == ' ') {
        if (nameCount == names.size() || end - p < 64)
            return false;
        const char *name = ++p;
        while ((unsigned(*p - 'a') < 26u || unsigned(*p - 'A') < 26u) && p - name < 24)
            ++p;
        const std::string_view nameText(name, size_t(p - name));
        if (nameText.empty() || p[0] != '=' || p[1] != '"' || nameText == "r")
            return false;
        for (size_t i = 0; i < nameCount; ++i) {
            if (names[i] == nameText)
                return false;
        }
        names[nameCount++] = nameText;
        const char *value = p + 2;
        const char *close = value;
        while (close - value < 32 && !kEndsPlainValue[static_cast<unsigned char>(*close)])
            ++close;
        if (*close != '"')
            return false;
        p = close + 1;
    }
    bool empty = false;
    if (*p == '/' && p[1] == '>') {
        p += 2;
        empty = true;
    } else if (*p == '>') {
        ++p;
    } else {
        return false;
    }
    m_xml.moveTo(p);
    m_rowIndex = number - 1;
    m_column = -1;
    m_rowName = kPlainRowName;
    m_inRow = !empty;
    return true;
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
    m_rowValuesUsed = 0;
    if (readCommonRow())
        return true;

    XmlTagScanner::Tag tag;
    for (;;) {
        if (!m_xml.next(tag))
            return fail();
        if (tag.kind == XmlTagScanner::Kind::End) {
            if (!same(tag.name, m_sheetDataName))
                return fail();
            m_finished = true;
            return false;
        }
        if (!same(tag.local, "row")) {
            if (tag.kind == XmlTagScanner::Kind::Start && !m_xml.skipElement(tag.name))
                return fail();
            continue;
        }
        int number = 0;
        for (const XmlTagScanner::Attribute &attribute : m_xml.attributes()) {
            if (same(attribute.name, "r"))
                number = leadingNumber(m_xml.decoded(attribute.value));
        }
        m_rowIndex = number > 0 ? number - 1 : m_rowIndex + 1;
        m_column = -1;
        m_rowName = tag.name;
        m_inRow = tag.kind == XmlTagScanner::Kind::Start;
        return true;
    }
}

void WorksheetScanner::keepValue()
{
    if (!m_value.copied())
        return;
    if (m_rowValuesUsed == m_rowValues.size())
        m_rowValues.emplace_back();
    m_value.keepIn(m_rowValues[m_rowValuesUsed++]);
}

WorksheetScanner::CommonCell WorksheetScanner::readCommonCell()
{
    const char *p = m_xml.position();
    const char *const end = m_xml.end();
    // Room for the tag and its attributes without a bound on every byte;
    // near the end of the text the cell goes the general way.
    if (end - p < 96 || std::memcmp(p, "<c r=\"", 6) != 0)
        return CommonCell::Other;
    p += 6;
    // The reference: one to three capital letters, then a row number not
    // starting with 0.
    int column = 0;
    const char *letters = p;
    while (unsigned(*p - 'A') < 26u && p - letters < 3)
        column = column * 26 + (*p++ - 'A' + 1);
    if (p == letters || unsigned(*p - '1') >= 9u)
        return CommonCell::Other;
    const char *digits = p;
    while (p < end && unsigned(*p - '0') < 10u)
        ++p;
    if (p == end || p - digits > 7 || *p != '"')
        return CommonCell::Other;
    ++p;

    CellType type = CellType::Number;
    int style = 0;
    bool typeSeen = false;
    bool styleSeen = false;
    while (*p == ' ') {
        if (end - p < 32 || p[2] != '=' || p[3] != '"')
            return CommonCell::Other;
        const char name = p[1];
        p += 4;
        if (name == 's' && !styleSeen) {
            styleSeen = true;
            const char *number = p;
            while (p < end && p - number <= 8 && unsigned(*p - '0') < 10u)
                style = style * 10 + (*p++ - '0');
            if (p == end || p == number || p - number > 8 || *p != '"')
                return CommonCell::Other;
        } else if (name == 't' && !typeSeen) {
            typeSeen = true;
            if (p[1] == '"') {
                switch (p[0]) {
                case 's':
                    type = CellType::SharedString;
                    break;
                case 'n':
                    break;
                case 'b':
                    type = CellType::Boolean;
                    break;
                case 'e':
                    type = CellType::Error;
                    break;
                case 'd':
                    type = CellType::IsoDate;
                    break;
                default:
                    return CommonCell::Other;
                }
                ++p;
            } else if (std::memcmp(p, "str\"", 4) == 0) {
                type = CellType::FormulaString;
                p += 3;
            } else {
                return CommonCell::Other;
            }
        } else {
            return CommonCell::Other;
        }
        ++p; // the closing quote
    }

    std::string_view value;
    if (p[0] == '/' && p[1] == '>') {
        p += 2;
    } else if (std::memcmp(p, "><v>", 4) == 0) {
        p += 4;
        const char *close = p;
        while (close < end && !kEndsPlainText[static_cast<unsigned char>(*close)])
            ++close;
        if (end - close < 8 || std::memcmp(close, "</v></c>", 8) != 0)
            return CommonCell::Other;
        value = std::string_view(p, size_t(close - p));
        p = close + 8;
    } else {
        return CommonCell::Other;
    }

    m_xml.moveTo(p);
    m_column = column - 1;
    if (m_column >= 32 || !((m_wanted >> m_column) & 1u))
        return CommonCell::Unwanted;
    m_cellType = type;
    m_style = style;
    m_value.assign(value);
    return CommonCell::Wanted;
}

bool WorksheetScanner::startCell(std::string_view reference, std::string_view type, std::string_view style)
{
    int column = m_column + 1;
    if (!reference.empty() && !referenceColumn(m_xml.decoded(reference), column))
        column = m_column + 1;
    m_column = column;
    if (column < 0 || column >= 32 || !((m_wanted >> column) & 1u))
        return false;

    m_value.clear();
    m_cellType = CellType::Number;
    if (!type.empty()) {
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
    m_style = style.empty() ? 0 : leadingNumber(m_xml.decoded(style));
    return true;
}

bool WorksheetScanner::nextCell()
{
    XmlTagScanner::Tag tag;
    while (m_inRow) {
        // Nearly every cell is <c r=".." t=".."><v>value</v></c>: taken in
        // one step, anything else the general way.
        const CommonCell common = readCommonCell();
        if (common == CommonCell::Wanted)
            return true;
        if (common == CommonCell::Unwanted)
            continue;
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
        if (!startCell(reference, type, style)) {
            if (tag.kind == XmlTagScanner::Kind::Start && !m_xml.skipElement(tag.name))
                return fail();
            continue;
        }
        if (tag.kind == XmlTagScanner::Kind::Start && !readCellContent(tag.name))
            return false;
        keepValue();
        return true;
    }
    return false;
}
