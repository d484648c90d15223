// A month that comes as several files gives exactly what one sheet holding
// the same rows gives, from the summary to the exported files; a wrong or
// unreadable file among them leaves nothing behind.

#include "attendance_settings.h"
#include "export_run.h"
#include "file_io.h"
#include "gbk_text.h"
#include "recording_feedback.h"
#include "remark_texts.h"
#include "sheet_builder.h"
#include "spreadsheet_check.h"
#include "statistics_run.h"
#include "zip_entries.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The Saturdays and Sundays of November 2026, in pairs separated by CRLF line breaks.
const QString kNovemberWeekends =
    QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,");

// Sets the period from 11-01 to 11-30 and names 保安部 in the overnight list. It must run before each
// test, because init resets the settings it writes.
void useNovember(AttendanceSettings &settings, RecordingFeedback &feedback)
{
    settings.setText(QStringLiteral("周末编辑框"), kNovemberWeekends);
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), QStringLiteral("01"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    settings.setText(QStringLiteral("通宵班编辑框"), QStringLiteral("保安部"));
    QVERIFY(settings.updateMonthLength(feedback));
}

// Nine persons in four departments (one of them the overnight list's), with
// photos and remarks; the last department, 生产部, comes back at the end,
// as a department does that stands in two files of a per-department export.
QList<SheetRow> monthRows()
{
    // "11:55" has no seconds, so a time without seconds is read in every file as well.
    const QStringList times = {QStringLiteral("06:20:00"), QStringLiteral("08:50:10"), QStringLiteral("11:55"),
                               QStringLiteral("13:20:00"), QStringLiteral("17:40:30"), QStringLiteral("19:05:00"),
                               QStringLiteral("22:10:00"), QStringLiteral("23:59:00")};
    // Indexed by person / 2: persons 0–1 are in 生产部, 2–3 in 保安部, 4–5 have no department and 6–7
    // are in 销售部. Person 8, named 员工0 again, returns to 生产部 at the end.
    const QStringList departments = {QStringLiteral("生产部"), QStringLiteral("保安部"), QString(),
                                     QStringLiteral("销售部"), QStringLiteral("生产部")};
    QList<SheetRow> rows;
    for (int person = 0; person < 9; ++person) {
        // Person 0 checks in every day from the 2nd to the 27th, person 1 every other day, and
        // person 2 every third day.
        for (int day = 2; day <= 27; day += 1 + person % 3) {
            // The step varies with day and person. For person 0 on the 2nd the step is 1 + 2 % 3 =
            // 3, so t takes 0, 3 and 6: 06:20, 13:20 and 22:10.
            for (int t = person % 2; t < times.size(); t += 1 + (day + person) % 3) {
                SheetRow row{person == 8 ? QStringLiteral("员工0") : QStringLiteral("员工%1").arg(person),
                             departments.at(person / 2), QStringLiteral("2026-11-%1").arg(day, 2, 10, QLatin1Char('0')),
                             times.at(t)};
                // A photo link is added when (day + t) % 4 == 0, and 外勤 when (day + t) % 7 == 0.
                // For example, day 2 with t = 6 gives 8 % 4 == 0, so that check-in has a photo.
                if ((day + t) % 4 == 0)
                    row.photoLinks = {QStringLiteral("https://img.example.com/%1-%2-%3.jpg").arg(person).arg(day).arg(t)};
                if ((day + t) % 7 == 0)
                    row.remark = QStringLiteral("外勤");
                rows.append(row);
            }
        }
    }
    return rows;
}

struct Outcome
{
    // Holds the run so that its summary, remarks and records can be compared after runAndExport
    // returns. The paths stay empty when the run or the export fails.
    std::unique_ptr<StatisticsRun> run;
    QString workbook;
    QString statisticsFile;
    QString calendarWorkbook;
};

// A workbook's parts, without the one that records when it was written.
QHash<QString, QByteArray> workbookParts(const QString &path)
{
    // docProps/core.xml is dropped because it records when the workbook was written, so two writes
    // would always differ there.
    QHash<QString, QByteArray> parts = zipEntries(path);
    parts.remove(QStringLiteral("docProps/core.xml"));
    return parts;
}

} // namespace

class TestSheetSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void severalFilesGiveWhatOneSheetGives_data();
    void severalFilesGiveWhatOneSheetGives();
    void aWrongFileLeavesNothingBehind_data();
    void aWrongFileLeavesNothingBehind();

private:
    // Writes the rows cut before each index of `cuts` into files named
    // part1, part2, ... (the suffix of `kinds`, one per file: "xlsx" or "xls").
    QStringList writeParts(const QList<SheetRow> &rows, const QList<int> &cuts, const QStringList &kinds);
    // Runs the sheets and exports every department.
    Outcome runAndExport(const QStringList &sheets, const QString &name);

    // Recreated by init before each test row, so every row starts with empty data and out folders.
    std::unique_ptr<QTemporaryDir> m_dir;
    AttendanceSettings m_settings;
    RecordingFeedback m_feedback;
};

void TestSheetSeries::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = AttendanceSettings();
    // The feedback is reset too, so the message counts and icons checked later cover only the
    // current row.
    m_feedback = RecordingFeedback();
    useNovember(m_settings, m_feedback);
}

void TestSheetSeries::cleanup()
{
    m_dir.reset();
}

QStringList TestSheetSeries::writeParts(const QList<SheetRow> &rows, const QList<int> &cuts, const QStringList &kinds)
{
    QStringList paths;
    int from = 0;
    // Writes cuts.size() + 1 files, the last one running to the end of the rows. Equal cuts such
    // as {60, 60} give a file with no rows.
    for (int part = 0; part <= cuts.size(); ++part) {
        const int to = part < cuts.size() ? cuts.at(part) : int(rows.size());
        const QString xlsx = m_dir->filePath(QStringLiteral("part%1.xlsx").arg(part + 1));
        if (!writeCheckInSheet(xlsx, rows.mid(from, to - from)))
            return {};
        // kinds.value gives an empty string past its end, so parts without a kind stay .xlsx. An
        // .xls part is converted from its .xlsx by the spreadsheet program and written into the
        // same folder.
        if (kinds.value(part) == QLatin1String("xls")) {
            QString error;
            const QString xls = SpreadsheetCheck::convert(xlsx, QStringLiteral("xls:MS Excel 97"), m_dir->path(), &error);
            if (xls.isEmpty()) {
                qWarning("conversion to .xls failed: %s", qPrintable(error));
                return {};
            }
            paths.append(xls);
        } else {
            paths.append(xlsx);
        }
        from = to;
    }
    return paths;
}

Outcome TestSheetSeries::runAndExport(const QStringList &sheets, const QString &name)
{
    Outcome outcome;
    // Each name gets its own data and out folders, so the single-sheet run and the several-file
    // run share no files.
    const QString data = m_dir->filePath(name + QStringLiteral("-data"));
    QDir().mkpath(data);
    // The run is stored before it runs, so the outcome holds it even when run() fails.
    outcome.run = std::make_unique<StatisticsRun>(m_settings, m_feedback, data);
    if (!outcome.run->run(sheets))
        return outcome;
    ExportRun exporter(m_settings, outcome.run->records(), outcome.run->summary(), outcome.run->remarks(), m_feedback);
    if (exporter.run(m_dir->filePath(name + QStringLiteral("-out")), [](const QStringList &all) { return all; })) {
        outcome.workbook = exporter.workbookPath();
        outcome.statisticsFile = exporter.statisticsFilePath();
        outcome.calendarWorkbook = exporter.calendarWorkbookPath();
    }
    return outcome;
}

void TestSheetSeries::severalFilesGiveWhatOneSheetGives_data()
{
    QTest::addColumn<QList<int>>("cuts");
    QTest::addColumn<QStringList>("kinds");
    // Row 0 is 员工0's first check-in on the 2nd; cuts fall inside a
    // person's day, between persons and between departments.
    QTest::newRow("two files, inside a person's day") << QList<int>{3} << QStringList{};
    // Five files, the first holding only row 0.
    QTest::newRow("four files, anywhere") << QList<int>{1, 40, 77, 250} << QStringList{};
    QTest::newRow("a file of no rows in between") << QList<int>{60, 60} << QStringList{};
    // Three kinds for two cuts: part 1 and part 3 are .xls, part 2 stays .xlsx.
    QTest::newRow(".xls and .xlsx mixed") << QList<int>{55, 180}
                                          << QStringList{QStringLiteral("xls"), QStringLiteral("xlsx"),
                                                         QStringLiteral("xls")};
}

void TestSheetSeries::severalFilesGiveWhatOneSheetGives()
{
    QFETCH(QList<int>, cuts);
    QFETCH(QStringList, kinds);
    // The skip comes before any file is written, since .xls parts can only be produced by the
    // spreadsheet program.
    if (kinds.contains(QStringLiteral("xls")) && SpreadsheetCheck::program().isEmpty())
        QSKIP("no spreadsheet program to write .xls files with");

    const QList<SheetRow> rows = monthRows();
    // Keeps every cut inside the rows, so that only the row counts of the parts vary.
    QVERIFY(cuts.constLast() < rows.size());
    const QString whole = m_dir->filePath(QStringLiteral("whole.xlsx"));
    QVERIFY(writeCheckInSheet(whole, rows));
    const QStringList parts = writeParts(rows, cuts, kinds);
    QCOMPARE(parts.size(), cuts.size() + 1);

    const Outcome one = runAndExport({whole}, QStringLiteral("one"));
    const Outcome several = runAndExport(parts, QStringLiteral("several"));
    QVERIFY2(one.run && !one.workbook.isEmpty(), qPrintable(m_feedback.texts().join(QLatin1Char('\n'))));
    QVERIFY2(!several.workbook.isEmpty(), qPrintable(m_feedback.texts().join(QLatin1Char('\n'))));
    // Only the success messages: nothing about dates, files or damage.
    for (const RecordingFeedback::Entry &entry : m_feedback.entries())
        QVERIFY2(entry.icon == MessageIcon::Information, qPrintable(entry.text));

    const SummaryTable &a = one.run->summary();
    const SummaryTable &b = several.run->summary();
    // 员工0 of 生产部 twice: the department's return is a person of its own.
    QCOMPARE(a.lastPersonRow(), 2 + 9);
    QCOMPARE(b.lastPersonRow(), a.lastPersonRow());
    // Starts at row 1, so the rows above the persons are compared as well.
    for (int r = 1; r <= a.lastPersonRow(); ++r)
        QCOMPARE(b.personRow(r), a.personRow(r));
    // The visible text and the detail of each remark category must match for each of the nine
    // persons.
    for (int person = 1; person <= 9; ++person) {
        for (int category = 1; category <= kRemarkCategoryCount; ++category) {
            const RemarkEntry &x = one.run->remarks().entry(RemarkCategory(category), person);
            const RemarkEntry &y = several.run->remarks().entry(RemarkCategory(category), person);
            QCOMPARE(y.visible, x.visible);
            QCOMPARE(y.detail, x.detail);
        }
    }
    QCOMPARE(Gbk::readFile(several.run->records().departmentListPath()),
             Gbk::readFile(one.run->records().departmentListPath()));
    // The persons with an empty department are compared under 其他部门, together with the three named
    // departments.
    for (const QString &department :
         {QStringLiteral("生产部"), QStringLiteral("保安部"), QStringLiteral("其他部门"), QStringLiteral("销售部")}) {
        QCOMPARE(Gbk::readFile(several.run->records().statisticsFilePath(department)),
                 Gbk::readFile(one.run->records().statisticsFilePath(department)));
        QCOMPARE(Gbk::readFile(several.run->records().attendanceFilePath(department)),
                 Gbk::readFile(one.run->records().attendanceFilePath(department)));
    }
    // One run's statistics file must exist, so the comparison below cannot pass on two missing
    // files.
    QVERIFY(FileIo::readAll(one.statisticsFile));
    QCOMPARE(FileIo::readAll(several.statisticsFile), FileIo::readAll(one.statisticsFile));
    // Both exported workbooks must match part by part, except for their write time.
    QCOMPARE(workbookParts(several.workbook), workbookParts(one.workbook));
    QCOMPARE(workbookParts(several.calendarWorkbook), workbookParts(one.calendarWorkbook));
}

void TestSheetSeries::aWrongFileLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("message");
    // `wrong` chooses how the second file is spoiled. `message` is text the single report must
    // contain.
    QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("表格打开失败1");
    QTest::newRow("not a workbook") << QStringLiteral("text") << QStringLiteral("表格打开失败1");
    QTest::newRow("damaged package") << QStringLiteral("damaged") << QStringLiteral("表格打开失败1");
    QTest::newRow("a title missing") << QStringLiteral("header") << QStringLiteral("找不到 \"备注\"");
    QTest::newRow("another month") << QStringLiteral("october") << QStringLiteral("不在统计时间段");
    // The first file is given again under a different spelling of its path ("./part1.xlsx"). The
    // run must still recognise it as the same file.
    QTest::newRow("the first file again") << QStringLiteral("again") << QStringLiteral("出现两次");
}

// The second of three files is wrong: whether that is found before the
// first row is counted or only when the reading reaches the file, the run
// ends naming it, and neither record files nor summary rows stay.
void TestSheetSeries::aWrongFileLeavesNothingBehind()
{
    QFETCH(QString, wrong);
    QFETCH(QString, message);

    const QList<SheetRow> rows = monthRows();
    // Three valid parts, cut at rows 100 and 200; the second is then replaced.
    QStringList paths = writeParts(rows, {100, 200}, {});
    QCOMPARE(paths.size(), 3);
    const QString name = QStringLiteral("第二个.xlsx");
    const QString path = m_dir->filePath(name);
    // For "missing" and "again" nothing is written here, so for "missing" the path does not exist.
    if (wrong == QLatin1String("text")) {
        QVERIFY(Gbk::writeFile(path, QStringLiteral("姓名,部门,日期\n")));
    } else if (wrong == QLatin1String("damaged")) {
        // The second part is truncated to half its bytes, which breaks its zip package.
        QByteArray bytes = *FileIo::readAll(paths.at(1));
        bytes.truncate(bytes.size() / 2);
        QVERIFY(FileIo::writeAtomically(path, bytes));
    } else if (wrong == QLatin1String("header")) {
        QStringList titles = checkInTitles();
        // The fifth title, which the expected message names as 备注, is renamed to 说明.
        titles[4] = QStringLiteral("说明");
        QVERIFY(writeCheckInSheet(path, rows.mid(100, 100), titles));
    } else if (wrong == QLatin1String("october")) {
        QList<SheetRow> october = rows.mid(100, 100);
        // The same rows are moved to October, outside the November period.
        for (SheetRow &row : october)
            row.date.replace(QStringLiteral("2026-11"), QStringLiteral("2026-10"));
        QVERIFY(writeCheckInSheet(path, october));
    }
    paths[1] = wrong == QLatin1String("again") ? QDir(m_dir->path()).filePath(QStringLiteral("./part1.xlsx")) : path;

    const QString data = m_dir->filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    StatisticsRun run(m_settings, m_feedback, data);
    // Even under the Refuse policy, periodRefused stays false. The October file is reported as a
    // file error, not as a refused period.
    run.setPeriodPolicy(StatisticsRun::PeriodPolicy::Refuse);
    QVERIFY(!run.run(paths));
    QVERIFY(!run.periodRefused());
    const QStringList texts = m_feedback.texts();
    // Exactly one message: the file, "第2个，共3个", the reason and the note that nothing was counted.
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.constFirst().contains(wrong == QLatin1String("again") ? QStringLiteral("part1.xlsx") : name)
                 && texts.constFirst().contains(QStringLiteral("第2个，共3个"))
                 && texts.constFirst().contains(message),
             qPrintable(texts.constFirst()));
    QVERIFY(texts.constFirst().contains(QStringLiteral("本次导入未统计任何数据")));
    // The data folder must stay empty, hidden entries included, even when the error is found only
    // on reaching the second file.
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // Row 2 as the last row means that no person row remains in the summary.
    QCOMPARE(run.summary().lastPersonRow(), 2);
    QVERIFY(run.runState() != StatisticsRun::finishedState());
}

QTEST_GUILESS_MAIN(TestSheetSeries)
#include "tst_sheet_series.moc"
