// The sheet reader against expat: variants of one check-in sheet, valid and
// damaged in the forms writers produce and XML refuses, are read by the
// reader and by a plain expat reading of the same parts, and must give the
// same rows, the same damage or the same refusal.
#include "check_in_sheet.h"
#include "fuzz_support.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <expat.h>

#include <cstring>
#include <functional>

namespace {

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";

struct Sheet
{
    QByteArray worksheet;
    QByteArray sheetRelationships;
    QByteArray sharedStrings;
};

// What a reading gives: the data rows (name, department, date, time, remark,
// link of 图1), whether they end at damage, or that the file is refused.
struct Reading
{
    QList<QStringList> rows;
    bool damaged = false;
    bool refused = false;
};

QByteArray package(const Sheet &sheet)
{
    QList<Fuzz::Part> parts{
        {"[Content_Types].xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                                "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + kPackageRelationships +
                            "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelationships +
                                "\"><sheets><sheet name=\"签到\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"" + kPackageRelationships +
             "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRelationships +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet.worksheet},
        {"xl/worksheets/_rels/sheet1.xml.rels", sheet.sheetRelationships},
        {"xl/sharedStrings.xml", sheet.sharedStrings},
    };
    return Fuzz::storedZip(parts, 1);
}

Reading readWithReader(const Sheet &sheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(package(sheet));
    file.close();

    Reading reading;
    CheckInSheet reader;
    if (!reader.open(path) || !reader.checkHeader()) {
        reading.refused = true;
        return reading;
    }
    CheckInRow row;
    while (reader.nextRow(row))
        reading.rows.append({row.name, row.department, row.date, row.time, row.remark, row.photoLinks[0]});
    reading.damaged = reader.damaged();
    return reading;
}

// A plain expat reading, as a reader that knows nothing of speed would do
// it. Elements are matched by local name; the header is in row 3, columns A
// to K in title order.
class ExpatReading
{
public:
    // Parses `text`; false at the first error, with the byte where expat
    // stopped.
    static bool parse(const QByteArray &text, const std::function<void(const char *, const char **)> &start,
                      const std::function<void(const char *)> &end,
                      const std::function<void(const char *, int)> &characters, XML_Index *errorAt = nullptr)
    {
        struct Handlers
        {
            const std::function<void(const char *, const char **)> &start;
            const std::function<void(const char *)> &end;
            const std::function<void(const char *, int)> &characters;
        } handlers{start, end, characters};
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &handlers);
        XML_SetElementHandler(
            parser,
            [](void *data, const char *name, const char **attributes) {
                static_cast<Handlers *>(data)->start(local(name), attributes);
            },
            [](void *data, const char *name) { static_cast<Handlers *>(data)->end(local(name)); });
        XML_SetCharacterDataHandler(parser, [](void *data, const char *text, int length) {
            static_cast<Handlers *>(data)->characters(text, length);
        });
        const bool ok = XML_Parse(parser, text.constData(), int(text.size()), 1) == XML_STATUS_OK;
        if (errorAt)
            *errorAt = XML_GetCurrentByteIndex(parser);
        XML_ParserFree(parser);
        return ok;
    }

    static const char *local(const char *name)
    {
        const char *colon = std::strchr(name, ':');
        return colon ? colon + 1 : name;
    }

    static const char *attribute(const char **attributes, const char *name, bool byLocalName = true)
    {
        for (const char **a = attributes; *a; a += 2) {
            if (std::strncmp(a[0], "xmlns", 5) == 0 && (a[0][5] == 0 || a[0][5] == ':'))
                continue; // a namespace declaration, no attribute
            if (std::strcmp(byLocalName ? local(a[0]) : a[0], name) == 0)
                return a[1];
        }
        return nullptr;
    }

    static Reading read(const Sheet &sheet)
    {
        Reading reading;
        const auto none = [](const char *) {};

        QStringList strings;
        QByteArray item;
        int depth = 0; // inside <t>, outside <rPh>
        bool inPhonetic = false;
        if (!parse(
                sheet.sharedStrings,
                [&](const char *name, const char **) {
                    if (!std::strcmp(name, "si"))
                        item.clear();
                    else if (!std::strcmp(name, "rPh"))
                        inPhonetic = true;
                    else if (!std::strcmp(name, "t") && !inPhonetic)
                        ++depth;
                },
                [&](const char *name) {
                    if (!std::strcmp(name, "si"))
                        strings.append(QString::fromUtf8(item));
                    else if (!std::strcmp(name, "rPh"))
                        inPhonetic = false;
                    else if (!std::strcmp(name, "t") && depth)
                        --depth;
                },
                [&](const char *text, int length) {
                    if (depth)
                        item.append(text, length);
                })) {
            reading.refused = true;
            return reading;
        }

        QHash<QByteArray, QString> targets;
        if (!parse(
                sheet.sheetRelationships,
                [&](const char *name, const char **attributes) {
                    const char *id = attribute(attributes, "Id");
                    const char *target = attribute(attributes, "Target");
                    if (!std::strcmp(name, "Relationship") && id && target)
                        targets.insert(id, QString::fromUtf8(target));
                },
                none, [](const char *, int) {})) {
            reading.refused = true;
            return reading;
        }

        // Rows by index: the wanted cells' texts; links by row of 图1 (F).
        QHash<int, QStringList> rows;
        QHash<int, QString> links;
        int rowIndex = -1;
        int column = -1;
        QByteArray type;
        QByteArray value;
        bool inValue = false;
        bool inRow = false;
        bool inSheetData = false;
        bool afterSheetData = false;
        QStringList cells;
        const auto start = [&](const char *name, const char **attributes) {
            if (!std::strcmp(name, "sheetData")) {
                inSheetData = true;
            } else if (inSheetData && !std::strcmp(name, "row")) {
                const char *r = attribute(attributes, "r", false);
                rowIndex = r ? std::atoi(r) - 1 : rowIndex + 1;
                column = -1;
                cells = QStringList(26, QString());
                inRow = true;
            } else if (inRow && !std::strcmp(name, "c")) {
                const char *r = attribute(attributes, "r", false);
                column = r ? int(r[0] - 'A') : column + 1;
                const char *t = attribute(attributes, "t", false);
                type = t ? t : "";
                value.clear();
            } else if (inRow && (!std::strcmp(name, "v") || (!std::strcmp(name, "t") && !inPhonetic))) {
                inValue = true;
            } else if (inRow && !std::strcmp(name, "rPh")) {
                inPhonetic = true;
            } else if (afterSheetData && !std::strcmp(name, "hyperlink")) {
                const char *ref = attribute(attributes, "ref");
                const char *id = attribute(attributes, "id");
                if (ref && id && ref[0] == 'F' && targets.contains(id)) {
                    const int row = std::atoi(ref + 1) - 1;
                    if (!links.contains(row))
                        links.insert(row, targets.value(id));
                }
            }
        };
        const auto end = [&](const char *name) {
            if (!std::strcmp(name, "sheetData")) {
                inSheetData = false;
                afterSheetData = true;
            } else if (inRow && !std::strcmp(name, "row")) {
                rows.insert(rowIndex, cells);
                inRow = false;
            } else if (inRow && !std::strcmp(name, "c") && column >= 0 && column < 26) {
                if (type == "s")
                    cells[column] = strings.value(value.toInt());
                else
                    cells[column] = QString::fromUtf8(value);
            } else if (!std::strcmp(name, "v") || !std::strcmp(name, "t")) {
                inValue = false;
            } else if (!std::strcmp(name, "rPh")) {
                inPhonetic = false;
            }
        };
        const bool ok = parse(sheet.worksheet, start, end, [&](const char *text, int length) {
            if (inValue)
                value.append(text, length);
        });
        if (!ok && (afterSheetData || !inSheetData)) {
            reading.refused = true; // damage outside the cell data
            return reading;
        }
        reading.damaged = !ok;
        for (int index = 3; rows.contains(index) && !rows[index][0].isEmpty(); ++index) {
            const QStringList &row = rows[index];
            reading.rows.append({row[0], row[1], row[2], row[3], row[4], ok ? links.value(index) : QString()});
        }
        return reading;
    }
};

QByteArray headerRow()
{
    const char *titles[] = {"姓名", "部门", "日期", "时间", "备注", "图1", "图2", "图3", "图4", "图5", "图6"};
    QByteArray row = "<row r=\"3\">";
    for (int i = 0; i < 11; ++i)
        row += "<c r=\"" + QByteArray(1, char('A' + i)) + "3\" t=\"inlineStr\"><is><t>" + titles[i] +
               "</t></is></c>";
    return row + "</row>";
}

// The base sheet: three data rows in the usual form, shared strings for the
// departments, a photo link on rows 4 and 6. Each variant replaces one
// piece of text in it.
Sheet baseSheet()
{
    Sheet sheet;
    const auto row = [](int number, const QByteArray &name, int department, const QByteArray &time) {
        const QByteArray n = QByteArray::number(number);
        return "<row r=\"" + n + "\" spans=\"1:11\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + name +
               "</t></is></c><c r=\"B" + n + "\" t=\"s\"><v>" + QByteArray::number(department) +
               "</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>2026-11-05</t></is></c><c r=\"D" + n +
               "\" t=\"inlineStr\"><is><t>" + time + "</t></is></c><c r=\"F" + n +
               "\" t=\"inlineStr\"><is><t>查看图片</t></is></c></row>";
    };
    sheet.worksheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMain +
                      "\" xmlns:r=\"" + kRelationships + "\"><dimension ref=\"A1:K6\"/><sheetData>" + headerRow() +
                      row(4, "张三", 0, "08:30:00") + row(5, "李四", 1, "08:31:00") + row(6, "王五", 0, "18:00:00") +
                      "</sheetData><hyperlinks><hyperlink ref=\"F4\" r:id=\"rId1\"/>"
                      "<hyperlink ref=\"F6\" r:id=\"rId2\"/></hyperlinks></worksheet>";
    sheet.sheetRelationships = "<?xml version=\"1.0\"?><Relationships xmlns=\"" + kPackageRelationships +
                               "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
                               "/hyperlink\" Target=\"https://img.example.com/a.jpg\" TargetMode=\"External\"/>"
                               "<Relationship Id=\"rId2\" Type=\"" + kRelationships +
                               "/hyperlink\" Target=\"https://img.example.com/b.jpg\" TargetMode=\"External\"/>"
                               "</Relationships>";
    sheet.sharedStrings = "<?xml version=\"1.0\"?><sst xmlns=\"" + kMain +
                          "\"><si><t>生产部</t></si><si><r><t>质</t></r><r><t>检部</t></r><rPh><t>zhi</t></rPh></si></sst>";
    return sheet;
}

enum class PartName { Worksheet, Relationships, Strings, Utf16Worksheet };

} // namespace

class TestWorksheetExpat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsExpat_data();
    void sameAsExpat();
};

void TestWorksheetExpat::sameAsExpat_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<QByteArrayList>("from"); // every occurrence of each text is replaced
    QTest::addColumn<QByteArrayList>("to");
    QTest::addColumn<QString>("expected"); // valid, damaged or refused

    const auto add = [](const char *name, PartName part, const QByteArray &from, const QByteArray &to,
                        const char *expected) {
        QTest::newRow(name) << int(part) << QByteArrayList{from} << QByteArrayList{to}
                            << QString::fromLatin1(expected);
    };
    const PartName sheet = PartName::Worksheet;

    // Valid forms.
    add("unchanged", sheet, "", "", "valid");
    add("long character reference", sheet, "<t>张三</t>", "<t>&#x00000005F20;&#00000000000019977;</t>", "valid");
    add("end tag in a comment after the cell data", sheet, "</sheetData>",
        "</sheetData><!-- </sheetData> --><?note </sheetData>?>", "valid");
    add("end tag in CDATA in the cell data", sheet, "<t>王五</t>", "<t>王<![CDATA[</sheetData>]]>五</t>", "valid");
    add("attribute values normalised", PartName::Relationships, "Target=\"https://img.example.com/a.jpg\"",
        "Target=\"https://img.example.com/\ta\r\n.jpg\n\"", "valid");
    add("namespace declarations", sheet, "<row r=\"5\" spans=\"1:11\">",
        "<row xmlns:r=\"urn:x\" r=\"5\" spans=\"1:11\">", "valid");
    add("namespace declaration named like an attribute", sheet, "<hyperlink ref=\"F4\" r:id=\"rId1\"/>",
        "<hyperlink xmlns:id=\"urn:x\" ref=\"F4\" r:id=\"rId1\"/>", "valid");
    QTest::newRow("prefixed elements")
        << int(sheet) << QByteArrayList{"<worksheet ", "<row ", "</row>", "<c ", "</c>", "<v>", "</v>"}
        << QByteArrayList{"<worksheet xmlns:x=\"" + kMain + "\" ", "<x:row ", "</x:row>", "<x:c ", "</x:c>",
                          "<x:v>", "</x:v>"}
        << QStringLiteral("valid");
    add("whitespace and comments between cells", sheet, "</c><c r=\"B5\"", "</c>\n  <!-- x -->\t<c r=\"B5\"",
        "valid");
    add("implied positions", sheet, "<c r=\"B5\" t=\"s\">", "<c t=\"s\">", "valid");
    add("references in attributes", sheet, "<c r=\"D5\" t=\"inlineStr\">", "<c r=\"&#x44;5\" t='inline&#83;tr'>",
        "valid");
    add("character references in a value", sheet, "<v>1</v>", "<v>&#x31;</v>", "valid");
    add("UTF-16", PartName::Utf16Worksheet, "", "", "valid");

    // Damage in the cell data: row 4 counts, the rest is named.
    add("undefined entity", sheet, "<t>李四</t>", "<t>李&nbsp;四</t>", "damaged");
    add("surrogate character reference", sheet, "<t>李四</t>", "<t>李&#xD800;四</t>", "damaged");
    add("character reference past the last character", sheet, "<t>李四</t>", "<t>&#x110000;</t>", "damaged");
    add("reference to character zero", sheet, "<t>李四</t>", "<t>&#0;</t>", "damaged");
    add("less-than in an attribute value", sheet, "<c r=\"B5\"", "<c r=\"B<5\"", "damaged");
    add("invalid UTF-8", sheet, "<t>李四</t>", "<t>李\xFF</t>", "damaged");
    add("overlong UTF-8", sheet, "<t>李四</t>", "<t>\xC0\xAF</t>", "damaged");
    add("control character", sheet, "<t>李四</t>", "<t>李\x01四</t>", "damaged");
    add("duplicated attribute", sheet, "<c r=\"B5\"", "<c r=\"B5\" r=\"E5\"", "damaged");
    add("duplicated attribute on a row", sheet, "<row r=\"5\"", "<row r=\"5\" r=\"7\"", "damaged");
    add("double hyphen in a comment", sheet, "<c r=\"B5\"", "<!-- a -- b --><c r=\"B5\"", "damaged");
    add("CDATA end in text", sheet, "<t>李四</t>", "<t>李]]>四</t>", "damaged");
    add("attributes without space between", sheet, "<c r=\"B5\" t=\"s\">", "<c r=\"B5\"t=\"s\">", "damaged");
    add("damage in a column nobody reads", sheet, "<c r=\"F5\"", "<c r=\"Z5\"><v>&bogus;</v></c><c r=\"F5\"",
        "damaged");
    add("XML declaration inside", sheet, "<c r=\"B5\"", "<?xml version=\"1.0\"?><c r=\"B5\"", "damaged");
    add("end tag that does not match", sheet, "<t>李四</t></is>", "<t>李四</is></t>", "damaged");
    add("undefined entity in UTF-16", PartName::Utf16Worksheet, "<t>李四</t>", "<t>李&nbsp;四</t>", "damaged");

    // Damage in the parts beside the cell data refuses the file.
    add("undefined entity in a relationship", PartName::Relationships, "/a.jpg", "/a&nbsp;.jpg", "refused");
    add("duplicated attribute in a relationship", PartName::Relationships, "Id=\"rId2\"",
        "Id=\"rId2\" Id=\"rId3\"", "refused");
    add("invalid UTF-8 in a shared string", PartName::Strings, "<t>生产部</t>", "<t>生产\xFF</t>", "refused");
    add("control character in a shared string", PartName::Strings, "<t>生产部</t>", "<t>生\x02产部</t>", "refused");
    add("double hyphen in a comment of the strings", PartName::Strings, "<si>", "<!-- -- --><si>", "refused");
    add("damage among the hyperlinks", sheet, "<hyperlink ref=\"F6\"", "<hyperlink ref=\"F6\" ref=\"F5\"",
        "refused");
    add("text after the root element", sheet, "</worksheet>", "</worksheet>x", "refused");
}

void TestWorksheetExpat::sameAsExpat()
{
    QFETCH(int, part);
    QFETCH(QByteArrayList, from);
    QFETCH(QByteArrayList, to);
    QFETCH(QString, expected);

    Sheet sheet = baseSheet();
    const bool utf16 = part == int(PartName::Utf16Worksheet);
    QByteArray &text = part == int(PartName::Worksheet) || utf16 ? sheet.worksheet
                       : part == int(PartName::Relationships)    ? sheet.sheetRelationships
                                                                 : sheet.sharedStrings;
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (from[i].isEmpty())
            continue;
        QVERIFY2(text.contains(from[i]), from[i].constData());
        text.replace(from[i], to[i]);
    }
    if (utf16) {
        const QString utf16Text = QString::fromUtf8(text.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\""));
        text = QByteArray("\xFF\xFE", 2) +
               QByteArray(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);
    }

    const Reading reference = ExpatReading::read(sheet);
    Reading reading = readWithReader(sheet);
    if (reading.damaged && !reading.rows.isEmpty()) {
        // The links after the cell data stay known to the rows read.
        QCOMPARE(reading.rows[0][5], QStringLiteral("https://img.example.com/a.jpg"));
        reading.rows[0][5].clear();
    }
    // The variant is what it claims to be.
    QCOMPARE(reference.refused ? QStringLiteral("refused")
                               : reference.damaged ? QStringLiteral("damaged") : QStringLiteral("valid"),
             expected);
    QCOMPARE(reading.refused, reference.refused);
    QCOMPARE(reading.damaged, reference.damaged);
    QCOMPARE(reading.rows, reference.rows);
    if (expected == QLatin1String("valid"))
        QCOMPARE(reading.rows.size(), 3);
    if (expected == QLatin1String("damaged"))
        QCOMPARE(reading.rows.size(), 1);
}

QTEST_GUILESS_MAIN(TestWorksheetExpat)
#include "tst_worksheet_expat.moc"
