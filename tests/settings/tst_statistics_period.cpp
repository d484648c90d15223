// The statistics period against a sheet's dates: the first date inside or
// outside it, the period a sheet suggests, and taking that period over.
#include "attendance_settings.h"
#include "statistics_period.h"

#include <QTest>

namespace {

// Writes the four list items, in order, to the keys 签月1, 签日1, 签月2 and 签日2, so the list must hold
// at least four items.
void setPeriod(AttendanceSettings &s, const QStringList &period)
{
    s.setText(QStringLiteral("签月1"), period.at(0));
    s.setText(QStringLiteral("签日1"), period.at(1));
    s.setText(QStringLiteral("签月2"), period.at(2));
    s.setText(QStringLiteral("签日2"), period.at(3));
}

// Reads the same four keys back in the same order, so one QCOMPARE against a four-item list checks
// the whole period.
QStringList periodOf(const AttendanceSettings &s)
{
    return {s.text(QStringLiteral("签月1")), s.text(QStringLiteral("签日1")), s.text(QStringLiteral("签月2")),
            s.text(QStringLiteral("签日2"))};
}

} // namespace

// Registering PeriodFit as a metatype lets it serve as a QTest column type and be read back with
// QFETCH.
Q_DECLARE_METATYPE(PeriodFit)

class TestStatisticsPeriod : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstDateAgainstThePeriod_data();
    void firstDateAgainstThePeriod();
    void periodProposedForASheet_data();
    void periodProposedForASheet();
    void takingThePeriodFromASheet();
    void mismatchQuestion();
};

void TestStatisticsPeriod::firstDateAgainstThePeriod_data()
{
    QTest::addColumn<QStringList>("period"); // 签月1 签日1 签月2 签日2
    QTest::addColumn<QString>("date");
    QTest::addColumn<PeriodFit>("fit");

    // Both ends count as inside: the first-day and last-day rows below expect Inside, and one day
    // past either end expects Outside.
    const QStringList november{"11", "01", "11", "30"};
    QTest::newRow("inside") << november << QStringLiteral("2026-11-02") << PeriodFit::Inside;
    QTest::newRow("first day") << november << QStringLiteral("2026-11-01") << PeriodFit::Inside;
    QTest::newRow("last day") << november << QStringLiteral("2026-11-30") << PeriodFit::Inside;
    QTest::newRow("day before") << november << QStringLiteral("2026-10-31") << PeriodFit::Outside;
    QTest::newRow("day after") << november << QStringLiteral("2026-12-01") << PeriodFit::Outside;
    // This is the same 01-01 to 01-31 period that fresh settings report in mismatchQuestion, so a
    // November sheet falls outside it.
    QTest::newRow("default period, November sheet")
        << QStringList{"01", "01", "01", "31"} << QStringLiteral("2026-11-02") << PeriodFit::Outside;
    // Only month and day count: the fields hold no year.
    QTest::newRow("another year") << november << QStringLiteral("2031-11-15") << PeriodFit::Inside;

    // The start month is before the end month, so the period runs from 10-26 through 11-25
    // inclusive; 10-25 and 11-26 miss it by one day.
    const QStringList monthEnd{"10", "26", "11", "25"};
    QTest::newRow("across a month end, first month")
        << monthEnd << QStringLiteral("2026-10-30") << PeriodFit::Inside;
    QTest::newRow("across a month end, last day")
        << monthEnd << QStringLiteral("2026-11-25") << PeriodFit::Inside;
    QTest::newRow("across a month end, after")
        << monthEnd << QStringLiteral("2026-11-26") << PeriodFit::Outside;
    QTest::newRow("across a month end, before")
        << monthEnd << QStringLiteral("2026-10-25") << PeriodFit::Outside;

    // The start month 12 is after the end month 01, so the period wraps over the new year: 12-31
    // and 01-05 are inside, while 07-01 lies between 01-25 and 12-26 and is outside.
    const QStringList yearEnd{"12", "26", "01", "25"};
    QTest::newRow("across the year end, December")
        << yearEnd << QStringLiteral("2026-12-31") << PeriodFit::Inside;
    QTest::newRow("across the year end, January")
        << yearEnd << QStringLiteral("2027-01-05") << PeriodFit::Inside;
    QTest::newRow("across the year end, before")
        << yearEnd << QStringLiteral("2026-12-25") << PeriodFit::Outside;
    QTest::newRow("across the year end, after")
        << yearEnd << QStringLiteral("2027-01-26") << PeriodFit::Outside;
    QTest::newRow("across the year end, summer")
        << yearEnd << QStringLiteral("2027-07-01") << PeriodFit::Outside;

    // The run reads dates by position, so does the check.
    QTest::newRow("slashes read by position")
        << november << QStringLiteral("2026/11/02") << PeriodFit::Inside;
    // An empty string, text in words, month 13 and a day that November lacks all give Unreadable
    // rather than Outside, so callers can tell a bad date from a date outside the period.
    QTest::newRow("empty") << november << QString() << PeriodFit::Unreadable;
    QTest::newRow("words") << november << QStringLiteral("2026年11月2日") << PeriodFit::Unreadable;
    QTest::newRow("month 13") << november << QStringLiteral("2026-13-02") << PeriodFit::Unreadable;
    QTest::newRow("day 31 of November") << november << QStringLiteral("2026-11-31") << PeriodFit::Unreadable;
}

// Each row builds its own settings, so no period carries over from an earlier row.
void TestStatisticsPeriod::firstDateAgainstThePeriod()
{
    QFETCH(QStringList, period);
    QFETCH(QString, date);
    QFETCH(PeriodFit, fit);
    AttendanceSettings s;
    setPeriod(s, period);
    QCOMPARE(periodFit(s, date), fit);
}

void TestStatisticsPeriod::periodProposedForASheet_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("titleRow");
    QTest::addColumn<QString>("proposed"); // empty: none
    // This column is true when the proposal comes from the title row's range and false when it
    // falls back to the date's calendar month.
    QTest::addColumn<bool>("fromTitleRow");

    // A proposal's text is the start date, 至, then the end date, each written as yyyy-MM-dd.
    const QString november = QStringLiteral("2026-11-01 至 2026-11-30");
    QTest::newRow("calendar month") << QStringLiteral("2026-11-02") << QString() << november << false;
    QTest::newRow("a title without a period")
        << QStringLiteral("2026-11-02") << QStringLiteral("考勤签到记录") << november << false;
    // The title row's range is taken when it contains the sheet's first date; 2026-11-02 lies
    // within 2026-11-01 to 2026-11-30.
    QTest::newRow("row 1 as the service writes it")
        << QStringLiteral("2026-11-02") << QStringLiteral("统计时间：2026-11-01 至 2026-11-30") << november
        << true;
    QTest::newRow("row 1 across a month end")
        << QStringLiteral("2026-11-02") << QStringLiteral("统计时间：2026-10-26 至 2026-11-25")
        << QStringLiteral("2026-10-26 至 2026-11-25") << true;
    // A hand-typed range using 年月日 and ~ is also read, and its text comes out in the same
    // normalised form as the service's row.
    QTest::newRow("row 1 typed by hand")
        << QStringLiteral("2026-11-02") << QStringLiteral("考勤 2026年10月26日~2026年11月25日")
        << QStringLiteral("2026-10-26 至 2026-11-25") << true;
    // A range without the first date, a reversed range and one spread over two years are all
    // refused, and the calendar month is proposed instead.
    QTest::newRow("row 1 without the first date")
        << QStringLiteral("2026-11-02") << QStringLiteral("统计时间：2026-10-01 至 2026-10-31") << november
        << false;
    QTest::newRow("row 1 backwards") << QStringLiteral("2026-11-02")
                                     << QStringLiteral("统计时间：2026-11-30 至 2026-11-01") << november
                                     << false;
    QTest::newRow("row 1 over two years")
        << QStringLiteral("2026-11-02") << QStringLiteral("统计时间：2025-11-01 至 2027-11-30") << november
        << false;
    // The fallback uses the real month length: 2028 is a leap year, so February ends on the 29th.
    QTest::newRow("February of a leap year")
        << QStringLiteral("2028-02-14") << QString() << QStringLiteral("2028-02-01 至 2028-02-29") << false;
    // If the first date cannot be read, nothing is proposed, even when the title row holds a good
    // range.
    QTest::newRow("unreadable date") << QStringLiteral("十一月二日")
                                     << QStringLiteral("统计时间：2026-11-01 至 2026-11-30") << QString()
                                     << false;
}

void TestStatisticsPeriod::periodProposedForASheet()
{
    QFETCH(QString, date);
    QFETCH(QString, titleRow);
    QFETCH(QString, proposed);
    QFETCH(bool, fromTitleRow);
    const SheetPeriod period = proposeSheetPeriod(date, titleRow);
    // Validity must match whether a proposal was expected; text and source are checked only for a
    // valid period.
    QCOMPARE(period.isValid(), !proposed.isEmpty());
    if (period.isValid()) {
        QCOMPARE(period.text(), proposed);
        QCOMPARE(period.fromTitleRow, fromTitleRow);
    }
}

void TestStatisticsPeriod::takingThePeriodFromASheet()
{
    AttendanceSettings s;
    // The holiday field is set first so that the later check can prove taking a period leaves it
    // untouched.
    s.setText(QStringLiteral("节假日编辑框"), QStringLiteral("2026-11-11,"));

    // A period across a month end: both months' weekend days, the month
    // length of the first month.
    QVERIFY(takePeriodFromSheet(s, QStringLiteral("2026-11-02"),
                                QStringLiteral("统计时间：2026-10-26 至 2026-11-25")));
    QCOMPARE(periodOf(s), (QStringList{"10", "26", "11", "25"}));
    // The weekend list spans every weekend of both October and November, not just the period, and
    // is written two entries per line, each line ending in CRLF.
    QCOMPARE(s.text(QStringLiteral("周末编辑框")),
             QStringLiteral("10-03,10-04,\r\n10-10,10-11,\r\n10-17,10-18,\r\n10-24,10-25,\r\n10-31,11-01,\r\n"
                            "11-07,11-08,\r\n11-14,11-15,\r\n11-21,11-22,\r\n11-28,11-29,\r\n"));
    // The month length comes from the first month of the period, October, which has 31 days.
    QCOMPARE(s.monthLength(), 31);

    // Without a title row, the date's calendar month is taken, and the weekend list is replaced
    // rather than extended. Pairing stays two entries per line, not one per week, so Sunday 11-01
    // shares a line with Saturday 11-07, and the last line has no CRLF.
    QVERIFY(takePeriodFromSheet(s, QStringLiteral("2026-11-02")));
    QCOMPARE(periodOf(s), (QStringList{"11", "01", "11", "30"}));
    QCOMPARE(s.text(QStringLiteral("周末编辑框")),
             QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,"));
    QCOMPARE(s.monthLength(), 30);
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), QStringLiteral("2026-11-11,"));

    // Nothing changes when the date says nothing.
    const quint64 revision = s.revision();
    // An unreadable date makes the call return false and leaves every field as it was.
    QVERIFY(!takePeriodFromSheet(s, QStringLiteral("--")));
    QCOMPARE(s.revision(), revision);
}

void TestStatisticsPeriod::mismatchQuestion()
{
    AttendanceSettings s;
    QCOMPARE(periodMismatchTitle(), QStringLiteral("统计时间段"));
    // The message combines the proposal's text with the current period fields written as MM-dd;
    // fresh settings hold 01-01 to 01-31.
    QCOMPARE(periodMismatchText(s, proposeSheetPeriod(QStringLiteral("2026-11-02"))),
             QStringLiteral("签到表的日期（2026-11-01 至 2026-11-30）不在统计时间段（01-01 至 01-31）内。"
                            "是否按签到表的月份统计？"));
}

// Runs the tests without a GUI, since no widgets are involved.
QTEST_GUILESS_MAIN(TestStatisticsPeriod)
#include "tst_statistics_period.moc"
