/*
 * Checks the attendance statistics engine with Qt Test. It starts with the small helpers: name
 * padding, number and duration texts, overtime caps, rule order, and department file stems and
 * lists. It then runs StatisticsRun over check-in sheets written to temporary folders. Each run
 * gets AttendanceSettings, usually put on the November period and weekends by useNovember, and a
 * RecordingFeedback that stores every message and answers questions; the test then reads back the
 * summary table, the remark entries and the GBK record files. Several tests require two runs to
 * agree: file against rows in memory, one large sheet against its parts, and a period taken from
 * the sheet against the same period set by hand.
 */
#include "attendance_settings.h"
#include "calendar.h"
#include "check_in_sheet.h"
#include "day_flush.h"
#include "file_io.h"
#include "gbk_text.h"
#include "named_persons.h"
#include "record_files.h"
#include "recording_feedback.h"
#include "run_state.h"
#include "sheet_builder.h"
#include "shift_rules.h"
#include "statistics_run.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// November 2026: the 1st is a Sunday.
const QString kNovemberWeekends =
    QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,");

// Puts the settings on November: the weekend list above, and a period from 11-01 to 11-30 given as
// four separate month and day fields. updateMonthLength must then succeed; the month length comes
// from the first month of the weekend list, which is why a list starting with 10-31 gives 31
// further down.
void useNovember(AttendanceSettings &settings, RecordingFeedback &feedback)
{
    settings.setText(QStringLiteral("周末编辑框"), kNovemberWeekends);
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), QStringLiteral("01"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    // QVERIFY inside a helper only returns from the helper when it fails; the failure is still
    // recorded, but the calling test carries on.
    QVERIFY(settings.updateMonthLength(feedback));
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name.
class TestStatisticsRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameFormatting_data();
    void nameFormatting();
    void daysWithoutRows_data();
    void daysWithoutRows();
    void recordNumberFormats();
    void negativeDurationsHaveOneSign_data();
    void negativeDurationsHaveOneSign();
    void overtimeCaps_data();
    void overtimeCaps();
    void rulesAreOfferedInFixedOrder();
    void departmentFileNamesAreSafeAndDistinct();
    void departmentListMatchesWholeNames();
    void runWalksDepartmentsPersonsAndDays();
    void namedPersonGetsDayShiftsForDaysWithoutRows();
    void rowsInMemoryGiveTheResultsOfTheFile();
    void manyPersonsGiveTheRowsOfTheirParts();
    void runRefusesMoreThanTheSummaryHolds();
    void unreadableFileEndsTheRun();
    void outputFailureEndsTheRowLoop();
    void firstDateOutsideThePeriod_data();
    void firstDateOutsideThePeriod();
};

// Byte counts in the row names take a Chinese character as two bytes and an ASCII letter as one.
// Names of up to four bytes get two spaces in the middle, cut after half the bytes: Anna (4 bytes)
// becomes An  na. A one-character name appears on both sides of the spaces. With a3 bytes) the cut
// keeps the whole character after the spaces. Names of five bytes or more, such as Maria or a
// three-character name (6 bytes), stay unchanged.
void TestStatisticsRun::nameFormatting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("one character") << QStringLiteral("张") << QStringLiteral("张  张");
    QTest::newRow("two characters") << QStringLiteral("张三") << QStringLiteral("张  三");
    QTest::newRow("three characters") << QStringLiteral("欧阳明") << QStringLiteral("欧阳明");
    QTest::newRow("four characters") << QStringLiteral("欧阳明月") << QStringLiteral("欧阳明月");
    QTest::newRow("ascii, 4 bytes") << QStringLiteral("Anna") << QStringLiteral("An  na");
    QTest::newRow("mixed, cut inside a character") << QStringLiteral("a张") << QStringLiteral("a  张");
    QTest::newRow("ascii, 5 bytes") << QStringLiteral("Maria") << QStringLiteral("Maria");
}

void TestStatisticsRun::nameFormatting()
{
    QFETCH(QString, name);
    QFETCH(QString, formatted);
    QCOMPARE(formatPersonName(name), formatted);
}

// Each row gives the weekend list and the person's allowance, then the expected absence half days,
// day-shift days, remark list and work dates after the days from the 28th up to the 2nd of the
// next month are credited. The 28th and 29th are weekends, so three workdays remain. With an
// allowance of 0 that is 3 × 2 = 6 half days of absence; with 20 it is 3.0 day-shift days.
void TestStatisticsRun::daysWithoutRows_data()
{
    QTest::addColumn<QString>("weekends");
    QTest::addColumn<int>("allowance");
    QTest::addColumn<int>("absenceHalfDays");
    QTest::addColumn<float>("dayShiftDays");
    QTest::addColumn<QString>("remarkList");
    QTest::addColumn<QString>("workDates");

    // kRemarkListNote opens every remark list, so the row with no absences expects it with nothing
    // after it.
    const QString note = kRemarkListNote;
    // From Saturday 11-28 up to but not including 12-03.
    QTest::newRow("month length 30 steps from the 30th to the 1st")
        << QStringLiteral("11-28,11-29,") << 0 << 6 << 0.0f
        << note + QStringLiteral("全天旷工：2026-11-30，全天旷工：2026-12-01，全天旷工：2026-12-02，") << QString();
    // The weekend list's first month has 31 days; November still has 30.
    QTest::newRow("a month length of 31 examines no 31st of a 30-day month")
        << QStringLiteral("10-31,11-28,11-29,") << 0 << 6 << 0.0f
        << note + QStringLiteral("全天旷工：2026-11-30，全天旷工：2026-12-01，全天旷工：2026-12-02，") << QString();
    // With an allowance the absences are replaced: no absence half days, the note alone, and each
    // of the three workdays listed as a work date.
    QTest::newRow("listed person gets day shifts instead")
        << QStringLiteral("11-28,11-29,") << 20 << 0 << 3.0f << note
        << QStringLiteral("2026-11-30，2026-12-01，2026-12-02，");
}

void TestStatisticsRun::daysWithoutRows()
{
    QFETCH(QString, weekends);
    QFETCH(int, allowance);
    QFETCH(int, absenceHalfDays);
    QFETCH(float, dayShiftDays);
    QFETCH(QString, remarkList);
    QFETCH(QString, workDates);

    // Only the weekend list is set; every other setting keeps its default, so the period fields
    // play no part here.
    AttendanceSettings settings;
    RecordingFeedback feedback;
    settings.setText(QStringLiteral("周末编辑框"), weekends);
    QVERIFY(settings.updateMonthLength(feedback));
    RunState state(settings, feedback);
    // One tally, with personIndex and personNumber at 1, stands for the first person of a run, so
    // the credit lands in tallies.first() and in remark entry 1.
    state.tallies.append(PersonTally());
    state.personIndex = 1;
    state.personNumber = 1;
    state.personAllowance = allowance;

    // The end day is exclusive. The walk examines the 28th to the 2nd and steps from the 30th to
    // the 1st of December: in the first row because the month length is 30, in the second because
    // November has no 31st. It leaves currentDay on the last day it examined.
    creditDaysWithoutRows(state, 20261128, 20261203);

    const PersonTally &t = state.tallies.first();
    QCOMPARE(t.absenceHalfDays, absenceHalfDays);
    QCOMPARE(t.dayShiftDays, dayShiftDays);
    QCOMPARE(t.remarkList, remarkList);
    QCOMPARE(t.workDates, workDates);
    QCOMPARE(state.currentDay, QStringLiteral("2026-12-02"));
    // Remark entries are checked only when absences were recorded. The visible text separates
    // items with a blank line (\r\n\r\n); the detail text puts a # before each item.
    if (absenceHalfDays > 0) {
        const RemarkEntry &absence = state.remarks.entry(RemarkCategory::Absence, 1);
        QVERIFY(absence.visible.startsWith(QStringLiteral("全天旷工：2026-11-30，\r\n\r\n全天旷工：")));
        QVERIFY(absence.detail.startsWith(QStringLiteral("#全天旷工：2026-11-30，#全天旷工：")));
    }
}

// halfDays drops a zero fraction and keeps .5. hours divides seconds by 3600 and shows at most one
// decimal, rounding half up: 26100 s is 7.25 h and shows as 7.3, while 25260 s is 7.0166 h and
// shows as 7 with no .0. duration writes H:MM:SS without wrapping at 24 hours: 90061 s = 25 × 3600
// + 60 + 1, which gives 25:01:01.
void TestStatisticsRun::recordNumberFormats()
{
    QCOMPARE(RecordFormat::halfDays(0.0f), QStringLiteral("0"));
    QCOMPARE(RecordFormat::halfDays(0.5f), QStringLiteral("0.5"));
    QCOMPARE(RecordFormat::halfDays(2.0f), QStringLiteral("2"));
    QCOMPARE(RecordFormat::halfDays(12.5f), QStringLiteral("12.5"));
    QCOMPARE(RecordFormat::hours(0), QStringLiteral("0"));
    QCOMPARE(RecordFormat::hours(27000), QStringLiteral("7.5"));
    QCOMPARE(RecordFormat::hours(28800), QStringLiteral("8"));
    QCOMPARE(RecordFormat::hours(26100), QStringLiteral("7.3")); // 7.25 h rounds up
    QCOMPARE(RecordFormat::hours(25260), QStringLiteral("7"));   // 7.0166 h
    QCOMPARE(RecordFormat::duration(0), QStringLiteral("0:00:00"));
    QCOMPARE(RecordFormat::duration(27000), QStringLiteral("7:30:00"));
    QCOMPARE(RecordFormat::duration(90061), QStringLiteral("25:01:01"));
}

// Rows of a day out of time order can leave a negative total.
void TestStatisticsRun::negativeDurationsHaveOneSign_data()
{
    // The minus comes once, before the hours, even when the hours are 0. For example, 537 s is 8 ×
    // 60 + 57, so -537 gives -0:08:57, and 10737 = 2 × 3600 + 58 × 60 + 57.
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a minute") << qint64(-59) << QStringLiteral("-0:00:59");
    QTest::newRow("under an hour") << qint64(-537) << QStringLiteral("-0:08:57");
    QTest::newRow("whole hour") << qint64(-3600) << QStringLiteral("-1:00:00");
    QTest::newRow("hours") << qint64(-10737) << QStringLiteral("-2:58:57");
}

void TestStatisticsRun::negativeDurationsHaveOneSign()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(RecordFormat::duration(seconds), text);
}

// Caps are in seconds, in the order early, middle, evening, late night, overnight, holiday,
// weekend. The fee text 010 gives the defaults and 000 gives all zeros. With 007 each default is
// multiplied by 10/7 and truncated: 9000 × 10 / 7 = 12857.14 gives 12857, and 28800 × 10 / 7 =
// 41142.86 gives 41142.
void TestStatisticsRun::overtimeCaps_data()
{
    QTest::addColumn<QString>("hourlyFee");
    QTest::addColumn<QList<qint64>>("caps");
    QTest::newRow("defaults") << QStringLiteral("010")
                              << QList<qint64>{9000, 7200, 10800, 18000, 28800, 36000, 18000};
    QTest::newRow("no hourly fee") << QStringLiteral("000") << QList<qint64>{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("truncated") << QStringLiteral("007") << QList<qint64>{12857, 10285, 15428, 25714, 41142, 51428, 25714};
}

void TestStatisticsRun::overtimeCaps()
{
    QFETCH(QString, hourlyFee);
    QFETCH(QList<qint64>, caps);
    AttendanceSettings settings;
    // The fee is the only setting that changes between rows, so the seven caps depend on it alone.
    settings.setText(QStringLiteral("时费"), hourlyFee);
    const OvertimeCaps c = OvertimeCaps::fromSettings(settings);
    QCOMPARE((QList<qint64>{c.early, c.middle, c.evening, c.lateNight, c.overnight, c.holiday, c.weekend}), caps);
}

// The whole id sequence is compared as one string, so inserting, removing or moving any rule fails
// this test.
void TestStatisticsRun::rulesAreOfferedInFixedOrder()
{
    QStringList ids;
    for (const ShiftRule &rule : shiftRulesInOrder())
        ids.append(QString::fromLatin1(rule.id));
    QCOMPARE(ids.join(QLatin1Char(' ')),
             QStringLiteral("E1 E2 E3 D1 D2 D3 D4 M1 M2 D5 D6 D7 D8 V1 V2 V3 V4 V5 N1 N2 N3 N4 N5 N6 N7"));
}

// Plain names, including Chinese text, a hyphen and a space, map to themselves. Each hostile name
// must give a stem with no path separator and no leading dot, never equal to bm in any letter
// case, and short enough that the stem plus 出勤统计.dll fits in 255 UTF-8 bytes. The stem must also
// be the same on every call and differ from every other hostile stem.
void TestStatisticsRun::departmentFileNamesAreSafeAndDistinct()
{
    const QStringList plain = {QStringLiteral("销售部"), QStringLiteral("其他部门"), QStringLiteral("A-1 班组")};
    for (const QString &name : plain)
        QCOMPARE(RecordFiles::departmentFileStem(name), name);

    // The hostile names are: path climbs, both separators, bm in two cases, a name ending like a
    // record file, reserved device names, a short-name form, a tab, a bare .., 200 ASCII letters,
    // and 80 three-byte characters. The last are 240 bytes, and with the 16-byte ending they reach
    // 256, so that stem must be shortened.
    const QStringList hostile = {QStringLiteral("../../etc"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                                 QStringLiteral("bm"), QStringLiteral("BM"), QStringLiteral("销售出勤统计"),
                                 QStringLiteral("CON"), QStringLiteral("lpt1"), QStringLiteral("x~1"),
                                 QStringLiteral("tab\there"), QStringLiteral(".."), QString(200, QLatin1Char('x')),
                                 QString(80, QChar(0x90e8))};
    QSet<QString> stems;
    for (const QString &name : hostile) {
        const QString stem = RecordFiles::departmentFileStem(name);
        QVERIFY2(!stem.contains(QLatin1Char('/')) && !stem.contains(QLatin1Char('\\')) && !stem.startsWith(QLatin1Char('.')),
                 qPrintable(stem));
        QVERIFY(stem.compare(QLatin1String("bm"), Qt::CaseInsensitive) != 0);
        QVERIFY((stem + QStringLiteral("出勤统计.dll")).toUtf8().size() <= 255);
        QCOMPARE(RecordFiles::departmentFileStem(name), stem); // same mapping every time
        stems.insert(stem);
    }
    // Equal sizes mean no two hostile names were mapped to the same stem.
    QCOMPARE(stems.size(), hostile.size());
    // 销售出勤统计 is among the hostile names, so its stem must also differ from the stem of the plain
    // name 销售.
    QVERIFY(!stems.contains(RecordFiles::departmentFileStem(QStringLiteral("销售"))));
}

// Registering 销售一部 a second time adds nothing. 销售, although contained in 销售一部, is still added, and
// so is 1, although it appears in the list's *1. numbering: matching is on whole names. Entries
// are numbered from 1 in order of first registration, and a successful run leaves no feedback.
void TestStatisticsRun::departmentListMatchesWholeNames()
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    RecordFiles files(dir.path());
    // The folder name is made from the year and month of the date given here, as the folder check
    // below shows.
    files.prepareFolder(QStringLiteral("2026-11-05"), feedback);
    for (const QString &name : {QStringLiteral("销售一部"), QStringLiteral("销售"), QStringLiteral("销售一部"),
                                QStringLiteral("1")})
        QVERIFY(files.registerDepartment(name, feedback));
    QCOMPARE(Gbk::readFile(files.departmentListPath()), QStringLiteral("*1.销售一部*2.销售*3.1"));
    QCOMPARE(files.folder(), QDir(dir.path()).filePath(QStringLiteral("2026年11月考勤统计")));
    QVERIFY(feedback.entries().isEmpty());
}

// Six rows: 张三 on two days, 李四 on one, and 王五 with no department, once in November and once on
// 12-01. Persons fill summary rows in order from row 3, so three persons end at row 5. The person
// without a department is filed under 其他部门, listed after 生产部.
void TestStatisticsRun::runWalksDepartmentsPersonsAndDays()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    const QString link = QStringLiteral("https://img.example.com/a.jpg");
    // The first row carries a photo link and a remark; the remark shows in the last summary
    // column, after the row's date and time.
    QVERIFY(writeCheckInSheet(sheet, {
                                         {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                          QStringLiteral("08:30:00"), QStringLiteral("外出"), {link}},
                                         {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                          QStringLiteral("18:30:00")},
                                         {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-06"),
                                          QStringLiteral("08:31:00")},
                                         {QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2026-11-02"),
                                          QStringLiteral("08:30:00")},
                                         {QStringLiteral("王五"), QString(), QStringLiteral("2026-11-03"),
                                          QStringLiteral("08:30:00")},
                                         // Runs into the next month: still the November folder.
                                         {QStringLiteral("王五"), QString(), QStringLiteral("2026-12-01"),
                                          QStringLiteral("08:30:00")},
                                     }));
    AttendanceSettings settings;
    RecordingFeedback feedback;
    useNovember(settings, feedback);
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    StatisticsRun run(settings, feedback, data);
    QVERIFY(run.run(sheet));

    // After a successful run the state is the finished text and the only message is the success
    // text. The caption shows progress during the run and returns to the plain title at the end.
    QCOMPARE(run.runState(), QStringLiteral("导入完成"));
    QCOMPARE(feedback.texts(), QStringList{QStringLiteral("签到数据导入成功！")});
    QCOMPARE(feedback.captions().constLast(), QStringLiteral("Pelvanti系统v3.6"));
    QVERIFY(feedback.captions().contains(QStringLiteral("Pelvanti系统v3.6 --- [共9条数据：已处理3条，剩余6条]")));

    const SummaryTable &summary = run.summary();
    QCOMPARE(summary.lastPersonRow(), 5);
    QCOMPARE(run.editBound(), 5);
    QCOMPARE(summary.framedRows(), 3);
    // 张三: absent 11-02..04 before his first row and 16 workdays after his
    // last; 11-05 misses the morning end and afternoon start, 11-06 the
    // morning end and the whole afternoon. An hour per start and per end.
    QCOMPARE(summary.personRow(3),
             (QStringList{QStringLiteral("张  三"), QStringLiteral("生产部"), "0", "0", "0", "0", "0", "0", "0", "0", "0",
                          "3", "39", "1.5", "3:00:00", "0:00:00", QStringLiteral("2026-11-05-08:30:00：外出,")}));
    // 李四 has 41 half days: the 20 November workdays after his one row on 11-02 give 40, and his
    // single morning row leaves an afternoon missing. 王五 has 42: 11-02 and 11-04 to 11-30 are 20
    // workdays without rows, giving 40, plus a missing afternoon on each of his two days, since
    // the 12-01 row is still walked.
    QCOMPARE(summary.text(4, 13), QStringLiteral("41"));
    QCOMPARE(summary.text(5, 1), QStringLiteral("王  五"));
    QCOMPARE(summary.text(5, 2), QStringLiteral("其他部门"));
    QCOMPARE(summary.text(5, 13), QStringLiteral("42"));

    // Hidden on Windows, where the folder is marked so.
    QCOMPARE(QDir(data).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("2026年11月考勤统计")});
    const RecordFiles &records = run.records();
    // Departments are numbered in the order their first rows appear.
    QCOMPARE(Gbk::readFile(records.departmentListPath()), QStringLiteral("*1.生产部*2.其他部门"));
    const QString statistics = Gbk::readFile(records.statisticsFilePath(QStringLiteral("生产部")));
    QVERIFY(statistics.startsWith(QStringLiteral(
        "姓名：张  三早班：0中班：0晚班：0节日：0深夜班1：0深夜班2：0周末：0迟到：0早退：0未签到：3旷工：39白班时长：3加班时长：0&\r\n姓名：李  四")));
    // Each person's statistics record ends in &\r\n, so the two persons of 生产部 give two
    // terminators.
    QCOMPARE(statistics.count(QStringLiteral("&\r\n")), 2);
    const QString attendance = Gbk::readFile(records.attendanceFilePath(QStringLiteral("生产部")));
    QVERIFY(attendance.startsWith(QStringLiteral("姓名：张  三早班：0中班：0晚班：0节日：0深夜班1：0深夜班2：0周末：0天数：1.5备注：")
                                  + kRemarkListNote + QStringLiteral("全天旷工：2026-11-02，")));
    QVERIFY(attendance.contains(QStringLiteral("上班日期：2026-11-05，2026-11-06，&\r\n")));
    QVERIFY(QFileInfo::exists(records.statisticsFilePath(QStringLiteral("其他部门"))));

    // Remark entries are indexed by person number from 1 in run order, so the three persons give a
    // personCount of 3.
    const RemarkEntry &absence = run.remarks().entry(RemarkCategory::Absence, 1);
    QVERIFY(absence.visible.startsWith(QStringLiteral("全天旷工：2026-11-02，\r\n\r\n")));
    QCOMPARE(run.remarks().personCount(), 3);
}

// With 张三 in the NamedPersons passed to the run, his days without rows become work dates,
// including 11-02 to 11-04 before his first row. No absence appears in his attendance record, and
// summary column 13 is 0.
void TestStatisticsRun::namedPersonGetsDayShiftsForDaysWithoutRows()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, {{QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                       QStringLiteral("08:30:00")}}));
    AttendanceSettings settings;
    RecordingFeedback feedback;
    useNovember(settings, feedback);
    StatisticsRun run(settings, feedback, dir.path(), NamedPersons(30, {QStringLiteral("张三")}));
    QVERIFY(run.run(sheet));
    QCOMPARE(run.summary().text(3, 13), QStringLiteral("0"));
    const QString attendance = Gbk::readFile(run.records().attendanceFilePath(QStringLiteral("生产部")));
    QVERIFY(attendance.contains(QStringLiteral("上班日期：2026-11-02，2026-11-03，2026-11-04，2026-11-05，")));
    QVERIFY(!attendance.contains(QStringLiteral("旷工")));
}

// The run over rows already read must be the run over the file: the same
// summary, record files and remark texts.
void TestStatisticsRun::rowsInMemoryGiveTheResultsOfTheFile()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    // The times include an early 06:20, a late 23:59 and 11:55 without seconds, so the parser and
    // every part of the day are exercised.
    const QStringList times = {QStringLiteral("06:20:00"), QStringLiteral("08:50:10"), QStringLiteral("11:55"),
                               QStringLiteral("13:20:00"), QStringLiteral("17:40:30"), QStringLiteral("19:05:00"),
                               QStringLiteral("22:10:00"), QStringLiteral("23:59:00")};
    QList<SheetRow> rows;
    const QStringList departments = {QStringLiteral("生产部"), QStringLiteral("保安部"), QString()};
    // Six persons are spread over 生产部, 保安部 and no department, two each (person / 2). Day steps of
    // 1 to 3 and time steps of 1 to 3, with odd persons starting at the second time, give each
    // person a different pattern of days, links and remarks.
    for (int person = 0; person < 6; ++person) {
        for (int day = 2; day <= 20; day += 1 + person % 3) {
            for (int t = person % 2; t < times.size(); t += 1 + (day + person) % 3) {
                SheetRow row{QStringLiteral("员工%1").arg(person), departments.at(person / 2),
                             QStringLiteral("2026-11-%1").arg(day, 2, 10, QLatin1Char('0')), times.at(t)};
                if ((day + t) % 4 == 0)
                    row.photoLinks = {QStringLiteral("https://img.example.com/%1-%2-%3.jpg").arg(person).arg(day).arg(t)};
                if ((day + t) % 7 == 0)
                    row.remark = QStringLiteral("外勤");
                rows.append(row);
            }
        }
    }
    QVERIFY(writeCheckInSheet(sheet, rows));
    AttendanceSettings settings;
    RecordingFeedback feedback;
    useNovember(settings, feedback);
    // 保安部 is placed in the 通宵班编辑框 setting, so both runs also handle a department listed there.
    settings.setText(QStringLiteral("通宵班编辑框"), QStringLiteral("保安部"));

    const QString fileData = dir.filePath(QStringLiteral("file"));
    const QString memoryData = dir.filePath(QStringLiteral("memory"));
    QDir().mkpath(fileData);
    QDir().mkpath(memoryData);
    StatisticsRun fromFile(settings, feedback, fileData);
    QVERIFY(fromFile.run(sheet));

    // The rows are read back through CheckInSheet rather than taken from the written SheetRows, so
    // the memory run sees exactly what the file run parsed. open and checkHeader come before the
    // first nextRow.
    CheckInSheet reader;
    QVERIFY(reader.open(sheet) && reader.checkHeader());
    std::vector<CheckInRow> read;
    CheckInRow row;
    while (reader.nextRow(row))
        read.push_back(row);
    // One read row for each written row: the reader neither drops nor merges rows.
    QCOMPARE(qsizetype(read.size()), rows.size());
    StatisticsRun fromMemory(settings, feedback, memoryData);
    QVERIFY(fromMemory.run(std::span<const CheckInRow>(read)));

    // Person rows start after row 2, so six persons end at row 8.
    QCOMPARE(fromMemory.summary().lastPersonRow(), 8);
    for (int r = SummaryTable::FirstPersonRow; r <= fromFile.summary().lastPersonRow(); ++r)
        QCOMPARE(fromMemory.summary().personRow(r), fromFile.summary().personRow(r));
    // Rows without a department are filed under 其他部门, so its files are compared as well.
    for (const QString &department : {QStringLiteral("生产部"), QStringLiteral("保安部"), QStringLiteral("其他部门")}) {
        QCOMPARE(Gbk::readFile(fromMemory.records().statisticsFilePath(department)),
                 Gbk::readFile(fromFile.records().statisticsFilePath(department)));
        QCOMPARE(Gbk::readFile(fromMemory.records().attendanceFilePath(department)),
                 Gbk::readFile(fromFile.records().attendanceFilePath(department)));
    }
    // Every remark category of every person must match, in both the visible text and the detail
    // text.
    for (int person = 1; person <= 6; ++person) {
        for (int category = 1; category <= kRemarkCategoryCount; ++category) {
            const RemarkEntry &a = fromFile.remarks().entry(RemarkCategory(category), person);
            const RemarkEntry &b = fromMemory.remarks().entry(RemarkCategory(category), person);
            QCOMPARE(b.visible, a.visible);
            QCOMPARE(b.detail, a.detail);
        }
    }
}

// 2,000 persons in one run give each person the row, the details and the
// records that the same persons give when the sheet is split into sheets of
// 500 persons: nothing of one person depends on how many came before.
void TestStatisticsRun::manyPersonsGiveTheRowsOfTheirParts()
{
    // That makes four parts of 500. With departments of 300, 部门1 (persons 300 to 599) spans parts
    // 0 and 1, and 部门3 (900 to 1199) spans parts 1 and 2. The boundary at 1500 falls between 部门4
    // and 部门5.
    constexpr int persons = 2000;
    constexpr int partPersons = 500;
    // Departments of 300 persons, so that some of them are split between parts.
    const auto department = [](int person) { return QStringLiteral("部门%1").arg(person / 300); };
    // Five day patterns: a four-check day, a two-check day, an early start, an evening stretch and
    // a single 23:30 check. (person + day) % 5 picks one, so neighbouring persons differ and so do
    // a person's two days.
    const QList<QStringList> days = {
        {QStringLiteral("08:30:00"), QStringLiteral("12:00:00"), QStringLiteral("13:30:00"),
         QStringLiteral("18:00:00")},
        {QStringLiteral("08:50:00"), QStringLiteral("18:00:00")},
        {QStringLiteral("05:50:00"), QStringLiteral("07:10:00"), QStringLiteral("08:20:00"),
         QStringLiteral("18:30:00")},
        {QStringLiteral("08:30:00"), QStringLiteral("19:00:00"), QStringLiteral("20:30:00"),
         QStringLiteral("22:10:00")},
        {QStringLiteral("23:30:00")},
    };
    QList<QList<SheetRow>> parts(persons / partPersons);
    QList<SheetRow> all;
    for (int person = 0; person < persons; ++person) {
        for (int day = 0; day < 2; ++day) {
            // The first day falls on the 2nd to the 6th and the second day three days later, so
            // every date lies between 11-02 and 11-09.
            const QString date =
                QStringLiteral("2026-11-%1").arg(2 + person % 5 + day * 3, 2, 10, QLatin1Char('0'));
            const QStringList &times = days.at((person + day) % days.size());
            for (int t = 0; t < times.size(); ++t) {
                // Every third person gets a shorter name, so some names fall under five bytes and
                // are padded by formatPersonName. For example, 员0 is 3 bytes and 员12 is 4.
                SheetRow row{person % 3 == 0 ? QStringLiteral("员%1").arg(person)
                                             : QStringLiteral("员工%1").arg(person),
                             department(person), date, times.at(t)};
                if ((person + t) % 7 == 0)
                    row.photoLinks = {QStringLiteral("https://img.example.com/%1-%2.jpg").arg(person).arg(t)};
                if ((person + t) % 11 == 0)
                    row.remark = QStringLiteral("外勤");
                parts[person / partPersons].append(row);
                all.append(row);
            }
        }
    }
    QTemporaryDir dir;
    AttendanceSettings settings;
    RecordingFeedback feedback;
    useNovember(settings, feedback);
    // 部门5, persons 1500 to 1799, goes into the 通宵班编辑框 setting; it lies wholly inside part 3.
    settings.setText(QStringLiteral("通宵班编辑框"), department(1500));
    // Writes the rows to a sheet named after the run, makes a data folder of the same name and
    // runs over it. Any failure returns an empty pointer, which the caller checks with QVERIFY.
    // All runs share the same settings and feedback.
    const auto runOf = [&](const QList<SheetRow> &rows, const QString &name) {
        const QString sheet = dir.filePath(name + QStringLiteral(".xlsx"));
        const QString data = dir.filePath(name);
        auto run = std::make_unique<StatisticsRun>(settings, feedback, data);
        if (!writeCheckInSheet(sheet, rows) || !QDir().mkpath(data) || !run->run(sheet))
            run.reset();
        return run;
    };

    const std::unique_ptr<StatisticsRun> whole = runOf(all, QStringLiteral("whole"));
    QVERIFY(whole);
    // The rows of 2000 persons run from 3 to 2002, and rowCount, editBound and personCount all
    // follow the person count.
    QCOMPARE(whole->summary().lastPersonRow(), persons + 2);
    QCOMPARE(whole->summary().rowCount(), persons + 2);
    QCOMPARE(whole->editBound(), persons + 2);
    QCOMPARE(whole->remarks().personCount(), persons);
    QMap<QString, QString> partStatistics;
    QMap<QString, QString> partAttendance;
    for (int p = 0; p < parts.size(); ++p) {
        const std::unique_ptr<StatisticsRun> part = runOf(parts.at(p), QStringLiteral("part%1").arg(p));
        QVERIFY(part);
        QCOMPARE(part->summary().lastPersonRow(), partPersons + 2);
        // k is the 1-based number within a part, and p × 500 + k is the same person's number in
        // the whole run. In both tables the summary row is the number plus 2.
        for (int k = 1; k <= partPersons; ++k) {
            const int person = p * partPersons + k;
            QCOMPARE(whole->summary().personRow(person + 2), part->summary().personRow(k + 2));
            for (int c = 1; c <= kRemarkCategoryCount; ++c) {
                const RemarkEntry &a = whole->remarks().entry(RemarkCategory(c), person);
                const RemarkEntry &b = part->remarks().entry(RemarkCategory(c), k);
                QCOMPARE(a.visible, b.visible);
                QCOMPARE(a.detail, b.detail);
            }
        }
        // Each department's files in a part are read once, at its first row. Parts are visited in
        // order, so the text of a split department is its parts joined in person order.
        QStringList departments;
        for (const SheetRow &row : parts.at(p)) {
            if (departments.contains(row.department))
                continue;
            departments.append(row.department);
            partStatistics[row.department] +=
                Gbk::readFile(part->records().statisticsFilePath(row.department));
            partAttendance[row.department] +=
                Gbk::readFile(part->records().attendanceFilePath(row.department));
        }
    }
    // A department split between two parts has the records of both, in order.
    QCOMPARE(partStatistics.size(), 7);
    for (auto it = partStatistics.constBegin(); it != partStatistics.constEnd(); ++it) {
        QCOMPARE(Gbk::readFile(whole->records().statisticsFilePath(it.key())), it.value());
        QCOMPARE(Gbk::readFile(whole->records().attendanceFilePath(it.key())),
                 partAttendance.value(it.key()));
    }
}

// A sheet with more persons than SummaryTable::MaxPersons must be refused, leaving no files and no
// summary rows. The message gives the limit and the sheet's count, here 20000 and MaxPersons + 3 =
// 20003.
void TestStatisticsRun::runRefusesMoreThanTheSummaryHolds()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("big.xlsx"));
    QList<SheetRow> rows;
    // Two departments, so that the first one's record files are written
    // before the limit is reached; three persons past the limit.
    for (int i = 0; i < SummaryTable::MaxPersons + 3; ++i)
        rows.append({QStringLiteral("员工%1").arg(i), i < 300 ? QStringLiteral("生产部") : QStringLiteral("销售部"),
                     QStringLiteral("2026-11-02"), QStringLiteral("08:30:00")});
    QVERIFY(writeCheckInSheet(sheet, rows));
    AttendanceSettings settings;
    RecordingFeedback feedback;
    useNovember(settings, feedback);
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    StatisticsRun run(settings, feedback, data);
    // There is exactly one message, the refusal, with no success text after it.
    QVERIFY(!run.run(sheet));
    QCOMPARE(feedback.entries().size(), 1);
    QCOMPARE(feedback.texts().first(),
             QStringLiteral(
                 "签到表人数超过上限：一次最多统计20000人，本表有20003人。请按部门拆分签到表后分别导入！"));
    // Nothing of the refused sheet is left behind, and the table is empty.
    QVERIFY(QDir(data).isEmpty());
    QCOMPARE(run.summary().lastPersonRow(), 2);

    // The same rows in memory are refused the same way.
    std::vector<CheckInRow> read;
    for (const SheetRow &r : std::as_const(rows))
        read.push_back(CheckInRow{0, r.name, r.department, r.date, r.time, QString(), {}});
    RecordingFeedback memoryFeedback;
    // A fresh feedback object means the comparison sees only the memory run's messages. The same
    // data folder is reused and must still be empty afterwards.
    StatisticsRun memoryRun(settings, memoryFeedback, data);
    QVERIFY(!memoryRun.run(std::span<const CheckInRow>(read)));
    QCOMPARE(memoryFeedback.texts(), feedback.texts());
    QVERIFY(QDir(data).isEmpty());
}

// A text file with an .xls name cannot be opened as a sheet. run returns false, the only message
// starts with the open failure, and runState keeps its in-progress text because the run never
// reaches its end.
void TestStatisticsRun::unreadableFileEndsTheRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not-a-sheet.xls"));
    QVERIFY(FileIo::writeAtomically(path, "just some text"));
    AttendanceSettings settings;
    RecordingFeedback feedback;
    StatisticsRun run(settings, feedback, dir.path());
    QVERIFY(!run.run(path));
    QCOMPARE(feedback.firstLines(), QStringList{QStringLiteral("表格打开失败1：请重试！")});
    QCOMPARE(run.runState(), QStringLiteral("正在导入"));
}

// A plain file takes the name of the month's record folder, so department output fails. The
// failure is reported and ends the row loop, yet run still returns true and reports success after
// the failure. The summary is left with no person rows.
void TestStatisticsRun::outputFailureEndsTheRowLoop()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, {{QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                                       QStringLiteral("08:30:00")}}));
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    // A file where the record folder should be: nothing can be written there.
    QVERIFY(FileIo::writeAtomically(QDir(data).filePath(QStringLiteral("2026年11月考勤统计")), "x"));
    AttendanceSettings settings;
    RecordingFeedback feedback;
    useNovember(settings, feedback);
    StatisticsRun run(settings, feedback, data);
    QVERIFY(run.run(sheet));
    QCOMPARE(feedback.texts(),
             (QStringList{QStringLiteral("部门输出失败：请关闭软件后重试！"), QStringLiteral("签到数据导入成功！")}));
    QCOMPARE(run.summary().lastPersonRow(), 2);
    QCOMPARE(run.runState(), QStringLiteral("导入完成"));
}

// Without useNovember the settings keep a January period, 01-01 至 01-31, so a November first date
// lies outside it. Ask puts a question and follows the answer, Refuse shows a message and stops,
// and FromSheet takes the sheet's month without a word. When row 1 of the sheet holds a period,
// that period is offered instead of the first date's month.
void TestStatisticsRun::firstDateOutsideThePeriod_data()
{
    using Policy = StatisticsRun::PeriodPolicy;
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("startInNovember"); // the settings hold the November period and weekends
    QTest::addColumn<QString>("titleRow");     // row 1 of the sheet
    QTest::addColumn<QString>("firstDate");    // of the first row; the others are in November
    QTest::addColumn<bool>("yes");             // the answer, when asked
    QTest::addColumn<QString>("said");         // "question", "message" or nothing
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QString>("period"); // 签月1-签日1 至 签月2-签日2 afterwards

    const QString november = QStringLiteral("11-01 至 11-30");
    const QString january = QStringLiteral("01-01 至 01-31");
    const QString title = QStringLiteral("考勤签到记录");
    const QString date = QStringLiteral("2026-11-05");
    const int ask = int(Policy::Ask);
    QTest::newRow("inside: nothing asked")
        << ask << true << title << date << false << QString() << true << november;
    QTest::newRow("outside, Yes: the sheet's month")
        << ask << false << title << date << true << QStringLiteral("question") << true << november;
    QTest::newRow("outside, No: nothing counted")
        << ask << false << title << date << false << QStringLiteral("question") << false << january;
    QTest::newRow("outside, Yes: row 1's period")
        << ask << false << QStringLiteral("统计时间：2026-10-26 至 2026-11-25") << date << true
        << QStringLiteral("question") << true << QStringLiteral("10-26 至 11-25");
    QTest::newRow("outside, refused without asking") << int(Policy::Refuse) << false << title << date << false
                                                     << QStringLiteral("message") << false << january;
    QTest::newRow("from the sheet, whatever the settings")
        << int(Policy::FromSheet) << false << title << date << false << QString() << true << november;
    // A first date that is no date cannot be placed: the run goes on with
    // the period as set, and tells about the dates it cannot walk.
    QTest::newRow("unreadable first date")
        << ask << false << title << QStringLiteral("十一月五日") << true << QString() << true << january;
}

void TestStatisticsRun::firstDateOutsideThePeriod()
{
    QFETCH(int, policy);
    QFETCH(bool, startInNovember);
    QFETCH(QString, titleRow);
    QFETCH(QString, firstDate);
    QFETCH(bool, yes);
    QFETCH(QString, said);
    QFETCH(bool, counted);
    QFETCH(QString, period);
    const QString november = QStringLiteral("11-01 至 11-30");
    const QString january = QStringLiteral("01-01 至 01-31");

    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    const QString department = QStringLiteral("生产部");
    // Two rows of 张三 and one of 李四, all in November except that the first date changes between
    // rows; titleRow is written as row 1 of the sheet.
    QVERIFY(writeCheckInSheet(
        sheet,
        {{QStringLiteral("张三"), department, firstDate, QStringLiteral("08:30:00")},
         {QStringLiteral("张三"), department, QStringLiteral("2026-11-06"), QStringLiteral("08:31:00")},
         {QStringLiteral("李四"), department, QStringLiteral("2026-11-09"), QStringLiteral("18:20:00")}},
        checkInTitles(), titleRow));
    AttendanceSettings settings;
    RecordingFeedback feedback;
    if (startInNovember)
        useNovember(settings, feedback);
    // The holiday is set in every row, so the test can show that a period taken from the sheet
    // leaves the holiday list as it was.
    settings.setText(QStringLiteral("节假日编辑框"), QStringLiteral("2026-11-11,"));
    // The revision is read after all setup; a refused run must leave it unchanged, which shows
    // that no setting was written.
    const quint64 revision = settings.revision();
    // RecordingFeedback gives this answer to the next question; rows that ask nothing ignore it.
    feedback.setNextAnswer(yes);
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);

    StatisticsRun run(settings, feedback, data);
    // The policy is set before run. In every row, run returns whether anything was counted, and
    // periodRefused is the opposite.
    run.setPeriodPolicy(StatisticsRun::PeriodPolicy(policy));
    QCOMPARE(run.run(sheet), counted);
    QCOMPARE(run.periodRefused(), !counted);

    // The question names the proposed period with years: row 1's period when the sheet has one,
    // otherwise the whole month of the first date.
    const QString proposal = titleRow.contains(QStringLiteral("10-26"))
                                 ? QStringLiteral("2026-10-26 至 2026-11-25")
                                 : QStringLiteral("2026-11-01 至 2026-11-30");
    const QString question =
        QStringLiteral("签到表的日期（%1）不在统计时间段（01-01 至 01-31）内。是否按签到表的月份统计？")
            .arg(proposal);
    // Rows that say nothing must show no entry with the period title. In the other rows the first
    // entry carries that title, and it is a question only under Ask.
    if (said.isEmpty()) {
        for (const RecordingFeedback::Entry &e : feedback.entries())
            QVERIFY2(e.title != QStringLiteral("统计时间段"), qPrintable(e.text));
    } else {
        const RecordingFeedback::Entry &first = feedback.entries().constFirst();
        QCOMPARE(first.title, QStringLiteral("统计时间段"));
        QCOMPARE(first.text, question);
        QCOMPARE(first.question, said == QLatin1String("question"));
    }
    // The period is rebuilt from the four month and day fields in the same form as the period
    // column.
    const QString periodAfter = settings.text(QStringLiteral("签月1")) + QLatin1Char('-') +
                                settings.text(QStringLiteral("签日1")) + QStringLiteral(" 至 ") +
                                settings.text(QStringLiteral("签月2")) + QLatin1Char('-') +
                                settings.text(QStringLiteral("签日2"));
    QCOMPARE(periodAfter, period);
    // Holidays are never touched.
    QCOMPARE(settings.text(QStringLiteral("节假日编辑框")), QStringLiteral("2026-11-11,"));

    if (!counted) {
        // Refused before the first row was counted: nothing written, nothing changed.
        QVERIFY(QDir(data).isEmpty());
        QCOMPARE(settings.revision(), revision);
        QCOMPARE(run.summary().lastPersonRow(), 2);
        QCOMPARE(feedback.entries().size(), 1);
        return;
    }
    // With an unreadable first date the period stays January, and the first message reports wrong
    // sheet dates. Those results cannot be compared with a November run, so the test ends here.
    if (period == january) {
        QVERIFY(feedback.texts().constFirst().startsWith(QStringLiteral("签到表日期有误")));
        return;
    }

    // Counted over November (or row 1's period): the same results as with
    // the period and weekends set by hand.
    QCOMPARE(settings.monthLength(), period == november ? 30 : 31);
    // The run writes a weekend list starting at 10-03 for row 1's period, while the hand-made list
    // starts at 10-31; the summary rows must agree all the same.
    QVERIFY(settings.text(QStringLiteral("周末编辑框"))
                .startsWith(period == november ? QStringLiteral("11-01,11-07,\r\n")
                                               : QStringLiteral("10-03,10-04,\r\n")));
    // byHand sets the same period, weekends and holiday directly. Running it under Refuse shows
    // that every sheet date lies inside that period, because Refuse would otherwise stop the run.
    AttendanceSettings byHand;
    RecordingFeedback handFeedback;
    useNovember(byHand, handFeedback);
    byHand.setText(QStringLiteral("节假日编辑框"), QStringLiteral("2026-11-11,"));
    if (period != november) {
        // October's last days are counted too; 10-31 is a Saturday.
        byHand.setText(QStringLiteral("周末编辑框"), QStringLiteral("10-31,") + kNovemberWeekends);
        byHand.setText(QStringLiteral("签月1"), QStringLiteral("10"));
        byHand.setText(QStringLiteral("签日1"), QStringLiteral("26"));
        byHand.setText(QStringLiteral("签日2"), QStringLiteral("25"));
    }
    const QString handData = dir.filePath(QStringLiteral("by-hand"));
    QDir().mkpath(handData);
    StatisticsRun handRun(byHand, handFeedback, handData);
    handRun.setPeriodPolicy(StatisticsRun::PeriodPolicy::Refuse);
    QVERIFY(handRun.run(sheet));
    // Both persons, rows 3 and 4, must match cell by cell.
    QCOMPARE(run.summary().lastPersonRow(), 4);
    for (int r = SummaryTable::FirstPersonRow; r <= 4; ++r)
        QCOMPARE(run.summary().personRow(r), handRun.summary().personRow(r));
    // 张三, absences in half days: the workdays of the period before 11-05
    // and after 11-06 (11-11 a holiday), not a year of them, and his two
    // afternoons without check-ins. November: 3 + 15 days and 2 afternoons;
    // 10-26 to 11-25: 8 + 12 days and 2 afternoons.
    QCOMPARE(run.summary().text(3, 13), period == november ? QStringLiteral("38") : QStringLiteral("42"));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The .moc include supplies the
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestStatisticsRun)
#include "tst_statistics_run.moc"
