// The enter, clear and fill buttons of the holiday and weekend lists.
#include "attendance_settings.h"
#include "holiday_lists.h"
#include "recording_feedback.h"

#include <QDate>
#include <QTest>

// QTest runs each slot once per row of its _data slot. Every row builds a fresh AttendanceSettings
// and RecordingFeedback, so nothing carries over from one row to the next.
class TestHolidayLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterHolidays_data();
    void enterHolidays();
    void enterWeekendDays_data();
    void enterWeekendDays();
    void clearLists_data();
    void clearLists();
    void fillWeekendsOfPeriodMonths_data();
    void fillWeekendsOfPeriodMonths();
};

// A new line begins after every third entry. Each entry ends in a comma. The day field is written
// back as the next day, zero-padded to two digits. For example, 2020-10-01 clicked three times
// gives three entries, then "\r\n", then the day "04".
void TestHolidayLists::enterHolidays_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("date"); // 法年 法月 法日 before the first click
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("nextDay");

    QTest::newRow("three days, then a line break")
        << QString() << QStringList{"2020", "10", "01"} << 3
        << QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\r\n") << QStringLiteral("04");
    // The existing "\r\n" counts as the end of a full line, so the fourth entry goes after it and
    // leaves the line open with no break.
    QTest::newRow("fourth day starts the next line")
        << QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\r\n") << QStringList{"2020", "10", "04"} << 1
        << QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\r\n2020-10-04,") << QStringLiteral("05");
    // The day advances as a number, not as text, so "09" becomes "10" and not "010".
    QTest::newRow("day 9 becomes 10") << QString() << QStringList{"2021", "05", "09"} << 1
                                      << QStringLiteral("2021-05-09,") << QStringLiteral("10");
    // The month is not advanced: the day wraps to 01.
    QTest::newRow("day 31 wraps") << QString() << QStringList{"2021", "05", "31"} << 2
                                  << QStringLiteral("2021-05-31,2021-05-01,") << QStringLiteral("02");
    // The entry copies the fields unpadded, but the day written back is padded: day "6" becomes
    // "07".
    QTest::newRow("fields taken as they stand")
        << QString() << QStringList{"21", "5", "6"} << 1 << QStringLiteral("21-5-6,") << QStringLiteral("07");
}

// Seeds the 节假日编辑框 list and the three 法 fields, clicks the given number of times, then checks the
// list, the advanced day and the unchanged month.
void TestHolidayLists::enterHolidays()
{
    QFETCH(QString, list);
    QFETCH(QStringList, date);
    QFETCH(int, clicks);
    QFETCH(QString, expected);
    QFETCH(QString, nextDay);

    AttendanceSettings s;
    RecordingFeedback feedback;
    s.setText(QStringLiteral("节假日编辑框"), list);
    s.setText(QStringLiteral("法年"), date.at(0));
    s.setText(QStringLiteral("法月"), date.at(1));
    s.setText(QStringLiteral("法日"), date.at(2));
    // Each click reads the 法日 value that the previous click wrote, so the rows with more than one
    // click test the advance as well as the append.
    for (int i = 0; i < clicks; ++i)
        enterHoliday(s, feedback);
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), expected);
    QCOMPARE(s.text(QStringLiteral("法日")), nextDay);
    QCOMPARE(s.text(QStringLiteral("法月")), date.at(1));
    // No row is meant to raise a message, so any entry in the feedback means a click reported a
    // problem.
    QVERIFY(feedback.entries().isEmpty());
}

// Weekend entries are month-day pairs, with a "\r\n" after every second entry on a line. From
// 03-07, the suggested next days go 08, 14, 15, 21. After a day that directly follows the last
// listed entry, the step is +6; otherwise it is +1.
void TestHolidayLists::enterWeekendDays_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("nextDay");

    QTest::newRow("two weekends") << QString() << QStringLiteral("03") << QStringLiteral("07") << 4
                                  << QStringLiteral("03-07,03-08,\r\n03-14,03-15,\r\n")
                                  << QStringLiteral("21");
    QTest::newRow("saturday only") << QString() << QStringLiteral("03") << QStringLiteral("07") << 1
                                   << QStringLiteral("03-07,") << QStringLiteral("08");
    QTest::newRow("three clicks") << QString() << QStringLiteral("03") << QStringLiteral("07") << 3
                                  << QStringLiteral("03-07,03-08,\r\n03-14,") << QStringLiteral("15");
    // A single Sunday after a hand-made entry that is not the day before.
    QTest::newRow("not the next day")
        << QStringLiteral("03-01,") << QStringLiteral("03") << QStringLiteral("07") << 1
        << QStringLiteral("03-01,03-07,\r\n") << QStringLiteral("08");
    // An empty list gives a step of +1 from 31, which wraps to 01 without touching 周月.
    QTest::newRow("day 31, step 1") << QString() << QStringLiteral("05") << QStringLiteral("31") << 1
                                    << QStringLiteral("05-31,") << QStringLiteral("01");
    // Here 05-31 follows 05-30, so the step is +6. That would give 37, yet the field shows 01, not
    // a carried remainder.
    QTest::newRow("day 31 ends a pair")
        << QStringLiteral("05-30,") << QStringLiteral("05") << QStringLiteral("31") << 1
        << QStringLiteral("05-30,05-31,\r\n") << QStringLiteral("01");
    // The first click gives 05-30 and a next day of 31. The second click adds 05-31, which follows
    // 05-30, so the step is +6 and the day wraps to 01.
    QTest::newRow("pair across the month end")
        << QString() << QStringLiteral("05") << QStringLiteral("30") << 2
        << QStringLiteral("05-30,05-31,\r\n") << QStringLiteral("01");
}

// Mirrors enterHolidays for the 周末编辑框 list and the 周月 and 周天 fields.
void TestHolidayLists::enterWeekendDays()
{
    QFETCH(QString, list);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(int, clicks);
    QFETCH(QString, expected);
    QFETCH(QString, nextDay);

    AttendanceSettings s;
    RecordingFeedback feedback;
    s.setText(QStringLiteral("周末编辑框"), list);
    s.setText(QStringLiteral("周月"), month);
    s.setText(QStringLiteral("周天"), day);
    for (int i = 0; i < clicks; ++i)
        enterWeekendDay(s, feedback);
    QCOMPARE(s.text(QStringLiteral("周末编辑框")), expected);
    QCOMPARE(s.text(QStringLiteral("周天")), nextDay);
    QCOMPARE(s.text(QStringLiteral("周月")), month);
    QVERIFY(feedback.entries().isEmpty());
}

// Four rows: either list crossed with an OK or a Cancel answer to the confirmation.
void TestHolidayLists::clearLists_data()
{
    QTest::addColumn<bool>("holidays");
    QTest::addColumn<bool>("answer");
    QTest::newRow("holidays, OK") << true << true;
    QTest::newRow("holidays, Cancel") << true << false;
    QTest::newRow("weekend, OK") << false << true;
    QTest::newRow("weekend, Cancel") << false << false;
}

void TestHolidayLists::clearLists()
{
    QFETCH(bool, holidays);
    QFETCH(bool, answer);

    // The other list is seeded too, to show that clearing one list leaves the other alone.
    const QString list = holidays ? QStringLiteral("节假日编辑框") : QStringLiteral("周末编辑框");
    const QString other = holidays ? QStringLiteral("周末编辑框") : QStringLiteral("节假日编辑框");
    AttendanceSettings s;
    s.setText(list, QStringLiteral("01-01,"));
    s.setText(other, QStringLiteral("02-02,"));
    RecordingFeedback feedback;
    // Scripts the reply the confirmation question will receive. The clear function's return value
    // must equal it.
    feedback.setNextAnswer(answer);

    const bool cleared = holidays ? clearHolidays(s, feedback) : clearWeekendDays(s, feedback);
    QCOMPARE(cleared, answer);
    QCOMPARE(s.text(list), answer ? QString() : QStringLiteral("01-01,"));
    QCOMPARE(s.text(other), QStringLiteral("02-02,"));
    // Exactly one entry must be recorded, and it must be a question, whether the answer was OK or
    // Cancel.
    QCOMPARE(feedback.entries().size(), 1);
    const RecordingFeedback::Entry &asked = feedback.entries().first();
    QVERIFY(asked.question);
    QCOMPARE(asked.title, QStringLiteral("注意"));
    QCOMPARE(asked.text, holidays ? QStringLiteral("您确定要全部清空输入的法定节假日吗？")
                                  : QStringLiteral("您确定要全部清空输入的周末吗？"));
}

namespace {

// Expected weekend lists for whole months. Line breaks come after every second entry, not after
// each weekend. November's first entry 11-01 stands alone, so its last entry 11-29 ends without a
// break.
const QString kNovember2026 =
    QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,");
const QString kDecember2026 =
    QStringLiteral("12-05,12-06,\r\n12-12,12-13,\r\n12-19,12-20,\r\n12-26,12-27,\r\n");
const QString kJanuary2027 =
    QStringLiteral("01-02,01-03,\r\n01-09,01-10,\r\n01-16,01-17,\r\n01-23,01-24,\r\n01-30,01-31,\r\n");

} // namespace

// The year comes from today's date. With today in December, a January period means the next year.
// With today in January, a December period means the year before. The month length expected is the
// first month's length, and 二月天数框 holds February's length for the year chosen.
void TestHolidayLists::fillWeekendsOfPeriodMonths_data()
{
    QTest::addColumn<QStringList>("period"); // 签月1 签日1 签月2 签日2
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("list");     // before the click
    QTest::addColumn<int>("answer");       // to the replace question; -1 when none is expected
    QTest::addColumn<QString>("expected"); // the list after the click
    QTest::addColumn<int>("monthLength");  // 0: the month length is not touched
    QTest::addColumn<QString>("february");

    QTest::newRow("the month just ended") << QStringList{"11", "01", "11", "30"} << QDate(2026, 12, 13)
                                          << QString() << -1 << kNovember2026 << 30 << QStringLiteral("28");
    QTest::newRow("the month running") << QStringList{"11", "01", "11", "30"} << QDate(2026, 11, 20)
                                       << QString() << -1 << kNovember2026 << 30 << QStringLiteral("28");
    QTest::newRow("in December, the coming January")
        << QStringList{"01", "01", "01", "31"} << QDate(2026, 12, 13) << QString() << -1 << kJanuary2027 << 31
        << QStringLiteral("28");
    QTest::newRow("in January, the December past")
        << QStringList{"12", "01", "12", "31"} << QDate(2027, 1, 5) << QString() << -1 << kDecember2026 << 31
        << QStringLiteral("28");
    // Both December and January are filled whole, even though the period covers only 12-26 to
    // 01-25.
    QTest::newRow("across the year end, both months whole")
        << QStringList{"12", "26", "01", "25"} << QDate(2027, 1, 10) << QString() << -1
        << kDecember2026 + kJanuary2027 << 31 << QStringLiteral("28");
    QTest::newRow("February of a leap year")
        << QStringList{"02", "01", "02", "29"} << QDate(2028, 2, 10) << QString() << -1
        << QStringLiteral("02-05,02-06,\r\n02-12,02-13,\r\n02-19,02-20,\r\n"
                          "02-26,02-27,\r\n")
        << 29 << QStringLiteral("29");
    // A non-empty list triggers the replace question. Answer 1 replaces the list; answer 0 in the
    // next row keeps it, and also leaves the month length alone (monthLength 0).
    QTest::newRow("a list is replaced after OK")
        << QStringList{"11", "01", "11", "30"} << QDate(2026, 12, 1) << QStringLiteral("03-07,") << 1
        << kNovember2026 << 30 << QStringLiteral("28");
    QTest::newRow("Cancel keeps the list")
        << QStringList{"11", "01", "11", "30"} << QDate(2026, 12, 1) << QStringLiteral("03-07,") << 0
        << QStringLiteral("03-07,") << 0 << QStringLiteral("28");
    // A list holding only "\r\n" counts as empty, so no question is asked.
    QTest::newRow("a blank list is not asked about")
        << QStringList{"11", "01", "11", "30"} << QDate(2026, 12, 1) << QStringLiteral("\r\n") << -1
        << kNovember2026 << 30 << QStringLiteral("28");
}

// Seeds the period, the weekend list and an unrelated holiday list, clicks once, and checks that
// only the weekend list, the month length and 二月天数框 changed.
void TestHolidayLists::fillWeekendsOfPeriodMonths()
{
    QFETCH(QStringList, period);
    QFETCH(QDate, today);
    QFETCH(QString, list);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    QFETCH(int, monthLength);
    QFETCH(QString, february);

    AttendanceSettings s;
    s.setText(QStringLiteral("签月1"), period.at(0));
    s.setText(QStringLiteral("签日1"), period.at(1));
    s.setText(QStringLiteral("签月2"), period.at(2));
    s.setText(QStringLiteral("签日2"), period.at(3));
    s.setText(QStringLiteral("周末编辑框"), list);
    s.setText(QStringLiteral("节假日编辑框"), QStringLiteral("2026-10-01,"));
    // Saved for the Cancel row, whose month length must stay as it was.
    const int lengthBefore = s.monthLength();
    RecordingFeedback feedback;
    // An answer is scripted only when a question is expected. Rows with -1 then check that the
    // feedback stayed empty.
    if (answer >= 0)
        feedback.setNextAnswer(answer == 1);

    // The global qualifier is needed because the slot has the same name, and unqualified lookup
    // inside a member would find the slot first. The call returns false only when Cancel was
    // given.
    QCOMPARE(::fillWeekendsOfPeriodMonths(s, feedback, today), answer != 0);
    QCOMPARE(s.text(QStringLiteral("周末编辑框")), expected);
    QCOMPARE(s.monthLength(), monthLength ? monthLength : lengthBefore);
    QCOMPARE(s.text(QStringLiteral("二月天数框")), february);
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), QStringLiteral("2026-10-01,"));
    QCOMPARE(s.text(QStringLiteral("签日1")), period.at(1)); // the period itself stays
    if (answer < 0) {
        QVERIFY(feedback.entries().isEmpty());
    } else {
        QCOMPARE(feedback.entries().size(), 1);
        QCOMPARE(feedback.entries().first().title, QStringLiteral("注意"));
        // The question names November 2026. That is right only because every row that expects a
        // question uses that period and today's date.
        QCOMPARE(feedback.entries().first().text,
                 QStringLiteral("周末列表中已有日期，是否替换为2026年11月的全部周六、周日？"));
    }
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file and not in a
// header.
QTEST_GUILESS_MAIN(TestHolidayLists)
#include "tst_holiday_lists.moc"
