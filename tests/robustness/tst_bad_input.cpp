// Hostile and broken check-in sheets given to a whole statistics run: each
// must end with a clear message (or a normal result), write nothing outside
// the run's record folder, and leave the program able to run the next sheet.
#include "attendance_settings.h"
#include "file_io.h"
#include "record_files.h"
#include "recording_feedback.h"
#include "sheet_files.h"
#include "statistics_file.h"
#include "statistics_run.h"
#include "summary_table.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using SheetFiles::Row;

namespace {

// The only line expected from every row whose container cannot be opened. Those rows also expect
// no person in the summary and nothing written under the data folder.
const QString kOpenFailed = QStringLiteral("表格打开失败1：请重试！");
// The last message of each run that completes. Where a warning is expected, the warning comes
// first and this message follows it.
const QString kDone = QStringLiteral("签到数据导入成功！");

// The warning for a sheet cut short, naming the last row that was read. Data starts in row 4, so
// the cut-after-two-rows inputs pass 5: their two rows are rows 4 and 5.
QString damaged(int lastRow)
{
    return QStringLiteral("签到表数据损坏：第%1行之后的内容无法读取，这些行未统计。请检查签到表或重新导出后再导入！")
        .arg(lastRow);
}

// The date warning for the row whose date lies too far away. The dated() rows put their odd date
// in the second data row, so every use of this passes row 5.
QString wrongDate(int row, const QString &date)
{
    return QStringLiteral("签到表日期有误：第%1行的日期“%2”与前面的日期或统计时间段相隔一年以上，"
                          "其间的日期未计缺勤。请检查签到表的日期！")
        .arg(row)
        .arg(date);
}

// One data row in the column order of SheetFiles::Row. The remark defaults to empty, and the photo
// cells are never given.
Row row(const QString &name, const QString &department, const QString &date, const QString &time,
        const QString &remark = QString())
{
    return {name, department, date, time, remark};
}

// Three rows for three different persons, all on 2026-11-05 at one-minute steps. The follow-up run
// in badSheet relies on this count when it expects the last person row to be FirstPersonRow + 2.
QList<Row> twoPersons()
{
    return {row(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"), QStringLiteral("08:30:00")),
            row(QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"), QStringLiteral("08:31:00")),
            row(QStringLiteral("王五"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"), QStringLiteral("08:32:00"))};
}

// Restricts the settings to 1 to 30 November with its weekends, then calls updateMonthLength. The
// feedback passed to it is local, so its messages never reach the feedback a test compares.
// badSheet reuses the same settings for its second run.
void useNovember(AttendanceSettings &settings)
{
    settings.setText(QStringLiteral("周末编辑框"),
                     QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,"));
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), QStringLiteral("01"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    RecordingFeedback feedback;
    settings.updateMonthLength(feedback);
}

// The file a case reads, written into `folder`.
QString makeInput(const QString &kind, const QList<Row> &rows, const QString &folder)
{
    using namespace SheetFiles;
    // A kind that matches no branch leaves the bytes empty and the name sheet.xlsx. Only the kinds
    // that build BIFF8 data, and "empty", switch the name to .xls.
    QByteArray bytes;
    QString name = QStringLiteral("sheet.xlsx");
    if (kind == QLatin1String("xlsx")) {
        bytes = xlsxPackage(worksheetXml(rows));
    } else if (kind == QLatin1String("xls")) {
        bytes = compoundFile(xlsWorkbookStream(rows));
        name = QStringLiteral("sheet.xls");
    } else if (kind == QLatin1String("text")) {
        // Plain comma-separated text under an .xlsx name, so the extension promises a ZIP package
        // that the bytes are not.
        bytes = "姓名,部门,日期,时间\r\n张三,生产部,2026-11-05,08:30:00\r\n";
    } else if (kind == QLatin1String("empty")) {
        // The bytes stay empty, giving a zero-byte file named .xls.
        name = QStringLiteral("sheet.xls");
    } else if (kind == QLatin1String("zip without workbook")) {
        bytes = xlsxPackage(worksheetXml(rows));
        // Renames every part so that no workbook can be found.
        bytes.replace("xl/", "zz/");
    } else if (kind == QLatin1String("zip cut short")) {
        bytes = xlsxPackage(worksheetXml(rows));
        bytes.chop(40); // the end of the central directory is gone
    } else if (kind == QLatin1String("zip with damaged sheet data")) {
        bytes = xlsxPackage(worksheetXml(rows), 0);
        // Stored, so the sheet's bytes can be found and changed; its checksum
        // no longer matches.
        const qsizetype at = bytes.indexOf("2026-11-05");
        // Index 3 of "2026-11-05" is the last digit of the year, so the first stored date becomes
        // 2029-11-05. The length is unchanged, so only the stored checksum reveals the change.
        bytes[at + 3] = '9';
    } else if (kind == QLatin1String("xml cut after two rows")) {
        // Only the first two rows are written, as rows 4 and 5. The tail then opens row 6 and
        // stops inside its first text node, so no closing tag follows.
        const QByteArray xml = worksheetXml(rows.mid(0, 2), "<row r=\"6\"><c r=\"A6\" t=\"inlineStr\"><is><t>赵");
        bytes = xlsxPackage(xml);
    } else if (kind == QLatin1String("records cut after two rows")) {
        // After two data rows the stream holds a record whose stated length runs past its end.
        // This should read like the XML cut: rows 4 and 5 count, and damaged(5) is reported.
        bytes = compoundFile(xlsWorkbookStream(rows, 2));
        name = QStringLiteral("sheet.xls");
    } else if (kind == QLatin1String("compound file without workbook")) {
        // The same intact stream, stored under "Contents" instead of the default "Workbook" name.
        bytes = compoundFile(xlsWorkbookStream(rows), "Contents");
        name = QStringLiteral("sheet.xls");
    } else if (kind == QLatin1String("a million rows")) {
        // The `rows` argument is ignored here. The million rows are streamed, and each row's
        // person is its own number. With deflate level 1 the package stays small, while the person
        // count far exceeds SummaryTable::MaxPersons.
        bytes = xlsxPackage(manyPersonsWorksheet(1000000), 1, manyPersonsSharedStrings());
    }
    const QString path = QDir(folder).filePath(name);
    // An empty path tells badSheet that the input could not be written, and its QVERIFY stops the
    // row there.
    if (!writeFile(path, bytes))
        return QString();
    return path;
}

// Every file and folder below `root`, relative to it.
QStringList entriesBelow(const QString &root)
{
    QStringList entries;
    // Hidden and system entries are included, so a dot-file written by the run is listed as well.
    // Sorting makes the comparison with an empty list independent of traversal order.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

} // namespace

// Data-driven: each *_data slot fills a table, and Qt Test runs the slot of the same name once per
// row, with QFETCH reading that row's columns.
class TestBadInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badSheet_data();
    void badSheet();
    void badStatisticsFile_data();
    void badStatisticsFile();
};

void TestBadInput::badSheet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<Row>>("rows");
    // Whether StatisticsRun::run returns true; a failed open or a refused sheet must return false.
    QTest::addColumn<bool>("completes");
    QTest::addColumn<QStringList>("messages");
    // Persons expected in the summary, as formatted by the run.
    QTest::addColumn<QStringList>("persons");

    const QList<Row> three = twoPersons();
    // The summary shows a two-character name with two spaces between its characters. The later
    // rows show that a character outside the BMP counts as one character here, and that longer
    // names are left as they are.
    const QStringList threeNames{QStringLiteral("张  三"), QStringLiteral("李  四"), QStringLiteral("王  五")};

    // Not a workbook, or one whose container is broken: the open fails.
    QTest::newRow("text file named .xlsx") << "text" << three << false << QStringList{kOpenFailed} << QStringList();
    QTest::newRow("empty file named .xls") << "empty" << three << false << QStringList{kOpenFailed} << QStringList();
    QTest::newRow("zip without a workbook") << "zip without workbook" << three << false << QStringList{kOpenFailed}
                                            << QStringList();
    QTest::newRow("zip cut short") << "zip cut short" << three << false << QStringList{kOpenFailed} << QStringList();
    QTest::newRow("zip whose sheet fails its checksum")
        << "zip with damaged sheet data" << three << false << QStringList{kOpenFailed} << QStringList();
    QTest::newRow("compound file without a Workbook stream")
        << "compound file without workbook" << three << false << QStringList{kOpenFailed} << QStringList();

    // Damage past the header: the rows before it count, and the user is told.
    QTest::newRow("worksheet XML cut after two rows")
        << "xml cut after two rows" << three << true << QStringList{damaged(5), kDone} << threeNames.mid(0, 2);
    QTest::newRow("record stream cut after two rows")
        << "records cut after two rows" << three << true << QStringList{damaged(5), kDone} << threeNames.mid(0, 2);
    // The same three rows in an intact .xls, so the cut .xls row above differs from this one only
    // by the cut.
    QTest::newRow("intact .xls for comparison") << "xls" << three << true << QStringList{kDone} << threeNames;

    // Far more persons than the summary holds: refused before anything is written.
    QTest::newRow("a million rows")
        << "a million rows" << QList<Row>() << false
        << QStringList{QStringLiteral("签到表人数超过上限：一次最多统计%1人，本表有1000000人。请按部门拆分签到表后分别导入！")
                           .arg(SummaryTable::MaxPersons)}
        << QStringList();

    // Cells of 10 MB.
    const QString huge(10 * 1024 * 1024, QChar(u'备'));
    // The remark holds 10 Mi characters. Each takes 3 bytes in the UTF-8 of the XML, so the cell
    // is 30 MiB, and yet the run must stay within the time limit in badSheet.
    QTest::newRow("10 MB remark")
        << "xlsx"
        << QList<Row>{row(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                          QStringLiteral("08:30:00"), huge)}
        << true << QStringList{kDone} << threeNames.mid(0, 1);
    // The department also chooses the department's file names, so the existence checks in badSheet
    // ask the records for whatever path this 10-MB department maps to.
    QTest::newRow("10 MB department")
        << "xlsx"
        << QList<Row>{row(QStringLiteral("张三"), huge, QStringLiteral("2026-11-05"), QStringLiteral("08:30:00"))}
        << true << QStringList{kDone} << threeNames.mid(0, 1);

    // Dates and times in odd forms are taken apart by position as they stand;
    // a date years away from the others must not have years of days walked.
    const auto dated = [](const QString &date, const QString &time = QStringLiteral("08:30:00")) {
        // The first person has two rows, and only the second one, row 5, carries the odd date or
        // time. The third row keeps a second person, so two names are expected in every case.
        return QList<Row>{row(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                              QStringLiteral("08:30:00")),
                          row(QStringLiteral("张三"), QStringLiteral("生产部"), date, time),
                          row(QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                              QStringLiteral("08:30:00"))};
    };
    const QStringList twoNames = threeNames.mid(0, 2);
    QTest::newRow("date 9999-12-31") << "xlsx" << dated(QStringLiteral("9999-12-31")) << true
                                     << QStringList{wrongDate(5, QStringLiteral("9999-12-31")), kDone} << twoNames;
    QTest::newRow("date 0000-00-00") << "xlsx" << dated(QStringLiteral("0000-00-00")) << true
                                     << QStringList{wrongDate(5, QStringLiteral("0000-00-00")), kDone} << twoNames;
    QTest::newRow("negative year") << "xlsx" << dated(QStringLiteral("-999-01-01")) << true
                                   << QStringList{wrongDate(5, QStringLiteral("-999-01-01")), kDone} << twoNames;
    QTest::newRow("empty date") << "xlsx" << dated(QString()) << true
                                << QStringList{wrongDate(5, QString()), kDone} << twoNames;
    // A bare number in the date cell is taken as text and draws the same warning as the other far
    // dates.
    QTest::newRow("date as a plain number") << "xlsx" << dated(QStringLiteral("46331")) << true
                                            << QStringList{wrongDate(5, QStringLiteral("46331")), kDone} << twoNames;
    // The first row's date names the record folder.
    QTest::newRow("first date with path separators")
        << "xlsx"
        << QList<Row>{row(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("../../../../tmp/逃逸"),
                          QStringLiteral("08:30:00"))}
        << true << QStringList{kDone} << threeNames.mid(0, 1);
    QTest::newRow("first date with backslashes")
        << "xlsx"
        << QList<Row>{row(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("..\\..\\..\\逃逸"),
                          QStringLiteral("08:30:00"))}
        << true << QStringList{kDone} << threeNames.mid(0, 1);
    // Neither this form nor the one without separators draws a date warning. Both rows assert only
    // the messages and the persons, not which day was read.
    QTest::newRow("date with slashes") << "xlsx" << dated(QStringLiteral("2026/11/06")) << true << QStringList{kDone}
                                       << twoNames;
    QTest::newRow("date without separators") << "xlsx" << dated(QStringLiteral("20261106")) << true
                                             << QStringList{kDone} << twoNames;
    // Full-width digits and dashes are not accepted as a date and draw the warning, unlike the
    // ASCII forms above.
    QTest::newRow("full-width date") << "xlsx" << dated(QStringLiteral("２０２６－１１－０６")) << true
                                     << QStringList{wrongDate(5, QStringLiteral("２０２６－１１－０６")), kDone}
                                     << twoNames;
    // None of the odd times below draws a message; each case only has to complete with both
    // persons.
    QTest::newRow("time without leading zeros") << "xlsx" << dated(QStringLiteral("2026-11-06"), QStringLiteral("8:5"))
                                                << true << QStringList{kDone} << twoNames;
    QTest::newRow("time out of range") << "xlsx" << dated(QStringLiteral("2026-11-06"), QStringLiteral("99:99:99"))
                                       << true << QStringList{kDone} << twoNames;
    QTest::newRow("time as words") << "xlsx" << dated(QStringLiteral("2026-11-06"), QStringLiteral("上午八点"))
                                   << true << QStringList{kDone} << twoNames;
    QTest::newRow("negative time") << "xlsx" << dated(QStringLiteral("2026-11-06"), QStringLiteral("-1:-1:-1"))
                                   << true << QStringList{kDone} << twoNames;
    QTest::newRow("empty time") << "xlsx" << dated(QStringLiteral("2026-11-06"), QString()) << true
                                << QStringList{kDone} << twoNames;

    // Names that must not become paths, and names of every kind of character.
    const auto named = [](const QString &name, const QString &department) {
        return QList<Row>{row(name, department, QStringLiteral("2026-11-05"), QStringLiteral("08:30:00"))};
    };
    // Long enough that a department or person name used as a file name is a stress case for the
    // name's length.
    const QString long200 = QString(200, QChar(u'长'));
    // Each entry becomes its own row, with one person and only the done message expected. The file
    // checks in badSheet then prove that each department got both of its files inside the record
    // folder.
    const struct
    {
        const char *tag;
        QString department;
    } departments[] = {
        {"department with slashes", QStringLiteral("../../逃逸/部门")},
        {"department with backslashes", QStringLiteral("..\\..\\逃逸\\部门")},
        {"department ..", QStringLiteral("..")},
        {"department .", QStringLiteral(".")},
        {"department with control characters", QStringLiteral("生产\u0001\u0007\u001f部")},
        {"department of 200 characters", long200},
        {"department outside GBK", QStringLiteral("生产部\U0001F600\u0E01")},
        {"department bm", QStringLiteral("bm")},
        {"department named like a device", QStringLiteral("CON")},
    };
    for (const auto &d : departments)
        QTest::newRow(d.tag) << "xlsx" << named(QStringLiteral("张三"), d.department) << true << QStringList{kDone}
                             << threeNames.mid(0, 1);
    // A name of more than two characters is shown unchanged, slashes and dots included.
    QTest::newRow("person with slashes and ..") << "xlsx" << named(QStringLiteral("../张/三"), QStringLiteral("生产部"))
                                                << true << QStringList{kDone} << QStringList{QStringLiteral("../张/三")};
    QTest::newRow("person of 200 characters") << "xlsx" << named(long200, QStringLiteral("生产部")) << true
                                              << QStringList{kDone} << QStringList{long200};
    // The emoji counts as one character, so the name is treated as two-character and gets the two
    // spaces.
    QTest::newRow("person outside GBK") << "xlsx" << named(QStringLiteral("张\U0001F600"), QStringLiteral("生产部"))
                                        << true << QStringList{kDone}
                                        << QStringList{QStringLiteral("张  \U0001F600")};
    QTest::newRow("person with control characters")
        << "xlsx" << named(QStringLiteral("张\u0001三"), QStringLiteral("生产部")) << true << QStringList{kDone}
        << QStringList{QStringLiteral("张\u0001三")};
    // The same path-like person and department, with a control character, read through the BIFF8
    // path instead of the XML path.
    QTest::newRow("department and person in .xls")
        << "xls" << named(QStringLiteral("../张三"), QStringLiteral("../../部门\u0001")) << true << QStringList{kDone}
        << QStringList{QStringLiteral("../张三")};
}

void TestBadInput::badSheet()
{
    QFETCH(QString, kind);
    QFETCH(QList<Row>, rows);
    QFETCH(bool, completes);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, persons);

    // The input goes into `in` and the run writes into `data`, both under a temporary root whose
    // whole listing is checked later.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString in = root.filePath(QStringLiteral("in"));
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(in));
    QVERIFY(QDir().mkpath(data));
    const QString path = makeInput(kind, rows, in);
    QVERIFY(!path.isEmpty());

    AttendanceSettings settings;
    useNovember(settings);
    RecordingFeedback feedback;
    // Timed from before the run is built until after it is destroyed, so setup and teardown count
    // toward the limit.
    QElapsedTimer timer;
    timer.start();
    {
        // The run lives in this block, so it is destroyed before the time check and before the
        // second run uses the same data folder.
        StatisticsRun run(settings, feedback, data);
        QCOMPARE(run.run(path), completes);
        QCOMPARE(feedback.firstLines(), messages);

        QStringList shown;
        // Column 1 of each person row holds the name as shown.
        for (int r = SummaryTable::FirstPersonRow; r <= run.summary().lastPersonRow(); ++r)
            shown.append(run.summary().text(r, 1));
        QCOMPARE(shown, persons);

        // Everything written lies in the run's record folder, and every
        // department has its two files there.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("data"), QStringLiteral("in")}));
        const QStringList written = entriesBelow(data);
        if (completes) {
            const QString folder = QDir(data).relativeFilePath(run.records().folder());
            // The record folder must be one path component directly under `data` that does not
            // start with '.', which rules out ".", ".." and hidden names.
            QVERIFY2(!folder.contains(QLatin1Char('/')) && !folder.startsWith(QLatin1Char('.')), qPrintable(folder));
            for (const QString &entry : written)
                QVERIFY2(entry == folder || entry.startsWith(folder + QLatin1Char('/')), qPrintable(entry));
            // Only the first row's department is checked. An empty department is expected to be
            // filed under the fallback department name.
            for (const Row &r : rows.mid(0, 1)) {
                const QString department = r.at(1).isEmpty() ? QStringLiteral("其他部门") : r.at(1);
                QVERIFY(QFile::exists(run.records().statisticsFilePath(department)));
                QVERIFY(QFile::exists(run.records().attendanceFilePath(department)));
            }
        } else {
            // A run that does not complete leaves the data folder empty, not even holding an empty
            // record folder.
            QCOMPARE(written, QStringList());
        }
    }
    // Well within the time a user waits, even for the largest inputs.
    QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));

    // The next sheet runs as if nothing had happened.
    const QString good = QDir(in).filePath(QStringLiteral("good.xlsx"));
    // The same settings and the same data folder are used for this second run, so any state the
    // bad sheet left behind would show up here.
    QVERIFY(SheetFiles::writeFile(good, SheetFiles::xlsxPackage(SheetFiles::worksheetXml(twoPersons()))));
    RecordingFeedback next;
    StatisticsRun again(settings, next, data);
    QVERIFY(again.run(good));
    // texts(), not firstLines(), and exactly one entry: no leftover warning from the bad run may
    // appear.
    QCOMPARE(next.texts(), QStringList{kDone});
    QCOMPARE(again.summary().lastPersonRow(), SummaryTable::FirstPersonRow + 2);
    QCOMPARE(again.summary().text(SummaryTable::FirstPersonRow, 1), QStringLiteral("张  三"));
}

namespace {

// A statistics file of one person, and its trailer replaced by `trailer`
// (kept as is when empty).
QByteArray statisticsFile(const QByteArray &trailer)
{
    // One person in the first person row, with one detail cell. The details are composed into the
    // detail block placed after the grid.
    SummaryTable table;
    table.setText(SummaryTable::FirstPersonRow, 1, QStringLiteral("张  三"));
    table.setText(SummaryTable::FirstPersonRow, 2, QStringLiteral("生产部"));
    table.setLastPersonRow(SummaryTable::FirstPersonRow);
    StatisticsDetails details;
    details.setCell(1, 1, {QStringLiteral("早班：1"), QStringLiteral("#早班：2026-11-05，")});
    QByteArray bytes = StatisticsFile::compose(table, StatisticsFile::detailBlock(SummaryTable::FirstPersonRow, details));
    // The last TrailerLength bytes are dropped and `trailer` is appended as it is, so a trailer of
    // another length changes the file's size.
    if (!trailer.isEmpty())
        bytes = bytes.left(bytes.size() - StatisticsFile::TrailerLength) + trailer;
    return bytes;
}

} // namespace

void TestBadInput::badStatisticsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray intact = statisticsFile(QByteArray());
    // The trailer reads "<offset>*<length>" of the detail block; the second field is that block's
    // length.
    const qint64 block = QByteArray(intact.right(StatisticsFile::TrailerLength)).split('*').value(1).toLongLong();
    // The offset where the detail block starts. For example, with 1000 bytes, were the trailer 20
    // bytes and the block 100, gridEnd would be 880.
    const qint64 gridEnd = intact.size() - StatisticsFile::TrailerLength - block;
    // Pads on the left with '0' up to TrailerLength; longer text is kept whole, not cut.
    const auto trailer = [](const QByteArray &text) { return text.rightJustified(StatisticsFile::TrailerLength, '0'); };

    QTest::newRow("offset past the end") << statisticsFile(trailer("99999999*" + QByteArray::number(block)));
    QTest::newRow("length past the end")
        << statisticsFile(trailer(QByteArray::number(gridEnd) + "*99999999"));
    QTest::newRow("offset and length overflowing")
        << statisticsFile(QByteArray("9999999999*9999999999"));
    // Padding puts the zeros in front of the minus sign, so the reader sees "...0-5" as its offset
    // field.
    QTest::newRow("negative offset") << statisticsFile(trailer("-5*" + QByteArray::number(block)));
    // The right offset with a length 10 bytes too long, so the block would end 10 bytes into the
    // trailer.
    QTest::newRow("block reaching into the trailer")
        << statisticsFile(trailer(QByteArray::number(gridEnd) + "*" + QByteArray::number(block + 10)));
    QTest::newRow("no star") << statisticsFile(QByteArray(StatisticsFile::TrailerLength, '0'));
    QTest::newRow("trailer of letters") << statisticsFile(QByteArray(StatisticsFile::TrailerLength, 'x'));
    // These last three are raw bytes, not built by statisticsFile(): a stub shorter than any
    // trailer, an empty file, and the grid alone with no block and no trailer.
    QTest::newRow("shorter than a trailer") << QByteArray("12*3");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("only the grid part") << intact.left(gridEnd);
}

// The statistics file reader checks the trailer against the file before it
// reads: a file whose trailer points anywhere else is refused whole, with
// the reader's message, and the next file reads normally.
void TestBadInput::badStatisticsFile()
{
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("2026年11月考勤统计汇总表.vrdq"));
    QVERIFY(SheetFiles::writeFile(path, bytes));
    RecordingFeedback feedback;
    // read returns an empty optional on refusal.
    QVERIFY(!StatisticsFile::read(path, feedback));
    QCOMPARE(feedback.texts(), QStringList{QStringLiteral("考勤统计数据导入失败！")});
    // Read back byte for byte: refusing the file must not rewrite or truncate it.
    QCOMPARE(FileIo::readAll(path).value_or(QByteArray()), bytes); // reading changes nothing

    // The same path is overwritten with an intact file, so a refusal cannot have left the name or
    // its folder unusable.
    QVERIFY(SheetFiles::writeFile(path, statisticsFile(QByteArray())));
    RecordingFeedback next;
    const std::optional<StatisticsFileContents> contents = StatisticsFile::read(path, next);
    QVERIFY(contents);
    QCOMPARE(next.texts(), QStringList{QStringLiteral("导入考勤统计数据成功！")});
    QCOMPARE(contents->table.text(SummaryTable::FirstPersonRow, 1), QStringLiteral("张  三"));
    // The second string given to setCell comes back as the cell's details.
    QCOMPARE(contents->details.cell(1, 1).details, QStringLiteral("#早班：2026-11-05，"));
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_bad_input.moc"
