/*
 * Builds a person's calendar from twelve category-numbered detail lists and checks what each day
 * shows. Each '#'-led piece of text that reads as an entry becomes a CalendarEntry under its date
 * key, carrying its time, a which part for missing check-ins, and the photo text that follows it.
 * Work dates with no entries of their own become a checked-in entry. From a day's entries the code
 * derives the day's marks and cell colour, and columnDates picks the table's date columns from a
 * period and the dates seen. The two helpers build the twelve lists and flatten a day into one
 * comparable string.
 */
#include "attendance_calendar.h"

#include <QTest>

namespace {

// Twelve detail lists with `text` in category `category` (1-based).
QStringList lists(std::initializer_list<std::pair<int, QString>> entries)
{
    // QStringList(n) holds n empty strings, so any category not named stays empty.
    QStringList out(AttendanceCalendar::DetailLists);
    // category is 1-based and must lie between 1 and DetailLists; a second entry for the same
    // category is appended after the first.
    for (const auto &[category, text] : entries)
        out[category - 1] += text;
    return out;
}

// "kind@time" (or "kind:which") per entry, in the day's order.
QString describe(const CalendarDay &day)
{
    QStringList parts;
    for (const CalendarEntry &entry : day.entries) {
        QString part = AttendanceCalendar::kindKey(entry.kind);
        // An entry with both a time and a which part shows the time first. An empty day gives an
        // empty string, which matches the rows whose kinds are empty.
        if (!entry.time.isEmpty())
            part += QLatin1Char('@') + entry.time;
        if (!entry.which.isEmpty())
            part += QLatin1Char(':') + entry.which;
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

class TestAttendanceCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void days_data();
    void days();
    void photosStayWithTheirEntry();
    void columnDates_data();
    void columnDates();
    void dateKinds();
};

void TestAttendanceCalendar::days_data()
{
    // The expected entries come in category order, whatever order lists() was given: in the
    // half-absence row category 10 comes before 11 and 12.
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("workDates");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("marks");

    const QStringList lateMorning = lists({
        {8, QStringLiteral("#迟到：2026-11-03-08:50:00,*https://img.example.com/b3.jpg@2026-11-03-08:50:00")},
        {12, QStringLiteral("#白班上午：2026-11-03，*https://img.example.com/b3.jpg@2026-11-03-08:50:00"
                            "#白班下午：2026-11-03，")},
    });
    // The two day-shift entries carry no time, because their date ends in a comma rather than a
    // clock time.
    QTest::newRow("late morning") << lateMorning << QString() << QStringLiteral("2026-11-03")
                                  << QStringLiteral("late@08:50:00,day_shift_morning,day_shift_afternoon")
                                  << QStringLiteral("白迟");

    // Early leave at 11:10 on 11-03, replaced at 11:20 and withdrawn at 11:50:
    // the details keep only 11-02's (the rule case of that name).
    const QStringList withdrawn = lists({
        {8, QStringLiteral("#迟到：2026-11-03-08:50:00,*https://img.example.com/b3.jpg@2026-11-03-08:50:00")},
        {9, QStringLiteral("#早退：2026-11-02-11:20:00,*https://img.example.com/b1.jpg@2026-11-02-11:10:00"
                           "*https://img.example.com/b2.jpg@2026-11-02-11:20:00")},
        {12,
         QStringLiteral(
             "#白班上午：2026-11-02，#白班下午：2026-11-02，#白班上午：2026-11-03，#白班下午：2026-11-03，")},
    });
    QTest::newRow("withdrawn early leave leaves no mark")
        << withdrawn << QStringLiteral("2026-11-02，2026-11-03，") << QStringLiteral("2026-11-03")
        << QStringLiteral("late@08:50:00,day_shift_morning,day_shift_afternoon") << QStringLiteral("白迟");
    // The time comes from the entry text, 11:20, not from the first photo's 11:10.
    QTest::newRow("the early leave that stood")
        << withdrawn << QString() << QStringLiteral("2026-11-02")
        << QStringLiteral("early_leave@11:20:00,day_shift_morning,day_shift_afternoon")
        << QStringLiteral("白退");

    const QStringList absences = lists({
        {11, QStringLiteral("#全天旷工：2026-11-04，#上午旷工：2026-11-05，")},
        {12, QStringLiteral("#白班下午：2026-11-05，")},
        {10, QStringLiteral("#下午下班未签到：2026-11-05，")},
    });
    QTest::newRow("full-day absence") << absences << QString() << QStringLiteral("2026-11-04")
                                      << QStringLiteral("absence_full_day") << QStringLiteral("旷");
    // The missing check-in keeps the front of its label as its which part, and a morning absence
    // shares the day with an afternoon shift.
    QTest::newRow("half absence, half worked, missing check-out")
        << absences << QString() << QStringLiteral("2026-11-05")
        << QStringLiteral("missing_check_in:下午下班,absence_morning,day_shift_afternoon")
        << QStringLiteral("半缺旷");

    // Night shifts: a check-in after midnight belongs to the night that began
    // the day before; an overflow before midnight and a department's overnight
    // shift (dated by its evening rows) stay where they are.
    const QStringList nights = lists({
        {3, QStringLiteral("#晚班：2026-11-02-22:00:00,")},
        {5, QStringLiteral(
                "#深夜班：2026-11-03-01:30:00,#深夜班：2026-11-04-23:10:00,#深夜班：2026-12-01-00:30:00,")},
        {6, QStringLiteral("#通宵班：2026-11-03-03:30:00,*https://img.example.com/n.jpg@2026-11-03-03:30:00"
                           "#通宵班：2026-11-06,")},
    });
    QTest::newRow("overnight over midnight")
        << nights << QString() << QStringLiteral("2026-11-02")
        << QStringLiteral("evening_shift@22:00:00,late_night_shift@01:30:00,"
                          "overnight_shift@03:30:00")
        << QStringLiteral("晚深通");
    // Both check-ins of the morning after moved to the night before, so that date has no day at
    // all.
    QTest::newRow("nothing left on the morning after")
        << nights << QString() << QStringLiteral("2026-11-03") << QString() << QString();
    QTest::newRow("late night before midnight")
        << nights << QString() << QStringLiteral("2026-11-04") << QStringLiteral("late_night_shift@23:10:00")
        << QStringLiteral("深");
    QTest::newRow("department overnight by its date")
        << nights << QString() << QStringLiteral("2026-11-06") << QStringLiteral("overnight_shift")
        << QStringLiteral("通");
    // A check-in at 00:30 on the first of the next month lands on the last day of this 30-day
    // month, so stepping back crosses the month end.
    QTest::newRow("night across the month end")
        << nights << QString() << QStringLiteral("2026-11-30") << QStringLiteral("late_night_shift@00:30:00")
        << QStringLiteral("深");

    const QStringList extras = lists({
        {1, QStringLiteral("#早班：2026-11-05-06:10:00,")},
        {2, QStringLiteral("#中班：2026-11-05-12:10:00,")},
        {8, QStringLiteral("#迟到：2026-11-05-06:44,")},
        {7, QStringLiteral("#周末上午：2026-11-07，#周末下午：2026-11-07，")},
        {4, QStringLiteral("#节日上午：2026-11-09，")},
        {10, QStringLiteral("#早班中途未签到：2026-11-05，")},
    });
    // A clock time without seconds is kept as written, and the day lists categories 1, 2, 8, 10
    // even though they were given out of order.
    QTest::newRow("extra shifts, short time") << extras << QString() << QStringLiteral("2026-11-05")
                                              << QStringLiteral("early_shift@06:10:00,middle_shift@12:10:00,"
                                                                "late@06:44,missing_check_in:早班中途")
                                              << QStringLiteral("迟缺早中");
    QTest::newRow("weekend work") << extras << QString() << QStringLiteral("2026-11-07")
                                  << QStringLiteral("weekend_morning,weekend_afternoon")
                                  << QStringLiteral("休");
    QTest::newRow("holiday work") << extras << QString() << QStringLiteral("2026-11-09")
                                  << QStringLiteral("holiday_morning") << QStringLiteral("节");

    QTest::newRow("unknown day") << lateMorning << QString() << QStringLiteral("2026-11-04") << QString()
                                 << QString();
    // A work date with no entries of its own gets a single checked-in entry.
    QTest::newRow("work date without entries")
        << lateMorning << QStringLiteral("2026-11-03，2026-11-04，") << QStringLiteral("2026-11-04")
        << QStringLiteral("checked_in") << QStringLiteral("签");
    QTest::newRow("work date of a day with entries adds nothing")
        << lateMorning << QStringLiteral("2026-11-03，") << QStringLiteral("2026-11-03")
        << QStringLiteral("late@08:50:00,day_shift_morning,day_shift_afternoon") << QStringLiteral("白迟");
    // None of the three pieces is an entry: one has no colon, one has no date, and one has no
    // label. So no day is created.
    QTest::newRow("text that is no entry")
        << lists({{8, QStringLiteral("#迟到#迟到：昨天,#：2026-11-03,")}}) << QString()
        << QStringLiteral("2026-11-03") << QString() << QString();
}

void TestAttendanceCalendar::days()
{
    QFETCH(QStringList, details);
    QFETCH(QString, workDates);
    QFETCH(QString, date);
    QFETCH(QString, kinds);
    QFETCH(QString, marks);

    const PersonCalendar person =
        AttendanceCalendar::person(QStringLiteral("李  四"), QStringLiteral("生产部"), details, workDates);
    QCOMPARE(person.name, QStringLiteral("李  四"));
    QCOMPARE(person.department, QStringLiteral("生产部"));
    // A day exists exactly when the row expects entries for it.
    QCOMPARE(person.days.contains(date), !kinds.isEmpty());
    // value() gives an empty CalendarDay for a missing date, so describe and marks return empty
    // strings.
    const CalendarDay day = person.days.value(date);
    QCOMPARE(describe(day), kinds);
    QCOMPARE(AttendanceCalendar::marks(day), marks);
    if (kinds.isEmpty())
        QCOMPARE(AttendanceCalendar::colour(day), 0xFFFFFFu);
}

void TestAttendanceCalendar::photosStayWithTheirEntry()
{
    const PersonCalendar person = AttendanceCalendar::person(
        QStringLiteral("张  三"), QStringLiteral("生产部"),
        lists(
            {{9, QStringLiteral(
                     "#早退：2026-11-02-11:20:00,*https://a/1.jpg@2026-11-02-11:10:00*https://a/2.jpg@x")}}));
    const CalendarDay day = person.days.value(QStringLiteral("2026-11-02"));
    // The text runs from the label to the first '*', without the leading '#'. Everything from that
    // '*' on, including the malformed second photo, stays together in photoPart.
    QCOMPARE(day.entries.size(), 1);
    QCOMPARE(day.entries.constFirst().text, QStringLiteral("早退：2026-11-02-11:20:00,"));
    QCOMPARE(day.entries.constFirst().photoPart,
             QStringLiteral("*https://a/1.jpg@2026-11-02-11:10:00*https://a/2.jpg@x"));
    QCOMPARE(day.entries.constFirst().category, 9);
    // The most serious mark colours the cell: absence over lateness over day shifts.
    CalendarDay mixed = day;
    // Only kind and category are set; the other four fields stay empty.
    mixed.entries.append({CalendarKind::DayShiftMorning, 12, {}, {}, {}, {}});
    // Colours are compared with legend entries by index, so reordering the legend changes what
    // these lines expect.
    QCOMPARE(AttendanceCalendar::colour(mixed), AttendanceCalendar::legend().at(4).colour);
    mixed.entries.append({CalendarKind::AbsenceAfternoon, 11, {}, {}, {}, {}});
    QCOMPARE(AttendanceCalendar::colour(mixed), AttendanceCalendar::legend().at(7).colour);
    // Every entry still adds a mark, while only the most serious one sets the colour.
    QCOMPARE(AttendanceCalendar::marks(mixed), QStringLiteral("半退旷"));
}

void TestAttendanceCalendar::columnDates_data()
{
    // period holds start month, start day, end month, end day; the year comes from the dates seen.
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QList<int>>("period");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    const QStringList november = {QStringLiteral("2026-11-03"), QStringLiteral("2026-11-20")};
    QTest::newRow("the month of the settings")
        << november << QList<int>{11, 1, 11, 30} << 30 << QStringLiteral("2026-11-01")
        << QStringLiteral("2026-11-30");
    // From the 26th of a 31-day month to the 25th of the next: 6 + 25 = 31 columns.
    QTest::newRow("a period across two months")
        << november << QList<int>{10, 26, 11, 25} << 31 << QStringLiteral("2026-10-26")
        << QStringLiteral("2026-11-25");
    // A date outside the period adds only itself: 30 days plus the one later date make 31, and the
    // gap between them is not filled.
    QTest::newRow("entries outside the period still show")
        << QStringList{QStringLiteral("2026-11-03"), QStringLiteral("2026-12-02")}
        << QList<int>{11, 1, 11, 30} << 31 << QStringLiteral("2026-11-01") << QStringLiteral("2026-12-02");
    // A period whose months hold none of the seen dates gives way to the whole month of those
    // dates, here 30 days; a period of zeros does the same.
    QTest::newRow("a file of another month: its whole month")
        << november << QList<int>{3, 1, 3, 31} << 30 << QStringLiteral("2026-11-01")
        << QStringLiteral("2026-11-30");
    QTest::newRow("no period known") << november << QList<int>{0, 0, 0, 0} << 30
                                     << QStringLiteral("2026-11-01") << QStringLiteral("2026-11-30");
    // An end month earlier than the start month runs into the next year: 6 days plus 5 make 11.
    QTest::newRow("a period into the next year")
        << QStringList{QStringLiteral("2026-12-30")} << QList<int>{12, 26, 1, 5} << 11
        << QStringLiteral("2026-12-26") << QStringLiteral("2027-01-05");
    // The rules step through the 31st of a 30-day month when the month
    // length says so; such a date keeps its column.
    QTest::newRow("a date the calendar does not have")
        << QStringList{QStringLiteral("2026-11-31")} << QList<int>{11, 1, 11, 30} << 31
        << QStringLiteral("2026-11-01") << QStringLiteral("2026-11-31");
}

void TestAttendanceCalendar::columnDates()
{
    QFETCH(QStringList, seen);
    QFETCH(QList<int>, period);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    PersonCalendar person;
    for (const QString &date : seen)
        person.days[date].entries.append({CalendarKind::Late, 8, {}, {}, {}, {}});
    const QStringList dates =
        AttendanceCalendar::columnDates({person}, {period.at(0), period.at(1), period.at(2), period.at(3)});
    QCOMPARE(dates.size(), count);
    QCOMPARE(dates.constFirst(), first);
    QCOMPARE(dates.constLast(), last);
    // Date keys are zero-padded, so string order is date order; an impossible 31st sorts after the
    // 30th.
    QVERIFY(std::is_sorted(dates.cbegin(), dates.cend()));
}

void TestAttendanceCalendar::dateKinds()
{
    // Holidays are full dates and weekends are month-day pairs, each list split by commas and line
    // breaks.
    const QString holidays = QStringLiteral("2026-11-09,\r\n");
    const QString weekends = QStringLiteral("11-01,11-07,\r\n11-08,");
    QCOMPARE(AttendanceCalendar::dateKind(QStringLiteral("2026-11-09"), holidays, weekends),
             AttendanceCalendar::DateKind::Holiday);
    QCOMPARE(AttendanceCalendar::dateKind(QStringLiteral("2026-11-08"), holidays, weekends),
             AttendanceCalendar::DateKind::Weekend);
    QCOMPARE(AttendanceCalendar::dateKind(QStringLiteral("2026-11-10"), holidays, weekends),
             AttendanceCalendar::DateKind::Workday);
    QCOMPARE(AttendanceCalendar::weekdayName(QStringLiteral("2026-11-02")), QStringLiteral("一"));
    // A date the calendar lacks has no weekday name.
    QCOMPARE(AttendanceCalendar::weekdayName(QStringLiteral("2026-11-31")), QString());
}

QTEST_GUILESS_MAIN(TestAttendanceCalendar)
#include "tst_attendance_calendar.moc"
