/*
 * Builds spreadsheet files in memory for robustness tests. It produces worksheet XML with a title
 * row and data rows, a minimal xlsx package zipped through Fuzz::storedZip, and a binary workbook
 * stream that compoundFile wraps in a compound file. For xlsx, a caller passes worksheetXml or
 * manyPersonsWorksheet output, with shared strings, to xlsxPackage and saves the result with
 * writeFile. The binary path runs from xlsWorkbookStream through compoundFile to writeFile. Both
 * paths can yield broken input, through a custom worksheet tail or a stream cut inside a record.
 */
#include "sheet_files.h"

#include "fuzz_support.h"

#include <QFile>
#include <QtEndian>


namespace SheetFiles {

namespace {

// Maps a zero-based column to a single letter, so 0 gives "A". Only single-letter names are
// produced, which covers the 11 title columns.
QString columnName(int column)
{
    return QString(QChar(u'A' + column));
}

// Text for an inline string: XML escapes, and the package's own "_xHHHH_"
// escape for the control characters XML cannot carry.
QByteArray xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        default:
            // Characters below 0x20 become "_xHHHH_" with four lowercase hex digits, so U+0001
            // gives "_x0001_". All other characters pass through unchanged.
            if (c.unicode() < 0x20)
                out += QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out.toUtf8();
}

QByteArray rowXml(int row, const QStringList &cells)
{
    // Each row and cell carries an explicit reference, so row 4, column 1 gives "B4". Empty cells
    // are left out, so a row can have gaps.
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    for (int c = 0; c < cells.size(); ++c) {
        if (cells.at(c).isEmpty())
            continue;
        xml += "<c r=\"" + columnName(c).toLatin1() + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>" +
               xmlText(cells.at(c)) + "</t></is></c>";
    }
    return xml + "</row>";
}

const QByteArray kWorksheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kWorksheetEnd = "</sheetData></worksheet>";

// A binary record is a 2-byte type and a 2-byte body length, both little-endian, followed by the
// body. The length is cast to 16 bits.
QByteArray record(quint16 type, const QByteArray &body)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint16>(type, out.data());
    qToLittleEndian<quint16>(quint16(body.size()), out.data() + 2);
    return out + body;
}

QByteArray u16(quint16 v)
{
    QByteArray out(2, '\0');
    qToLittleEndian<quint16>(v, out.data());
    return out;
}

QByteArray u32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(v, out.data());
    return out;
}

QByteArray beginOfFile(quint16 kind)
{
    // xlsWorkbookStream passes 0x0005 as kind for the globals and 0x0010 for the sheet. The other
    // fields are written as given.
    return record(0x0809, u16(0x0600) + u16(kind) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(0x0006));
}

// A LABEL cell with its text as UTF-16.
QByteArray label(int row, int column, const QString &text)
{
    // The text's UTF-16 code units are copied as raw bytes, two per character. The record body is
    // row, column, a fixed 15, the character count, one flag byte, then the characters.
    QByteArray chars(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return record(0x0204, u16(quint16(row)) + u16(quint16(column)) + u16(15) + u16(quint16(text.size())) +
                              QByteArray(1, '\x01') + chars);
}

} // namespace

QStringList titles()
{
    return {QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("日期"), QStringLiteral("时间"),
            QStringLiteral("备注"), QStringLiteral("图1"),  QStringLiteral("图2"),  QStringLiteral("图3"),
            QStringLiteral("图4"),  QStringLiteral("图5"),  QStringLiteral("图6")};
}

QByteArray worksheetXml(const QList<Row> &rows, const QByteArray &tail)
{
    // Titles go on row 3 and data starts at row 4. A non-empty tail replaces the closing tags, so
    // a caller can end the sheet early or append other content.
    QByteArray xml = kWorksheetHead + rowXml(3, titles());
    for (int i = 0; i < rows.size(); ++i)
        xml += rowXml(4 + i, rows.at(i));
    return xml + (tail.isEmpty() ? kWorksheetEnd : tail);
}

QStringList manyPersonsSharedStrings()
{
    return {QStringLiteral("生产部"), QStringLiteral("2026-11-05"), QStringLiteral("08:30:00")};
}

QByteArray manyPersonsWorksheet(int count)
{
    // Builds count persons, each named by its own row number, so row 4's name cell holds 4.
    QByteArray xml = kWorksheetHead + rowXml(3, titles());
    // Department, date and time from the shared strings: the sheet stays
    // small enough to build and read in a moment.
    const QByteArray fixed = "<c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>";
    // The reservation assumes about 40 bytes per row beyond the fixed cells, for the row tag and
    // the number cell.
    xml.reserve(xml.size() + qsizetype(count) * (fixed.size() + 40));
    for (int i = 0; i < count; ++i) {
        // The name is a number cell: its text is the number.
        const QByteArray row = QByteArray::number(4 + i);
        xml += "<row r=\"" + row + "\"><c><v>" + row + "</v></c>" + fixed;
    }
    return xml + kWorksheetEnd;
}

// level is passed to Fuzz::storedZip unchanged. The shared-strings part is written even when the
// list is empty.
QByteArray xlsxPackage(const QByteArray &worksheet, int level, const QStringList &sharedStrings)
{
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QString &text : sharedStrings)
        strings += "<si><t>" + xmlText(text) + "</t></si>";
    strings += "</sst>";
    const QList<Fuzz::Part> parts{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"签到\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
         "Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", worksheet},
        {"xl/sharedStrings.xml", strings},
    };
    return Fuzz::storedZip(parts, level);
}

QByteArray xlsWorkbookStream(const QList<Row> &rows, int cutAfterRows)
{
    const QByteArray sheetName = "S";
    // The globals: their length is known before the sheet offset goes in.
    const auto globals = [&](quint32 sheetOffset) {
        return beginOfFile(0x0005) +
               record(0x0085, u32(sheetOffset) + QByteArray(1, '\0') + QByteArray(1, '\0') +
                                  QByteArray(1, char(sheetName.size())) + QByteArray(1, '\0') + sheetName) +
               record(0x000A, {});
    };
    // globals(0) and globals(n) have the same length, because the offset always takes four bytes.
    // The length of the first therefore gives the offset the second embeds: where the sheet stream
    // starts.
    const QByteArray head = globals(0);
    QByteArray stream = globals(quint32(head.size()));

    stream += beginOfFile(0x0010);
    stream += record(0x0200, u32(2) + u32(quint32(rows.size() + 3)) + u16(0) + u16(11) + u16(0));
    const QStringList header = titles();
    // Titles go on zero-based row 2 and data starts at row 3. These are the same rows 3 and 4
    // onward that the xlsx builder uses in one-based terms.
    for (int c = 0; c < header.size(); ++c)
        stream += label(2, c, header.at(c));
    for (int r = 0; r < rows.size(); ++r) {
        // The check runs before row r is written, and the stream then ends with a record header
        // claiming 200 body bytes of which only 26 follow. For example, cutAfterRows 1 keeps the
        // titles and the first row.
        if (r == cutAfterRows)
            return stream + record(0x0204, QByteArray(200, 'x')).left(30);
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (!rows.at(r).at(c).isEmpty())
                stream += label(3 + r, c, rows.at(r).at(c));
        }
    }
    // A cut at or beyond the row count truncates after all rows. A negative value ends the stream
    // normally with the closing record.
    if (cutAfterRows >= rows.size())
        return stream + record(0x0204, QByteArray(200, 'x')).left(30);
    return stream + record(0x000A, {});
}

QByteArray compoundFile(const QByteArray &stream, const char *streamName)
{
    return Fuzz::compoundFileWithWorkbook(stream, streamName);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Returns true only if the file opens for writing, every byte is written and the flush
    // succeeds.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace SheetFiles
