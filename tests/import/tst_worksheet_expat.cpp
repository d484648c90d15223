// The sheet reader against expat: variants of one check-in sheet, valid and
// damaged in the forms writers produce and XML refuses, are read by the
// reader and by a plain expat reading of the same parts, and must give the
// same rows, the same damage or the same refusal.
//
// generatedVariants() writes a few hundred variants from a new seed on every
// run (the seed is printed) with the generator of sheet_variants.cpp: our
// test rows in every form it knows, one kind of variation alone or several
// together, about one in five damaged. A failing seed is read again with
//     PELVANTI_VARIANT_SEED=<seed> build/tests/import/tst_worksheet_expat generatedVariants
// and one variant of it alone with PELVANTI_VARIANT_FIRST=<n> PELVANTI_VARIANT_COUNT=1;
// PELVANTI_VARIANT_DUMP=<folder> writes the parts of every variant that
// differs there. The long run, before any change to the reader lands
// (5,000 variants over five seeds, a few minutes; src/import/README.md):
//     PELVANTI_VARIANT_SEED=1,2,3,4,5 PELVANTI_VARIANT_COUNT=1000 tst_worksheet_expat generatedVariants
#include "check_in_sheet.h"
#include "check_in_template.h"
#include "sheet_variants.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>

using SheetVariants::Reading;
using SheetVariants::Sheet;

namespace {

// Default namespace of the worksheet and shared-strings parts; every element the reader matches in
// the base sheet lives in it unless a variant rebinds a prefix to it.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Bound to the prefix r for the r:id attribute of each hyperlink, and also the stem of the Type
// value of each sheet relationship, which appends /hyperlink.
const QByteArray kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Root namespace of the relationships part, separate from the two above so that a variant touching
// one of them leaves this part unchanged.
const QByteArray kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";

// Builds row 3, the header row: eleven inline-string cells in columns A to K, one per title, so
// the reader's header check meets every expected column before the data rows.
QByteArray headerRow()
{
    // Eleven titles, matched to the loop bound of 11 and to 'A' + i, which runs from A for i = 0
    // to K for i = 10.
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
    // Each Sheet field holds one part's text as bytes; sameAsExpat edits those bytes directly.
    Sheet sheet;
    // Writes one data row with cells A, B, C, D and F only: column E (the remark) is left out, B
    // is a shared-string index, and F holds the link text the hyperlinks point from. Example:
    // row(5, name, 1, "08:31:00") gives cells A5 to F5 with B5 holding <v>1</v>.
    const auto row = [](int number, const QByteArray &name, int department, const QByteArray &time) {
        const QByteArray n = QByteArray::number(number);
        return "<row r=\"" + n + "\" spans=\"1:11\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + name +
               "</t></is></c><c r=\"B" + n + "\" t=\"s\"><v>" + QByteArray::number(department) +
               "</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>2026-11-05</t></is></c><c r=\"D" + n +
               "\" t=\"inlineStr\"><is><t>" + time + "</t></is></c><c r=\"F" + n +
               "\" t=\"inlineStr\"><is><t>查看图片</t></is></c></row>";
    };
    // The dimension ref A1:K6 covers the header on row 3 and data on rows 4 to 6; the hyperlinks
    // come after sheetData, so a reader that stops at damage inside the cell data never reaches
    // them.
    sheet.worksheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
                      kMain + "\" xmlns:r=\"" + kRelationships + "\"><dimension ref=\"A1:K6\"/><sheetData>" +
                      headerRow() + row(4, "张三", 0, "08:30:00") + row(5, "李四", 1, "08:31:00") +
                      row(6, "王五", 0, "18:00:00") +
                      "</sheetData><hyperlinks><hyperlink ref=\"F4\" r:id=\"rId1\"/>"
                      "<hyperlink ref=\"F6\" r:id=\"rId2\"/></hyperlinks></worksheet>";
    // rId1 and rId2 are the ids used by the hyperlinks on F4 and F6; their Targets are the photo
    // links expected in those rows.
    sheet.sheetRelationships =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"" + kPackageRelationships +
        "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
        "/hyperlink\" Target=\"https://img.example.com/a.jpg\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId2\" Type=\"" +
        kRelationships +
        "/hyperlink\" Target=\"https://img.example.com/b.jpg\" TargetMode=\"External\"/>"
        "</Relationships>";
    // Index 0 is a plain string; index 1 is split across two rich-text runs and carries a phonetic
    // rPh element, so row 5 exercises run joining in a shared string.
    sheet.sharedStrings =
        "<?xml version=\"1.0\"?><sst xmlns=\"" + kMain +
        "\"><si><t>生产部</t></si><si><r><t>质</t></r><r><t>检部</t></r><rPh><t>zhi</t></rPh></si></sst>";
    return sheet;
}

// Chooses which Sheet field a table row edits; Utf16Worksheet edits the worksheet text and then
// re-encodes it as UTF-16 before reading.
enum class PartName { Worksheet, Relationships, Strings, Utf16Worksheet };

} // namespace

// Each private slot is one QTest test function; a slot with a _data partner runs once per row that
// partner adds.
class TestWorksheetExpat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsExpat_data();
    void sameAsExpat();
    void generatedVariants();
    void otherWritersSheets_data();
    void otherWritersSheets();
};

void TestWorksheetExpat::sameAsExpat_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<QByteArrayList>("from"); // every occurrence of each text is replaced
    QTest::addColumn<QByteArrayList>("to");
    QTest::addColumn<QString>("expected"); // valid, damaged or refused

    // Wraps a single replacement in one-element lists; rows that need several replacements call
    // QTest::newRow directly with longer lists.
    const auto add = [](const char *name, PartName part, const QByteArray &from, const QByteArray &to,
                        const char *expected) {
        QTest::newRow(name) << int(part) << QByteArrayList{from} << QByteArrayList{to}
                            << QString::fromLatin1(expected);
    };
    // Short alias used by most rows, which damage only the worksheet.
    const PartName sheet = PartName::Worksheet;

    // Valid forms.
    add("unchanged", sheet, "", "", "valid");
    add("long character reference", sheet, "<t>张三</t>", "<t>&#x00000005F20;&#00000000000019977;</t>",
        "valid");
    add("end tag in a comment after the cell data", sheet, "</sheetData>",
        "</sheetData><!-- </sheetData> --><?note </sheetData>?>", "valid");
    add("end tag in CDATA in the cell data", sheet, "<t>王五</t>", "<t>王<![CDATA[</sheetData>]]>五</t>",
        "valid");
    add("attribute values normalised", PartName::Relationships, "Target=\"https://img.example.com/a.jpg\"",
        "Target=\"https://img.example.com/\ta\r\n.jpg\n\"", "valid");
    add("namespace declarations", sheet, "<row r=\"5\" spans=\"1:11\">",
        "<row xmlns:r=\"urn:x\" r=\"5\" spans=\"1:11\">", "valid");
    add("namespace declaration named like an attribute", sheet, "<hyperlink ref=\"F4\" r:id=\"rId1\"/>",
        "<hyperlink xmlns:id=\"urn:x\" ref=\"F4\" r:id=\"rId1\"/>", "valid");
    QTest::newRow("prefixed elements")
        << int(sheet) << QByteArrayList{"<worksheet ", "<row ", "</row>", "<c ", "</c>", "<v>", "</v>"}
        << QByteArrayList{"<worksheet xmlns:x=\"" + kMain + "\" ",
                          "<x:row ",
                          "</x:row>",
                          "<x:c ",
                          "</x:c>",
                          "<x:v>",
                          "</x:v>"}
        << QStringLiteral("valid");
    add("whitespace and comments between cells", sheet, "</c><c r=\"B5\"", "</c>\n  <!-- x -->\t<c r=\"B5\"",
        "valid");
    // Dropping r from B5 leaves its place to be implied by the position after A5.
    add("implied positions", sheet, "<c r=\"B5\" t=\"s\">", "<c t=\"s\">", "valid");
    add("references in attributes", sheet, "<c r=\"D5\" t=\"inlineStr\">",
        "<c r=\"&#x44;5\" t='inline&#83;tr'>", "valid");
    add("character references in a value", sheet, "<v>1</v>", "<v>&#x31;</v>", "valid");
    add("UTF-16", PartName::Utf16Worksheet, "", "", "valid");
    QTest::newRow("references in two cells of a row")
        << int(sheet) << QByteArrayList{"<t>张三</t>", "<t>08:30:00</t>"}
        << QByteArrayList{"<t>&#x5F20;三</t>", "<t>08&#58;30:00</t>"} << QStringLiteral("valid");
    QTest::newRow("runs in two cells of a row")
        << int(sheet) << QByteArrayList{"<t>李四</t>", "<t>08:31:00</t>"}
        << QByteArrayList{"<r><t>李</t></r><r><t>四</t></r>", "<r><t>08:31</t></r><r><t>:00</t></r>"}
        << QStringLiteral("valid");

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
    add("undefined entity in UTF-16", PartName::Utf16Worksheet, "<t>李四</t>", "<t>李&nbsp;四</t>",
        "damaged");

    // Damage in the parts beside the cell data refuses the file.
    add("undefined entity in a relationship", PartName::Relationships, "/a.jpg", "/a&nbsp;.jpg", "refused");
    add("duplicated attribute in a relationship", PartName::Relationships, "Id=\"rId2\"",
        "Id=\"rId2\" Id=\"rId3\"", "refused");
    add("invalid UTF-8 in a shared string", PartName::Strings, "<t>生产部</t>", "<t>生产\xFF</t>", "refused");
    add("control character in a shared string", PartName::Strings, "<t>生产部</t>", "<t>生\x02产部</t>",
        "refused");
    add("double hyphen in a comment of the strings", PartName::Strings, "<si>", "<!-- -- --><si>", "refused");
    add("damage among the hyperlinks", sheet, "<hyperlink ref=\"F6\"", "<hyperlink ref=\"F6\" ref=\"F5\"",
        "refused");
    add("text after the root element", sheet, "</worksheet>", "</worksheet>x", "refused");
    add("element around the cell data left open", sheet, "<dimension", "<a><dimension", "refused");
}

void TestWorksheetExpat::sameAsExpat()
{
    QFETCH(int, part);
    QFETCH(QByteArrayList, from);
    QFETCH(QByteArrayList, to);
    QFETCH(QString, expected);

    Sheet sheet = baseSheet();
    const bool utf16 = part == int(PartName::Utf16Worksheet);
    // A reference into the chosen part, so the replacements below change the Sheet that both
    // readers are given.
    QByteArray &text = part == int(PartName::Worksheet) || utf16 ? sheet.worksheet
                       : part == int(PartName::Relationships)    ? sheet.sheetRelationships
                                                                 : sheet.sharedStrings;
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (from[i].isEmpty())
            continue;
        // A from text that is missing from the base sheet fails the row here; without this check a
        // stale row would silently test the unchanged sheet.
        QVERIFY2(text.contains(from[i]), from[i].constData());
        // QByteArray::replace swaps every occurrence, so "</sheetData>" and similar texts are
        // changed wherever they appear.
        text.replace(from[i], to[i]);
    }
    // The declaration is rewritten to name UTF-16; the bytes are then the FF FE byte order mark
    // followed by the code units of the QString as they sit in memory.
    if (utf16) {
        const QString utf16Text =
            QString::fromUtf8(text.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\""));
        text = QByteArray("\xFF\xFE", 2) +
               QByteArray(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);
    }

    // The expat reading is the reference; the variant's own outcome is taken from it, not from the
    // expected column alone.
    const Reading reference = SheetVariants::readWithExpat(sheet);
    Reading reading = SheetVariants::readWithReader(sheet);
    // On damage the reader still reads the hyperlinks that follow the cell data, so row 4 keeps
    // its link while the expat reading, which stops at the damage, does not; the link is checked
    // and then cleared so the rows compare equal.
    if (reading.damaged && !reading.rows.isEmpty()) {
        // The links after the cell data stay known to the rows read.
        QCOMPARE(reading.rows[0][5], QStringLiteral("https://img.example.com/a.jpg"));
        reading.rows[0][5].clear();
    }
    // The variant is what it claims to be.
    QCOMPARE(reference.refused   ? QStringLiteral("refused")
             : reference.damaged ? QStringLiteral("damaged")
                                 : QStringLiteral("valid"),
             expected);
    QCOMPARE(reading.refused, reference.refused);
    QCOMPARE(reading.damaged, reference.damaged);
    QCOMPARE(reading.rows, reference.rows);
    // Valid edits leave rows 4 to 6 readable; damaged ones stop after row 4.
    if (expected == QLatin1String("valid"))
        QCOMPARE(reading.rows.size(), 3);
    if (expected == QLatin1String("damaged"))
        QCOMPARE(reading.rows.size(), 1);
}

namespace {

// One number per variant from the run's seed and the variant's place.
quint64 variantSeed(quint64 seed, int index)
{
    // Adds the run's seed to index + 1 times a constant, then mixes twice with a shift, xor and
    // multiply, and once more with a shift and xor. The result depends only on seed and index, so
    // one variant can be regenerated alone with PELVANTI_VARIANT_FIRST; the + 1 keeps index 0 from
    // leaving the seed unchanged.
    quint64 z = seed + 0x9E3779B97F4A7C15ull * quint64(index + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Returns fallback when the variable is unset or is not an integer; an explicit 0 is kept, so
// PELVANTI_VARIANT_COUNT=0 runs no variants.
int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

void TestWorksheetExpat::generatedVariants()
{
    QList<quint64> seeds;
    // Comma-separated seeds; blank entries are skipped, and an entry that does not parse as a
    // number becomes seed 0 through toULongLong.
    for (const QByteArray &seed : qgetenv("PELVANTI_VARIANT_SEED").split(',')) {
        if (!seed.trimmed().isEmpty())
            seeds.append(seed.trimmed().toULongLong());
    }
    // Without a seed in the environment, one random 32-bit seed is drawn; it is printed below so
    // the run can be repeated.
    if (seeds.isEmpty())
        seeds.append(QRandomGenerator::system()->generate());
    const int first = environmentNumber("PELVANTI_VARIANT_FIRST", 0);
    const int count = environmentNumber("PELVANTI_VARIANT_COUNT", 300);
    const QString dumpFolder = qEnvironmentVariable("PELVANTI_VARIANT_DUMP");

    int total = 0;
    int differing = 0;
    int generatorFaults = 0;
    int damagedTotal = 0;
    int damageNotTaken = 0;
    // std::map keeps the keys sorted, so the per-kind lines print in the same order on every run.
    std::map<QString, std::pair<int, int>> byKinds; // variants, differing
    // Holds at most ten messages, shared between generator faults and differences, so a bad run
    // does not flood the log.
    QStringList shown;
    for (const quint64 seed : seeds) {
        qInfo("variants: seed %llu, variants %d to %d (PELVANTI_VARIANT_SEED=%llu reads them again)", seed,
              first, first + count - 1, seed);
        for (int index = first; index < first + count; ++index) {
            const SheetVariants::Variant variant = SheetVariants::generate(variantSeed(seed, index));
            const Reading reference = SheetVariants::readWithExpat(variant.sheet);
            Reading reading = SheetVariants::readWithReader(variant.sheet);
            Reading expected = reference;
            ++total;
            // A bool adds as 0 or 1.
            damagedTotal += variant.damaged;
            const QString where =
                QStringLiteral("seed %1 variant %2 (%3%4)")
                    .arg(seed)
                    .arg(index)
                    .arg(SheetVariants::kindNames(variant.kinds),
                         variant.damaged ? QStringLiteral(", damaged: ") + variant.damage : QString());
            // The generator writes what it means: a valid variant reads as its
            // rows. Now and then an insertion meant as damage lands where XML
            // allows it (expat reads the part whole): that variant is still
            // compared, as valid, and counted apart.
            const bool damageTaken = reference.refused || reference.incomplete;
            // Counted for the summary only; such a variant is still compared and cannot fail the
            // run by itself.
            if (variant.damaged && !damageTaken)
                ++damageNotTaken;
            // Only undamaged variants are checked against the generator: expat must read them as
            // valid and give exactly the rows the generator meant.
            const bool generatorOk = variant.damaged || (reference.outcome() == QLatin1String("valid") &&
                                                         reference.rows == variant.rows);
            if (!generatorOk) {
                ++generatorFaults;
                if (shown.size() < 10)
                    shown.append(QStringLiteral("generator fault at %1: expat reads\n%2")
                                     .arg(where, reference.describe()));
                // A generator fault is not compared with the reader, so it never counts as a
                // difference too.
                continue;
            }
            if (reading.damaged || expected.damaged || expected.incomplete) {
                // Rows before damage keep their links in the reader, which
                // reads on after the cell data; expat stops at the damage.
                for (QStringList &row : reading.rows)
                    row[5].clear();
            }
            const bool same = reading.refused == expected.refused && reading.damaged == expected.damaged &&
                              reading.rows == expected.rows;
            const QString kindKey =
                variant.damaged ? QStringLiteral("damaged") : SheetVariants::kindNames(variant.kinds);
            // The variant kinds form a bit set: more than one bit on an undamaged variant files it
            // under combined, and every damaged variant goes under damaged whatever its kinds.
            auto &tally =
                byKinds[std::popcount(variant.kinds) > 1 && !variant.damaged ? QStringLiteral("combined")
                                                                             : kindKey];
            ++tally.first;
            if (same)
                continue;
            ++differing;
            ++tally.second;
            if (shown.size() < 10)
                shown.append(QStringLiteral("%1\n expat:  %2\n reader: %3")
                                 .arg(where, expected.describe(), reading.describe()));
            if (!dumpFolder.isEmpty()) {
                // One folder per differing variant, named seed_index, such as 7_42 for seed 7 and
                // variant 42; mkpath creates missing parent folders.
                const QString folder =
                    QDir(dumpFolder).filePath(QStringLiteral("%1_%2").arg(seed).arg(index));
                QDir().mkpath(folder);
                const auto write = [&folder](const char *name, const QByteArray &bytes) {
                    QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
                    // A file that cannot be opened is skipped without failing the test.
                    if (file.open(QIODevice::WriteOnly))
                        file.write(bytes);
                };
                write("sheet1.xml", variant.sheet.worksheet);
                write("sharedStrings.xml", variant.sheet.sharedStrings);
                write("sheet1.xml.rels", variant.sheet.sheetRelationships);
                write("sheet.xlsx", SheetVariants::package(variant.sheet));
            }
        }
    }
    for (const QString &text : shown)
        qInfo().noquote() << text;
    for (const auto &[kinds, tally] : byKinds)
        qInfo().noquote()
            << QStringLiteral("  %1: %2 variants, %3 differ").arg(kinds).arg(tally.first).arg(tally.second);
    // Each arg fills the lowest placeholder number still present, so the fifth value,
    // damageNotTaken, lands in %5 even though %5 sits second in the text.
    const QString summary =
        QStringLiteral("%1 variants (%2 damaged, %5 of them read whole by expat): %3 differ from expat, "
                       "%4 generator faults")
            .arg(total)
            .arg(damagedTotal)
            .arg(differing)
            .arg(generatorFaults)
            .arg(damageNotTaken);
    qInfo().noquote() << summary;
    // Damage that expat read whole does not fail the run; only differences and generator faults
    // do.
    QVERIFY2(differing == 0 && generatorFaults == 0, qPrintable(summary));
}

namespace {

// Every field of the first `limit` data rows, the photo links included.
QList<QStringList> fullRows(const QString &path, int limit, QString &error)
{
    QList<QStringList> rows;
    // Sheet errors end up in error only: a failed open or header check returns no rows, and damage
    // keeps the rows read before it.
    CheckInSheet sheet;
    if (!sheet.open(path) || !sheet.checkHeader()) {
        error = sheet.errorMessage();
        return rows;
    }
    CheckInRow row;
    while (rows.size() < limit && sheet.nextRow(row)) {
        // Order of fields: sheet row number, name, department, date, time, remark, then one field
        // per photo link, so rows with more links are longer.
        QStringList fields{
            QString::number(row.sheetRow), row.name, row.department, row.date, row.time, row.remark};
        for (const QString &link : row.photoLinks)
            fields.append(link);
        rows.append(fields);
    }
    // Set only on damage; error is never cleared, so the caller must pass an empty string to tell
    // success from failure.
    if (sheet.damaged())
        error = sheet.errorMessage();
    return rows;
}

} // namespace

// The first rows of the example sheet as other programs save them
// (tools/make_golden_sheets.py) read as the example sheet itself does.
void TestWorksheetExpat::otherWritersSheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("LibreOffice Calc") << QStringLiteral("template_libreoffice.xlsx");
    QTest::newRow("openpyxl, inline strings with references") << QStringLiteral("template_openpyxl.xlsx");
    QTest::newRow("rich-text runs in the names") << QStringLiteral("template_rich_names.xlsx");
}

void TestWorksheetExpat::otherWritersSheets()
{
    QFETCH(QString, file);
    // The template bytes are written to a file in a temporary folder so that CheckInSheet can open
    // them by path like any saved sheet; the folder is removed when the test ends.
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("template.xls"));
    QFile templateFile(templatePath);
    QVERIFY(templateFile.open(QIODevice::WriteOnly));
    templateFile.write(checkInTemplateBytes());
    templateFile.close();

    QString error;
    // Reads every row of the saved sheet, with no limit.
    const QList<QStringList> golden = fullRows(testDataPath(QStringLiteral("sheets/golden/") + file),
                                               std::numeric_limits<int>::max(), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Each saved sheet must give 24 data rows; a file that gives fewer fails here instead of
    // passing against an equally short reading of the template.
    QCOMPARE(golden.size(), 24);
    // error is still empty at this point because the check above passed, so any text it holds
    // after this call comes from the template reading.
    const QList<QStringList> expected = fullRows(templatePath, int(golden.size()), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(golden, expected);
}

// Runs the tests with a core application only, since no test needs a window.
QTEST_GUILESS_MAIN(TestWorksheetExpat)
#include "tst_worksheet_expat.moc"
