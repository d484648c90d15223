// Reading check-in sheets saved by a real spreadsheet program, each case in
// both the legacy .xls and the .xlsx format.
#include "check_in_sheet.h"
#include "test_paths.h"

#include <QTest>

namespace {

// Every data-driven case below is added once per entry here, so each sheet name must exist under
// the test data folder both as a .xls and as a .xlsx file.
const QStringList kFormats{QStringLiteral("xls"), QStringLiteral("xlsx")};

QString sheetPath(const QString &name, const QString &format)
{
    return testDataPath(QStringLiteral("sheets/%1.%2").arg(name, format));
}

// The expected link of a photo cell is built from a short name, so a fixture's link must follow
// this exact pattern and suffix to compare equal.
QString photo(const char *name)
{
    return QStringLiteral("https://static.example.com/checkin/%1.jpg").arg(QLatin1String(name));
}

// Sheet row, name, department, date, time, remark, then the six photo links;
// trailing empty photo links may be left out.
QStringList rowFields(const CheckInRow &row)
{
    // The sheet row comes first so that a mismatch shows which file row went wrong. Every link the
    // reader returns is appended, so the list is 6 plus the number of links long.
    QStringList fields{
        QString::number(row.sheetRow), row.name, row.department, row.date, row.time, row.remark};
    for (const QString &link : row.photoLinks)
        fields.append(link);
    return fields;
}

// Pads to twelve fields: sheet row, five text fields and six links. A six-field row gets six empty
// links appended. An equal compare with rowFields therefore needs the reader to return exactly six
// link entries, empty where a photo cell has none.
QStringList expected(QStringList fields)
{
    while (fields.size() < 12)
        fields.append(QString());
    return fields;
}

// The whole header error text, with the missing title quoted inside it. The tests compare it
// whole, so any change to the reader's wording must be copied here.
QString headerMessage(const QString &title)
{
    return QStringLiteral("签到表格式错误，读取失败：找不到 \"") + title +
           QStringLiteral("\" ！请检查签到表是否为 .xls 格式或升级软件至最新版本。");
}

} // namespace

class TestCheckInSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRows_data();
    void readsRows();
    void reportsFirstMissingTitle_data();
    void reportsFirstMissingTitle();
    void rejectsWhatIsNoWorkbook_data();
    void rejectsWhatIsNoWorkbook();
    void readsLongStringTable_data();
    void readsLongStringTable();
    void staysAtEndAndReopens_data();
    void staysAtEndAndReopens();
};

// Each row holds the file, the used-row count the reader must report, and the rows nextRow must
// return, in order.
void TestCheckInSheet::readsRows_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("usedRows");
    QTest::addColumn<QList<QStringList>>("rows");

    // Number, date, time and date-time cells; the 1904 workbook stores other
    // serial numbers for the same dates.
    const QList<QStringList> typed{
        expected({"4", "张三", "3", "2020-07-01", "08:05:09", "2.5"}),
        expected({"5", "李四", "0.1", "2020-12-31", "17:00:00", "2020-07-01 08:05:09"}),
        expected({"6", "王五", "1E+20", "1999-01-02", "00:00:00", "3"}),
        expected({"7", "钱十", "1234567.125", "2021-02-28", "23:59:59", "-0.5"}),
    };

    for (const QString &format : kFormats) {
        // The lambda captures format by reference, so it is only valid inside this loop body. The
        // case names come out as "<sheet>.<format>".
        const auto add = [&](const char *name, int usedRows, const QList<QStringList> &rows) {
            QTest::addRow("%s.%s", name, qPrintable(format))
                << sheetPath(QLatin1String(name), format) << usedRows << rows;
        };
        // Links only on photo cells that have one; "无图" in 图3 is text only.
        // Row 7 has no name, so row 8 is never read.
        add("normal", 8,
            {expected({"4", "张三", "技术部", "2020-07-01", "08:01:02", "正常", photo("a1"), photo("a2")}),
             expected({"5", "李四", "技术部", "2020-07-01", "17:30", "3", "", "", "", "", "", photo("b6")}),
             expected({"6", "王五", "", "2020-07-02", "09:00:00", "2.5"})});
        // The expected fields keep rowFields' fixed order whatever order the file's columns have.
        add("shuffled_columns", 4,
            {expected({"4", "孙七", "销售部", "2020-07-04", "08:00:00", "迟到", photo("s1"), "", "", "",
                       photo("s5"), photo("s6")})});
        add("spaced_titles", 4, {expected({"4", "周八", "财务部", "2020-07-05", "12:00:00", ""})});
        add("duplicate_name", 4, {expected({"4", "右边", "研发部", "2020-07-06", "08:00:00", ""})});
        // The same expected rows serve both date systems: the two files store different serial
        // numbers that must give identical text.
        add("typed_cells", 7, typed);
        add("typed_cells_1904", 7, typed);
        // Five rows are used but none is returned, because reading stops at the first empty name
        // and that comes at once in row 4.
        add("empty_first_name", 5, {});
        add("second_sheet_active", 4,
            {expected({"4", "新人", "新部门", "2020-07-07", "08:00:00", "", photo("n1")})});
    }
}

void TestCheckInSheet::readsRows()
{
    QFETCH(QString, path);
    QFETCH(int, usedRows);
    QFETCH(QList<QStringList>, rows);

    CheckInSheet sheet;
    QVERIFY2(sheet.open(path), qPrintable(sheet.errorMessage()));
    // The used-row count comes from the file and is not limited to the rows returned. In "normal"
    // it is 8, yet only rows 4 to 6 are read.
    QCOMPARE(sheet.usedRowCount(), usedRows);
    QVERIFY2(sheet.checkHeader(), qPrintable(sheet.errorMessage()));
    QCOMPARE(sheet.titleRowText(), QStringLiteral("考勤签到表")); // row 1, kept for the period check

    QList<QStringList> read;
    CheckInRow row;
    // row is overwritten on each call, and the loop ends when nextRow returns false at the end of
    // the data.
    while (sheet.nextRow(row))
        read.append(rowFields(row));
    QCOMPARE(read, rows);
}

void TestCheckInSheet::reportsFirstMissingTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    // Each header failure is checked in both formats, because the two readers locate titles
    // separately.
    for (const QString &format : kFormats) {
        // 部门 and 备注 are both missing; only the first is reported.
        QTest::addRow("missing_titles.%s", qPrintable(format))
            << sheetPath(QStringLiteral("missing_titles"), format) << QStringLiteral("部门");
        // Only columns A to Z are searched.
        QTest::addRow("time_in_aa.%s", qPrintable(format))
            << sheetPath(QStringLiteral("time_in_aa"), format) << QStringLiteral("时间");
    }
}

void TestCheckInSheet::reportsFirstMissingTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);

    CheckInSheet sheet;
    QVERIFY2(sheet.open(path), qPrintable(sheet.errorMessage()));
    // open succeeds here, so the failure comes from the title search alone.
    QVERIFY(!sheet.checkHeader());
    // The title tells a format error apart from an open failure, which rejectsWhatIsNoWorkbook
    // expects as "错误".
    QCOMPARE(sheet.errorTitle(), QStringLiteral("格式错误"));
    QCOMPARE(sheet.errorMessage(), headerMessage(title));

    CheckInRow row;
    // After a failed header check no row may be returned, so data is never read from columns that
    // were not found.
    QVERIFY(!sheet.nextRow(row));
}

void TestCheckInSheet::rejectsWhatIsNoWorkbook_data()
{
    QTest::addColumn<QString>("path");

    // Four ways a file fails to be a workbook: text content under a workbook extension, two
    // truncated files, and a path that does not exist.
    QTest::newRow("text file named .xls") << testDataPath(QStringLiteral("sheets/not_a_sheet.xls"));
    QTest::newRow("truncated .xls") << testDataPath(QStringLiteral("sheets/truncated.xls"));
    QTest::newRow("truncated .xlsx") << testDataPath(QStringLiteral("sheets/truncated.xlsx"));
    QTest::newRow("missing file") << testDataPath(QStringLiteral("sheets/no_such_sheet.xlsx"));
}

void TestCheckInSheet::rejectsWhatIsNoWorkbook()
{
    QFETCH(QString, path);

    CheckInSheet sheet;
    QVERIFY(!sheet.open(path));
    QCOMPARE(sheet.errorTitle(), QStringLiteral("错误"));
    // Only the first line is compared. Lines after it may carry details that differ between the
    // four cases.
    QCOMPARE(sheet.errorMessage().section(QLatin1Char('\n'), 0, 0), QStringLiteral("表格打开失败1：请重试！"));
    // A failed open must leave no row count and no header behind.
    QCOMPARE(sheet.usedRowCount(), 0);
    QVERIFY(!sheet.checkHeader());
}

void TestCheckInSheet::readsLongStringTable_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &format : kFormats)
        QTest::addRow("%s", qPrintable(format)) << sheetPath(QStringLiteral("long_strings"), format);
}

void TestCheckInSheet::readsLongStringTable()
{
    // Enough text that the .xls string table runs over several records,
    // splitting strings of one-byte and of two-byte characters.
    QFETCH(QString, path);

    CheckInSheet sheet;
    QVERIFY2(sheet.open(path), qPrintable(sheet.errorMessage()));
    QVERIFY2(sheet.checkHeader(), qPrintable(sheet.errorMessage()));

    CheckInRow row;
    // 200 data rows, with sheet row i + 3 because data starts in row 4. Odd i give an ASCII name:
    // i = 5 gives "Staff-005-" followed by five x. Even i give a Chinese name with 长 repeated i %
    // 53 times. The mixed lengths and widths are what spread strings across the string table's
    // records.
    for (int i = 1; i <= 200; ++i) {
        QVERIFY2(sheet.nextRow(row), qPrintable(QString::number(i)));
        const QString name = i % 2 ? QStringLiteral("Staff-%1-").arg(i, 3, 10, QLatin1Char('0')) +
                                         QString(i % 37, QLatin1Char('x'))
                                   : QStringLiteral("员工%1").arg(i, 3, 10, QLatin1Char('0')) +
                                         QStringLiteral("长").repeated(i % 53);
        // Where i is not a multiple of 3, 备注 is repeated i % 61 times; otherwise "note-" is
        // repeated i % 41 times. i = 1 gives "备注#1", and i = 3 gives "note-note-note-#3".
        const QString remark =
            (i % 3 ? QStringLiteral("备注").repeated(i % 61) : QStringLiteral("note-").repeated(i % 41)) +
            QStringLiteral("#%1").arg(i);
        QCOMPARE(row.sheetRow, i + 3);
        QCOMPARE(row.name, name);
        QCOMPARE(row.department, QStringLiteral("部门%1").arg(i % 7));
        QCOMPARE(row.remark, remark);
    }
    // The 201st call must fail, so there is no stray row after the last name.
    QVERIFY(!sheet.nextRow(row));
}

void TestCheckInSheet::staysAtEndAndReopens_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &format : kFormats)
        QTest::addRow("%s", qPrintable(format)) << sheetPath(QStringLiteral("normal"), format);
}

void TestCheckInSheet::staysAtEndAndReopens()
{
    QFETCH(QString, path);

    CheckInSheet sheet;
    CheckInRow row;
    // The second pass reopens the same object, so open must reset the position and the header
    // state left by the first pass.
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(sheet.open(path));
        QVERIFY(!sheet.nextRow(row)); // rows only after the header is checked
        QVERIFY(sheet.checkHeader());
        int count = 0;
        while (sheet.nextRow(row))
            ++count;
        QCOMPARE(count, 3);
        // At the end, further calls keep failing and leave row holding the last row read, as the
        // name check below shows.
        QVERIFY(!sheet.nextRow(row));
        QCOMPARE(row.name, QStringLiteral("王五"));
    }
    sheet.close();
    // close also ends reading: nextRow fails afterwards even though the header had been checked.
    QVERIFY(!sheet.nextRow(row));
}

QTEST_GUILESS_MAIN(TestCheckInSheet)
#include "tst_check_in_sheet.moc"
