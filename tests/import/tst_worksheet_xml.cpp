// The worksheet XML of an .xlsx in the forms writers use and XML allows:
// references, CDATA, attributes in any order and quoting, prefixes, cells
// self-closed or without a reference, rich text, and damage in the cell data.
#include "check_in_sheet.h"
#include "fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The SpreadsheetML main namespace: the worksheet binds it as its default namespace or under the
// test's prefix, and the workbook and shared-string parts use it as their default.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Bound to the r: prefix in the worksheet and workbook, so r:id attributes resolve;
// hyperlinkRelationship also builds its relationship type from it.
const QByteArray kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Row 3 with the eleven titles; `p` is the element prefix ("x:" or empty).
QByteArray headerRow(const QByteArray &p)
{
    // Column letters come from 'A' + i, so the eleven titles fill A3 through K3, inside the A1:K4
    // range that worksheet() declares.
    const char *titles[] = {"姓名", "部门", "日期", "时间", "备注", "图1", "图2", "图3", "图4", "图5", "图6"};
    // Every element name carries `p`, so the header row uses the same prefix as the data row; with
    // p = "x:" the first cell opens as <x:c r="A3" t="inlineStr">.
    QByteArray row = "<" + p + "row r=\"3\">";
    for (int i = 0; i < 11; ++i)
        row += "<" + p + "c r=\"" + QByteArray(1, char('A' + i)) + "3\" t=\"inlineStr\"><" + p + "is><" + p +
               "t>" + titles[i] + "</" + p + "t></" + p + "is></" + p + "c>";
    return row + "</" + p + "row>";
}

// A plain inline-string cell.
QByteArray cell(const char *reference, const QByteArray &text)
{
    // The text goes in unescaped, so callers write entity references, CDATA or markup exactly as
    // they must appear in the XML.
    return QByteArray("<c r=\"") + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A worksheet whose row 4 is `dataRow`, followed by `tail` after the cell data.
QByteArray worksheet(const QByteArray &dataRow, const QByteArray &tail = QByteArray(),
                     const QByteArray &p = "")
{
    // A prefix such as "x:" loses its trailing colon and becomes xmlns:x; an empty prefix declares
    // the default namespace instead.
    const QByteArray xmlns = p.isEmpty() ? "xmlns" : "xmlns:" + p.left(p.size() - 1);
    // Rows 1 and 2 are never written; `dataRow` follows the header row inside sheetData, and
    // `tail` sits between </sheetData> and </worksheet>, where mergeCells and hyperlinks go.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + p + "worksheet " + xmlns +
           "=\"" + kMain + "\" xmlns:r=\"" + kRelationships + "\"><" + p + "dimension ref=\"A1:K4\"/><" + p +
           "sheetData>" + headerRow(p) + dataRow + "</" + p + "sheetData>" + tail + "</" + p + "worksheet>";
}

// Builds a complete .xlsx: content types, package relationships pointing at the workbook, a
// one-sheet workbook, workbook relationships to sheet1.xml and sharedStrings.xml, the sheet, and
// an sst wrapping `sharedStrings`, which stays a valid empty table when `sharedStrings` is empty.
QByteArray package(const QByteArray &sheet, const QByteArray &sheetRelationships,
                   const QByteArray &sharedStrings)
{
    QList<Fuzz::Part> parts{
        {"[Content_Types].xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                                "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                "<Default Extension=\"rels\" "
                                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + kMain + "\" xmlns:r=\"" +
             kRelationships +
             "\"><sheets><sheet name=\"签到\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
         "Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + kMain + "\">" +
                                     sharedStrings + "</sst>"},
    };
    // The sheet's relationship part is written only when a case needs one, such as a hyperlink
    // with r:id; otherwise the package has no such part.
    if (!sheetRelationships.isEmpty())
        parts.append({"xl/worksheets/_rels/sheet1.xml.rels",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                          sheetRelationships + "</Relationships>"});
    return Fuzz::storedZip(parts, 1);
}

// An external hyperlink relationship; the target goes in unescaped, so an ampersand in it must
// already be written as &amp;.
QByteArray hyperlinkRelationship(const char *id, const QByteArray &target)
{
    return QByteArray("<Relationship Id=\"") + id + "\" Type=\"" + kRelationships + "/hyperlink\" Target=\"" +
           target + "\" TargetMode=\"External\"/>";
}

} // namespace

// readsRow feeds one generated worksheet per data row through CheckInSheet and compares the single
// data row or the damage report; stopsPastLastRow checks the reader's row limit.
class TestWorksheetXml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRow_data();
    void readsRow();
    void stopsPastLastRow();
};

void TestWorksheetXml::readsRow_data()
{
    // The full worksheet XML of the case.
    QTest::addColumn<QByteArray>("sheet");
    // The body of sheet1.xml.rels; empty means the part is left out.
    QTest::addColumn<QByteArray>("sheetRelationships");
    // The <si> items of the shared-string table, indexed from 0 by t="s" cells.
    QTest::addColumn<QByteArray>("sharedStrings");
    // Name, department, date, time, remark and the link of 图1; empty when
    // the row is not handed out.
    QTest::addColumn<QStringList>("fields");
    // Whether the reader must report damage once it stops handing out rows.
    QTest::addColumn<bool>("damaged");

    // Cells B4 to D4 as inline strings, shared by most cases so only A4 and the remark or link
    // cell vary.
    const QByteArray rest = cell("B4", "生产部") + cell("C4", "2026-11-05") + cell("D4", "08:30:00");
    // The expected fields when only A4 to D4 hold data: the remark and the first picture link are
    // empty.
    const QStringList plain{QStringLiteral("张三"),
                            QStringLiteral("生产部"),
                            QStringLiteral("2026-11-05"),
                            QStringLiteral("08:30:00"),
                            QString(),
                            QString()};
    // Copies `plain` and replaces one field: index 4 is the remark, index 5 the link of the first
    // picture column.
    const auto with = [&plain](int field, const QString &text) {
        QStringList fields = plain;
        fields[field] = text;
        return fields;
    };

    // Predefined entities plus hex and decimal character references, one of them above U+FFFF,
    // which must arrive as a single character in the expected QString.
    QTest::newRow("references")
        << worksheet("<row r=\"4\">" + cell("A4", "张三") + rest +
                     cell("E4", "&lt;外出&gt; &amp; &quot;&apos; &#x5BA2;&#25143;&#x1F600;") + "</row>")
        << QByteArray() << QByteArray() << with(4, QStringLiteral("<外出> & \"' 客户\U0001F600")) << false;
    // The comment and the processing instruction hold markup that must not start a cell or a row;
    // CDATA keeps "a<b>&amp;" literally, and the comment inside <t> drops out, so the text joins
    // to "a<b>&amp;c".
    QTest::newRow("CDATA, comments and processing instructions")
        << worksheet("<row r=\"4\"><!-- <c r=\"A4\"> --><?note <row>?>" + cell("A4", "张三") + rest +
                     "<c r=\"E4\" t=\"inlineStr\"><is><t><![CDATA[a<b>&amp;]]>c<!-- x --></t></is></c></row>")
        << QByteArray() << QByteArray() << with(4, QStringLiteral("a<b>&amp;c")) << false;
    // Single and double quotes, tab and newline between attributes, spaces around '=', r not
    // first, and a space inside </v >; E4 is shared string 0, so the remark is read from the sst.
    QTest::newRow("attributes in any order, either quote, spaces around =")
        << worksheet(
               "<row spans='1:11' r = '4' >\n  <c t='inlineStr' s=\"0\"\tr = 'A4' ><is><t>张三</t></is></c>" +
               rest + "<c\nt=\"s\"\nr=\"E4\"><v>0</v ></c></row>")
        << QByteArray() << QByteArray("<si><t>外出</t></si>") << with(4, QStringLiteral("外出")) << false;
    // Every element, the header included, carries x:; B4 to D4 are shared strings 0, 1 and 2,
    // which yield exactly `plain`.
    QTest::newRow("namespace prefixes")
        << worksheet("<x:row r=\"4\"><x:c r=\"A4\" t=\"inlineStr\"><x:is><x:t>张三</x:t></x:is></x:c>"
                     "<x:c r=\"B4\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"C4\" t=\"s\"><x:v>1</x:v></x:c>"
                     "<x:c r=\"D4\" t=\"s\"><x:v>2</x:v></x:c></x:row>",
                     QByteArray(), "x:")
        << QByteArray()
        << QByteArray("<si><t>生产部</t></si><si><t>2026-11-05</t></si><si><t>08:30:00</t></si>") << plain
        << false;
    // Cells without r take the next column in order, A4 to D4, so <c/> falls in E and F4 only
    // carries a style; both empty cells leave their fields empty, giving `plain`.
    QTest::newRow("cells self-closed and without a reference")
        << worksheet("<row r=\"4\"><c t=\"inlineStr\"><is><t>张三</t></is></c><c t=\"s\"><v>0</v></c>"
                     "<c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c/><c r=\"F4\" s=\"1\"/></row>")
        << QByteArray()
        << QByteArray("<si><t>生产部</t></si><si><t>2026-11-05</t></si><si><t>08:30:00</t></si>") << plain
        << false;
    // Inline and shared rich text: the <t> of every run is joined ("张" + "三"), while run
    // properties and the phonetic <rPh> text are left out.
    QTest::newRow("rich text and phonetic readings")
        << worksheet(
               "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><r><rPr><b/><sz val=\"11\"/></rPr><t>张</t></r>"
               "<r><t xml:space=\"preserve\">三</t></r><rPh sb=\"0\" eb=\"1\"><t>zhang</t></rPh>"
               "<phoneticPr fontId=\"1\"/></is></c>" +
               rest + "<c r=\"E4\" t=\"s\"><v>0</v></c></row>")
        << QByteArray()
        << QByteArray("<si><r><t>外</t></r><r><rPr><i/></rPr><t>出</t></r><rPh><t>wai</t></rPh></si>")
        << with(4, QStringLiteral("外出")) << false;
    // Raw CR LF and a lone CR both become LF by XML line-end handling, but the &#13; reference
    // keeps its CR: "a\r\nb\rc&#13;d" reads as "a\nb\nc\rd".
    QTest::newRow("line ends") << worksheet("<row r=\"4\">" + cell("A4", "张三") + rest +
                                            cell("E4", "a\r\nb\rc&#13;d") + "</row>")
                               << QByteArray() << QByteArray() << with(4, QStringLiteral("a\nb\nc\rd"))
                               << false;
    // A t="str" formula cell yields its cached <v>, not the <f> text, and the _x000D_ escape in it
    // becomes a CR.
    QTest::newRow("numbers, formulas and escapes")
        << worksheet("<row r=\"4\">" + cell("A4", "张三") + rest +
                     "<c r=\"E4\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>a_x000D_b</v></c></row>")
        << QByteArray() << QByteArray() << with(4, QStringLiteral("a\rb")) << false;
    // The comment holding "</sheetData>" must not end the cell data early; the r:id hyperlink on
    // F4 resolves through rId7 to the external target, whose &amp; the relationships XML turns
    // back into '&', and the location-only hyperlink over F3:F4 must not take its place.
    QTest::newRow("hyperlinks after the cell data")
        << worksheet("<row r=\"4\">" + cell("A4", "张三") + rest + cell("F4", "查看图片") + "</row>",
                     "<!-- </sheetData> in a comment --><mergeCells count=\"1\"><mergeCell "
                     "ref=\"H1:I1\"/></mergeCells>"
                     "<hyperlinks><hyperlink display=\"x\" r:id=\"rId7\" ref=\"F4\"/>"
                     "<hyperlink ref=\"F3:F4\" location=\"'其他'!A1\"/></hyperlinks>")
        << hyperlinkRelationship("rId7", "https://img.example.com/a.jpg?x=1&amp;y=2") << QByteArray()
        << with(5, QStringLiteral("https://img.example.com/a.jpg?x=1&y=2")) << false;
    // The extLst inside the row holds an A4 cell with value 9 that must be skipped; E4 has no t,
    // so its cached value "2" is used and its <f> and empty extLst are ignored.
    QTest::newRow("elements the reader does not know")
        << worksheet("<row r=\"4\"><extLst><ext uri=\"{1}\"><c r=\"A4\"><v>9</v></c></ext></extLst>" +
                     cell("A4", "张三") + rest + "<c r=\"E4\"><f>1+1</f><v>2</v><extLst/></c></row>")
        << QByteArray() << QByteArray() << with(4, QStringLiteral("2")) << false;

    // Damage in the data row: the row is not handed out and the reader says why.
    QTest::newRow("unknown reference")
        << worksheet("<row r=\"4\">" + cell("A4", "张&nbsp;三") + rest + "</row>") << QByteArray()
        << QByteArray() << QStringList() << true;
    // </is> closes before </t>, so the tags cross.
    QTest::newRow("end tag that does not match")
        << worksheet("<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>张三</is></t></c>" + rest + "</row>")
        << QByteArray() << QByteArray() << QStringList() << true;
    // r=A4 has no quotes, which XML does not allow.
    QTest::newRow("attribute without quotes")
        << worksheet("<row r=\"4\"><c r=A4 t=\"inlineStr\"><is><t>张三</t></is></c>" + rest + "</row>")
        << QByteArray() << QByteArray() << QStringList() << true;
    // Row 4 stays whole and is still handed out as `plain`; the text after it opens row 5 and
    // breaks off inside <c r=, so the next read must stop with damage.
    QTest::newRow("cut inside a tag")
        << QByteArray(worksheet("<row r=\"4\">" + cell("A4", "张三") + rest + "</row>"))
               .replace("</row></sheetData>", "</row><row r=\"5\"><c r=")
        << QByteArray() << QByteArray() << plain << true;
}

// Writes the package to a temporary file and reads it; open() and checkHeader() must pass in every
// case, because the damage lies only in row 4 or below.
void TestWorksheetXml::readsRow()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, sheetRelationships);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QStringList, fields);
    QFETCH(bool, damaged);

    // The directory and the file in it are removed when `dir` goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package(sheet, sheetRelationships, sharedStrings));
    // Closing flushes the bytes to disk before the reader opens the same path.
    file.close();

    CheckInSheet reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorMessage()));
    QVERIFY2(reader.checkHeader(), qPrintable(reader.errorMessage()));
    CheckInRow row;
    // An empty `fields` list marks a damaged row 4, which must not be handed out at all.
    if (!fields.isEmpty()) {
        QVERIFY(reader.nextRow(row));
        // The header sits in row 3, so the only data row must report sheet row 4.
        QCOMPARE(row.sheetRow, 4);
        QCOMPARE((QStringList{row.name, row.department, row.date, row.time, row.remark, row.photoLinks[0]}),
                 fields);
    }
    // After the data row nothing more may come; damaged() then tells a clean end from a stop
    // caused by damage.
    QVERIFY(!reader.nextRow(row));
    QCOMPARE(reader.damaged(), damaged);
}

// Rows numbered past the last row a worksheet holds come from a damaged or
// foreign file: the reader counts up to the last row and says why it stops.
void TestWorksheetXml::stopsPastLastRow()
{
    // Rows 4 to 1,048,577, numbered by their place.
    const QByteArray sheet = worksheet(QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(1048574));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each row's one cell is shared string 0, so every row carries a name.
    file.write(package(sheet, QByteArray(), QByteArray("<si><t>张三</t></si>")));
    file.close();

    CheckInSheet reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorMessage()));
    QVERIFY2(reader.checkHeader(), qPrintable(reader.errorMessage()));
    CheckInRow row;
    int count = 0;
    while (reader.nextRow(row))
        ++count;
    // Rows without r are numbered 4, 5, 6 and so on; rows 4 to 1048576 make 1048573 rows, and row
    // 1048577 is refused.
    QCOMPARE(count, 1048576 - 3);
    QVERIFY(reader.damaged());
    // The message must name 1048576, the highest row a worksheet can hold.
    QVERIFY2(reader.errorMessage().contains(QStringLiteral("1048576")), qPrintable(reader.errorMessage()));
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestWorksheetXml)
#include "tst_worksheet_xml.moc"
