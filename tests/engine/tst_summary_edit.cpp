/*
 * Checks that applySummaryEdit writes a value typed into the summary grid into the matching
 * person's record in the department's statistics or attendance file. It also checks that a refused
 * edit puts the old grid text back and leaves both files as they were. init writes a five-row
 * check-in sheet for one department, sets the period and weekend list, and runs a StatisticsRun.
 * Every edit test then uses that run's records, summary table, run state and edit bound, and init
 * and cleanup run around each test, so each test starts from fresh files. The tests follow the
 * grid's order of calls: read the old text, set the new text in the table, then call
 * applySummaryEdit with both texts. summaryCountText, which decides which typed counts are
 * accepted and how they are normalised, is tested on its own without a run.
 */
#include "attendance_settings.h"
#include "file_io.h"
#include "gbk_text.h"
#include "recording_feedback.h"
#include "sheet_builder.h"
#include "statistics_run.h"
#include "summary_edit.h"

#include <QTemporaryDir>
#include <QTest>

// Runs a small sheet, then edits its summary table the way the grid does.
class TestSummaryEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void editWritesIntoThatPersonsRecord_data();
    void editWritesIntoThatPersonsRecord();
    void refusedEditsPutTheOldTextBack_data();
    void refusedEditsPutTheOldTextBack();
    void countTexts_data();
    void countTexts();
    void nonNumbersChangeNothing_data();
    void nonNumbersChangeNothing();

private:
    // Owned here and recreated by init, so no test sees files that another test changed; cleanup
    // deletes it only after m_run is gone.
    QTemporaryDir *m_dir = nullptr;
    AttendanceSettings m_settings;
    RecordingFeedback m_feedback;
    // Built in init with the temporary folder's path and kept for the whole test, so the tests can
    // reach its records, summary table, run state and edit bound.
    std::unique_ptr<StatisticsRun> m_run;
};

void TestSummaryEdit::init()
{
    m_dir = new QTemporaryDir;
    const QString sheet = m_dir->filePath(QStringLiteral("sheet.xlsx"));
    const auto row = [](const QString &name, const QString &date) {
        return SheetRow{name, QStringLiteral("生产部"), date, QStringLiteral("08:30:00")};
    };
    // 欧阳明月 comes first and begins with the name 欧阳明; 张三 appears twice
    // in the department with someone between.
    QVERIFY(writeCheckInSheet(sheet, {row(QStringLiteral("欧阳明月"), QStringLiteral("2026-11-02")),
                                      row(QStringLiteral("欧阳明"), QStringLiteral("2026-11-02")),
                                      row(QStringLiteral("张三"), QStringLiteral("2026-11-02")),
                                      row(QStringLiteral("李四"), QStringLiteral("2026-11-02")),
                                      row(QStringLiteral("张三"), QStringLiteral("2026-11-03"))}));
    m_settings = AttendanceSettings();
    // The weekend list and the period fields are set before updateMonthLength is called. The
    // QVERIFY stops init if it fails, so the run below never starts with a period that was not
    // accepted.
    m_settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("11-01,11-07,11-08,"));
    m_settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    m_settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    m_settings.setText(QStringLiteral("签日2"), QStringLiteral("03"));
    QVERIFY(m_settings.updateMonthLength(m_feedback));
    m_run = std::make_unique<StatisticsRun>(m_settings, m_feedback, m_dir->path());
    // The run must succeed, otherwise no record files exist for the edit tests to read.
    QVERIFY(m_run->run(sheet));
    // Messages from the run itself are dropped, so each test sees only the feedback from its own
    // edit.
    m_feedback.clear();
}

void TestSummaryEdit::cleanup()
{
    // The run is destroyed first because it was created with the temporary folder's path.
    m_run.reset();
    delete m_dir;
}

void TestSummaryEdit::editWritesIntoThatPersonsRecord_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("attendanceFile");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Rows: 3 欧阳明月, 4 欧阳明, 5 张  三, 6 李  四, 7 张  三 again.
    QTest::newRow("early shifts of a name that begins another")
        << 4 << 3 << QStringLiteral("2") << false << QStringLiteral("姓名：欧阳明早班：0")
        << QStringLiteral("姓名：欧阳明早班：2");
    // Row 7 is the second record of the person who also has row 5, and column 13 lands in the 旷工
    // field. "before" only makes sure the record of the person in row 6 is in the file, for the
    // order check at the end of the test.
    QTest::newRow("second record of the same person")
        << 7 << 13 << QStringLiteral("5") << false << QStringLiteral("姓名：李  四") // first 张三 untouched
        << QStringLiteral("旷工：5白班时长");
    // Column 14 does not go to the statistics file: the value replaces the 天数 field of the
    // person's attendance record, so this row reads the attendance file instead.
    QTest::newRow("day shifts go to the attendance file")
        << 3 << 14 << QStringLiteral("1") << true << QStringLiteral("姓名：欧阳明月早班：0")
        << QStringLiteral("天数：1备注");
}

void TestSummaryEdit::editWritesIntoThatPersonsRecord()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, newText);
    QFETCH(bool, attendanceFile);
    QFETCH(QString, before);
    QFETCH(QString, after);

    const RecordFiles &files = m_run->records();
    // The file the edit should reach, chosen per row; its text is read before and after the edit
    // and compared.
    const QString path = attendanceFile ? files.attendanceFilePath(QStringLiteral("生产部"))
                                        : files.statisticsFilePath(QStringLiteral("生产部"));
    const QString original = Gbk::readFile(path);
    QVERIFY(original.contains(before));
    SummaryTable &table = m_run->summary();
    // Read before setText because applySummaryEdit needs both the old and the new text. The grid
    // already shows the new text when it calls, so the table is changed first here as well.
    const QString oldText = table.text(row, column);
    table.setText(row, column, newText);
    // On success it returns true, keeps the new text in the table and reports nothing to the
    // feedback.
    QVERIFY(applySummaryEdit(table, files, {row, column, oldText, newText, m_run->runState(), m_run->editBound()},
                             m_feedback));
    QCOMPARE(table.text(row, column), newText);
    QVERIFY(m_feedback.entries().isEmpty());

    const QString changed = Gbk::readFile(path);
    QVERIFY2(changed.contains(after), qPrintable(changed));
    // Exactly one value changed: the texts differ only around that place.
    QCOMPARE(changed.size(), original.size() + newText.size() - oldText.size());
    qsizetype firstDiff = 0;
    // Walks forward to the first character where the two texts differ, which is where the edited
    // value starts.
    while (original.at(firstDiff) == changed.at(firstDiff))
        ++firstDiff;
    // After skipping the old value in the original and the new value in the changed text, the rest
    // must match, so no second place was touched.
    QCOMPARE(original.mid(firstDiff + oldText.size()), changed.mid(firstDiff + newText.size()));
    // The earlier record of the same person keeps its value.
    if (row == 7)
        QVERIFY(changed.indexOf(QStringLiteral("旷工：5")) > changed.indexOf(QStringLiteral("姓名：李  四")));
}

void TestSummaryEdit::refusedEditsPutTheOldTextBack_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("runState");
    QTest::addColumn<QString>("message");
    // These cells take no edit and are refused without a message: column 17, column 1 with the
    // names, header row 2, and row 8 below the person rows 3 to 7.
    QTest::newRow("remark column") << 3 << 17 << QStringLiteral("导入完成") << QString();
    QTest::newRow("header row") << 2 << 5 << QStringLiteral("导入完成") << QString();
    QTest::newRow("below the last person") << 8 << 5 << QStringLiteral("导入完成") << QString();
    QTest::newRow("name column") << 3 << 1 << QStringLiteral("导入完成") << QString();
    // In the importing state an edit of a cell that is otherwise editable is refused; this is the
    // only row here that expects a message.
    QTest::newRow("while importing") << 3 << 5 << QStringLiteral("正在导入")
                                     << QStringLiteral("修改数据失败：正在导入数据，请导入完成后再试！");
}

void TestSummaryEdit::refusedEditsPutTheOldTextBack()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, runState);
    QFETCH(QString, message);
    SummaryTable &table = m_run->summary();
    const QString oldText = table.text(row, column);
    const QString statistics = Gbk::readFile(m_run->records().statisticsFilePath(QStringLiteral("生产部")));
    // The grid shows the new text before the edit is applied, so the test sets it first as well.
    table.setText(row, column, QStringLiteral("9"));
    QVERIFY(!applySummaryEdit(table, m_run->records(),
                              {row, column, oldText, QStringLiteral("9"), runState, m_run->editBound()}, m_feedback));
    // A refused edit writes the old text back into the table.
    QCOMPARE(table.text(row, column), oldText);
    // Only the importing case reports a message; the other cases leave the feedback empty.
    QCOMPARE(m_feedback.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(Gbk::readFile(m_run->records().statisticsFilePath(QStringLiteral("生产部"))), statistics);
}

void TestSummaryEdit::countTexts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("accepted"); // empty: refused
    // Column 3 (早班) takes whole numbers, 6 (节日), 9 (周末) and 14 (白班) halves too.
    QTest::newRow("whole count") << 3 << QStringLiteral("5") << QStringLiteral("5");
    // Zero is a valid count.
    QTest::newRow("zero") << 10 << QStringLiteral("0") << QStringLiteral("0");
    // Leading zeros are dropped, so "007" becomes "7".
    QTest::newRow("leading zeros dropped") << 12 << QStringLiteral("007") << QStringLiteral("7");
    // A fraction made only of zeros is dropped, which leaves a whole number.
    QTest::newRow("whole with a zero fraction") << 11 << QStringLiteral("3.00") << QStringLiteral("3");
    // Spaces around the text are trimmed before the text is checked.
    QTest::newRow("spaces around") << 13 << QStringLiteral(" 2 ") << QStringLiteral("2");
    // Full-width digits are turned into plain digits.
    QTest::newRow("full-width digits") << 10 << QStringLiteral("１２") << QStringLiteral("12");
    QTest::newRow("half a holiday") << 6 << QStringLiteral("1.5") << QStringLiteral("1.5");
    // Trailing zeros of the fraction are dropped, so "0.50" becomes "0.5".
    QTest::newRow("half a weekend, fraction 50") << 9 << QStringLiteral("0.50") << QStringLiteral("0.5");
    // A full-width point is accepted as the decimal point, along with full-width digits.
    QTest::newRow("half a day shift, full-width point")
        << 14 << QStringLiteral("２２．５") << QStringLiteral("22.5");
    // Six digits is the most that is accepted; the seven-digit row below is refused.
    QTest::newRow("six digits") << 3 << QStringLiteral("999999") << QStringLiteral("999999");
    QTest::newRow("letters") << 3 << QStringLiteral("abc") << QString();
    QTest::newRow("empty") << 10 << QString() << QString();
    QTest::newRow("only spaces") << 10 << QStringLiteral("  ") << QString();
    // Signs are refused, so a count can never be negative or carry a plus sign.
    QTest::newRow("negative") << 10 << QStringLiteral("-1") << QString();
    QTest::newRow("plus sign") << 10 << QStringLiteral("+1") << QString();
    // Column 10 takes only whole numbers, so a half that column 6 accepts is refused here.
    QTest::newRow("half of a whole-number count") << 10 << QStringLiteral("1.5") << QString();
    // Only halves are allowed as fractions, so .25 is refused even in a column that takes halves.
    QTest::newRow("quarter of a holiday") << 6 << QStringLiteral("1.25") << QString();
    // A point must be followed by at least one digit.
    QTest::newRow("point without digits") << 6 << QStringLiteral("1.") << QString();
    QTest::newRow("digits after a number") << 3 << QStringLiteral("5天") << QString();
    // Only a point, plain or full-width, separates the fraction; a comma does not.
    QTest::newRow("comma decimal") << 9 << QStringLiteral("0,5") << QString();
    QTest::newRow("exponent") << 3 << QStringLiteral("1e2") << QString();
    QTest::newRow("formula") << 3 << QStringLiteral("=1+1") << QString();
    QTest::newRow("seven digits") << 3 << QStringLiteral("1000000") << QString();
    // Column 15 is not a count column, so even a plain whole number is refused.
    QTest::newRow("not a count column") << 15 << QStringLiteral("5") << QString();
}

void TestSummaryEdit::countTexts()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, accepted);
    // An accepted text comes back in its normalised form; a refused one comes back as an empty
    // optional.
    const std::optional<QString> count = summaryCountText(column, text);
    QCOMPARE(count.value_or(QString()), accepted);
    // No accepted text in the data is empty, so an empty expectation can stand for a refusal.
    QCOMPARE(count.has_value(), !accepted.isEmpty());
}

void TestSummaryEdit::nonNumbersChangeNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // These rows cover letters, empty text, a half in a whole-number column and a quarter in a
    // column that takes halves; each one gives the same error.
    QTest::newRow("letters in 早班") << 3 << QStringLiteral("abc");
    QTest::newRow("empty 迟到") << 10 << QString();
    QTest::newRow("half in 未签到") << 12 << QStringLiteral("0.5");
    QTest::newRow("quarter in 白班") << 14 << QStringLiteral("0.25");
}

void TestSummaryEdit::nonNumbersChangeNothing()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    const RecordFiles &files = m_run->records();
    const QString statistics = Gbk::readFile(files.statisticsFilePath(QStringLiteral("生产部")));
    const QString attendance = Gbk::readFile(files.attendanceFilePath(QStringLiteral("生产部")));
    SummaryTable &table = m_run->summary();
    // Row 3 is the first person row. For column 14 the attendance file would be written, which is
    // why both files are compared afterwards.
    const QString oldText = table.text(3, column);
    table.setText(3, column, text);
    // A text that is not an accepted count returns false, like the refused cells above, but this
    // time with an error message.
    QVERIFY(!applySummaryEdit(table, files, {3, column, oldText, text, m_run->runState(), m_run->editBound()},
                              m_feedback));
    QCOMPARE(table.text(3, column), oldText);
    // Whatever the column, a text that is not an accepted count gets 修改失败：请输入数字！ under the title
    // 错误.
    QCOMPARE(m_feedback.firstLines(), QStringList{QStringLiteral("修改失败：请输入数字！")});
    QCOMPARE(m_feedback.entries().constFirst().title, QStringLiteral("错误"));
    // Neither file changes when the count is refused.
    QCOMPARE(Gbk::readFile(files.statisticsFilePath(QStringLiteral("生产部"))), statistics);
    QCOMPARE(Gbk::readFile(files.attendanceFilePath(QStringLiteral("生产部"))), attendance);
}

QTEST_GUILESS_MAIN(TestSummaryEdit)
#include "tst_summary_edit.moc"
