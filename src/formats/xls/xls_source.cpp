/*
 * Reads the active sheet of a BIFF8 .xls workbook as rows of texts. open() copies the Workbook
 * stream out of the compound file; readGlobals() walks the globals substream for sheet offsets,
 * shared strings, number formats, the date mode and the active tab; scanSheet() goes once over
 * that sheet for its row count, its hyperlinks, whether its cells are in row order and whether it
 * ends properly. readRow() then walks the cell records again row by row, filling only wanted
 * columns. Each record is a four-byte header and a body, so the next record is 4 + size further
 * on.
 */
#include "xls_source.h"

#include "compound_file.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

// Record ids as they appear in each record's header; records of any other id are stepped over by
// size.
enum RecordType : quint16 {
    Formula = 0x0006,
    EndOfFile = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    Window1 = 0x003D,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    RString = 0x00D6,
    ExtendedFormat = 0x00E0,
    SharedStringTable = 0x00FC,
    LabelSst = 0x00FD,
    Hyperlink = 0x01B8,
    Dimensions = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Array = 0x0221,
    Table = 0x0236,
    Rk = 0x027E,
    SharedFormula = 0x04BC,
    Format = 0x041E,
    BeginOfFile = 0x0809,
};

quint16 u16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

double f64(const uchar *p)
{
    double value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Bit 1 picks the form: set, the upper 30 bits are a signed integer (the shift keeps the sign);
// clear, they are the top 30 bits of a double whose low 32 bits are zero. Bit 0 then divides by
// 100. For rk 403 (binary 1 1001 0011) bit 1 is set, 403 >> 2 is 100, and bit 0 makes it 1.0.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 2u) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1u) ? value / 100.0 : value;
}

// The records of one cell, each starting with its row at body+0 and its column at body+2, which
// the row-order scan and readRow rely on.
bool isCellRecord(quint16 type)
{
    switch (type) {
    case LabelSst:
    case Label:
    case RString:
    case Number:
    case Rk:
    case MulRk:
    case Formula:
    case BoolErr:
    case Blank:
    case MulBlank:
        return true;
    default:
        return false;
    }
}

// count two-byte units copied as they are stored, with no byte swap.
QString utf16Text(const uchar *p, size_t count)
{
    QString text(qsizetype(count), Qt::Uninitialized);
    std::memcpy(text.data(), p, count * 2);
    return text;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    case 0x2B:
        return QStringLiteral("#GETTING_DATA");
    default:
        return QStringLiteral("#N/A");
    }
}

// A string of characters that the writer may split over CONTINUE records;
// each continued run of characters starts with a fresh byte telling whether
// the characters are one or two bytes wide.
class ContinuedReader
{
public:
    // Only the pointer and size are kept: the bytes must stay alive in m_stream for as long as the
    // reader is used.
    void addSegment(const uchar *data, size_t size) { m_segments.push_back({data, size}); }

    bool failed() const { return m_failed; }

    // Whether anything is left, moving over exhausted segments.
    bool hasMore()
    {
        while (m_segment < m_segments.size() && m_offset == m_segments[m_segment].size) {
            ++m_segment;
            m_offset = 0;
        }
        return m_segment < m_segments.size();
    }

    // Past the end failed is set and 0 returned, so numbers read after that are zeros and callers
    // test failed() once afterwards.
    quint8 byte()
    {
        if (!hasMore()) {
            m_failed = true;
            return 0;
        }
        return m_segments[m_segment].data[m_offset++];
    }

    quint16 word() { return quint16(byte() | (byte() << 8)); }

    quint32 dword()
    {
        const quint32 low = word();
        return low | (quint32(word()) << 16);
    }

    // May cross segment boundaries; unlike characters(), no flag byte is expected at a boundary
    // here.
    void skip(size_t count)
    {
        while (count > 0 && !m_failed) {
            if (!hasMore()) {
                m_failed = true;
                return;
            }
            const size_t step = std::min(count, m_segments[m_segment].size - m_offset);
            m_offset += step;
            count -= step;
        }
    }

    // Whenever the segment runs out before `count` characters, the next one starts with a flag
    // byte whose bit 0 sets the width from there on. With 5 characters, 3 one-byte ones left and a
    // next segment of 0x01 and 4 bytes, 3 Latin-1 characters then 2 UTF-16 ones come out. A
    // missing or empty next segment, or a wide character split across the boundary, sets failed
    // and returns what was read.
    QString characters(size_t count, bool wide)
    {
        QString text;
        while (count > 0) {
            if (m_segment >= m_segments.size()) {
                m_failed = true;
                break;
            }
            if (m_offset == m_segments[m_segment].size) {
                if (++m_segment >= m_segments.size() || m_segments[m_segment].size == 0) {
                    m_failed = true;
                    break;
                }
                m_offset = 0;
                wide = m_segments[m_segment].data[m_offset++] & 1u;
            }
            const Segment &segment = m_segments[m_segment];
            const size_t available = (segment.size - m_offset) / (wide ? 2 : 1);
            const size_t take = std::min(count, available);
            if (take == 0) {
                m_failed = true;
                break;
            }
            const uchar *p = segment.data + m_offset;
            const QString piece =
                wide ? utf16Text(p, take)
                     : QString::fromLatin1(reinterpret_cast<const char *>(p), qsizetype(take));
            if (text.isEmpty())
                text = piece;
            else
                text += piece;
            m_offset += take * (wide ? 2 : 1);
            count -= take;
        }
        return text;
    }

    // An XLUnicodeRichExtendedString: the character run plus formatting runs
    // and phonetic data, which are not part of the shown text.
    QString richExtendedString()
    {
        // Header: character count, a flags byte, then the run count when bit 3 is set and the
        // extension size when bit 2 is; bit 0 is the width of the first characters.
        const quint16 count = word();
        const quint8 flags = byte();
        const quint16 runs = (flags & 0x08u) ? word() : 0;
        const quint32 extension = (flags & 0x04u) ? dword() : 0;
        // A header cut short gives an empty string with failed set, which stops the shared string
        // table.
        if (m_failed)
            return QString();
        QString text = characters(count, flags & 0x01u);
        skip(size_t(runs) * 4);
        skip(extension);
        return text;
    }

private:
    struct Segment
    {
        const uchar *data;
        size_t size;
    };
    std::vector<Segment> m_segments;
    size_t m_segment = 0;
    size_t m_offset = 0;
    bool m_failed = false;
};

// An XLUnicodeString inside one record body; advances `offset`.
QString unicodeString(const uchar *body, size_t size, size_t &offset)
{
    // Three header bytes: a 16-bit character count and a flags byte whose bit 0 is the width.
    if (offset + 3 > size)
        return QString();
    const size_t count = u16(body + offset);
    const bool wide = body[offset + 2] & 1u;
    offset += 3;
    // Clamped to the body: a count running past it yields the characters that fit, and an odd byte
    // count of wide characters drops the half character.
    const size_t bytes = std::min(count * (wide ? 2 : 1), size - offset);
    const uchar *p = body + offset;
    offset += bytes;
    return wide ? utf16Text(p, bytes / 2)
                : QString::fromLatin1(reinterpret_cast<const char *>(p), qsizetype(bytes));
}

// Reads hyperlink parts of the form "length in characters, then UTF-16
// characters with a terminating zero".
class HyperlinkReader
{
public:
    HyperlinkReader(const uchar *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool ok() const { return m_ok; }

    bool need(size_t bytes)
    {
        // Once a read has not fit, m_ok stays false and every later read gives 0 or null, so one
        // check at the end covers them all.
        m_ok = m_ok && m_offset + bytes <= m_size;
        return m_ok;
    }

    quint16 word()
    {
        if (!need(2))
            return 0;
        m_offset += 2;
        return u16(m_data + m_offset - 2);
    }

    quint32 dword()
    {
        if (!need(4))
            return 0;
        m_offset += 4;
        return u32(m_data + m_offset - 4);
    }

    void skip(size_t bytes)
    {
        if (need(bytes))
            m_offset += bytes;
    }

    const uchar *take(size_t bytes)
    {
        if (!need(bytes))
            return nullptr;
        m_offset += bytes;
        return m_data + m_offset - bytes;
    }

    QString countedString()
    {
        const quint32 count = dword();
        // A count larger than the whole body cannot fit and is refused before it is doubled into
        // bytes.
        if (count > m_size)
            m_ok = false;
        const uchar *p = take(size_t(count) * 2);
        return p ? untilZero(p, count) : QString();
    }

    void skipCountedString()
    {
        const quint32 count = dword();
        if (count > m_size)
            m_ok = false;
        take(size_t(count) * 2);
    }

    // UTF-16 characters up to the first zero: the stored strings end in
    // one, which is no part of the text.
    static QString untilZero(const uchar *p, size_t count)
    {
        size_t length = 0;
        while (length < count && (p[2 * length] | p[2 * length + 1]) != 0)
            ++length;
        return utf16Text(p, length);
    }

private:
    const uchar *m_data;
    size_t m_size;
    size_t m_offset = 0;
    bool m_ok = true;
};

// Class ids of the two monikers a spreadsheet writes for a link target.
constexpr uchar kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                   0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uchar kFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

} // namespace

bool XlsSource::open(QByteArray fileData)
{
    if (!readWorkbookStream(fileData))
        return false;
    // fileData was taken by value; clearing this copy lets the compound file's bytes go while only
    // the stream is kept.
    fileData = QByteArray();

    size_t sheetOffset = 0;
    if (!readGlobals(sheetOffset))
        return false;
    return scanSheet(sheetOffset);
}

bool XlsSource::readWorkbookStream(const QByteArray &fileData)
{
    // Names in a compound file compare without case; BIFF5 writers called the
    // stream "Book" (its content is then rejected by version).
    CompoundFile::Stream stream;
    if (!CompoundFile::readStream(fileData, {"Workbook", "Book"}, stream))
        return false;
    m_stream = std::move(stream.bytes);
    m_streamSize = stream.size;
    return true;
}

bool XlsSource::readGlobals(size_t &activeSheetOffset)
{
    quint16 type = 0;
    size_t size = 0;
    // The stream must start with a BOF record of at least four bytes; its version and substream
    // type are checked next.
    if (!recordAt(0, type, size) || type != BeginOfFile || size < 4)
        return false;
    const uchar *bof = m_stream.get() + 4;
    if (u16(bof) != 0x0600 || u16(bof + 2) != 0x0005)
        return false; // not a BIFF8 workbook globals substream

    std::vector<size_t> sheetOffsets;
    std::vector<int> formatIds;
    QHash<int, NumberFormatKind> customKinds;
    int activeTab = -1;
    bool ended = false;

    size_t offset = 4 + size;
    // Walks globals up to their EOF; records of other types, including the CONTINUE records after
    // the shared string table, are stepped over by size.
    while (recordAt(offset, type, size)) {
        const uchar *body = m_stream.get() + offset + 4;
        switch (type) {
        case BoundSheet:
            // body+0 is the stream offset of that sheet's BOF; the position in sheetOffsets is the
            // tab index that Window1 names.
            if (size >= 6)
                sheetOffsets.push_back(u32(body));
            break;
        case SharedStringTable:
            // readSharedStrings gathers this record's CONTINUE records itself.
            readSharedStrings(offset);
            break;
        case Format:
            if (size >= 5) {
                size_t at = 2;
                // The format id at body+0 and its format string from body+2; customKinds maps the
                // id to a kind.
                customKinds.insert(u16(body), numberFormatKind(unicodeString(body, size, at)));
            }
            break;
        case ExtendedFormat:
            // The position of each XF record is its index, the number a cell's format field names;
            // body+2 is the format id it uses.
            if (size >= 4)
                formatIds.push_back(u16(body + 2));
            break;
        case DateMode:
            if (size >= 2)
                m_date1904 = u16(body) == 1;
            break;
        case Window1:
            // Only the first WINDOW1 counts; body+10 is the index of the active tab.
            if (size >= 12 && activeTab < 0)
                activeTab = u16(body + 10);
            break;
        case FilePass:
            return false; // encrypted
        default:
            break;
        }
        offset += 4 + size;
        if (type == EndOfFile) {
            ended = true;
            break;
        }
    }
    // Without the EOF of globals, or without any sheet, there is nothing to read.
    if (!ended || sheetOffsets.empty())
        return false;

    m_formatKinds.reserve(formatIds.size());
    for (int id : formatIds) {
        const auto custom = customKinds.constFind(id);
        // A Format record with the same id outranks the built-in kind: an XF at position 5 naming
        // an id that a Format record defines gets that record's kind, and cells with format 5 are
        // shown with it.
        m_formatKinds.push_back(custom != customKinds.cend() ? *custom : builtInNumberFormatKind(id));
    }

    // A missing or out-of-range active tab falls back to the first sheet.
    const size_t active = activeTab >= 0 && size_t(activeTab) < sheetOffsets.size() ? size_t(activeTab) : 0;
    activeSheetOffset = sheetOffsets[active];
    return true;
}

void XlsSource::readSharedStrings(size_t offset)
{
    ContinuedReader reader;
    quint16 type = 0;
    size_t size = 0;
    recordAt(offset, type, size);
    // The SST body and every CONTINUE record right after it become the reader's segments, pointing
    // into m_stream.
    reader.addSegment(m_stream.get() + offset + 4, size);
    offset += 4 + size;
    while (recordAt(offset, type, size) && type == Continue) {
        reader.addSegment(m_stream.get() + offset + 4, size);
        offset += 4 + size;
    }

    reader.dword(); // total number of references
    const quint32 unique = reader.dword();
    // Each string needs at least three header bytes, so the stream cannot hold more than
    // m_streamSize / 3 of them; a larger stated count reserves no more than that.
    m_sharedStrings.reserve(std::min<size_t>(unique, m_streamSize / 3));
    // On the first failure reading stops; the strings before it stay, and an index past the end
    // later reads as empty text.
    for (quint32 i = 0; i < unique && !reader.failed() && reader.hasMore(); ++i) {
        QString text = reader.richExtendedString();
        if (reader.failed())
            break;
        m_sharedStrings.push_back(std::move(text));
    }
}

bool XlsSource::scanSheet(size_t offset)
{
    quint16 type = 0;
    size_t size = 0;
    // The offset must land on the sheet's own BOF.
    if (!recordAt(offset, type, size) || type != BeginOfFile)
        return false;
    const size_t start = offset + 4 + size;

    bool dimensionsSeen = false;
    // depth counts nested BOF/EOF pairs inside the sheet; only records at depth 1 are the sheet's
    // own.
    int depth = 1;
    int lastRow = -1;
    offset = start;
    while (depth > 0 && recordAt(offset, type, size)) {
        const uchar *body = m_stream.get() + offset + 4;
        if (type == BeginOfFile) {
            ++depth;
        } else if (type == EndOfFile) {
            --depth;
        } else if (depth == 1) {
            if (isCellRecord(type) && size >= 6) {
                const int row = u16(body);
                // One row number lower than the one before is enough for the sheet to be read
                // through m_cellOrder instead.
                if (row < lastRow)
                    m_inRowOrder = false;
                lastRow = row;
            } else if (type == Dimensions && size >= 8 && !dimensionsSeen) {
                // Only the first DIMENSIONS record counts; the value at body+4 becomes the row
                // count, capped at 65536.
                m_usedRowCount = int(std::min<quint32>(u32(body + 4), 65536));
                dimensionsSeen = true;
            } else if (type == Hyperlink) {
                // Read in place unless the record goes on in CONTINUE records.
                size_t next = offset + 4 + size;
                quint16 nextType = 0;
                size_t nextSize = 0;
                if (!recordAt(next, nextType, nextSize) || nextType != Continue) {
                    readHyperlink(body, size);
                } else {
                    // The body and its CONTINUE bodies are joined into one buffer, since
                    // HyperlinkReader reads one contiguous block.
                    std::string linkBody(reinterpret_cast<const char *>(body), size);
                    while (recordAt(next, nextType, nextSize) && nextType == Continue) {
                        linkBody.append(reinterpret_cast<const char *>(m_stream.get() + next + 4), nextSize);
                        next += 4 + nextSize;
                    }
                    readHyperlink(reinterpret_cast<const uchar *>(linkBody.data()), linkBody.size());
                }
            }
        }
        offset += 4 + size;
    }
    // The rows before the damage are still read; the caller learns of it
    // when it reaches the end.
    m_damaged = depth > 0;

    // readRow starts right after the BOF, at depth 1.
    m_position = start;
    m_depth = 1;
    if (!m_inRowOrder) {
        // Not what spreadsheets write, but cheap to put right: visit the
        // cell records by row, keeping the file order within a row.
        depth = 1;
        for (offset = start; depth > 0 && recordAt(offset, type, size); offset += 4 + size) {
            if (type == BeginOfFile)
                ++depth;
            else if (type == EndOfFile)
                --depth;
            else if (depth == 1 && isCellRecord(type) && size >= 6)
                m_cellOrder.emplace_back(u16(m_stream.get() + offset + 4), offset);
        }
        // Stable sort by row only: rows stored 0, 2, 1 are visited 0, 1, 2, and cells within a row
        // keep their order in the file.
        std::stable_sort(m_cellOrder.begin(), m_cellOrder.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    return true;
}

void XlsSource::readHyperlink(const uchar *body, size_t size)
{
    HyperlinkReader reader(body, size);
    HyperlinkRange link;
    link.firstRow = reader.word();
    link.lastRow = reader.word();
    link.firstColumn = reader.word();
    link.lastColumn = reader.word();
    reader.skip(16); // class id of the hyperlink object
    reader.dword();  // stream version
    const quint32 flags = reader.dword();
    // A range starting past the last column the reader handles is dropped; one ending past it is
    // cut to it.
    if (!reader.ok() || link.firstColumn >= kSheetColumnLimit)
        return;
    link.lastColumn = std::min(link.lastColumn, kSheetColumnLimit - 1);

    enum : quint32 {
        HasMoniker = 0x01,
        HasLocation = 0x08,
        HasDisplayName = 0x10,
        HasGuid = 0x20,
        HasCreationTime = 0x40,
        HasFrameName = 0x80,
        MonikerSavedAsString = 0x100,
    };

    if (flags & HasDisplayName)
        reader.skipCountedString();
    if (flags & HasFrameName)
        reader.skipCountedString();

    QString address;
    bool monikerUnderstood = true;
    if ((flags & HasMoniker) && (flags & MonikerSavedAsString)) {
        // The moniker stored as a counted string instead of a moniker object.
        address = reader.countedString();
    } else if (flags & HasMoniker) {
        const uchar *classId = reader.take(16);
        if (classId && std::memcmp(classId, kUrlMoniker, 16) == 0) {
            // The URL moniker gives its length in bytes, so length / 2 characters, up to the first
            // zero.
            const quint32 length = reader.dword();
            if (const uchar *p = reader.take(length))
                address = HyperlinkReader::untilZero(p, length / 2);
        } else if (classId && std::memcmp(classId, kFileMoniker, 16) == 0) {
            // File moniker: a count of parent steps, an 8-bit path, fixed fields, then an optional
            // UTF-16 path which, when present, is used instead.
            const quint16 parentSteps = reader.word();
            const quint32 ansiLength = reader.dword();
            const uchar *ansi = reader.take(ansiLength);
            reader.skip(2 + 2 + 16 + 4); // end server, version, reserved
            const quint32 unicodeSize = reader.dword();
            QString path;
            if (unicodeSize > 0) {
                const quint32 unicodeBytes = reader.dword();
                reader.skip(2); // key value
                if (const uchar *p = reader.take(unicodeBytes))
                    path = utf16Text(p, unicodeBytes / 2);
            } else if (ansi) {
                const auto *text = reinterpret_cast<const char *>(ansi);
                path = QString::fromLatin1(text, qsizetype(qstrnlen(text, ansiLength)));
            }
            // Each parent step becomes "../": 2 steps and "a.xls" give "../../a.xls".
            if (reader.ok())
                address = QStringLiteral("../").repeated(parentSteps) + path;
        } else {
            // Composite and item monikers do not give their length, so
            // nothing after them can be found.
            monikerUnderstood = false;
        }
    }
    // The location inside the workbook serves as address only when the moniker gave none and could
    // be read past.
    if (address.isEmpty() && monikerUnderstood && (flags & HasLocation) && reader.ok())
        address = reader.countedString();
    if (address.isEmpty() || !reader.ok())
        return;

    // Ranges are stored with first not after last, whatever order the file gave.
    if (link.firstRow > link.lastRow)
        std::swap(link.firstRow, link.lastRow);
    if (link.firstColumn > link.lastColumn)
        std::swap(link.firstColumn, link.lastColumn);
    link.address = appendAddress(std::move(address));
    m_hyperlinks.push_back(link);
}

bool XlsSource::readRow(SheetRow &row)
{
    if (m_finished)
        return false;
    bool haveRow = false;
    quint16 type = 0;
    size_t size = 0;

    if (!m_inRowOrder) {
        // Out-of-order sheets: the cursor walks the sorted (row, offset) pairs; the pair that
        // starts a new row is left unconsumed and begins the next call.
        for (; m_cellCursor < m_cellOrder.size(); ++m_cellCursor) {
            const auto [rowIndex, offset] = m_cellOrder[m_cellCursor];
            if (haveRow && rowIndex != row.index)
                return true;
            if (!haveRow) {
                clearWanted(row);
                row.index = rowIndex;
                haveRow = true;
            }
            recordAt(offset, type, size);
            // The last argument is the offset after the cell record, where a formula's string
            // result is looked for.
            readCell(type, m_stream.get() + offset + 4, size, offset + 4 + size, row);
        }
        m_finished = true;
        return haveRow;
    }

    const uchar *stream = m_stream.get();
    // In-order sheets: m_position only moves past records of the row being built, so a record that
    // starts the next row is read again by the next call.
    while (recordAt(m_position, type, size)) {
        const size_t next = m_position + 4 + size;
        const uchar *body = stream + m_position + 4;
        // Text cells of the shared string table are nearly all a check-in
        // sheet holds: their own short way.
        if (type == LabelSst && m_depth == 1 && size >= 10) {
            const int rowIndex = u16(body);
            if (haveRow && rowIndex != row.index)
                return true; // this record starts the next row
            if (!haveRow) {
                clearWanted(row);
                row.index = rowIndex;
                haveRow = true;
            }
            if (const int column = u16(body + 2); isWanted(column)) {
                const quint32 index = u32(body + 6);
                row.texts[column] =
                    index < m_sharedStrings.size() ? QString(m_sharedStrings[index]) : QString();
            }
        } else if (type == BeginOfFile) {
            ++m_depth;
        } else if (type == EndOfFile) {
            // The EOF that closes the sheet's own BOF ends the sheet; nested ones only lower the
            // depth.
            if (--m_depth == 0)
                break;
        } else if (m_depth == 1 && isCellRecord(type) && size >= 6) {
            const int rowIndex = u16(body);
            if (haveRow && rowIndex != row.index)
                return true; // this record starts the next row
            if (!haveRow) {
                clearWanted(row);
                row.index = rowIndex;
                haveRow = true;
            }
            // Most cells of a row are in columns nobody asked for.
            if (type == MulRk || isWanted(u16(body + 2)))
                readCell(type, body, size, next, row);
        }
        m_position = next;
    }
    m_finished = true;
    // Nothing more is read from the stream, so its memory goes now.
    m_stream.reset();
    m_streamSize = 0;
    return haveRow;
}

void XlsSource::readCell(quint16 type, const uchar *body, size_t size, size_t next, SheetRow &row) const
{
    const int column = u16(body + 2);
    // MULRK covers several columns from body+2 on, so it is read even when its first column is not
    // wanted. After row and first column come 6-byte entries (format, RK value) and a last-column
    // field: a body of 24 bytes gives (24 - 6) / 6 = 3 cells at columns c, c+1 and c+2.
    if (type == MulRk) {
        const size_t count = size >= 8 ? (size - 6) / 6 : 0;
        for (size_t i = 0; i < count; ++i) {
            const int cellColumn = column + int(i);
            if (isWanted(cellColumn)) {
                const uchar *cell = body + 4 + i * 6;
                row.texts[cellColumn] = numberCellText(u16(cell), rkValue(u32(cell + 2)));
            }
        }
        return;
    }
    if (!isWanted(column))
        return;

    // Every other cell record has its format (XF index) at body+4.
    const int format = u16(body + 4);
    QString &text = row.texts[column];
    switch (type) {
    case LabelSst:
        if (size >= 10) {
            const quint32 index = u32(body + 6);
            // Copied and moved in: cheaper than the out-of-line assignment.
            text = index < m_sharedStrings.size() ? QString(m_sharedStrings[index]) : QString();
        }
        break;
    case Label:
    case RString: {
        size_t at = 6;
        text = unicodeString(body, size, at);
        break;
    }
    case Number:
        if (size >= 14)
            text = numberCellText(format, f64(body + 6));
        break;
    case Rk:
        if (size >= 10)
            text = numberCellText(format, rkValue(u32(body + 6)));
        break;
    case BoolErr:
        // body+6 is the value and body+7 tells an error code from a boolean.
        if (size >= 8)
            text =
                body[7] ? errorText(body[6]) : (body[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case Formula:
        if (size >= 14) {
            const uchar *result = body + 6;
            // The eight-byte result holds a double unless its last two bytes are 0xFFFF; then byte
            // 0 says string, boolean or error, and byte 2 holds the value.
            if (u16(result + 6) != 0xFFFF) {
                text = numberCellText(format, f64(result));
            } else {
                switch (result[0]) {
                case 0:
                    text = formulaStringResult(next);
                    break;
                case 1:
                    text = result[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    break;
                case 2:
                    text = errorText(result[2]);
                    break;
                default:
                    text = QString();
                    break;
                }
            }
        }
        break;
    default:
        break;
    }
}

QString XlsSource::numberCellText(int formatIndex, double value) const
{
    // An XF index outside the table read from globals falls back to General.
    const NumberFormatKind kind = size_t(formatIndex) < m_formatKinds.size()
                                      ? m_formatKinds[size_t(formatIndex)]
                                      : NumberFormatKind::General;
    return numberText(value, kind, m_date1904);
}

QString XlsSource::formulaStringResult(size_t offset) const
{
    // The text result of a formula follows it in a STRING record, after any
    // shared or array formula definition the cell starts.
    quint16 type = 0;
    size_t size = 0;
    bool found = false;
    while (recordAt(offset, type, size)) {
        // The first record that is none of these decides: a STRING record holds the result,
        // anything else means there is none.
        if (type != SharedFormula && type != Array && type != Table) {
            found = type == String;
            break;
        }
        offset += 4 + size;
    }
    if (!found)
        return QString();

    ContinuedReader reader;
    reader.addSegment(m_stream.get() + offset + 4, size);
    offset += 4 + size;
    while (recordAt(offset, type, size) && type == Continue) {
        reader.addSegment(m_stream.get() + offset + 4, size);
        offset += 4 + size;
    }
    // A STRING body is a 16-bit count and a flags byte whose bit 0 is the width, followed by
    // characters that may go on in CONTINUE records.
    const quint16 count = reader.word();
    const bool wide = reader.byte() & 1u;
    return reader.failed() ? QString() : reader.characters(count, wide);
}
