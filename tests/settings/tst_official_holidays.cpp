// The built-in table of public holidays and make-up workdays, the iCalendar
// import, and the holiday fill of a statistics period from either.
#include "attendance_settings.h"
#include "holiday_fill.h"
#include "holiday_lists.h"
#include "official_holidays.h"
#include "recording_feedback.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Splits "MM-DD" with left(2) and mid(3), so the input must have a two-digit month followed by one
// separator character.
void setPeriod(AttendanceSettings &s, const QString &from, const QString &to)
{
    s.setText(QStringLiteral("签月1"), from.left(2));
    s.setText(QStringLiteral("签日1"), from.mid(3));
    s.setText(QStringLiteral("签月2"), to.left(2));
    s.setText(QStringLiteral("签日2"), to.mid(3));
}

QString icsFixture()
{
    return testDataPath(QStringLiteral("holidays/two_holidays_one_workday.ics"));
}

} // namespace

// Covers the built-in table's consistency, the period fill from a table, the unknown-year refusal,
// the replace question, and iCalendar parsing and import into a data folder.
class TestOfficialHolidays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyBlockHasItsStatutoryCount();
    void fillOfAPeriod_data();
    void fillOfAPeriod();
    void weekendFillLeavesMakeUpWorkdaysOut();
    void unknownYearIsNamedAndChangesNothing();
    void replacingAHolidayListAsksFirst();
    void calendarFileGivesWhatTheTableWould();
    void importedCalendarServesTheYearsTheTableLacks();
    void notACalendarIsRefused();
};

// A block is a run of consecutive days off. The dataset names each day's
// block with its number of statutory days ("春节 4"); the statutory days the
// table marks must number exactly that, added up over the names in the run.
void TestOfficialHolidays::everyBlockHasItsStatutoryCount()
{
    const OfficialHolidays &table = OfficialHolidays::builtIn();
    QVERIFY(table.knowsYear(2025));
    QVERIFY(table.knowsYear(2026));
    // 2027 being unknown is what unknownYearIsNamedAndChangesNothing relies on.
    QVERIFY(!table.knowsYear(2027));
    int blocks = 0;
    QDate previous;
    QHash<QString, int> names;
    int statutory = 0;
    // Closes the current run of days off. The names are kept in a hash, so a name repeated over
    // many days counts once. Two names sharing one run add their counts together.
    const auto check = [&] {
        if (names.isEmpty())
            return;
        ++blocks;
        int stated = 0;
        for (int count : std::as_const(names))
            stated += count;
        QVERIFY2(statutory == stated, qPrintable(QStringLiteral("block ending %1: %2 statutory days, stated %3")
                                                     .arg(previous.toString(Qt::ISODate))
                                                     .arg(statutory)
                                                     .arg(stated)));
        names.clear();
        statutory = 0;
    };
    for (auto it = table.days().cbegin(); it != table.days().cend(); ++it) {
        // Make-up workdays must fall on Saturday or Sunday. They are skipped, so they neither end
        // a run nor join one.
        if (it->kind == OfficialDayKind::MakeUpWorkday) {
            QVERIFY2(it.key().dayOfWeek() >= Qt::Saturday, qPrintable(it.key().toString(Qt::ISODate)));
            continue;
        }
        // A gap of more than one day since the previous day off ends the run before this day
        // starts a new one.
        if (previous.isValid() && previous.daysTo(it.key()) != 1)
            check();
        QVERIFY(it->statutoryDays > 0);
        names.insert(it->block, it->statutoryDays);
        if (it->kind == OfficialDayKind::Statutory) {
            // Statutory days must be Monday to Friday; days off on weekends count as not
            // statutory.
            QVERIFY2(it.key().dayOfWeek() < Qt::Saturday, qPrintable(it.key().toString(Qt::ISODate)));
            ++statutory;
        }
        previous = it.key();
    }
    // Closes the last run, which no later gap would end.
    check();
    // Guards against the walk passing trivially over an empty or truncated table.
    QVERIFY2(blocks > 100, qPrintable(QString::number(blocks)));
}

// Only statutory days go into the holiday list. The other days off of a run join the weekend list,
// and worked weekend days leave it. In October 2025, 10-04, 10-05, 10-07 and 10-08 are off, and
// 10-11 is dropped.
void TestOfficialHolidays::fillOfAPeriod_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<QString>("weekends");
    // National Day and Mid-autumn 2025: 10-01..10-08 off, 10-11 worked.
    QTest::newRow("October 2025") << QDate(2025, 10, 1) << QDate(2025, 10, 31)
                                  << QStringLiteral("2025-10-01,2025-10-02,2025-10-03,\r\n2025-10-06,")
                                  << QStringLiteral("10-04,10-05,\r\n10-07,10-08,\r\n10-12,10-18,\r\n10-19,10-25,\r\n"
                                                    "10-26,");
    // Spring Festival 2026: 02-15..02-23 off, 02-16..02-19 statutory, 02-14 and 02-28 worked.
    QTest::newRow("February 2026") << QDate(2026, 2, 1) << QDate(2026, 2, 28)
                                   << QStringLiteral("2026-02-16,2026-02-17,2026-02-18,\r\n2026-02-19,")
                                   << QStringLiteral("02-01,02-07,\r\n02-08,02-15,\r\n02-20,02-21,\r\n02-22,02-23,\r\n");
    // A period that ends before the block: its statutory days fall outside,
    // the weekend list still follows the whole months (New Year's 01-02 in,
    // its make-up Sunday 01-04 out).
    QTest::newRow("26th of January to 15th of February 2026")
        << QDate(2026, 1, 26) << QDate(2026, 2, 15) << QString()
        << QStringLiteral("01-02,01-03,\r\n01-10,01-11,\r\n01-17,01-18,\r\n01-24,01-25,\r\n01-31,02-01,\r\n"
                          "02-07,02-08,\r\n02-15,02-20,\r\n02-21,02-22,\r\n02-23,");
}

// applyOfficialHolidays asks no question, so the seeded 2025-01-01 holiday list is simply
// replaced. unknownYear stays 0 when the table knows every year in the period.
void TestOfficialHolidays::fillOfAPeriod()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, holidays);
    QFETCH(QString, weekends);
    AttendanceSettings s;
    // The weekend list as "按月份填入周末" leaves it, without the make-up workdays.
    s.setText(QStringLiteral("周末编辑框"), weekendListOfMonths(first, last));
    s.setText(QStringLiteral("节假日编辑框"), QStringLiteral("2025-01-01,"));
    int unknownYear = 0;
    QVERIFY(applyOfficialHolidays(s, first, last, OfficialHolidays::builtIn(), &unknownYear));
    QCOMPARE(unknownYear, 0);
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), holidays);
    QCOMPARE(s.text(QStringLiteral("周末编辑框")), weekends);
    // The month length comes from the period's first month.
    QCOMPARE(s.monthLength(), first.daysInMonth());
}

void TestOfficialHolidays::weekendFillLeavesMakeUpWorkdaysOut()
{
    AttendanceSettings s;
    setPeriod(s, QStringLiteral("02-01"), QStringLiteral("02-28"));
    RecordingFeedback feedback;
    // Passing the table is what drops the worked days 02-14 and 02-28 from the weekend list. The
    // earlier tests call the same function without a table.
    QVERIFY(fillWeekendsOfPeriodMonths(s, feedback, QDate(2026, 2, 10), &OfficialHolidays::builtIn()));
    // The days off in lieu (02-20, 02-23) are in, as "按年份填入节假日" puts them.
    QCOMPARE(s.text(QStringLiteral("周末编辑框")),
             QStringLiteral("02-01,02-07,\r\n02-08,02-15,\r\n02-20,02-21,\r\n02-22,02-23,\r\n"));
}

void TestOfficialHolidays::unknownYearIsNamedAndChangesNothing()
{
    AttendanceSettings s;
    // December 2026 to January 2027: the table stops at 2026.
    setPeriod(s, QStringLiteral("12-16"), QStringLiteral("01-15"));
    s.setText(QStringLiteral("周末编辑框"), QStringLiteral("12-19,12-20,"));
    RecordingFeedback feedback;
    // The period reaches 2027, so the fill returns false, reports one message naming that year,
    // and writes neither list.
    QVERIFY(!fillOfficialHolidaysOfPeriod(s, feedback, QDate(2026, 12, 13), OfficialHolidays::builtIn()));
    QCOMPARE(feedback.texts(), QStringList{unknownHolidayYearText(2027)});
    QVERIFY(unknownHolidayYearText(2027).contains(QStringLiteral("2027年")));
    QCOMPARE(s.text(QStringLiteral("周末编辑框")), QStringLiteral("12-19,12-20,"));
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), QString());
}

void TestOfficialHolidays::replacingAHolidayListAsksFirst()
{
    AttendanceSettings s;
    setPeriod(s, QStringLiteral("10-01"), QStringLiteral("10-31"));
    s.setText(QStringLiteral("节假日编辑框"), QStringLiteral("2025-10-01,"));
    RecordingFeedback feedback;
    // The first call gets Cancel: it returns false, asks exactly one question and keeps the list.
    // The second call returns true and writes the October 2025 statutory days.
    feedback.setNextAnswer(false);
    QVERIFY(!fillOfficialHolidaysOfPeriod(s, feedback, QDate(2025, 10, 20), OfficialHolidays::builtIn()));
    QCOMPARE(feedback.entries().size(), 1);
    QVERIFY(feedback.entries().at(0).question);
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), QStringLiteral("2025-10-01,"));
    QVERIFY(fillOfficialHolidaysOfPeriod(s, feedback, QDate(2025, 10, 20), OfficialHolidays::builtIn()));
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), QStringLiteral("2025-10-01,2025-10-02,2025-10-03,\r\n2025-10-06,"));
}

// Two weekday holidays and a Saturday worked, once from an iCalendar file
// and once written as the table writes them.
void TestOfficialHolidays::calendarFileGivesWhatTheTableWould()
{
    QFile file(icsFixture());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<OfficialHolidays> calendar = OfficialHolidays::fromICalendar(file.readAll());
    QVERIFY(calendar);
    QCOMPARE(calendar->years(), QList<int>{2030});
    // Table text: a "years" header line, then one day per line with its date, H or W, block name
    // and statutory count.
    const OfficialHolidays table = OfficialHolidays::fromTable(
        QStringLiteral("years 2030\n2030-10-01 H 国庆节 2\n2030-10-02 H 国庆节 2\n2030-10-12 W 国庆节 2\n"));

    QStringList lists[2];
    int i = 0;
    for (const OfficialHolidays *holidays : {&*calendar, &table}) {
        AttendanceSettings s;
        // A one-day range still gives the weekend list for the whole of October.
        s.setText(QStringLiteral("周末编辑框"), weekendListOfMonths(QDate(2030, 10, 1), QDate(2030, 10, 1)));
        QVERIFY(applyOfficialHolidays(s, QDate(2030, 10, 1), QDate(2030, 10, 31), *holidays));
        lists[i++] = {s.text(QStringLiteral("节假日编辑框")), s.text(QStringLiteral("周末编辑框"))};
    }
    QCOMPARE(lists[0], lists[1]);
    QCOMPARE(lists[0].at(0), QStringLiteral("2030-10-01,2030-10-02,"));
    // The worked Saturday 10-12 leaves the weekend list, while the Sunday 10-13 stays.
    QVERIFY(!lists[0].at(1).contains(QStringLiteral("10-12")));
    QVERIFY(lists[0].at(1).contains(QStringLiteral("10-13")));
}

// forDataFolder knows 2030 only after the import has written importedFileName into the folder. The
// built-in years 2025–2026 remain served from the table.
void TestOfficialHolidays::importedCalendarServesTheYearsTheTableLacks()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QVERIFY(!OfficialHolidays::forDataFolder(data.path()).knowsYear(2030));
    RecordingFeedback feedback;
    QVERIFY(OfficialHolidays::importICalendar(icsFixture(), data.path(), feedback));
    QCOMPARE(feedback.entries().size(), 1);
    QVERIFY2(feedback.texts().at(0).contains(QStringLiteral("2030")), qPrintable(feedback.texts().at(0)));
    QVERIFY(QFile::exists(QDir(data.path()).filePath(OfficialHolidays::importedFileName())));

    const OfficialHolidays holidays = OfficialHolidays::forDataFolder(data.path());
    QVERIFY(holidays.knowsYear(2030));
    QVERIFY(holidays.knowsYear(2026));
    QCOMPARE(holidays.kind(QDate(2030, 10, 12)), std::optional(OfficialDayKind::MakeUpWorkday));
    // The table's own years stay the table's.
    QCOMPARE(holidays.kind(QDate(2026, 2, 16)), std::optional(OfficialDayKind::Statutory));
}

// Text that is not a calendar is refused with one error-icon message, and no imported file is
// written.
void TestOfficialHolidays::notACalendarIsRefused()
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("not.ics"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("姓名,日期\n张三,2026-10-01\n");
    file.close();
    RecordingFeedback feedback;
    QVERIFY(!OfficialHolidays::importICalendar(path, data.path(), feedback));
    QCOMPARE(feedback.entries().size(), 1);
    QCOMPARE(feedback.entries().at(0).icon, MessageIcon::Error);
    QVERIFY(!QFile::exists(data.filePath(OfficialHolidays::importedFileName())));
}

QTEST_GUILESS_MAIN(TestOfficialHolidays)
#include "tst_official_holidays.moc"
