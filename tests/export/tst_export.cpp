/*
 * Tests exporting a statistics run into a pay workbook, a calendar workbook and a statistics file,
 * and correcting single counts later through a StatisticsFileSession that writes them back. init
 * runs a small sheet with one normal and one overnight department, then builds an ExportRun on the
 * run's records, summary and remarks; exportAll drives it with a fixed choice of departments. Rule
 * code such as PayFormulas, ExportRules, DepartmentRecords, sheet naming and FormulaSheet is
 * tested against numbers worked out by hand. WorkbookCellEditor is also tested on zip packages
 * written by hand through writeZip. Edits follow the program's order: set the new text in the
 * session's table, call applyEdit with the old and new texts, then call writeBack, which is the
 * only step that writes the files. Checks that need an outside spreadsheet program are skipped
 * when SpreadsheetCheck finds none.
 */
#include "attendance_settings.h"
#include "calendar_workbook.h"
#include "department_records.h"
#include "export_run.h"
#include "file_io.h"
#include "gbk_text.h"
#include "narrow_path.h"
#include "pay_workbook.h"
#include "recording_feedback.h"
#include "sheet_builder.h"
#include "sheet_formulas.h"
#include "spreadsheet_check.h"
#include "statistics_file.h"
#include "statistics_file_edit.h"
#include "statistics_run.h"
#include "workbook_cell_edit.h"
#include "zip_entries.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

const QString kProduction = QStringLiteral("生产部");
const QString kGuards = QStringLiteral("保安部"); // in overnight list 1

// Writes a zip package holding the given entry names and bytes, replacing any file already at
// path. On any failure the half-built archive is discarded and false is returned.
bool writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    int error = 0;
    zip_t *zip = zip_open(NarrowPath::zipName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, bytes] : entries) {
        // With freep 0, libzip reads from the caller's buffer when zip_close runs and never frees
        // it, so the bytes must stay alive until the close; the entries reference passed in is
        // held through the whole call.
        zip_source_t *source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // ZIP_FL_OVERWRITE lets a later entry with the same name replace an earlier one instead of
        // failing.
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
            // zip_discard closes the archive without writing anything.
            zip_discard(zip);
            return false;
        }
    }
    // Only a successful close actually writes the package to disk.
    return zip_close(zip) == 0;
}

// A workbook as other programs write it: prefixed element names, a shared
// string with rich runs and a phonetic hint, an empty row element, cells
// without a reference, a second sheet that must stay as it is.
bool writeForeignWorkbook(const QString &path)
{
    const QByteArray ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // The sheet list names 其他 first, so the department sheet has index 1, and the two sheet
    // targets use an absolute and a relative path. Shared string 0 is split into two runs plus a
    // phonetic run, while string 1 is plain. In a.xml, row 3 holds a cell with no reference in
    // column B, then D3 and a formula cell N3 = B3*2. Row 4 holds an empty styled C4, and row 5 is
    // an empty self-closed row.
    return writeZip(
        path,
        {{QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>"},
         {QStringLiteral("_rels/.rels"),
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>"},
         {QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><x:workbook " + ns + "><x:sheets>"
          "<x:sheet name=\"其他\" sheetId=\"2\" r:id=\"rId2\"/>"
          "<x:sheet name=\"生产部\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/a.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/b.xml\"/>"
          "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
          "</Relationships>"},
         {QStringLiteral("xl/sharedStrings.xml"),
          "<?xml version=\"1.0\"?><x:sst " + ns + "><x:si><x:r><x:t>张</x:t></x:r><x:r><x:t xml:space=\"preserve\">  三</x:t></x:r>"
          "<x:rPh sb=\"0\" eb=\"1\"><x:t>zhang</x:t></x:rPh></x:si><x:si><x:t>李  四</x:t></x:si></x:sst>"},
         {QStringLiteral("xl/worksheets/a.xml"),
          "<?xml version=\"1.0\"?><x:worksheet " + ns + "><x:sheetData>"
          "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>标题</x:t></x:is></x:c></x:row>"
          "<x:row r=\"3\"><x:c r=\"A3\" t=\"s\" s=\"4\"><x:v>0</x:v></x:c><x:c s=\"4\"><x:v>1</x:v></x:c>"
          "<x:c r=\"D3\" s=\"5\"><x:v>2</x:v></x:c><x:c r=\"N3\" s=\"6\"><x:f>B3*2</x:f><x:v>2</x:v></x:c></x:row>"
          "<x:row r=\"4\"><x:c r=\"A4\" t=\"s\"><x:v>1</x:v></x:c><x:c r=\"C4\" s=\"7\"/></x:row>"
          "<x:row r=\"5\" spans=\"1:3\" /></x:sheetData></x:worksheet>"},
         {QStringLiteral("xl/worksheets/b.xml"),
          "<?xml version=\"1.0\"?><x:worksheet " + ns + "><x:sheetData><x:row r=\"3\"><x:c r=\"A3\" t=\"s\"><x:v>0</x:v></x:c>"
          "</x:row></x:sheetData></x:worksheet>"}});
}

// A one-sheet workbook "生产部" with the given rows, its recalculate-on-load
// mark switched off.
bool writeOneSheetWorkbook(const QString &path, const QByteArray &rows)
{
    // Elements here use the default namespace, without a prefix.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // workbook.xml carries a calcPr with calcId 1 and fullCalcOnLoad 0, which
    // formulaValuesFollowAnEdit checks after a save.
    return writeZip(
        path,
        {{QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>"},
         {QStringLiteral("_rels/.rels"),
          "<?xml version=\"1.0\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>"},
         {QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><workbook " + ns +
              "><sheets><sheet name=\"生产部\" sheetId=\"1\" r:id=\"rId1\"/>"
              "</sheets><calcPr calcId=\"1\" fullCalcOnLoad=\"0\"/></workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/>"
          "</Relationships>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"}});
}

// Maps 1 to A and 14 to N; it only produces single letters, so it covers columns 1 to 26.
QString columnLetter(int column)
{
    return QString(QLatin1Char(char('A' + column - 1)));
}

} // namespace

// Fixture shared by all export tests; init rebuilds the run and the exporter before each test.
class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void payFormulas_data();
    void payFormulas();
    void standardDay_data();
    void standardDay();
    void formulaValues_data();
    void formulaValues();
    void workingDays_data();
    void workingDays();
    void departmentList_data();
    void departmentList();
    void recordsSplitIntoValues();
    void sheetNames_data();
    void sheetNames();

    void workbookHoldsTheRecords();
    void exportReplacesTheFolder();
    void noDepartmentChosenChangesNothing();
    void editChangesExactlyOneCell();
    void refusedEditsChangeNothing_data();
    void refusedEditsChangeNothing();
    void workbookPickedByHand();
    void departmentWorkbookServesOnlyItsDepartment();
    void damagedStatisticsFileKeepsTheSession();
    void cellEditsOfForeignSheets_data();
    void cellEditsOfForeignSheets();
    void formulaSheet_data();
    void formulaSheet();
    void formulaValuesFollowAnEdit_data();
    void formulaValuesFollowAnEdit();
    void spreadsheetProgramAgreesWithStoredValues_data();
    void spreadsheetProgramAgreesWithStoredValues();
    void calendarWorkbookShowsTheMarks();
    void payShowsTwoDecimals();
    void twoThousandPersonsExportedReopenedAndEdited();

private:
    // Runs the export into the out folder, with a chooser that returns departments whatever list
    // it is offered.
    bool exportAll(const QStringList &departments);

    // Recreated per test; cleanup deletes it after the exporter and the run that were built on its
    // paths.
    QTemporaryDir *m_dir = nullptr;
    AttendanceSettings m_settings;
    RecordingFeedback m_feedback;
    std::unique_ptr<StatisticsRun> m_run;
    // Built from m_run's records, summary and remarks, so cleanup resets it before m_run.
    std::unique_ptr<ExportRun> m_export;
};

void TestExport::init()
{
    m_feedback = RecordingFeedback(); // no answers left over from another test
    m_dir = new QTemporaryDir;
    const QString sheet = m_dir->filePath(QStringLiteral("sheet.xlsx"));
    const auto row = [](const QString &name, const QString &department, const QString &date, const QString &time) {
        return SheetRow{name, department, date, time};
    };
    // The production department gets three persons, one of whom checks in and out on the same day;
    // the guards department gets one person.
    QVERIFY(writeCheckInSheet(sheet, {
                                         row(QStringLiteral("张三"), kProduction, QStringLiteral("2026-11-02"), QStringLiteral("08:30:00")),
                                         row(QStringLiteral("张三"), kProduction, QStringLiteral("2026-11-02"), QStringLiteral("18:30:00")),
                                         row(QStringLiteral("欧阳明月"), kProduction, QStringLiteral("2026-11-02"), QStringLiteral("08:55:00")),
                                         row(QStringLiteral("李四"), kProduction, QStringLiteral("2026-11-03"), QStringLiteral("08:40:00")),
                                         row(QStringLiteral("王五"), kGuards, QStringLiteral("2026-11-02"), QStringLiteral("08:30:00")),
                                     }));
    m_settings = AttendanceSettings();
    m_settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("11-01,11-07,11-08,"));
    m_settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    m_settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    // The period ends on day 05 of the set month; together with the weekend list this gives the
    // four working days checked in workbookHoldsTheRecords.
    m_settings.setText(QStringLiteral("签日2"), QStringLiteral("05"));
    // Puts the guards department into overnight list 1, which changes its pay formula and what its
    // column F holds.
    m_settings.setText(QStringLiteral("通宵班编辑框"), kGuards);
    QVERIFY(m_settings.updateMonthLength(m_feedback));
    // Run data goes into a subfolder of its own, apart from the export's out folder.
    m_run = std::make_unique<StatisticsRun>(m_settings, m_feedback, m_dir->filePath(QStringLiteral("data")));
    QVERIFY(m_run->run(sheet));
    // Run messages are dropped so tests see only the feedback from the export and from edits.
    m_feedback.clear();
    m_export = std::make_unique<ExportRun>(m_settings, m_run->records(), m_run->summary(), m_run->remarks(), m_feedback);
}

void TestExport::cleanup()
{
    m_export.reset();
    m_run.reset();
    delete m_dir;
}

bool TestExport::exportAll(const QStringList &departments)
{
    // The chooser ignores the list it is offered and returns the given departments; their order
    // sets the sheet order.
    return m_export->run(m_dir->filePath(QStringLiteral("out")), [&](const QStringList &) { return departments; });
}

void TestExport::payFormulas_data()
{
    QTest::addColumn<QString>("setField");
    QTest::addColumn<QString>("setText");
    QTest::addColumn<bool>("overnight");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("hourly");
    const QString sum = QStringLiteral(
        "B3*025+C3*020+D3*030+E3*100+F3*050+G3*080+H3*050-I3*010-J3*010-K3*025-L3*050+M3");
    // For a normal department the pay is this sum in both branches of an IF. The hourly pay uses
    // O, P and the constant 154 at rate 010.
    QTest::newRow("default rates, row 3")
        << QString() << QString() << false << 3 << QStringLiteral("=IF(%1>0,%1,%1)").arg(sum)
        << QStringLiteral("=(P3+O3-154)*010");
    // For an overnight department, the part of F+G above W (22) is paid at 080, plus H at 050.
    // Otherwise the part of F+G+H above W is paid at 050, and otherwise nothing is paid.
    const QString overnight = QStringLiteral(
        "B7*025+C7*020+D7*030+E7*100+IF(F7+G7-22>0,(F7+G7-22)*080+H7*050,IF(F7+G7+H7-22>0,(F7+G7+H7-22)*050,0))"
        "-I7*010-J7*010-K7*025-L7*050+M7");
    QTest::newRow("overnight department 1, row 7")
        << QString() << QString() << true << 7 << QStringLiteral("=IF(%1>0,%1,%1)").arg(overnight)
        << QStringLiteral("=(P7+O7-154)*010");
    // A changed rate text appears in the formula exactly as typed, leading zero included.
    QTest::newRow("a changed rate goes in as typed")
        << QStringLiteral("时费") << QStringLiteral("015") << false << 3 << QStringLiteral("=IF(%1>0,%1,%1)").arg(sum)
        << QStringLiteral("=(P3+O3-154)*015");
    // A rate that is not a number becomes 0, so B3 is multiplied by 0 instead of by the typed
    // text.
    QTest::newRow("text that is not a number never reaches a formula")
        << QStringLiteral("早费") << QStringLiteral("1+A1") << false << 3
        << QStringLiteral("=IF(%1>0,%1,%1)").arg(QString(sum).replace(QStringLiteral("B3*025"), QStringLiteral("B3*0")))
        << QStringLiteral("=(P3+O3-154)*010");
}

void TestExport::payFormulas()
{
    QFETCH(QString, setField);
    QFETCH(QString, setText);
    QFETCH(bool, overnight);
    QFETCH(int, row);
    QFETCH(QString, pay);
    QFETCH(QString, hourly);
    AttendanceSettings settings;
    if (!setField.isEmpty())
        settings.setText(setField, setText);
    // 22 is the W that the overnight branches compare against.
    const PayFormulas formulas(settings, 22);
    QCOMPARE(formulas.pay(row, overnight), pay);
    QCOMPARE(formulas.hourlyPay(row), hourly);
}

void TestExport::standardDay_data()
{
    QTest::addColumn<QString>("morningEnd");   // 上下时2 上下分2
    QTest::addColumn<QString>("afternoonEnd"); // 下下时2 下下分2
    QTest::addColumn<int>("hours");
    // The default morning and afternoon of 3.5 hours each add up to 7.
    QTest::newRow("defaults: 08:45-12:15 and 15:15-18:45") << QStringLiteral("1215") << QStringLiteral("1845") << 7;
    // An afternoon end half an hour later gives 7.5 hours, which rounds up to 8; one minute less
    // gives 7 h 29 min, which rounds down to 7.
    QTest::newRow("half an hour over rounds up") << QStringLiteral("1215") << QStringLiteral("1915") << 8;
    QTest::newRow("under half an hour rounds down") << QStringLiteral("1215") << QStringLiteral("1914") << 7;
}

void TestExport::standardDay()
{
    QFETCH(QString, morningEnd);
    QFETCH(QString, afternoonEnd);
    QFETCH(int, hours);
    AttendanceSettings settings;
    settings.setText(QStringLiteral("上下时2"), morningEnd.left(2));
    settings.setText(QStringLiteral("上下分2"), morningEnd.mid(2));
    settings.setText(QStringLiteral("下下时2"), afternoonEnd.left(2));
    settings.setText(QStringLiteral("下下分2"), afternoonEnd.mid(2));
    QCOMPARE(PayFormulas::standardDayHours(settings), hours);
}

void TestExport::formulaValues_data()
{
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<bool>("overnight");
    // Counts run B to L in order. For the first row: 2*25 + 1*20 + 0.5*100 + 1*50 + 1.5*50 = 245,
    // less 3*10 + 1*10 + 1*25 + 2*50 = 165, which gives 80.
    QTest::addColumn<double>("pay");
    // Default rates: 25 20 30 100 50 80 50, deductions 10 10 25 50; W = 22.
    QTest::newRow("normal department")
        << QStringList{"2", "1", "0", "0.5", "1", "0", "1.5", "3", "1", "1", "2"} << false
        << (2 * 25.0 + 20 + 0.5 * 100 + 50 + 1.5 * 50 - 30 - 10 - 25 - 100);
    // K = 4 and L = 6 take off 4*25 + 6*50 = 400, and the IF keeps the negative result as it is.
    QTest::newRow("negative pay stays negative") << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "4", "6"}
                                                 << false << -400.0;
    // F+G-22 = 20+4-22 = 2, paid at 2*80, plus H = 1 at 50, which gives 210.
    QTest::newRow("overnight: days beyond W at the overnight rate")
        << QStringList{"0", "0", "0", "0", "20", "4", "1", "0", "0", "0", "0"} << true << (2 * 80.0 + 50);
    // F+G-22 = -1, so the inner branch is used: F+G+H-22 = 2, paid at 2*50 = 100.
    QTest::newRow("overnight: weekend pushes beyond W")
        << QStringList{"0", "0", "0", "0", "20", "1", "3", "0", "0", "0", "0"} << true << (2 * 50.0);
    // F+G-22 = -1 and F+G+H-22 = 0, so the overnight part is 0 and only B = 1 at 25 remains.
    QTest::newRow("overnight: within W pays nothing extra")
        << QStringList{"1", "0", "0", "0", "20", "1", "1", "0", "0", "0", "0"} << true << 25.0;
}

void TestExport::formulaValues()
{
    QFETCH(QStringList, counts);
    QFETCH(bool, overnight);
    QFETCH(double, pay);
    const AttendanceSettings settings;
    const PayFormulas formulas(settings, 22);
    // O is 160 and P is 10.5, so the hourly pay is (10.5 + 160 - 154) * 10 = 165.
    const PayWorkbookPerson person{QStringLiteral("张  三"), counts, QStringLiteral("160"), QStringLiteral("10.5"), {}};
    QCOMPARE(*formulas.payValue(person, overnight), pay);
    QCOMPARE(*formulas.hourlyPayValue(person), (10.5 + 160 - 154) * 10);
    PayWorkbookPerson broken = person;
    // A count that is not a number leaves the pay with no value.
    broken.counts[2] = QStringLiteral("abc");
    QVERIFY(!formulas.payValue(broken, overnight));
}

void TestExport::workingDays_data()
{
    QTest::addColumn<QString>("from"); // MMDD
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("weekends");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<int>("days");
    // 31 days less the four listed weekend days gives 27.
    QTest::newRow("January with four weekend days")
        << QStringLiteral("0101") << QStringLiteral("0131") << QStringLiteral("01-04,01-05,01-11,01-12,") << QString()
        << 27;
    // Days 1 to 10 make 10 days. Weekend days 4 and 5 and holidays 1 and 5 remove only 3 days,
    // because day 5 is both, which gives 7. Holidays carry a year; weekends carry only month and
    // day.
    QTest::newRow("holidays and weekends both count out")
        << QStringLiteral("0101") << QStringLiteral("0110") << QStringLiteral("01-04,01-05,")
        << QStringLiteral("2021-01-01,2021-01-05,") << 7;
    // The last two days of one month and the first two of the next make 4 days; the listed weekend
    // day lies outside that range.
    QTest::newRow("across a month end")
        << QStringLiteral("0130") << QStringLiteral("0202") << QStringLiteral("01-04,") << QString() << 4;
    // An end before the start runs into the next year: 2020-12-16 to
    // 2021-01-15, 31 days less 8 weekend days and New Year's Day.
    QTest::newRow("December period across the year end")
        << QStringLiteral("1216") << QStringLiteral("0115")
        << QStringLiteral("12-19,12-20,\r\n12-26,12-27,\r\n01-02,01-03,\r\n01-09,01-10,") << QStringLiteral("2021-01-01,")
        << 22;
}

void TestExport::workingDays()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, weekends);
    QFETCH(QString, holidays);
    QFETCH(int, days);
    AttendanceSettings settings;
    settings.setText(QStringLiteral("签月1"), from.left(2));
    settings.setText(QStringLiteral("签日1"), from.mid(2));
    settings.setText(QStringLiteral("签月2"), to.left(2));
    settings.setText(QStringLiteral("签日2"), to.mid(2));
    settings.setText(QStringLiteral("周末编辑框"), weekends);
    settings.setText(QStringLiteral("节假日编辑框"), holidays);
    // The month label supplies the year that the month-and-day fields lack.
    QCOMPARE(ExportRules::workingDays(settings, QStringLiteral("2021年01月")), days);
}

void TestExport::departmentList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("departments");
    QTest::newRow("two departments in order")
        << QStringLiteral("*1.销售部*2.其他部门") << QStringList{QStringLiteral("销售部"), QStringLiteral("其他部门")};
    // Only a star followed by a number and a point starts a new name, so points and stars inside
    // names are kept.
    QTest::newRow("names holding dots and stars")
        << QStringLiteral("*1.A.B*2.C*D*3.E") << QStringList{QStringLiteral("A.B"), QStringLiteral("C*D"), QStringLiteral("E")};
    // Two-digit numbers separate names as well.
    QTest::newRow("ten and more")
        << QStringLiteral("*1.a*2.b*3.c*4.d*5.e*6.f*7.g*8.h*9.i*10.j*11.k")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    // An empty list gives no departments.
    QTest::newRow("empty list") << QString() << QStringList();
}

void TestExport::departmentList()
{
    QFETCH(QString, list);
    QFETCH(QStringList, departments);
    QCOMPARE(ExportRules::splitDepartmentList(list), departments);
}

void TestExport::recordsSplitIntoValues()
{
    // Each record is a run of label：value pairs in a fixed order, ending in & and a line break.
    // split returns the name followed by the 13 values.
    const QString text = QStringLiteral(
        "姓名：张  三早班：1中班：0晚班：2节日：0.5深夜班1：0深夜班2：3周末：1.5迟到：4早退：0未签到：1旷工：2白班时长：7.5加班时长：10&\r\n"
        "姓名：欧阳明月早班：0中班：0晚班：0节日：0深夜班1：0深夜班2：0周末：0迟到：0早退：0未签到：0旷工：0白班时长：0加班时长：0&\r\n");
    const QList<QStringList> records = DepartmentRecords::split(text, DepartmentRecords::statisticsLabels());
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0), (QStringList{"张  三", "1", "0", "2", "0.5", "0", "3", "1.5", "4", "0", "1", "2", "7.5", "10"}));
    QCOMPARE(records.at(1).at(DepartmentRecords::Name), QStringLiteral("欧阳明月"));

    // The attendance labels differ after 周末, and the last field keeps its trailing full-width
    // comma.
    const QString attendance = QStringLiteral(
        "姓名：王  五早班：0中班：0晚班：0节日：0深夜班1：0深夜班2：2周末：0天数：18.5备注：(*注：x)上班日期：2026-11-02，&\r\n");
    const QList<QStringList> days = DepartmentRecords::split(attendance, DepartmentRecords::attendanceLabels());
    QCOMPARE(days.size(), 1);
    QCOMPARE(days.at(0).at(DepartmentRecords::AttendanceDayShiftDays), QStringLiteral("18.5"));
    QCOMPARE(days.at(0).constLast(), QStringLiteral("2026-11-02，"));
}

void TestExport::sheetNames_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << kProduction << QStringList() << kProduction;
    // The characters / : [ ] are each replaced by _.
    QTest::newRow("forbidden characters") << QStringLiteral("A/B:C[1]") << QStringList() << QStringLiteral("A_B_C_1_");
    // Names are cut to 31 characters.
    QTest::newRow("too long") << QString(40, QLatin1Char('x')) << QStringList() << QString(31, QLatin1Char('x'));
    // The changed name clashes with a taken name that differs only in case, so it gets " (2)".
    QTest::newRow("clash after the change") << QStringLiteral("A/B") << QStringList{QStringLiteral("a_b")}
                                            << QStringLiteral("A_B (2)");
}

void TestExport::sheetNames()
{
    QFETCH(QString, department);
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    QCOMPARE(PayWorkbookWriter::sheetName(department, taken), name);
}

void TestExport::workbookHoldsTheRecords()
{
    // Selection order, not list order, decides the sheet order.
    QVERIFY(exportAll({kGuards, kProduction}));
    QCOMPARE(m_feedback.firstLines(), QStringList{QStringLiteral("导出考勤表成功！")});
    // The progress maximum is 3, and one caption shows one of three items done.
    QCOMPARE(m_feedback.maximum(), 3);
    QVERIFY(m_feedback.captions().contains(StatisticsRun::baseCaption()
                                           + QStringLiteral(" --- [共3条数据：已处理1条，剩余2条]")));
    // The file and folder names are built from the run's year and month.
    QCOMPARE(QFileInfo(m_export->workbookPath()).fileName(), QStringLiteral("2026年11月加班补扣表.xlsx"));
    QCOMPARE(QFileInfo(m_export->statisticsFilePath()).fileName(), QStringLiteral("2026年11月考勤统计汇总表.vrdq"));
    QCOMPARE(QFileInfo(m_export->exportFolderPath()).fileName(), QStringLiteral("2026年11月考勤统计"));

    WorkbookCellEditor book;
    QVERIFY(book.open(m_export->workbookPath()));
    QCOMPARE(book.sheetNames(), (QStringList{kGuards, kProduction}));
    // W for the pay formulas comes from the same working-day count the export uses, which is 4
    // here.
    const PayFormulas formulas(m_settings, ExportRules::workingDays(m_settings, QStringLiteral("2026年11月")));
    QCOMPARE(ExportRules::workingDays(m_settings, QStringLiteral("2026年11月")), 4);

    // Sheet 0 belongs to the guards department because it was chosen first.
    for (int sheet = 0; sheet < 2; ++sheet) {
        const QString department = book.sheetNames().at(sheet);
        const bool overnight = department == kGuards;
        QCOMPARE(book.cellText(sheet, QStringLiteral("A1")), department + QStringLiteral("2026年11月加班补扣表"));
        // Overnight sheets label column F 白 班 instead of 深夜班.
        QCOMPARE(book.cellText(sheet, QStringLiteral("F2")), overnight ? QStringLiteral("白 班") : QStringLiteral("深夜班"));
        QCOMPARE(book.cellText(sheet, QStringLiteral("N2")), QStringLiteral("工资"));

        const QList<QStringList> statistics = DepartmentRecords::split(
            Gbk::readFile(m_run->records().statisticsFilePath(department)), DepartmentRecords::statisticsLabels());
        const QList<QStringList> attendance = DepartmentRecords::split(
            Gbk::readFile(m_run->records().attendanceFilePath(department)), DepartmentRecords::attendanceLabels());
        // One person on the guards sheet, three on production's sheet.
        QCOMPARE(statistics.size(), overnight ? 1 : 3);
        for (int k = 0; k < statistics.size(); ++k) {
            // Person rows start at row 3 and follow the order of the department's statistics file.
            const int row = k + 3;
            const auto cell = [&](const char *column) { return book.cellText(sheet, QLatin1String(column) + QString::number(row)); };
            QCOMPARE(cell("A"), statistics.at(k).at(0));
            PayWorkbookPerson person{cell("A"), {}, cell("O"), cell("P"), {}};
            // Columns B to L hold statistics fields 1 to 11. On an overnight sheet, F holds the
            // attendance record's day-shift days instead of the late-night count.
            for (int c = 2; c <= 12; ++c) {
                const QString text = book.cellText(sheet, columnLetter(c) + QString::number(row));
                const QString expected = overnight && c == 6 ? attendance.at(k).at(DepartmentRecords::AttendanceDayShiftDays)
                                                             : statistics.at(k).at(c - 1);
                QCOMPARE(text, expected);
                person.counts.append(text);
            }
            // Column M is left empty by the export.
            QCOMPARE(cell("M"), QString());
            QCOMPARE(cell("O"), statistics.at(k).at(DepartmentRecords::DayShiftHours));
            QCOMPARE(cell("P"), statistics.at(k).at(DepartmentRecords::OvertimeHours));
            // The workbook stores formulas without the leading '=' that PayFormulas returns.
            QCOMPARE(QLatin1Char('=') + book.cellFormula(sheet, QStringLiteral("N%1").arg(row)), formulas.pay(row, overnight));
            QCOMPARE(QLatin1Char('=') + book.cellFormula(sheet, QStringLiteral("Q%1").arg(row)), formulas.hourlyPay(row));
            // The stored values equal what PayFormulas computes from the same cell texts.
            QCOMPARE(cell("N").toDouble(), *formulas.payValue(person, overnight));
            QCOMPARE(cell("Q").toDouble(), *formulas.hourlyPayValue(person));
        }
    }
    // Three persons: total row 6.
    QCOMPARE(book.cellText(1, QStringLiteral("A6")), QStringLiteral("合  计"));
    // The total row sums N, and Q likewise, over the person rows 3 to 5.
    QCOMPARE(book.cellFormula(1, QStringLiteral("N6")), QStringLiteral("SUM(N3:N5)"));
    QCOMPARE(book.cellFormula(1, QStringLiteral("Q6")), QStringLiteral("SUM(Q3:Q5)"));
    double total = 0;
    for (int r = 3; r <= 5; ++r)
        total += book.cellText(1, QStringLiteral("N%1").arg(r)).toDouble();
    QCOMPARE(book.cellText(1, QStringLiteral("N6")).toDouble(), total);
    // Nothing follows the total row.
    QVERIFY(book.cellText(1, QStringLiteral("A7")).isEmpty());

    // The statistics file holds the grid and the run's details.
    RecordingFeedback feedback;
    // The statistics file written by the export reads back with the run's last person row, its
    // person rows and its details.
    const auto saved = StatisticsFile::read(m_export->statisticsFilePath(), feedback);
    QVERIFY(saved);
    QCOMPARE(saved->lastPersonRow, m_run->summary().lastPersonRow());
    QCOMPARE(saved->table.personRow(4), m_run->summary().personRow(4));
    QVERIFY(saved->details == ExportRules::detailsOf(m_run->remarks()));
}

void TestExport::exportReplacesTheFolder()
{
    // A second export with a different choice empties the folder first, so the stray file is gone
    // and the workbook holds only the new choice.
    QVERIFY(exportAll({kProduction}));
    const QString stray = QDir(m_export->exportFolderPath()).filePath(QStringLiteral("left-over.txt"));
    QVERIFY(FileIo::writeAtomically(stray, "x"));
    QVERIFY(exportAll({kGuards}));
    QVERIFY(!QFileInfo::exists(stray));
    WorkbookCellEditor book;
    QVERIFY(book.open(m_export->workbookPath()));
    QCOMPARE(book.sheetNames(), QStringList{kGuards});
}

void TestExport::noDepartmentChosenChangesNothing()
{
    QVERIFY(exportAll({kProduction}));
    const QString workbook = m_export->workbookPath();
    const QByteArray before = *FileIo::readAll(workbook);
    m_feedback.clear();
    // Choosing no department returns false, says so under the title 未保存, and leaves the earlier
    // workbook unchanged byte for byte.
    QVERIFY(!exportAll({}));
    QCOMPARE(m_feedback.texts(), QStringList{QStringLiteral("您未选择导出保存任何一个部门。")});
    QCOMPARE(m_feedback.entries().constFirst().title, QStringLiteral("未保存"));
    QCOMPARE(*FileIo::readAll(workbook), before);

    // An empty destination (the folder dialog cancelled) stops without a word.
    m_feedback.clear();
    QVERIFY(!m_export->run(QString(), [](const QStringList &list) { return list; }));
    QVERIFY(m_feedback.entries().isEmpty());
}

void TestExport::editChangesExactlyOneCell()
{
    QVERIFY(exportAll({kGuards, kProduction}));
    const QString workbook = m_export->workbookPath();
    // zipEntries maps each entry name to its bytes, so two packages can be compared entry by
    // entry.
    const QHash<QString, QByteArray> before = zipEntries(workbook);
    WorkbookCellEditor original;
    QVERIFY(original.open(workbook));
    // Values before the edit on the production sheet (index 1): the pay in row 4, the total, and
    // the hourly pay in row 4.
    const double payBefore = original.cellText(1, QStringLiteral("N4")).toDouble();
    const double totalBefore = original.cellText(1, QStringLiteral("N6")).toDouble();
    const double hourlyBefore = original.cellText(1, QStringLiteral("Q4")).toDouble();

    StatisticsFileSession session;
    QVERIFY(session.open(m_export->statisticsFilePath(), m_feedback));
    // The detail block as stored, compared after the save to show that it is written back
    // unchanged.
    const QByteArray block = StatisticsFile::parse(*FileIo::readAll(session.path()))->detailBlock;
    // Row 4 is 欧阳明月 of 生产部; column 10 (late arrivals) is workbook column I.
    QCOMPARE(session.table().text(4, 1), QStringLiteral("欧阳明月"));
    const QString oldText = session.table().text(4, 10);
    // Each late arrival more takes 010 off the pay.
    const double lessPay = (7 - oldText.toDouble()) * 10;
    session.table().setText(4, 10, QStringLiteral("7"));
    m_feedback.clear();
    // applyEdit only records the change in the session; the files stay as exported until
    // writeBack.
    QVERIFY(session.applyEdit({4, 10, oldText, QStringLiteral("7"), StatisticsRun::finishedState(), session.editBound()},
                              m_settings, m_feedback));
    QVERIFY(m_feedback.entries().isEmpty());
    QVERIFY(session.hasUnsavedEdits());
    // The department resolves to the month workbook because no department workbook exists.
    QCOMPARE(session.workbookPath(kProduction), workbook);
    // Nothing is written before "保存修改".
    QCOMPARE(zipEntries(workbook), before);
    QVERIFY(session.writeBack(m_feedback));
    QVERIFY(!session.hasUnsavedEdits());
    QVERIFY(m_feedback.entries().isEmpty());

    const QHash<QString, QByteArray> after = zipEntries(workbook);
    QCOMPARE(after.keys().size(), before.keys().size());
    QStringList changedParts;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (after.value(it.key()) != it.value())
            changedParts.append(it.key());
    }
    // Production is the second sheet, so only its part changes; shared strings and workbook.xml
    // stay as they were.
    QCOMPARE(changedParts, QStringList{QStringLiteral("xl/worksheets/sheet2.xml")});

    WorkbookCellEditor edited;
    QVERIFY(edited.open(workbook));
    QStringList changedCells;
    // Every cell of both sheets keeps its formula and style, and only texts that differ are
    // listed.
    for (int sheet = 0; sheet < 2; ++sheet) {
        const auto oldRows = original.rows(sheet);
        const auto newRows = edited.rows(sheet);
        QCOMPARE(newRows.size(), oldRows.size());
        for (int r = 0; r < oldRows.size(); ++r) {
            QCOMPARE(newRows.at(r).cells.size(), oldRows.at(r).cells.size());
            for (int c = 0; c < oldRows.at(r).cells.size(); ++c) {
                const auto &a = oldRows.at(r).cells.at(c);
                const auto &b = newRows.at(r).cells.at(c);
                QCOMPARE(b.formula, a.formula);
                QCOMPARE(b.style, a.style);
                if (a.text != b.text)
                    changedCells.append(QStringLiteral("%1:%2%3=%4")
                                            .arg(sheet)
                                            .arg(columnLetter(b.column))
                                            .arg(b.row)
                                            .arg(b.text));
            }
        }
    }
    // The count, and the stored values of the formulas that read it: the
    // person's pay and the total below; formulas and styles stay.
    QCOMPARE(changedCells,
             (QStringList{QStringLiteral("1:I4=7"), QStringLiteral("1:N4=%1").arg(payBefore - lessPay),
                          QStringLiteral("1:N6=%1").arg(totalBefore - lessPay)}));
    // Q reads O and P, not the late count, so the hourly pay does not move.
    QCOMPARE(edited.cellText(1, QStringLiteral("Q4")).toDouble(), hourlyBefore);

    // The statistics file has the new count, its details byte for byte.
    RecordingFeedback feedback;
    const auto reread = StatisticsFile::read(session.path(), feedback);
    QVERIFY(reread);
    QCOMPARE(reread->table.text(4, 10), QStringLiteral("7"));
    QCOMPARE(reread->detailBlock, block);
    // No temporary files are left beside the statistics file or the workbook.
    QVERIFY(!QFileInfo::exists(session.path() + QStringLiteral(".tmp")));
    QVERIFY(!QFileInfo::exists(workbook + QStringLiteral(".~edit")));
}

void TestExport::refusedEditsChangeNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("nameInTable"); // replaces the name in column 1 when set
    QTest::addColumn<bool>("removeWorkbook");
    QTest::addColumn<QStringList>("texts");
    // Rows: 3-5 生产部, 6 保安部.
    QTest::newRow("day shifts of a normal department") << 3 << 14 << QString() << false
                                                       << QStringList{QStringLiteral("修改失败：此项无需修改！")};
    // Column 14 of a normal department has no workbook cell. Column 7 of an overnight department
    // maps to F, which holds attendance day-shift days. Both are refused with 此项无需修改.
    QTest::newRow("late-night count of an overnight department")
        << 6 << 7 << QString() << false << QStringList{QStringLiteral("修改失败：此项无需修改！")};
    // With the workbook moved away, the session asks whether to pick one. The answer queued below
    // is no, which leads to a second message.
    QTest::newRow("no workbook, question declined")
        << 3 << 3 << QString() << true
        << QStringList{QStringLiteral("未找到需要修改的加班补扣表，是否手动设置？"),
                       QStringLiteral("修改数据失败：未查找到需要修改的加班补扣表！")};
    // The name in the table row no longer matches any name in the sheet.
    QTest::newRow("person not in the sheet") << 3 << 3 << QStringLiteral("赵  六") << false
                                             << QStringList{QStringLiteral("表格格式错误，修改失败！")};
    // The name column is refused without a message.
    QTest::newRow("name column") << 3 << 1 << QString() << false << QStringList();
}

void TestExport::refusedEditsChangeNothing()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, nameInTable);
    QFETCH(bool, removeWorkbook);
    QFETCH(QStringList, texts);
    QVERIFY(exportAll({kProduction, kGuards}));
    const QString workbook = m_export->workbookPath();
    if (removeWorkbook)
        QVERIFY(QFile::rename(workbook, workbook + QStringLiteral(".moved")));
    // A missing workbook reads as empty, so "unchanged" here also means it was not created again.
    const QByteArray before = FileIo::readAll(workbook).value_or(QByteArray());

    StatisticsFileSession session;
    QVERIFY(session.open(m_export->statisticsFilePath(), m_feedback));
    if (!nameInTable.isEmpty())
        session.table().setText(row, 1, nameInTable);
    const QString oldText = session.table().text(row, column);
    session.table().setText(row, column, QStringLiteral("9"));
    m_feedback.clear();
    // Answers no to the question asked when no workbook is found.
    m_feedback.setNextAnswer(false);
    QVERIFY(!session.applyEdit({row, column, oldText, QStringLiteral("9"), StatisticsRun::finishedState(), session.editBound()},
                               m_settings, m_feedback, [] { return QStringLiteral("/should/not/be/asked"); }));
    QCOMPARE(m_feedback.texts(), texts);
    QCOMPARE(session.table().text(row, column), oldText);
    // A refused edit restores the text and leaves nothing to write back.
    QVERIFY(!session.hasUnsavedEdits());
    QCOMPARE(FileIo::readAll(workbook).value_or(QByteArray()), before);
}

void TestExport::workbookPickedByHand()
{
    QVERIFY(exportAll({kProduction}));
    const QString elsewhere = m_dir->filePath(QStringLiteral("moved.xlsx"));
    // The workbook is moved so the session cannot find it where it was exported.
    QVERIFY(QFile::rename(m_export->workbookPath(), elsewhere));
    StatisticsFileSession session;
    QVERIFY(session.open(m_export->statisticsFilePath(), m_feedback));
    const QString oldText = session.table().text(5, 3);
    session.table().setText(5, 3, QStringLiteral("3"));
    m_feedback.clear();
    // With yes as the answer, the path returned by the picker is the workbook that this
    // department's edit goes to.
    m_feedback.setNextAnswer(true);
    const bool applied = session.applyEdit(
        {5, 3, oldText, QStringLiteral("3"), StatisticsRun::finishedState(), session.editBound()}, m_settings,
        m_feedback, [&] { return elsewhere; });
    QVERIFY2(applied, qPrintable(m_feedback.texts().join(QLatin1Char('|'))));
    QCOMPARE(m_feedback.texts(), QStringList{QStringLiteral("未找到需要修改的加班补扣表，是否手动设置？")});
    QCOMPARE(m_feedback.entries().constFirst().title, QStringLiteral("设置表格路径"));
    QVERIFY(session.writeBack(m_feedback));
    WorkbookCellEditor book;
    QVERIFY(book.open(elsewhere));
    // Row 5, column 3 of the table is cell B5 on the only sheet.
    QCOMPARE(book.cellText(0, QStringLiteral("B5")), QStringLiteral("3"));
}

void TestExport::departmentWorkbookServesOnlyItsDepartment()
{
    QVERIFY(exportAll({kProduction, kGuards}));
    const QString month = m_export->workbookPath();
    // A copy of the month workbook, named after the department and placed in the export folder.
    const QString own = QDir(m_export->exportFolderPath()).filePath(kProduction + QStringLiteral("加班补扣表.xlsx"));
    QVERIFY(QFile::copy(month, own));
    StatisticsFileSession session;
    QVERIFY(session.open(m_export->statisticsFilePath(), m_feedback));
    const auto edit = [&](int row, const QString &text) {
        const QString oldText = session.table().text(row, 3);
        session.table().setText(row, 3, text);
        return session.applyEdit({row, 3, oldText, text, StatisticsRun::finishedState(), session.editBound()},
                                 m_settings, m_feedback);
    };
    m_feedback.clear();
    QVERIFY(edit(3, QStringLiteral("4"))); // 生产部: its own workbook, first sheet
    QVERIFY(edit(6, QStringLiteral("5"))); // 保安部: the month workbook, its sheet
    QVERIFY(m_feedback.entries().isEmpty());
    // The department's own workbook is preferred for that department, while the other department
    // still uses the month workbook.
    QCOMPARE(session.workbookPath(kProduction), own);
    QCOMPARE(session.workbookPath(kGuards), month);
    QVERIFY(session.writeBack(m_feedback));

    WorkbookCellEditor ownBook;
    QVERIFY(ownBook.open(own));
    QCOMPARE(ownBook.cellText(0, QStringLiteral("B3")), QStringLiteral("4"));
    // The guards sheet inside the department workbook is not touched and still holds the run's
    // value.
    QCOMPARE(ownBook.cellText(1, QStringLiteral("B3")), m_run->summary().text(6, 3));
    WorkbookCellEditor monthBook;
    QVERIFY(monthBook.open(month));
    QCOMPARE(monthBook.cellText(0, QStringLiteral("B3")), m_run->summary().text(3, 3));
    QCOMPARE(monthBook.cellText(1, QStringLiteral("B3")), QStringLiteral("5"));
}

void TestExport::damagedStatisticsFileKeepsTheSession()
{
    QVERIFY(exportAll({kProduction}));
    StatisticsFileSession session;
    QVERIFY(session.open(m_export->statisticsFilePath(), m_feedback));
    const QString before = session.table().text(3, 1);
    const QString damaged = m_dir->filePath(QStringLiteral("damaged.vrdq"));
    const QByteArray bytes = *FileIo::readAll(m_export->statisticsFilePath());
    // Cutting off the last 5 bytes makes the file unreadable.
    QVERIFY(FileIo::writeAtomically(damaged, bytes.left(bytes.size() - 5)));
    m_feedback.clear();
    // The failed open reports 考勤统计数据导入失败！ and keeps the path and table of the file that was opened
    // before.
    QVERIFY(!session.open(damaged, m_feedback));
    QCOMPARE(m_feedback.texts(), QStringList{QStringLiteral("考勤统计数据导入失败！")});
    QCOMPARE(session.path(), QFileInfo(m_export->statisticsFilePath()).absoluteFilePath());
    QCOMPARE(session.table().text(3, 1), before);
}

void TestExport::cellEditsOfForeignSheets_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("fragment"); // what the sheet part then holds
    // B3 had no reference; it gains one and keeps its style, and N3's stored value follows B3*2 =
    // 5*2 = 10.
    QTest::newRow("cell without a reference, its formula follows")
        << QStringLiteral("B") << 3 << QStringLiteral("5")
        << QByteArray("<x:c r=\"B3\" s=\"4\"><x:v>5</x:v></x:c><x:c r=\"D3\" s=\"5\"><x:v>2</x:v></x:c>"
                      "<x:c r=\"N3\" s=\"6\"><x:f>B3*2</x:f><x:v>10</x:v></x:c>");
    // C3 is missing between B3 and D3, and the new cell goes between them so the cells stay in
    // column order.
    QTest::newRow("missing cell between two")
        << QStringLiteral("C") << 3 << QStringLiteral("0.5")
        << QByteArray("<x:c r=\"C3\" s=\"5\"><x:v>0.5</x:v></x:c><x:c r=\"D3\"");
    // The empty element keeps its style s="7" and gets the value.
    QTest::newRow("empty cell element") << QStringLiteral("C") << 4 << QStringLiteral("2")
                                        << QByteArray("<x:c r=\"C4\" s=\"7\"><x:v>2</x:v></x:c></x:row>");
    // A cell to the right of all the others is added at the end of the row, with no style.
    QTest::newRow("after the last cell") << QStringLiteral("P") << 3 << QStringLiteral("1")
                                         << QByteArray("<x:v>2</x:v></x:c><x:c r=\"P3\"><x:v>1</x:v></x:c></x:row>");
    // The self-closed row is opened to take the cell, and its spans are kept.
    QTest::newRow("empty row element") << QStringLiteral("B") << 5 << QStringLiteral("3")
                                       << QByteArray("<x:row r=\"5\" spans=\"1:3\"><x:c r=\"B5\"><x:v>3</x:v></x:c></x:row>");
    // Text that is not a number goes in as an inline string, escaped and with spaces preserved,
    // and the cell keeps its style.
    QTest::newRow("text becomes an inline string")
        << QStringLiteral("D") << 3 << QStringLiteral("a<b")
        << QByteArray("<x:c r=\"D3\" s=\"5\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">a&lt;b</x:t></x:is></x:c>");
}

void TestExport::cellEditsOfForeignSheets()
{
    QFETCH(QString, column);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QByteArray, fragment);
    const QString path = m_dir->filePath(QStringLiteral("foreign.xlsx"));
    QVERIFY(writeForeignWorkbook(path));
    const QHash<QString, QByteArray> before = zipEntries(path);

    WorkbookCellEditor book;
    QVERIFY(book.open(path));
    QCOMPARE(book.sheetNames(), (QStringList{QStringLiteral("其他"), QStringLiteral("生产部")}));
    // Rich runs joined, the phonetic hint left out; search stops at the empty A5.
    QCOMPARE(book.findRow(1, QStringLiteral("张  三")), std::optional<int>(3));
    QCOMPARE(book.findRow(1, QStringLiteral("李  四")), std::optional<int>(4));
    // A name below the empty row is not found.
    QCOMPARE(book.findRow(1, QStringLiteral("王  五")), std::nullopt);
    QCOMPARE(book.cellText(1, QStringLiteral("A1")), QStringLiteral("标题"));
    QCOMPARE(book.cellFormula(1, QStringLiteral("N3")), QStringLiteral("B3*2"));

    QVERIFY(book.setCell(1, column, row, text));
    QCOMPARE(book.cellText(1, column + QString::number(row)), text);
    // The save is written through a temporary path beside the workbook.
    QVERIFY(book.saveAs(path, path + QStringLiteral(".~edit")));
    const QHash<QString, QByteArray> after = zipEntries(path);
    // Every entry other than the edited sheet and workbook.xml comes back byte for byte, shared
    // strings included.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (it.key() != QLatin1String("xl/worksheets/a.xml") && it.key() != QLatin1String("xl/workbook.xml"))
            QCOMPARE(after.value(it.key()), it.value());
    }
    // The workbook had no recalculate-on-load mark; it has one now, in its place.
    QVERIFY2(after.value(QStringLiteral("xl/workbook.xml"))
                 .endsWith("</x:sheets><x:calcPr fullCalcOnLoad=\"1\"/></x:workbook>"),
             after.value(QStringLiteral("xl/workbook.xml")).constData());
    QVERIFY2(after.value(QStringLiteral("xl/worksheets/a.xml")).contains(fragment),
             after.value(QStringLiteral("xl/worksheets/a.xml")).constData());

    WorkbookCellEditor reread;
    QVERIFY(reread.open(path));
    QCOMPARE(reread.cellText(1, column + QString::number(row)), text);
    QCOMPARE(reread.cellFormula(1, QStringLiteral("N3")), QStringLiteral("B3*2"));
    QVERIFY(!reread.setCell(1, QStringLiteral("B"), 9, QStringLiteral("1"))); // no such row
}

void TestExport::formulaSheet_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value"); // empty: cannot be worked out
    // A1 = 2, A2 = 0.1, A3 = text, A4 = empty, A5 = unknown, B1 = =A1*3, B2 = =B2+1.
    QTest::newRow("rates written with leading zeros")
        << QStringLiteral("=A1*025+A1*010") << QStringLiteral("70");
    // Leading zeros read as plain numbers (2*25 + 2*10 = 70 in the row above), and the usual
    // precedence gives 1 + 6 - 2 = 5 here.
    QTest::newRow("precedence") << QStringLiteral("1+A1*3-4/2") << QStringLiteral("5");
    // -2 * -3 = 6.
    QTest::newRow("sign binds first") << QStringLiteral("-A1*-3") << QStringLiteral("6");
    QTest::newRow("empty cell is 0") << QStringLiteral("A4+1") << QStringLiteral("1");
    QTest::newRow("reference to an empty cell") << QStringLiteral("A4") << QStringLiteral("0");
    QTest::newRow("absolute references") << QStringLiteral("$A$1+A$1") << QStringLiteral("4");
    QTest::newRow("IF, true branch") << QStringLiteral("IF(A1>1,A1,0)") << QStringLiteral("2");
    QTest::newRow("IF, false branch") << QStringLiteral("IF(A1-2>0,A1,-1)") << QStringLiteral("-1");
    // An IF that lacks its false branch gives no value.
    QTest::newRow("IF without its false branch") << QStringLiteral("IF(A1>5,1)") << QString();
    // 2+2-5 = -1, so the inner IF is used: 2+2+2-5 = 1, times 050, which gives 50.
    QTest::newRow("nested IF as in the overnight pay")
        << QStringLiteral("IF(A1+A1-5>0,(A1+A1-5)*080,IF(A1+A1+A1-5>0,(A1+A1+A1-5)*050,0))")
        << QStringLiteral("50");
    // B1 = 2*3 = 6, plus 1 gives 7.
    QTest::newRow("formula through a formula") << QStringLiteral("B1+1") << QStringLiteral("7");
    // Text and empty cells are skipped, which leaves 2 + 0.1.
    QTest::newRow("SUM skips text and empty cells") << QStringLiteral("SUM(A1:A4)") << QStringLiteral("2.1");
    // Any unknown cell in a range makes the SUM unknown.
    QTest::newRow("SUM of an unknown cell") << QStringLiteral("SUM(A1:A5)") << QString();
    QTest::newRow("SUM of expressions") << QStringLiteral("SUM(A1*2,1)") << QStringLiteral("5");
    // Three additions of 0.1 leave a tiny binary remainder, and the result is expected to compare
    // as 0.
    QTest::newRow("noise that cancels is 0") << QStringLiteral("(A2+A2+A2)-0.3") << QStringLiteral("0");
    QTest::newRow("text in arithmetic") << QStringLiteral("A3+1") << QString();
    QTest::newRow("unknown value") << QStringLiteral("A5*0") << QString();
    // The empty A4 reads as 0, so this divides by zero.
    QTest::newRow("division by zero") << QStringLiteral("A1/A4") << QString();
    // B2 reads itself.
    QTest::newRow("circular reference") << QStringLiteral("B2") << QString();
    QTest::newRow("a function not known here") << QStringLiteral("ROUND(A1,0)") << QString();
    QTest::newRow("another sheet") << QStringLiteral("Sheet2!A1") << QString();
    QTest::newRow("a string") << QStringLiteral("IF(A1>1,\"a\",0)") << QString();
    // A space, a power, an unbalanced parenthesis or a bare comparison is not understood and gives
    // no value.
    QTest::newRow("a space") << QStringLiteral("A1 +1") << QString();
    QTest::newRow("power") << QStringLiteral("A1^2") << QString();
    QTest::newRow("unbalanced") << QStringLiteral("(A1+1") << QString();
    QTest::newRow("a truth value") << QStringLiteral("A1>1") << QString();
}

void TestExport::formulaSheet()
{
    QFETCH(QString, formula);
    QFETCH(QString, value);
    FormulaSheet sheet;
    // The setters take the column first, then the row: A1 = 2, A2 = 0.1, and so on. The formula
    // under test goes into C1.
    sheet.setNumber(1, 1, 2);
    sheet.setNumber(1, 2, 0.1);
    sheet.setText(1, 3);
    sheet.setUnknown(1, 5);
    sheet.setFormula(2, 1, QStringLiteral("=A1*3"));
    sheet.setFormula(2, 2, QStringLiteral("=B2+1"));
    sheet.setFormula(3, 1, formula);
    const std::optional<double> result = sheet.value(3, 1);
    // There is no value exactly when the data row marks the value as empty.
    QCOMPARE(result.has_value(), !value.isEmpty());
    if (result)
        QCOMPARE(*result, value.toDouble());
}

void TestExport::formulaValuesFollowAnEdit_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored"); // "-": no stored value
    // B3 goes from 1 to 5; row 5 is the total row.
    QTest::newRow("the row's formula") << QStringLiteral("N3") << QStringLiteral("10");
    // Q3 reads N3, so it becomes 10 + 1.
    QTest::newRow("a formula reading that formula") << QStringLiteral("Q3") << QStringLiteral("11");
    // N5 sums the new N3 and N4's stored 999, giving 1009. N4 itself is not worked out again from
    // B4.
    QTest::newRow("the total sums the stored value of other rows")
        << QStringLiteral("N5") << QStringLiteral("1009");
    // N6 is twice N5.
    QTest::newRow("a formula below the total") << QStringLiteral("N6") << QStringLiteral("2018");
    // N4 does not read B3, so it keeps its stored 999 even though B4*2 would give 6.
    QTest::newRow("a formula not reading the cell stays") << QStringLiteral("N4") << QStringLiteral("999");
    // The text in A3 is skipped, which leaves 5.
    QTest::newRow("SUM over text and the cell") << QStringLiteral("W3") << QStringLiteral("5");
    // B3 = 5 is above 2, so 5/1 = 5, and the error type leaves with the old value.
    QTest::newRow("an error value becomes a number") << QStringLiteral("U3") << QStringLiteral("5");
    // ROUND is not known here, so the stored value is removed.
    QTest::newRow("unknown function in the row") << QStringLiteral("R3") << QStringLiteral("-");
    // S3 reads R3, so it loses its value too.
    QTest::newRow("reading an unknown function") << QStringLiteral("S3") << QStringLiteral("-");
    // A shared formula is not worked out here, so its stored value is removed.
    QTest::newRow("shared formula in the row") << QStringLiteral("Y3") << QStringLiteral("-");
    // Text in arithmetic has no value, so V3's stored value is removed.
    QTest::newRow("text in arithmetic") << QStringLiteral("V3") << QStringLiteral("-");
    // AVERAGE is not known here, and R5 reads N3, so its value is removed.
    QTest::newRow("unknown function in the total row") << QStringLiteral("R5") << QStringLiteral("-");
    // R4 reads only B4 and keeps its stored value.
    QTest::newRow("unknown function elsewhere stays") << QStringLiteral("R4") << QStringLiteral("7");
    // X6 reads N5 but still keeps its stored 4.
    QTest::newRow("unknown function below the total stays") << QStringLiteral("X6") << QStringLiteral("4");
}

void TestExport::formulaValuesFollowAnEdit()
{
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    const QString path = m_dir->filePath(QStringLiteral("formulas.xlsx"));
    QVERIFY(writeOneSheetWorkbook(
        path,
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>张  三</t></is></c><c r=\"B3\" s=\"1\"><v>1</v></c>"
        "<c r=\"N3\" s=\"2\"><f>B3*2</f><v>2</v></c><c r=\"Q3\"><f>N3+1</f><v>3</v></c>"
        "<c r=\"R3\"><f>ROUND(B3,0)</f><v>1</v></c><c r=\"S3\"><f>R3+1</f><v>2</v></c>"
        "<c r=\"U3\" t=\"e\"><f>IF(B3&gt;2,B3,0)/1</f><v>#VALUE!</v></c><c r=\"V3\"><f>A3+B3</f><v>0</v></c>"
        "<c r=\"W3\"><f>SUM(A3:B3)</f><v>1</v></c><c r=\"Y3\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>李  四</t></is></c><c r=\"B4\"><v>3</v></c>"
        "<c r=\"N4\"><f>B4*2</f><v>999</v></c><c r=\"R4\"><f>ROUND(B4,0)</f><v>7</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>合  计</t></is></c>"
        "<c r=\"N5\"><f>SUM(N3:N4)</f><v>1001</v></c><c r=\"R5\"><f>AVERAGE(N3:N4)</f><v>5</v></c></row>"
        "<row r=\"6\"><c r=\"N6\"><f>N5*2</f><v>2002</v></c><c "
        "r=\"X6\"><f>ROUND(N5,0)</f><v>4</v></c></row>"));
    WorkbookCellEditor book;
    QVERIFY(book.open(path));
    // The workbook has a single sheet, index 0.
    QVERIFY(book.setCell(0, QStringLiteral("B"), 3, QStringLiteral("5")));
    QVERIFY(book.saveAs(path, path + QStringLiteral(".~edit")));

    WorkbookCellEditor reread;
    QVERIFY(reread.open(path));
    const QList<WorkbookCellEditor::Row> rows = reread.rows(0);
    bool found = false;
    for (const WorkbookCellEditor::Row &row : rows) {
        for (const WorkbookCellEditor::Cell &c : row.cells) {
            if (columnLetter(c.column) + QString::number(c.row) != cell)
                continue;
            found = true;
            // Every checked cell keeps its formula, whether or not its value was kept.
            QVERIFY(c.hasFormula); // the formula stays
            if (stored == QLatin1String("-")) {
                QVERIFY(!c.hasValue);
            } else {
                QVERIFY(c.hasValue);
                QCOMPARE(c.text, stored);
            }
            // No type is left behind that the value no longer has (U3 was an error).
            QVERIFY(c.type.isEmpty());
        }
    }
    QVERIFY(found);
    QCOMPARE(reread.cellText(0, QStringLiteral("B3")), QStringLiteral("5"));
    // The mark that was switched off is on.
    const QByteArray workbookPart = zipEntries(path).value(QStringLiteral("xl/workbook.xml"));
    // calcId stays, and fullCalcOnLoad switches from 0 to 1 in place.
    QVERIFY2(workbookPart.contains("<calcPr calcId=\"1\" fullCalcOnLoad=\"1\"/>"), workbookPart.constData());
}

void TestExport::spreadsheetProgramAgreesWithStoredValues_data()
{
    QTest::addColumn<bool>("edited");
    QTest::newRow("fresh export") << false;
    QTest::newRow("after corrections") << true;
}

void TestExport::spreadsheetProgramAgreesWithStoredValues()
{
    QFETCH(bool, edited);
    // Without the outside program the test counts as skipped rather than failed.
    if (SpreadsheetCheck::program().isEmpty())
        QSKIP("No spreadsheet program (soffice) installed: the recalculation check is skipped.");
    QVERIFY(exportAll({kProduction, kGuards}));
    if (edited) {
        StatisticsFileSession session;
        QVERIFY(session.open(m_export->statisticsFilePath(), m_feedback));
        const auto edit = [&](int row, int column, const QString &text) {
            const QString oldText = session.table().text(row, column);
            session.table().setText(row, column, text);
            return session.applyEdit(
                {row, column, oldText, text, StatisticsRun::finishedState(), session.editBound()}, m_settings,
                m_feedback);
        };
        // Rows: 3-5 生产部, 6 保安部 (overnight list 1: 白班 goes to F).
        m_feedback.clear();
        QVERIFY(edit(3, 10, QStringLiteral("3")));
        QVERIFY(edit(4, 6, QStringLiteral("1.5")));
        QVERIFY(edit(5, 13, QStringLiteral("4")));
        QVERIFY(edit(6, 14, QStringLiteral("25.5")));
        QVERIFY(edit(6, 9, QStringLiteral("0.5")));
        QVERIFY2(m_feedback.entries().isEmpty(), qPrintable(m_feedback.texts().join(QLatin1Char('|'))));
        QVERIFY(session.writeBack(m_feedback));
    }
    QString error;
    // Lists the cells where the outside program's recalculated values differ from the values
    // stored in the workbook; an empty list means they agree.
    const QStringList differ = SpreadsheetCheck::disagreements(
        m_export->workbookPath(), m_dir->filePath(QStringLiteral("check")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

void TestExport::payShowsTwoDecimals()
{
    if (SpreadsheetCheck::program().isEmpty())
        QSKIP("No spreadsheet program (soffice) installed: the look of the pay cells is not checked.");
    QVERIFY(exportAll({kProduction}));
    // As shown: the csv filter writes the cells' texts as formatted.
    QString error;
    // Converts the workbook to CSV through the outside program, using the filter options given.
    const QString csv = SpreadsheetCheck::convert(
        m_export->workbookPath(), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
        m_dir->filePath(QStringLiteral("csv")), &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    const QStringList lines =
        QString::fromUtf8(FileIo::readAll(csv).value_or(QByteArray())).split(QLatin1Char('\n'));
    // Rows 3 to 6 need at least six lines.
    QVERIFY(lines.size() >= 6);
    // At most a minus sign, then digits, a point and exactly two digits.
    static const QRegularExpression money(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    for (int row = 3; row <= 6; ++row) { // three persons and the total
        // Lines are counted from 0 and rows from 1, hence row - 1.
        const QStringList cells = lines.at(row - 1).split(QLatin1Char(','));
        QVERIFY(cells.size() >= 17);
        // N (pay) and Q (hourly pay) must show two decimals in every person row and in the total.
        for (const int column : {14, 17})
            QVERIFY2(
                money.match(cells.at(column - 1)).hasMatch(),
                qPrintable(
                    QStringLiteral("%1%2: %3").arg(columnLetter(column)).arg(row).arg(cells.at(column - 1))));
        // Counts stay plain numbers.
        QVERIFY2(!cells.at(1).contains(QLatin1Char('.')), qPrintable(lines.at(row - 1)));
    }
}

// A run of 2,000 persons: the statistics file holds every person's row and
// details, and a count of a person far down the table is corrected in the
// workbook and saved.
void TestExport::twoThousandPersonsExportedReopenedAndEdited()
{
    constexpr int persons = 2000;
    QList<SheetRow> rows;
    // The first 1200 persons go to production and the rest to the sales department.
    for (int p = 0; p < persons; ++p) {
        SheetRow row{QStringLiteral("员工%1").arg(p), p < 1200 ? kProduction : QStringLiteral("销售部"),
                     QStringLiteral("2026-11-02"), QStringLiteral("08:20:00")};
        // One photo link per person, which must end up in that person's details.
        row.photoLinks = {QStringLiteral("https://img.example.com/%1.jpg").arg(p)};
        rows.append(row);
    }
    const QString sheet = m_dir->filePath(QStringLiteral("many.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));
    StatisticsRun run(m_settings, m_feedback, m_dir->filePath(QStringLiteral("many-data")));
    QVERIFY(run.run(sheet));
    ExportRun exporter(m_settings, run.records(), run.summary(), run.remarks(), m_feedback);
    QVERIFY(exporter.run(m_dir->filePath(QStringLiteral("many-out")),
                         [](const QStringList &departments) { return departments; }));

    StatisticsFileSession session;
    m_feedback.clear();
    QVERIFY(session.open(exporter.statisticsFilePath(), m_feedback));
    // The edit bound is the last person row: 2000 persons starting at row 3 end in row 2002.
    QCOMPARE(session.editBound(), persons + 2);
    // Every person row of the reopened file equals the run's row.
    for (int r = SummaryTable::FirstPersonRow; r <= persons + 2; ++r)
        QCOMPARE(session.table().personRow(r), run.summary().personRow(r));
    // 员工1995, person 1,996 in row 1,998: half a day shift backed by the
    // photo of the check-in, and one missing check-in (column 12).
    QCOMPARE(session.table().text(1998, 1), QStringLiteral("员工1995"));
    // Details are indexed by person number, which is two less than the table row.
    QVERIFY(session.details().cell(1996, 12).details.contains(
        QStringLiteral("https://img.example.com/1995.jpg")));
    QCOMPARE(session.details().cell(1996, 12),
             (DetailCell{run.remarks().entry(RemarkCategory::DayShift, 1996).visible,
                         run.remarks().entry(RemarkCategory::DayShift, 1996).detail}));

    const QString oldText = session.table().text(1998, 12);
    // The person has one missing check-in, and it is set to 0.
    QCOMPARE(oldText, QStringLiteral("1"));
    session.table().setText(1998, 12, QStringLiteral("0"));
    QVERIFY(session.applyEdit(
        {1998, 12, oldText, QStringLiteral("0"), StatisticsRun::finishedState(), session.editBound()},
        m_settings, m_feedback));
    // The detail block as stored before the save.
    const QByteArray block = StatisticsFile::parse(*FileIo::readAll(session.path()))->detailBlock;
    QVERIFY(session.writeBack(m_feedback));
    // writeBack reports success with this text.
    QCOMPARE(m_feedback.texts(), QStringList{QStringLiteral("导入考勤统计数据成功！")});

    const auto reread = StatisticsFile::parse(*FileIo::readAll(session.path()));
    QVERIFY(reread);
    QCOMPARE(StatisticsFile::gridVersion(reread->table), 2);
    QCOMPARE(reread->table.text(1998, 12), QStringLiteral("0"));
    QCOMPARE(reread->detailBlock, block);
    WorkbookCellEditor workbook;
    QVERIFY(workbook.open(exporter.workbookPath()));
    // The sales sheet. Column 12 of the table is workbook column K.
    const int sales = int(workbook.sheetNames().indexOf(QStringLiteral("销售部")));
    const std::optional<int> workbookRow = workbook.findRow(sales, QStringLiteral("员工1995"));
    QVERIFY(workbookRow);
    QCOMPARE(workbook.cellText(sales, QStringLiteral("K%1").arg(*workbookRow)), QStringLiteral("0"));
}

void TestExport::calendarWorkbookShowsTheMarks()
{
    QVERIFY(exportAll({kGuards, kProduction}));
    // The calendar workbook is named after the month, lies beside the pay workbook, and leaves no
    // .part file behind.
    const QString path = m_export->calendarWorkbookPath();
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("2026年11月考勤日历.xlsx"));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_export->workbookPath()).absolutePath());
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    // The pay workbook's sheets, in the order chosen.
    WorkbookCellEditor pay;
    QVERIFY(pay.open(m_export->workbookPath()));
    WorkbookCellEditor calendarBook;
    QVERIFY(calendarBook.open(path));
    // It has the same sheets, in the same order, as the pay workbook.
    QCOMPARE(calendarBook.sheetNames(), pay.sheetNames());

    if (SpreadsheetCheck::program().isEmpty())
        QSKIP("No spreadsheet program (soffice) installed: the calendar is not read by another program.");
    // Every sheet to its own CSV file ("<name>-<sheet>.csv"); the conversion
    // reports no file of the workbook's own name, which is expected here.
    const QString outDir = m_dir->filePath(QStringLiteral("calendar-csv"));
    QString conversionError;
    // The conversion's error text is kept only to show when lines turn out to be missing.
    SpreadsheetCheck::convert(
        path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
        outDir, &conversionError);
    // Reads one sheet's CSV as lines. A missing file gives a single empty line, which fails the
    // size check below.
    const auto sheetLines = [&](const QString &sheet) {
        const QString csv = QDir(outDir).filePath(QStringLiteral("converted/") +
                                                  QFileInfo(path).completeBaseName() + QLatin1Char('-') + sheet +
                                                  QStringLiteral(".csv"));
        return QString::fromUtf8(FileIo::readAll(csv).value_or(QByteArray())).split(QLatin1Char('\n'));
    };

    const QList<PersonCalendar> persons =
        CalendarWorkbook::calendarOfRun(m_run->summary(), m_run->remarks(), m_run->records());
    // The dates shown as columns, taken from the run's persons and the period in the settings.
    const QStringList dates =
        AttendanceCalendar::columnDates(persons, CalendarWorkbook::periodOf(m_settings));
    QCOMPARE(dates, (QStringList{QStringLiteral("2026-11-01"), QStringLiteral("2026-11-02"),
                                 QStringLiteral("2026-11-03"), QStringLiteral("2026-11-04"),
                                 QStringLiteral("2026-11-05")}));
    for (const QString &department : {kGuards, kProduction}) {
        const QStringList lines = sheetLines(department);
        QVERIFY2(lines.size() > 5, qPrintable(conversionError));
        QCOMPARE(lines.at(0).section(QLatin1Char(','), 0, 0),
                 department + QStringLiteral("2026年11月考勤日历"));
        // After the days, the minutes late and early of the month.
        QCOMPARE(lines.at(1), QStringLiteral("姓  名,11-01,11-02,11-03,11-04,11-05,迟到,早退"));
        // Weekday row; the two columns after the days hold minutes.
        QCOMPARE(lines.at(2), QStringLiteral(",日,一,二,三,四,分钟,分钟"));
        // Minutes late and early for each person, in the same order as persons.
        const QList<LatenessMinutes> minutes =
            MonthExceptions::minutesOf(persons, ExceptionRules::fromSettings(m_settings));
        int line = 3;
        // Persons are listed in run order, and only this department's persons go on this sheet,
        // one line each from the fourth line on.
        for (int p = 0; p < persons.size(); ++p) {
            const PersonCalendar &person = persons.at(p);
            if (person.department != department)
                continue;
            QStringList expected{person.name};
            for (const QString &date : dates)
                expected.append(AttendanceCalendar::marks(person.days.value(date)));
            expected << QString::number(minutes.at(p).late) << QString::number(minutes.at(p).early);
            QCOMPARE(lines.at(line++), expected.join(QLatin1Char(',')));
        }
        // A legend below the persons explains the mark 旷.
        QVERIFY(lines.mid(line).join(QLatin1Char('\n')).contains(QStringLiteral("旷,旷工")));
    }
    // Worked out by hand: 张三 checked in at 08:30 and out at 18:30 on the
    // 2nd only (both halves, the two middle check-ins missing), so the
    // workdays after it are absences; the 1st is a weekend day without rows.
    const QStringList production = sheetLines(kProduction);
    QCOMPARE(production.at(3), QStringLiteral("张  三,,白缺,旷,旷,旷,0,0"));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
