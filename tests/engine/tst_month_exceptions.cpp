/*
 * Checks that the month's exceptions and the minutes of late arrivals and early leaves follow the
 * rules built from the attendance settings. A data-driven pair probes MonthExceptions::minutesLate
 * and minutesEarly at the edges of each band. Other tests build person calendars from hand-written
 * detail lists with AttendanceCalendar::person, then check the order, halves, minutes and
 * settlement spans of MonthExceptions::of. The last test runs a full StatisticsRun on a generated
 * check-in template and compares the exceptions, counted per person and kind, with the counts in
 * the summary table.
 */
#include "attendance_calendar.h"
#include "attendance_settings.h"
#include "check_in_template.h"
#include "month_exceptions.h"
#include "recording_feedback.h"
#include "statistics_run.h"
#include "summary_table.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace {

// Weekend dates in the weekend edit box's format: comma-terminated month-day pairs with CR LF
// breaks. They are given to the settings of the end-to-end run.
const QString kNovemberWeekends =
    QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,");

// Minutes since midnight, the unit the minute functions take. For example, minuteOf(8, 45) is 525.
int minuteOf(int hour, int minute)
{
    // Entry c-1 holds category c, and categories absent from the map give empty strings through
    // QMap::value. This way person() always receives DetailLists entries, even when only a few
    // categories are filled.
    return hour * 60 + minute;
}

QStringList detailLists(const QMap<int, QString> &byCategory)
{
    QStringList lists;
    for (int c = 1; c <= AttendanceCalendar::DetailLists; ++c)
        lists.append(byCategory.value(c));
    return lists;
}

} // namespace

// The open exceptions of a month and the minutes behind late arrivals and
// early leaves: measured against the day-shift windows as the rules judge
// them, read back from the detail lists, and in step with the counts of a
// real run.
class TestMonthExceptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minutesFollowTheRulesBands_data();
    void minutesFollowTheRulesBands();
    void exceptionsOfDetailLists();
    void settlementSpans();
    void settledHalvesAreNoExceptions();
    void exceptionsMatchTheCountsOfARun();
};

// Each row sits on a band edge. With no allowance, 08:46 is one minute past the 08:45 window end,
// so it gives 1. 09:00 gives the full tolerance of 15, and 09:01 lies beyond it and gives 0. For
// early leaves, the 40-minute band before 11:45 starts at 11:05, so 11:05 gives 40 and 11:04 gives
// 0. An allowance of 10 moves the late edge to 08:55 and the early edge to 11:35. That is why
// 08:56 and 11:34 each give 1.
void TestMonthExceptions::minutesFollowTheRulesBands_data()
{
    QTest::addColumn<bool>("late");
    QTest::addColumn<int>("allowance");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("expected");

    // Defaults: morning start 08:00-08:45, afternoon start 14:45-15:15, late
    // tolerance 15; morning end 11:45-12:15, afternoon end 18:15-18:45, early tolerance 40.
    QTest::newRow("on time at the window's end") << true << 0 << minuteOf(8, 45) << 0;
    QTest::newRow("first late minute") << true << 0 << minuteOf(8, 46) << 1;
    QTest::newRow("last late minute") << true << 0 << minuteOf(9, 0) << 15;
    QTest::newRow("beyond the tolerance matches nothing") << true << 0 << minuteOf(9, 1) << 0;
    QTest::newRow("afternoon start") << true << 0 << minuteOf(15, 20) << 5;
    QTest::newRow("allowance widens the window") << true << 10 << minuteOf(8, 55) << 0;
    QTest::newRow("allowance, first late minute") << true << 10 << minuteOf(8, 56) << 1;
    QTest::newRow("early, last minute before the window") << false << 0 << minuteOf(11, 44) << 1;
    QTest::newRow("early, first minute of the band") << false << 0 << minuteOf(11, 5) << 40;
    QTest::newRow("early, before the band") << false << 0 << minuteOf(11, 4) << 0;
    QTest::newRow("early, in the window") << false << 0 << minuteOf(11, 45) << 0;
    QTest::newRow("early, afternoon end") << false << 0 << minuteOf(18, 0) << 15;
    QTest::newRow("early, allowance") << false << 10 << minuteOf(11, 34) << 1;
}

void TestMonthExceptions::minutesFollowTheRulesBands()
{
    QFETCH(bool, late);
    QFETCH(int, allowance);
    QFETCH(int, minute);
    QFETCH(int, expected);
    // Default settings, so the bands in the row comments are the ones in force.
    const ExceptionRules rules = ExceptionRules::fromSettings(AttendanceSettings());
    QCOMPARE(late ? MonthExceptions::minutesLate(rules, allowance, minute)
                  : MonthExceptions::minutesEarly(rules, allowance, minute),
             expected);
}

void TestMonthExceptions::exceptionsOfDetailLists()
{
    // Items are separated by both ASCII and full-width commas, and one late item carries a photo
    // part after its time. The category-12 item is a plain check-in record, and it produces no row
    // in the expected list.
    const PersonCalendar zhang = AttendanceCalendar::person(
        QStringLiteral("张  三"), QStringLiteral("生产部"),
        detailLists({
            {8, QStringLiteral("#迟到：2026-11-05-08:50:00,*http://p/1@上班#迟到：2026-11-06-15:25:30,")},
            {9, QStringLiteral("#早退：2026-11-05-17:55:00,")},
            {10, QStringLiteral("#上午下班未签到：2026-11-05，#晚班中途未签到：2026-11-12，")},
            {11, QStringLiteral("#全天旷工：2026-11-09，#下午旷工：2026-11-05，")},
            {12, QStringLiteral("#上午上班：2026-11-05-08:50:00，")},
        }));
    const PersonCalendar li = AttendanceCalendar::person(QStringLiteral("李  四"), QStringLiteral("财务部"),
                                                         detailLists({{8, QStringLiteral("#迟到：2026-11-02-08:46:00,")}}));
    // 李四 is on the named-person list: ten minutes more before he is late.
    ExceptionRules rules = ExceptionRules::fromSettings(AttendanceSettings(),
                                                        NamedPersons(10, {QStringLiteral("李四")}));

    // Rules allow 08:45 and 15:15 as the latest starts and 18:15 as the earliest afternoon end. So
    // 08:50 gives 5 minutes, 15:25:30 gives 10, and 17:55 gives 20. 李四's 08:46 stays listed, but
    // his allowance moves his window to 08:55, so it carries 0 minutes and no half in its
    // description.
    const QList<MonthException> list = MonthExceptions::of({zhang, li}, rules);
    QStringList seen;
    for (const MonthException &e : list)
        seen.append(QStringLiteral("%1 %2 %3 %4 %5").arg(e.name, e.date, MonthExceptions::description(e), e.time,
                                                         e.photoPart));
    QCOMPARE(seen, (QStringList{
                       // By date, then absences, missing check-ins, late arrivals, early leaves.
                       QStringLiteral("张  三 2026-11-05 下午旷工  "),
                       QStringLiteral("张  三 2026-11-05 上午下班未签到  "),
                       QStringLiteral("张  三 2026-11-05 上午迟到 5 分钟 08:50:00 *http://p/1@上班"),
                       QStringLiteral("张  三 2026-11-05 下午早退 20 分钟 17:55:00 "),
                       QStringLiteral("张  三 2026-11-06 下午迟到 10 分钟 15:25:30 "),
                       QStringLiteral("张  三 2026-11-09 全天旷工  "),
                       QStringLiteral("张  三 2026-11-12 晚班中途未签到  "),
                       // Within his allowance: not late by these rules (settings changed since the run).
                       QStringLiteral("李  四 2026-11-02 迟到 0 分钟 08:46:00 "),
                   }));
    // Each kind of item carries its own half. An afternoon absence is Afternoon and a morning-end
    // missing check-in is Morning. A full-day absence is FullDay, and the late-shift midway
    // check-in maps to no half at all.
    QCOMPARE(list.at(0).half, DayHalf::Afternoon);
    QCOMPARE(list.at(1).half, DayHalf::Morning);
    QCOMPARE(list.at(5).half, DayHalf::FullDay);
    QCOMPARE(list.at(6).half, DayHalf::Unknown);
    // person is the index into the list passed to of(), so 李四 is 1.
    QCOMPARE(list.at(7).person, 1);

    const QList<LatenessMinutes> minutes = MonthExceptions::minutesOf({zhang, li}, rules);
    // 张三 is late 5 + 10 = 15 minutes and leaves early 20. 李四's zero-minute arrival adds nothing.
    QCOMPARE(minutes, (QList<LatenessMinutes>{{15, 20}, {0, 0}}));
    // Person by person, the minutes the list carries.
    QList<LatenessMinutes> listed(2);
    for (const MonthException &e : list) {
        listed[e.person].late += e.kind == ExceptionKind::Late ? e.minutes : 0;
        listed[e.person].early += e.kind == ExceptionKind::EarlyLeave ? e.minutes : 0;
    }
    QCOMPARE(minutes, listed);
}

// A leave span is a date-and-half range. A check-in span starts at a window edge taken from the
// rules.
void TestMonthExceptions::settlementSpans()
{
    const ExceptionRules rules = ExceptionRules::fromSettings(AttendanceSettings());
    MonthException e;
    e.date = QStringLiteral("2026-11-05");

    e.kind = ExceptionKind::Absence;
    e.half = DayHalf::FullDay;
    QCOMPARE(MonthExceptions::leaveSpan(e).from, QStringLiteral("2026-11-05 上午"));
    QCOMPARE(MonthExceptions::leaveSpan(e).to, QStringLiteral("2026-11-05 下午"));
    // An absence has no check-in to settle, so its check-in span stays empty.
    QVERIFY(MonthExceptions::checkInSpan(e, rules).from.isEmpty());

    e.kind = ExceptionKind::MissingCheckIn;
    e.half = DayHalf::Morning;
    e.which = QStringLiteral("上午下班");
    QCOMPARE(MonthExceptions::leaveSpan(e).to, QStringLiteral("2026-11-05 上午"));
    // A missing morning-end check-in settles from 12:15, the close of the 11:45-12:15 window. A
    // missing afternoon start settles from 14:45, where that window opens.
    QCOMPARE(MonthExceptions::checkInSpan(e, rules).from, QStringLiteral("2026-11-05 12:15"));
    e.which = QStringLiteral("下午上班");
    QCOMPARE(MonthExceptions::checkInSpan(e, rules).from, QStringLiteral("2026-11-05 14:45"));
    e.which = QStringLiteral("晚班中途");
    e.half = DayHalf::Unknown;
    // Without a half, neither span can be placed, and both stay empty.
    QVERIFY(MonthExceptions::checkInSpan(e, rules).from.isEmpty());
    QVERIFY(MonthExceptions::leaveSpan(e).from.isEmpty());

    e.kind = ExceptionKind::Late;
    e.half = DayHalf::Morning;
    // A late morning arrival settles from the window's opening at 08:00. An early afternoon leave
    // settles from its close at 18:45.
    QCOMPARE(MonthExceptions::checkInSpan(e, rules).from, QStringLiteral("2026-11-05 08:00"));
    e.kind = ExceptionKind::EarlyLeave;
    e.half = DayHalf::Afternoon;
    QCOMPARE(MonthExceptions::checkInSpan(e, rules).from, QStringLiteral("2026-11-05 18:45"));
}

// Leave and trips mark halves of a day as settled. Only the unsettled morning absence of 11-05 may
// come out as an exception.
void TestMonthExceptions::settledHalvesAreNoExceptions()
{
    // Leave stands among the absences, a trip among the day shifts, each
    // naming its half after the date.
    const PersonCalendar person = AttendanceCalendar::person(
        QStringLiteral("张  三"), QStringLiteral("生产部"),
        detailLists({
            {11, QStringLiteral("#请假：2026-11-05 下午（病假），#上午旷工：2026-11-05，")},
            {12, QStringLiteral("#出差：2026-11-06 下午，#外出：2026-11-09 上午，")},
        }));
    // The half written after the date picks the calendar kind. A trip or outing counts as a day
    // shift of that half.
    QCOMPARE(person.days.value(QStringLiteral("2026-11-05")).entries.at(0).kind, CalendarKind::LeaveAfternoon);
    QCOMPARE(person.days.value(QStringLiteral("2026-11-06")).entries.at(0).kind, CalendarKind::DayShiftAfternoon);
    QCOMPARE(person.days.value(QStringLiteral("2026-11-09")).entries.at(0).kind, CalendarKind::DayShiftMorning);
    // A day holding both a morning absence and afternoon leave carries both marks. A day with one
    // half on a trip is marked as a half.
    QCOMPARE(AttendanceCalendar::marks(person.days.value(QStringLiteral("2026-11-05"))), QStringLiteral("旷假"));
    QCOMPARE(AttendanceCalendar::marks(person.days.value(QStringLiteral("2026-11-06"))), QStringLiteral("半"));

    const QList<MonthException> list =
        MonthExceptions::of({person}, ExceptionRules::fromSettings(AttendanceSettings()));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).half, DayHalf::Morning);
    QCOMPARE(list.at(0).kind, ExceptionKind::Absence);
}

// The run's own summary is the reference. Whatever MonthExceptions::of lists must agree, person by
// person, with the counts the run wrote.
void TestMonthExceptions::exceptionsMatchTheCountsOfARun()
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    // An empty path means the template could not be written.
    const QString sheet = writeCheckInTemplate(dir.path(), feedback);
    QVERIFY(!sheet.isEmpty());
    AttendanceSettings settings;
    // Only weekends and the 11-01 to 11-30 span change, so the default bands and tolerances stay
    // in force for the minute ranges checked below.
    settings.setText(QStringLiteral("周末编辑框"), kNovemberWeekends);
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), QStringLiteral("01"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    QVERIFY(settings.updateMonthLength(feedback));
    const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    StatisticsRun run(settings, feedback, data);
    QVERIFY(run.run(sheet));

    const SummaryTable &summary = run.summary();
    // Person p of the summary gets its remark detail lists in category order 1 to
    // kRemarkCategoryCount. This matches the layout AttendanceCalendar::person reads.
    const QList<PersonCalendar> persons = AttendanceCalendar::ofTable(summary, [&run](int p) {
        QStringList lists;
        for (int c = 1; c <= kRemarkCategoryCount; ++c)
            lists.append(run.remarks().entry(RemarkCategory(c), p).detail);
        return lists;
    });
    const ExceptionRules rules = ExceptionRules::fromSettings(settings);
    const QList<MonthException> list = MonthExceptions::of(persons, rules);
    QVERIFY(!list.isEmpty());

    // Every late arrival, early leave, missing check-in and absent half the
    // summary counts is listed once; every late or early one has its minutes.
    QList<std::array<int, 4>> counted(persons.size(), {0, 0, 0, 0});
    bool lateSeen = false;
    for (const MonthException &e : list) {
        std::array<int, 4> &c = counted[e.person];
        switch (e.kind) {
        case ExceptionKind::Late:
            ++c[0];
            lateSeen = true;
            // With the default tolerance of 15, every listed late arrival must lie in 1 to 15
            // minutes. Early leaves are held to 1 to 40 in the same way.
            QVERIFY2(e.minutes >= 1 && e.minutes <= 15, qPrintable(e.text));
            break;
        case ExceptionKind::EarlyLeave:
            ++c[1];
            QVERIFY2(e.minutes >= 1 && e.minutes <= 40, qPrintable(e.text));
            break;
        case ExceptionKind::MissingCheckIn:
            ++c[2];
            break;
        case ExceptionKind::Absence:
            // The summary counts absences in halves, so a full day adds two.
            c[3] += e.half == DayHalf::FullDay ? 2 : 1;
            break;
        }
    }
    // Without at least one late arrival, the minute checks above would pass without testing
    // anything.
    QVERIFY(lateSeen);
    for (int p = 0; p < persons.size(); ++p) {
        // Persons keep the summary's order, starting at FirstPersonRow.
        const int row = SummaryTable::FirstPersonRow + p;
        QCOMPARE(counted.at(p)[0], summary.text(row, 10).toInt());
        QCOMPARE(counted.at(p)[1], summary.text(row, 11).toInt());
        QCOMPARE(counted.at(p)[2], summary.text(row, 12).toInt());
        QCOMPARE(counted.at(p)[3], summary.text(row, 13).toInt());
    }
}

QTEST_GUILESS_MAIN(TestMonthExceptions)
#include "tst_month_exceptions.moc"
