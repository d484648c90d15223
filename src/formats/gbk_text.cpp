/*
 * Converts between text and GB18030 bytes using in-memory tables, and measures and cuts text by
 * GBK byte counts. Encoding looks up each Basic Multilingual Plane character in EncodeTable, which
 * is built once by inverting the generated two-byte table and four-byte ranges; listed exceptions
 * are checked first. Characters beyond that plane, and the decoding of their codes, follow a
 * formula. decode() reads the same tables forward. The byte-count helpers work on code points
 * alone and do not use the converter.
 */
#include "gbk_text.h"

#include "file_io.h"
#include "gb18030_tables.h"

#include <QList>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace {

using namespace Gb18030Tables;

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kSubstitute = 0x1A;

bool isLead(uchar b)
{
    return b >= 0x81 && b <= 0xFE;
}

// 0x40..0x7E give 0..62 and 0x80..0xFE give 63..189, skipping 0x7F; this is the column order of
// twoByte.
int twoByteTrailIndex(uchar b)
{
    if (b >= 0x40 && b <= 0x7E)
        return b - 0x40;
    if (b >= 0x80 && b <= 0xFE)
        return b - 0x80 + 0x3F;
    return -1;
}

bool isFourByteDigit(uchar b)
{
    return b >= 0x30 && b <= 0x39;
}

// The encoding of each character of the Basic Multilingual Plane: 0 for the
// surrogates, else the byte count in the top byte and the bytes (one or two)
// or the four-byte code's number below it.
class EncodeTable
{
public:
    // Each stage fills only characters still at 0, so a character reached twice keeps its first
    // code: ASCII comes before two-byte codes, and those come before four-byte ones. Surrogates
    // are cleared last, whatever the tables gave them.
    EncodeTable()
    {
        for (uint c = 0; c < 0x80; ++c)
            m_codes[c] = 1u << 24 | c;
        for (int i = 0; i < TwoByteLeads * TwoByteTrails; ++i) {
            const uint lead = 0x81 + i / TwoByteTrails;
            const int t = i % TwoByteTrails;
            const uint trail = t < 0x3F ? 0x40 + t : 0x80 + t - 0x3F;
            std::uint32_t &code = m_codes[twoByte[i]];
            if (!code)
                code = 2u << 24 | lead << 8 | trail;
        }
        for (int r = 0; r < fourByteRangeCount; ++r) {
            const std::uint32_t end =
                r + 1 < fourByteRangeCount ? fourByteRanges[r + 1].first : BmpFourByteEnd;
            for (std::uint32_t n = fourByteRanges[r].first; n < end; ++n) {
                // A range's characters rise by one per code, starting from character at first.
                std::uint32_t &code =
                    m_codes[char16_t(fourByteRanges[r].character + (n - fourByteRanges[r].first))];
                if (!code)
                    code = 4u << 24 | n;
            }
        }
        for (int e = 0; e < encodeExceptionCount; ++e) {
            const EncodeException &x = encodeExceptions[e];
            m_exceptions[x.character] = &x;
        }
        for (uint c = 0xD800; c <= 0xDFFF; ++c)
            m_codes[c] = 0;
    }

    void append(QByteArray &out, char16_t c) const
    {
        // Top byte 0 means a surrogate or a character no table reached; it falls to the default
        // and writes 0x1A.
        if (const auto found = m_exceptions.find(c); found != m_exceptions.end()) {
            out.append(reinterpret_cast<const char *>(found->second->bytes), found->second->length);
            return;
        }
        const std::uint32_t code = m_codes[c];
        switch (code >> 24) {
        case 1:
            out += char(code);
            break;
        case 2:
            out += char(code >> 8);
            out += char(code);
            break;
        case 4:
            appendFourByte(out, code & 0xFFFFFF);
            break;
        default:
            out += kSubstitute;
        }
    }

    // Inverse of the four-byte numbering: 12600 codes per first byte, 1260 per second byte and 10
    // per third. Example: n = 189000 gives 0x90 0x30 0x81 0x30.
    static void appendFourByte(QByteArray &out, std::uint32_t n)
    {
        const char bytes[4] = {char(0x81 + n / 12600), char(0x30 + n / 1260 % 10), char(0x81 + n / 10 % 126),
                               char(0x30 + n % 10)};
        out.append(bytes, 4);
    }

private:
    std::array<std::uint32_t, 0x10000> m_codes{};
    std::map<char16_t, const EncodeException *> m_exceptions;
};

const EncodeTable &encodeTable()
{
    // Built on first use. The language runs a function-local static's initialization once, even
    // when first calls arrive concurrently.
    static const auto table = std::make_unique<EncodeTable>();
    return *table;
}

// The character of a four-byte code, or U+FFFD (as a code point; above
// 0xFFFF for the supplementary planes).
char32_t fourByteCharacter(std::uint32_t n)
{
    // upper_bound finds the first range that starts after n, so the range before it holds n. This
    // needs the ranges in ascending order, with the first one starting at code 0.
    if (n < BmpFourByteEnd) {
        const FourByteRange *end = fourByteRanges + fourByteRangeCount;
        const FourByteRange *range =
            std::upper_bound(fourByteRanges, end, n,
                             [](std::uint32_t v, const FourByteRange &r) { return v < r.first; }) -
            1;
        return char16_t(range->character + (n - range->first));
    }
    // Codes from SupplementaryFirst map one to one onto U+10000..U+10FFFF; codes between
    // BmpFourByteEnd and SupplementaryFirst map to U+FFFD.
    if (n >= SupplementaryFirst && n - SupplementaryFirst <= 0x10FFFF - 0x10000)
        return 0x10000 + (n - SupplementaryFirst);
    return kReplacement;
}

int charBytes(uint c)
{
    // Counted per code point, so a character outside the Basic Multilingual Plane counts as 2,
    // though encode() writes four bytes for it.
    return c < 0x80 ? 1 : 2;
}

QList<uint> codePoints(const QString &text)
{
    return text.toUcs4();
}

} // namespace

namespace Gbk {

QByteArray encode(QStringView text)
{
    const EncodeTable &table = encodeTable();
    QByteArray out;
    out.reserve(text.size() * 2);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A surrogate pair goes straight to the formula without consulting any table.
            const char32_t full = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            EncodeTable::appendFourByte(out, SupplementaryFirst + (full - 0x10000));
            ++i;
        } else if (QChar::isHighSurrogate(c) && i + 1 == size) {
            break; // cut off
        } else {
            // A lone surrogate, high or low, lands here and becomes 0x1A.
            table.append(out, c);
        }
    }
    return out;
}

QString decode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype size = bytes.size();
    auto at = [&](qsizetype i) { return uchar(bytes[i]); };
    qsizetype i = 0;
    while (i < size) {
        const uchar b1 = at(i);
        if (b1 < 0x80) {
            out += QChar(char16_t(b1));
            ++i;
            continue;
        }
        if (!isLead(b1)) {
            out += QChar(kReplacement);
            ++i;
            continue;
        }
        if (i + 1 == size)
            break; // cut off
        const uchar b2 = at(i + 1);
        if (const int trail = twoByteTrailIndex(b2); trail >= 0) {
            out += QChar(twoByte[(b1 - 0x81) * TwoByteTrails + trail]);
            i += 2;
        } else if (isFourByteDigit(b2)) {
            // A malformed four-byte code is its lead byte alone; the digit
            // after that is a character.
            if (i + 2 == size)
                break; // cut off
            const uchar b3 = at(i + 2);
            if (!isLead(b3)) {
                out += QChar(kReplacement);
                ++i;
                continue;
            }
            if (i + 3 == size)
                break; // cut off
            const uchar b4 = at(i + 3);
            if (!isFourByteDigit(b4)) {
                out += QChar(kReplacement);
                ++i;
                continue;
            }
            // Example: 0x90 0x30 0x81 0x30 is (15 * 10 + 0) * 1260 = 189000, which is U+10000 and
            // is appended as a surrogate pair.
            const char32_t c =
                fourByteCharacter(((b1 - 0x81) * 10 + b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + b4 - 0x30);
            if (c > 0xFFFF) {
                out += QChar(QChar::highSurrogate(c));
                out += QChar(QChar::lowSurrogate(c));
            } else {
                out += QChar(char16_t(c));
            }
            i += 4;
        } else {
            out += QChar(kReplacement);
            // Only 0xFF is consumed together with the lead byte; any other bad second byte, such
            // as an ASCII letter, is read anew.
            i += b2 == 0xFF ? 2 : 1;
        }
    }
    return out;
}

// Example: "a中" counts 1 + 2 = 3.
int byteLength(const QString &text)
{
    int n = 0;
    for (uint c : codePoints(text))
        n += charBytes(c);
    return n;
}

QString leftBytes(const QString &text, int bytes)
{
    const QList<uint> cps = codePoints(text);
    QList<uint> taken;
    int n = 0;
    for (uint c : cps) {
        // The first character is taken even if it alone exceeds the limit. Example: "中文" with 3
        // bytes gives "中", and with 0 bytes still gives "中".
        if (!taken.isEmpty() && n + charBytes(c) > bytes)
            break;
        taken.append(c);
        n += charBytes(c);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(taken.constData()), taken.size());
}

QString rightBytes(const QString &text, int bytes)
{
    const QList<uint> cps = codePoints(text);
    qsizetype first = cps.size();
    int n = 0;
    // The check first == cps.size() forces the last character in. Example: "ab中" with 3 bytes
    // takes 中 (2 bytes) and b (3 bytes), then stops at a (4 bytes), giving "b中".
    while (first > 0 && (first == cps.size() || n + charBytes(cps.at(first - 1)) <= bytes)) {
        --first;
        n += charBytes(cps.at(first));
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData()) + first, cps.size() - first);
}

QString readFile(const QString &path)
{
    // When FileIo returns no value, the result decodes as empty text.
    return decode(FileIo::readAll(path).value_or(QByteArray()));
}

bool writeFile(const QString &path, const QString &text)
{
    return FileIo::writeAtomically(path, encode(text));
}

} // namespace Gbk
