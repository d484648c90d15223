// Real dates for the run: the next date after any day of the year, and the
// statistics period fixed in dates from the first row, across month and
// year ends.
#include "attendance_settings.h"
#include "calendar.h"
#include "statistics_period.h"

#include <QTest>

class TestPeriodDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextDate_data();
    void nextDate();
    void periodAroundTheFirstRow_data();
    void periodAroundTheFirstRow();
};

// Each row gives a date packed as yyyymmdd, the February length to pass to Calendar::nextDate, and
// the date expected after it. For example, 20261130 with 28 must give 20261201, because November
// ends on the 30th and the day rolls into December.
void TestPeriodDates::nextDate_data()
{
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("february");
    QTest::addColumn<int>("next");
    QTest::newRow("within a month") << 20261126 << 28 << 20261127;
    QTest::newRow("November has 30 days") << 20261130 << 28 << 20261201;
    QTest::newRow("December has 31") << 20261230 << 28 << 20261231;
    QTest::newRow("after 12-31 the next year") << 20261231 << 28 << 20270101;
    QTest::newRow("January has 31") << 20270131 << 28 << 20270201;
    QTest::newRow("April has 30") << 20260430 << 28 << 20260501;
    QTest::newRow("February of 28") << 20260228 << 28 << 20260301;
    // In a year given 29 for February, 02-28 is followed by 02-29 rather than 03-01. Only the
    // february column differs from the row above, so the length comes from the argument and is not
    // worked out from the year.
    QTest::newRow("February of 29") << 20280228 << 29 << 20280229;
    QTest::newRow("after 02-29") << 20280229 << 29 << 20280301;
    // A February length of 30 is passed here, and the expected result is the same 20260301 that 28
    // gives.
    QTest::newRow("a rejected February length counts as 28") << 20260228 << 30 << 20260301;
    // 20261131 is not a real date. The expected result, 20261201, pins that the day after an
    // impossible 31st is the 1st of the following month.
    QTest::newRow("a date that does not exist steps out") << 20261131 << 28 << 20261201;
}

void TestPeriodDates::nextDate()
{
    QFETCH(int, date);
    QFETCH(int, february);
    QFETCH(int, next);
    QCOMPARE(Calendar::nextDate(date, february), next);
}

// from and to are "MM-DD" texts with no year, and firstRow is an ISO date. The year of the period
// comes only from firstRow, and first and last are expected as yyyymmdd numbers.
void TestPeriodDates::periodAroundTheFirstRow_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("one month") << "11-01" << "11-30" << "2026-11-05" << 20261101 << 20261130;
    QTest::newRow("26th to 25th, first row in the first month")
        << "11-26" << "12-25" << "2026-11-27" << 20261126 << 20261225;
    QTest::newRow("26th to 25th, first row in the second month")
        << "11-26" << "12-25" << "2026-12-03" << 20261126 << 20261225;
    // The period runs from 12-16 to 01-15. Both this row and the next expect 20261216 to 20270115:
    // the start year is chosen so that the period holds the first row, whether that row lies in
    // December 2026 or January 2027.
    QTest::newRow("December period, first row in December")
        << "12-16" << "01-15" << "2026-12-20" << 20261216 << 20270115;
    QTest::newRow("December period, first row in January")
        << "12-16" << "01-15" << "2027-01-09" << 20261216 << 20270115;
    QTest::newRow("a 31st in a 30-day month ends on the 30th")
        << "11-01" << "11-31" << "2026-11-05" << 20261101 << 20261130;
    QTest::newRow("a start on a day that does not exist moves to the 1st")
        << "11-31" << "12-30" << "2026-12-05" << 20261201 << 20261230;
    // The end is written as 02-30 but is expected as 20260228. The end day is clipped to the
    // February length the settings carry, which is 28 in this row, because no February length is
    // set here.
    QTest::newRow("February's end follows 二月天数框")
        << "02-01" << "02-30" << "2026-02-05" << 20260201 << 20260228;
}

void TestPeriodDates::periodAroundTheFirstRow()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, firstRow);
    QFETCH(int, first);
    QFETCH(int, last);
    // left(2) takes the month and mid(3) the day after the dash, so "11-26" gives "11" and "26".
    // The fields ending in 1 hold the start and those ending in 2 the end.
    AttendanceSettings s;
    s.setText(QStringLiteral("签月1"), from.left(2));
    s.setText(QStringLiteral("签日1"), from.mid(3));
    s.setText(QStringLiteral("签月2"), to.left(2));
    s.setText(QStringLiteral("签日2"), to.mid(3));
    const PeriodDates period = periodDatesAround(s, firstRow);
    QCOMPARE(period.first, first);
    QCOMPARE(period.last, last);
}

QTEST_GUILESS_MAIN(TestPeriodDates)
#include "tst_period_dates.moc"
