/*
 * Tests the statistics file. It has three parts: a text grid holding the summary table, a GBK
 * detail block holding each person's detail cells, and a 21-byte trailer giving the grid's size
 * (where the block starts) and the block's length. compose joins the parts, and parse splits and
 * checks them. write, read and writeBack do the same through a file, and read reports its outcome
 * to a feedback object. writeBack reuses the block bytes kept from read, so only the grid is
 * rebuilt on save. The grid is version 1 up to 500 rows and version 2 beyond that, and every
 * damaged form must be refused.
 */
#include "file_io.h"
#include "gbk_text.h"
#include "recording_feedback.h"
#include "statistics_file.h"
#include "test_paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three persons with texts that need care: GBK characters, a line break and
// a photo link.
SummaryTable threePersons()
{
    SummaryTable table;
    const QStringList names = {QStringLiteral("张  三"), QStringLiteral("欧阳明月"), QStringLiteral("李  四")};
    for (int p = 0; p < names.size(); ++p) {
        // The tests expect FirstPersonRow to be 3, so three persons fill rows 3 to 5 and the last
        // person row is 5.
        const int row = SummaryTable::FirstPersonRow + p;
        table.setText(row, 1, names.at(p));
        table.setText(row, 2, QStringLiteral("生产部"));
        // Each person gets different numbers here, so a misplaced cell shows up in the
        // comparisons.
        for (int c = 3; c <= 14; ++c)
            table.setText(row, c, QString::number(p + c));
        table.setText(row, 15, QStringLiteral("7:30:00"));
        // A colon, a comma and CR LF that the grid must keep inside one cell.
        table.setText(row, 17, QStringLiteral("2026-11-02-08:30:00：外出,\r\n第二行"));
    }
    table.setLastPersonRow(5);
    table.setFramedRows(3);
    return table;
}

StatisticsDetails someDetails()
{
    StatisticsDetails details;
    // setCell takes an index, a column from 1 to 12, and a summary with its details text; the
    // third cell leaves details empty.
    details.setCell(1, 1, {QStringLiteral("早班：2026-11-02，"), QStringLiteral("#早班：2026-11-02，*http://a/1.jpg@x")});
    details.setCell(3, 12, {QStringLiteral("白班上午：2026-11-03，"), QStringLiteral("#白班上午：2026-11-03，")});
    details.setCell(2, 8, {QStringLiteral("迟到"), QString()});
    return details;
}

// A table of `persons` persons in four departments, with details for every
// person in two columns and a photo link for every 97th.
SummaryTable manyPersons(int persons)
{
    SummaryTable table;
    for (int p = 1; p <= persons; ++p) {
        const int row = SummaryTable::FirstPersonRow + p - 1;
        table.setText(row, 1, QStringLiteral("员工%1").arg(p, 5, 10, QLatin1Char('0')));
        table.setText(row, 2, QStringLiteral("部门%1").arg(p % 4));
        for (int c = 3; c <= 14; ++c)
            table.setText(row, c, QString::number((p + c) % 7));
        table.setText(row, 15, QStringLiteral("%1:00:00").arg(p % 200));
    }
    // With FirstPersonRow at 3 this is persons + 2, the value the reads below expect.
    table.setLastPersonRow(SummaryTable::FirstPersonRow + persons - 1);
    table.setFramedRows(persons);
    return table;
}

StatisticsDetails manyDetails(int persons)
{
    StatisticsDetails details;
    for (int p = 1; p <= persons; ++p) {
        // p % 28 + 1 keeps every day between 1 and 28, a date that exists in any month.
        const QString date = QStringLiteral("2026-11-%1").arg(p % 28 + 1, 2, 10, QLatin1Char('0'));
        details.setCell(p, 12,
                        {QStringLiteral("白班上午：") + date + QStringLiteral("，"),
                         QStringLiteral("#白班上午：") + date + QStringLiteral("，")});
        // For example person 1940, which is 97 × 20.
        if (p % 97 == 0)
            details.setCell(
                p, 8, {QStringLiteral("迟到：%1").arg(p), QStringLiteral("#迟到*http://a/%1.jpg@x").arg(p)});
    }
    return details;
}

QByteArray validFile()
{
    const SummaryTable table = threePersons();
    return StatisticsFile::compose(table, StatisticsFile::detailBlock(table.lastPersonRow(), someDetails()));
}

} // namespace

class TestStatisticsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trailer_data();
    void trailer();
    void threePersonsReadBack();
    void trailerOfWrittenFile();
    void writeBackKeepsTheDetailBlock();
    void shortBlockLeavesCellsEmpty();
    void versionFollowsTheTable_data();
    void versionFollowsTheTable();
    void twoThousandPersonsWrittenReopenedAndEdited();
    void fileOfVersion1StillOpensAndSaves();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

void TestStatisticsFile::trailer_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("expected");
    // The offset is padded with zeros until the trailer is 21 bytes: 123456 and 7890 need 6 + 1 +
    // 4 = 11 bytes, so ten zeros lead.
    QTest::newRow("ten zeros in front") << qint64(123456) << qint64(7890) << QByteArray("0000000000123456*7890");
    QTest::newRow("8 and 6 digits take six zeros") << qint64(12345678) << qint64(123456)
                                                   << QByteArray("00000012345678*123456");
    QTest::newRow("exactly 21 bytes") << qint64(1234567890) << qint64(1234567890) << QByteArray("1234567890*1234567890");
    // When the numbers alone need more than 21 bytes, nothing is padded and the trailer grows,
    // here to 22 bytes.
    QTest::newRow("longer is written as it is") << qint64(12345678901) << qint64(1234567890)
                                                << QByteArray("12345678901*1234567890");
}

void TestStatisticsFile::trailer()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    QFETCH(QByteArray, expected);
    QCOMPARE(StatisticsFile::trailer(offset, length), expected);
}

void TestStatisticsFile::threePersonsReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2026年11月考勤统计汇总表.vrdq"));
    RecordingFeedback feedback;
    const SummaryTable table = threePersons();
    QVERIFY(StatisticsFile::write(path, table, someDetails(), feedback));
    const auto read = StatisticsFile::read(path, feedback);
    QVERIFY(read);
    // Writing and then reading leave a single success message.
    QCOMPARE(feedback.texts(), QStringList{QStringLiteral("导入考勤统计数据成功！")});
    QCOMPARE(read->lastPersonRow, 5);
    QCOMPARE(read->table.lastPersonRow(), 5);
    // Three persons still read back as MinimumRowCount rows.
    QCOMPARE(read->table.rowCount(), SummaryTable::MinimumRowCount);
    for (int r = 1; r <= SummaryTable::MinimumRowCount; ++r) {
        for (int c = 1; c <= SummaryTable::ColumnCount; ++c)
            QCOMPARE(read->table.text(r, c), table.text(r, c));
    }
    QVERIFY(read->details == someDetails());
}

void TestStatisticsFile::trailerOfWrittenFile()
{
    const QByteArray bytes = validFile();
    const QByteArray grid = StatisticsFile::gridPart(threePersons());
    const QByteArray block = StatisticsFile::detailBlock(5, someDetails());
    QVERIFY(bytes.startsWith(grid));
    QCOMPARE(bytes.mid(grid.size(), block.size()), block);
    QCOMPARE(bytes.right(21), StatisticsFile::trailer(grid.size(), block.size()));
    // The block: the last person row, "&*", then 6000 cells joined by "&y";
    // GBK characters take two bytes.
    QVERIFY(block.startsWith("5&*"));
    // 6000 cells joined by &y leave 5999 separators; 6000 is 12 cells for each of 500 persons.
    QCOMPARE(Gbk::decode(block).count(QStringLiteral("&y")), 5999);
    // Inside a cell, &z separates the summary from its details text.
    QVERIFY(block.contains(Gbk::encode(QStringLiteral("早班：2026-11-02，&z#早班"))));
}

void TestStatisticsFile::writeBackKeepsTheDetailBlock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.vrdq"));
    QVERIFY(FileIo::writeAtomically(path, validFile()));
    RecordingFeedback feedback;
    auto first = StatisticsFile::read(path, feedback);
    QVERIFY(first);
    // Only the grid changes; the block bytes kept from the first read go back unchanged.
    first->table.setText(4, 3, QStringLiteral("12"));
    QVERIFY(StatisticsFile::writeBack(path, first->table, first->detailBlock, feedback));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));

    const auto second = StatisticsFile::read(path, feedback);
    QVERIFY(second);
    QCOMPARE(second->detailBlock, first->detailBlock);
    QCOMPARE(second->table.text(4, 3), QStringLiteral("12"));
    const QByteArray bytes = *FileIo::readAll(path);
    const QByteArray grid = StatisticsFile::gridPart(second->table);
    // The block now starts at the new grid's size, and the trailer is rewritten to match.
    QCOMPARE(bytes.mid(grid.size(), first->detailBlock.size()), first->detailBlock);
    QCOMPARE(bytes.right(21), StatisticsFile::trailer(grid.size(), first->detailBlock.size()));
}

void TestStatisticsFile::shortBlockLeavesCellsEmpty()
{
    // A block that ends early (written by hand or by an older tool) is read
    // as far as it goes.
    const QByteArray block = Gbk::encode(QStringLiteral("4&*甲&z#甲&y乙"));
    // The block head gives the last person row, 4 here while the table says 5. Cells fill in
    // order: the second lands in cell(2, 1), so the first index advances first.
    const auto read = StatisticsFile::parse(StatisticsFile::compose(threePersons(), block));
    QVERIFY(read);
    QCOMPARE(read->lastPersonRow, 4);
    QCOMPARE(read->details.cell(1, 1).summary, QStringLiteral("甲"));
    QCOMPARE(read->details.cell(1, 1).details, QStringLiteral("#甲"));
    QCOMPARE(read->details.cell(2, 1).summary, QStringLiteral("乙"));
    // A cell without &z has no details.
    QCOMPARE(read->details.cell(2, 1).details, QString());
    QVERIFY(read->details.cell(3, 1).summary.isEmpty());
}

void TestStatisticsFile::versionFollowsTheTable_data()
{
    QTest::addColumn<int>("persons");
    QTest::addColumn<int>("version");
    // Rows are max(500, persons + 2), and the block holds 12 cells per person for at least 500
    // persons. 498 persons need 500 rows and stay in version 1; 499 need 501 rows and version 2,
    // yet their block still holds 6000 cells.
    QTest::addColumn<int>("blockCells");
    QTest::newRow("no person") << 0 << 1 << 6000;
    QTest::newRow("498 persons fill version 1") << 498 << 1 << 6000;
    QTest::newRow("499 persons need version 2") << 499 << 2 << 6000;
    QTest::newRow("501 persons") << 501 << 2 << 12 * 501;
    QTest::newRow("the most persons") << int(SummaryTable::MaxPersons) << 2 << 12 * SummaryTable::MaxPersons;
}

void TestStatisticsFile::versionFollowsTheTable()
{
    QFETCH(int, persons);
    QFETCH(int, version);
    QFETCH(int, blockCells);
    const SummaryTable table = manyPersons(persons);
    QCOMPARE(StatisticsFile::gridVersion(table), version);
    const QByteArray grid = StatisticsFile::gridPart(table);
    const int rows = qMax(int(SummaryTable::MinimumRowCount), persons + 2);
    QVERIFY(grid.contains("\nversion " + QByteArray::number(version) + "\nsize " + QByteArray::number(rows) +
                          " 50\n"));
    const QByteArray block = StatisticsFile::detailBlock(table.lastPersonRow(), manyDetails(persons));
    QCOMPARE(block.count("&y"), blockCells - 1);

    const auto read = StatisticsFile::parse(StatisticsFile::compose(table, block));
    QVERIFY(read);
    QCOMPARE(read->table.rowCount(), rows);
    QCOMPARE(read->lastPersonRow, persons + 2);
    // Samples about 50 rows across the table; the step is at least 1, so small tables are checked
    // row by row.
    for (int r = 1; r <= persons + 2; r += qMax(1, persons / 50))
        QCOMPARE(read->table.personRow(r), table.personRow(r));
    QVERIFY(read->details == manyDetails(persons));
}

// A run of 2,000 persons: the file keeps every row and detail, takes an
// edit, and keeps its version and details when saved again.
void TestStatisticsFile::twoThousandPersonsWrittenReopenedAndEdited()
{
    constexpr int persons = 2000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2026年11月考勤统计汇总表.vrdq"));
    RecordingFeedback feedback;
    const SummaryTable table = manyPersons(persons);
    QVERIFY(StatisticsFile::write(path, table, manyDetails(persons), feedback));
    // 2000 persons need 2002 rows, so the file is written in version 2.
    QVERIFY(FileIo::readAll(path)->startsWith("PELVANTI-SUMMARY-GRID\nversion 2\nsize 2002 50\n"));

    auto first = StatisticsFile::read(path, feedback);
    QVERIFY(first);
    QCOMPARE(first->lastPersonRow, persons + 2);
    QCOMPARE(first->table.rowCount(), persons + 2);
    for (int r = 1; r <= persons + 2; ++r)
        QCOMPARE(first->table.personRow(r), table.personRow(r));
    QVERIFY(first->details == manyDetails(persons));
    // 1940 is a multiple of 97, so this person's late cell carries the photo link.
    QCOMPARE(first->details.cell(1940, 8).details, QStringLiteral("#迟到*http://a/1940.jpg@x"));

    // An edit far below row 500.
    first->table.setText(1990, 3, QStringLiteral("12"));
    QVERIFY(StatisticsFile::writeBack(path, first->table, first->detailBlock, feedback));
    const auto second = StatisticsFile::read(path, feedback);
    QVERIFY(second);
    QCOMPARE(second->table.text(1990, 3), QStringLiteral("12"));
    // The next row still matches the original table, so the edit changed only its own cell.
    QCOMPARE(second->table.text(1991, 3), table.text(1991, 3));
    QCOMPARE(second->detailBlock, first->detailBlock);
    QCOMPARE(StatisticsFile::gridVersion(second->table), 2);
    // Each read adds one success message; write and writeBack add none when they succeed.
    QCOMPARE(feedback.texts(), QStringList(2, QStringLiteral("导入考勤统计数据成功！")));
}

// A file written before tables could grow past 500 rows (an export of three
// persons with photo links) opens as it did, and saves in its own version.
void TestStatisticsFile::fileOfVersion1StillOpensAndSaves()
{
    const std::optional<QByteArray> fixture =
        FileIo::readAll(testDataPath(QStringLiteral("statistics/three_persons_v1.vrdq")));
    QVERIFY(fixture);
    const auto read = StatisticsFile::parse(*fixture);
    QVERIFY(read);
    QCOMPARE(read->lastPersonRow, 5);
    QCOMPARE(read->table.rowCount(), SummaryTable::MinimumRowCount);
    QCOMPARE(read->table.text(1, 1), QStringLiteral("Pelvanti汇总表"));
    QCOMPARE(read->table.text(2, 13), QStringLiteral("半天旷工"));
    QCOMPARE(read->table.personRow(4).mid(0, 4),
             (QStringList{QStringLiteral("王建国"), QStringLiteral("生产部"), QStringLiteral("2"),
                          QStringLiteral("0")}));
    QCOMPARE(read->table.text(5, 1), QStringLiteral("刘  洋"));
    QVERIFY(read->details.cell(2, 1).details.startsWith(QStringLiteral(
        "#早班：2026-11-02-05:44:03,*https://img.example.com/checkin/2026/11/725f8c450afbc258.jpg@")));
    // Line breaks inside a summary survive the read.
    QCOMPARE(read->details.cell(2, 8).summary, QStringLiteral("迟到：2026-11-03-08:49:36,\r\n\r\n"));
    QVERIFY(read->details.cell(4, 1).summary.isEmpty());

    // Unchanged, it is written back byte for byte; edited, in version 1 still.
    QCOMPARE(StatisticsFile::compose(read->table, read->detailBlock), *fixture);
    SummaryTable edited = read->table;
    edited.setText(4, 3, QStringLiteral("3"));
    const QByteArray saved = StatisticsFile::compose(edited, read->detailBlock);
    QVERIFY(saved.startsWith("PELVANTI-SUMMARY-GRID\nversion 1\nsize 500 50\n"));
    const auto reread = StatisticsFile::parse(saved);
    QVERIFY(reread);
    QCOMPARE(reread->table.text(4, 3), QStringLiteral("3"));
    QCOMPARE(reread->detailBlock, read->detailBlock);
}

void TestStatisticsFile::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = validFile();
    const QByteArray grid = StatisticsFile::gridPart(threePersons());
    // The block lies between the grid and the 21-byte trailer, so its length is what remains of
    // the file after both.
    const qint64 blockLength = good.size() - grid.size() - 21;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("foreign text") << QByteArray("Hello, this is not a statistics file at all.\n");
    QTest::newRow("workbook bytes") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(4000, '\0');
    QTest::newRow("last byte cut") << good.left(good.size() - 1);
    QTest::newRow("cut in the block") << good.left(grid.size() + 100);
    QTest::newRow("cut in the grid") << good.left(grid.size() / 2);
    QTest::newRow("offset beyond the file")
        << grid + good.mid(grid.size(), blockLength) + StatisticsFile::trailer(99999999, blockLength);
    QTest::newRow("length beyond the file")
        << grid + good.mid(grid.size(), blockLength) + StatisticsFile::trailer(grid.size(), 99999999);
    // As long as a real trailer, but with no star to split the offset from the length.
    QTest::newRow("trailer without star") << good.left(good.size() - 21) + QByteArray(21, '0');
    QTest::newRow("newer grid version") << QByteArray(good).replace("version 1\n", "version 3\n");
    QTest::newRow("version 1 of more than 500 rows")
        << QByteArray(good).replace("size 500 50\n", "size 501 50\n");
    // The record "3 1 6" is row 3, column 1, 6 bytes, the GBK length of the first name; claiming
    // 999999 bytes reaches past the file.
    QTest::newRow("cell longer than the file") << QByteArray(good).replace("3 1 6\n", "3 1 999999\n");
    QTest::newRow("cell outside the table") << QByteArray(good).replace("3 1 6\n", "501 1 6\n");
    QTest::newRow("block without head")
        << StatisticsFile::compose(threePersons(), Gbk::encode(QStringLiteral("no head here")));
    QTest::newRow("last person row out of range")
        << StatisticsFile::compose(threePersons(), QByteArray("9999&*a&zb"));

    // Version 2: every row, cell and block head within its size, and the size
    // within what a run can hold.
    const SummaryTable large = manyPersons(600);
    const QByteArray largeGrid = StatisticsFile::gridPart(large);
    const QByteArray largeBlock = StatisticsFile::detailBlock(602, manyDetails(600));
    // Rebuilds the trailer from the altered grid, so each row fails only for its one edit; with
    // both texts empty the grid stays as it was.
    const auto largeFile = [&](const QByteArray &from, const QByteArray &to, const QByteArray &block) {
        QByteArray grid = largeGrid;
        grid.replace(from, to);
        return grid + block + StatisticsFile::trailer(grid.size(), block.size());
    };
    // Guards the rows below: the untouched large file must parse.
    QVERIFY(StatisticsFile::parse(largeFile("", "", largeBlock)));
    QTest::newRow("version 2 beyond the most persons")
        << largeFile("size 602 50\n", "size 20003 50\n", largeBlock);
    QTest::newRow("version 2 of a billion rows")
        << largeFile("size 602 50\n", "size 1000000000 50\n", largeBlock);
    QTest::newRow("version 2 last person row beyond its size")
        << largeFile("last-person-row 602\n", "last-person-row 603\n", largeBlock);
    QTest::newRow("version 2 cell beyond its size") << largeFile("\n602 1 ", "\n603 1 ", largeBlock);
    QTest::newRow("version 2 framed rows beyond its size")
        << largeFile("framed-rows 600\n", "framed-rows 700\n", largeBlock);
    // The block's first five bytes, "602&*", become a head one row beyond the grid's size.
    QTest::newRow("version 2 block head beyond its size")
        << largeFile("", "", QByteArray("603&*") + largeBlock.mid(5));
}

void TestStatisticsFile::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!StatisticsFile::parse(bytes));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.vrdq"));
    QVERIFY(FileIo::writeAtomically(path, bytes));
    RecordingFeedback feedback;
    QVERIFY(!StatisticsFile::read(path, feedback));
    // read reports a single failure message with an error title.
    QCOMPARE(feedback.texts(), QStringList{QStringLiteral("考勤统计数据导入失败！")});
    QCOMPARE(feedback.entries().constFirst().title, QStringLiteral("错误"));
    // The refused file still holds exactly the bytes written.
    QCOMPARE(*FileIo::readAll(path), bytes);
}

QTEST_GUILESS_MAIN(TestStatisticsFile)
#include "tst_statistics_file.moc"
