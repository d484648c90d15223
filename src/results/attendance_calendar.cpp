/*
 * Turns the detail lists of a summary table or statistics file into one calendar per person, then
 * describes those calendars for display. person() splits each category's list on '#', reads every
 * "label：YYYY-MM-DD…" item into an entry and files it under its date. Each work date that has no
 * entry yet gets a bare check-in entry. ofTable() and ofStatisticsFile() run person() for each
 * table row and read employment dates from the row's remarks. columnDates() picks the dates to
 * show, and markEmployment() then marks the dates outside employment. marks() and colour() reduce
 * a day's entries to legend marks through the file-local MarkIndex, rank() and dayMarks().
 */
#include "attendance_calendar.h"

#include "statistics_file.h"
#include "summary_table.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// The full-width colon ends an entry's label. kMissingSuffix is cut off a missing-check-in label
// to leave the part that says which check-in was missed.
const QString kColon = QStringLiteral("：");
const QString kMorning = QStringLiteral("上午");
const QString kAfternoon = QStringLiteral("下午");
const QString kFullDay = QStringLiteral("全天");
const QString kMissingSuffix = QStringLiteral("未签到");
const QString kLeave = QStringLiteral("请假");

// Days of a period longer than this are not filled in (a nonsensical
// period would otherwise make thousands of columns); dates with entries
// still show.
constexpr int kMaximumPeriodDays = 400;

// Night entries timed before this belong to the night that began the day before.
const QString kNightCutOff = QStringLiteral("12:00");

// Indexes into legend(), which must list its marks in this same order. dayMarks() sizes its flags
// by legend().size(), so a new mark needs an entry in both places.
enum MarkIndex {
    White,
    Half,
    Weekend,
    Holiday,
    Late,
    Early,
    Missing,
    Absent,
    EarlyS,
    MiddleS,
    EveningS,
    LateNightS,
    OvernightS,
    Seen,
    Leave,
    Outside
};

// Decides which mark colours a day: Outside above Absent above Late/Early/Missing, and so on down
// to Seen at 0. Marks of equal rank tie, and colour() then keeps the one with the lower MarkIndex.
int rank(int mark)
{
    switch (mark) {
    case Outside:
        return 6;
    case Absent:
        return 5;
    case Late:
    case Early:
    case Missing:
        return 4;
    case Weekend:
    case Holiday:
        return 3;
    case EarlyS:
    case MiddleS:
    case EveningS:
    case LateNightS:
    case OvernightS:
        return 2;
    case White:
    case Half:
    case Leave:
        return 1;
    default:
        return 0;
    }
}

// Checks only the "YYYY-MM-DD" shape, not that the date exists: "2026-13-40" passes.
bool isDateText(QStringView text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!text.at(i).isDigit())
            return false;
    }
    return true;
}

// A text that is not a valid ISO date comes back unchanged, so a night entry with such a date
// stays on that date.
QString previousDate(const QString &date)
{
    const QDate d = QDate::fromString(date, Qt::ISODate);
    return d.isValid() ? d.addDays(-1).toString(Qt::ISODate) : date;
}

// The kind of an entry from its category and label; false for a label this
// program never writes into that category.
bool kindOf(int category, const QString &label, const QString &rest, CalendarKind &kind)
{
    // Approved leave and trips name their half after the date ("请假：2026-11-05 下午（事假）").
    const bool halfAfterDate = label == kLeave || (category == 12 && !label.contains(QStringLiteral("白班")));
    // For leave and non-白班 category-12 items, the half follows the date: in "请假：2026-11-05
    // 下午（事假）", rest.mid(10, 3) is " 下午". Other labels carry the half in the label itself. Anything
    // without 下午 counts as the morning.
    const bool afternoon = label.contains(kAfternoon) || (halfAfterDate && rest.mid(10, 3).contains(kAfternoon));
    switch (category) {
    case 1:
        kind = CalendarKind::EarlyShift;
        return true;
    case 2:
        kind = CalendarKind::MiddleShift;
        return true;
    case 3:
        kind = CalendarKind::EveningShift;
        return true;
    case 4:
        kind = afternoon ? CalendarKind::HolidayAfternoon : CalendarKind::HolidayMorning;
        return true;
    case 5:
        kind = CalendarKind::LateNightShift;
        return true;
    case 6:
        kind = CalendarKind::OvernightShift;
        return true;
    case 7:
        kind = afternoon ? CalendarKind::WeekendAfternoon : CalendarKind::WeekendMorning;
        return true;
    case 8:
        kind = CalendarKind::Late;
        return true;
    case 9:
        kind = CalendarKind::EarlyLeave;
        return true;
    case 10:
        kind = CalendarKind::MissingCheckIn;
        return true;
    case 11:
        if (label == kLeave) {
            kind = afternoon ? CalendarKind::LeaveAfternoon : CalendarKind::LeaveMorning;
            return true;
        }
        // A non-leave category-11 item is a full-day absence when its label has 全天. Otherwise it
        // is an afternoon or morning absence, as decided above.
        kind = label.contains(kFullDay) ? CalendarKind::AbsenceFullDay
               : afternoon              ? CalendarKind::AbsenceAfternoon
                                        : CalendarKind::AbsenceMorning;
        return true;
    case 12:
        kind = afternoon ? CalendarKind::DayShiftAfternoon : CalendarKind::DayShiftMorning;
        return true;
    default:
        return false;
    }
}

// Maps each kind to its legend mark. Both day-shift halves map to White, and dayMarks() turns that
// into Half when the day lacks one of them. The final return is reached only for a value outside
// the listed kinds.
int markOf(CalendarKind kind)
{
    switch (kind) {
    case CalendarKind::DayShiftMorning:
    case CalendarKind::DayShiftAfternoon:
        return White; // or Half, decided per day
    case CalendarKind::Late:
        return Late;
    case CalendarKind::EarlyLeave:
        return Early;
    case CalendarKind::MissingCheckIn:
        return Missing;
    case CalendarKind::AbsenceMorning:
    case CalendarKind::AbsenceAfternoon:
    case CalendarKind::AbsenceFullDay:
        return Absent;
    case CalendarKind::WeekendMorning:
    case CalendarKind::WeekendAfternoon:
        return Weekend;
    case CalendarKind::HolidayMorning:
    case CalendarKind::HolidayAfternoon:
        return Holiday;
    case CalendarKind::EarlyShift:
        return EarlyS;
    case CalendarKind::MiddleShift:
        return MiddleS;
    case CalendarKind::EveningShift:
        return EveningS;
    case CalendarKind::LateNightShift:
        return LateNightS;
    case CalendarKind::OvernightShift:
        return OvernightS;
    case CalendarKind::CheckedIn:
        return Seen;
    case CalendarKind::LeaveMorning:
    case CalendarKind::LeaveAfternoon:
        return Leave;
    case CalendarKind::OutsideEmployment:
        return Outside;
    }
    return Seen;
}

// The marks come out in ascending MarkIndex order, so marks() writes them in legend order whatever
// the order of the entries. For example, a day with only DayShiftMorning and Late yields Half and
// Late, shown as "半迟".
QList<int> dayMarks(const CalendarDay &day)
{
    QList<bool> present(AttendanceCalendar::legend().size(), false);
    for (const CalendarEntry &entry : day.entries)
        present[markOf(entry.kind)] = true;
    if (present[White] &&
        !(day.has(CalendarKind::DayShiftMorning) && day.has(CalendarKind::DayShiftAfternoon))) {
        present[White] = false;
        present[Half] = true;
    }
    QList<int> marks;
    for (int m = 0; m < present.size(); ++m) {
        if (present[m])
            marks.append(m);
    }
    return marks;
}

} // namespace

// Counts the day's entries of one kind, duplicates included.
int CalendarDay::count(CalendarKind kind) const
{
    return int(std::count_if(entries.cbegin(), entries.cend(),
                             [kind](const CalendarEntry &entry) { return entry.kind == kind; }));
}

namespace AttendanceCalendar {

// Takes categories 1 up to DetailLists, stopping early when fewer lists are given; list c is
// category c.
PersonCalendar person(const QString &name, const QString &department, const QStringList &detailLists,
                      const QString &workDates)
{
    PersonCalendar calendar;
    calendar.name = name;
    calendar.department = department;
    for (int c = 1; c <= DetailLists && c <= detailLists.size(); ++c) {
        for (const QString &part : detailLists.at(c - 1).split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
            // Everything from the first '*' on is kept apart as photoPart, so the label, date and
            // time are read only from the text before it.
            const qsizetype star = part.indexOf(QLatin1Char('*'));
            CalendarEntry entry;
            entry.category = c;
            entry.text = star < 0 ? part : part.left(star);
            entry.photoPart = star < 0 ? QString() : part.mid(star);
            const qsizetype colon = entry.text.indexOf(kColon);
            // An item without a colon, or one that starts with a colon, has no label and is
            // dropped, as is one whose date is malformed or whose label does not fit its category.
            if (colon <= 0)
                continue;
            const QString label = entry.text.left(colon);
            const QString rest = entry.text.mid(colon + 1);
            QString date = rest.left(10);
            if (!isDateText(date) || !kindOf(c, label, rest, entry.kind))
                continue;
            // A time follows the date after a '-'. For example, "迟到：2026-11-05-08:42，" gives the
            // time "08:42" once the trailing ASCII and full-width commas are chopped.
            if (rest.size() > 11 && rest.at(10) == QLatin1Char('-')) {
                entry.time = rest.mid(11);
                while (entry.time.endsWith(QLatin1Char(',')) || entry.time.endsWith(QStringLiteral("，")))
                    entry.time.chop(1);
            }
            if (entry.kind == CalendarKind::MissingCheckIn)
                entry.which = label.endsWith(kMissingSuffix) ? label.chopped(kMissingSuffix.size()) : label;
            // This is a string comparison, so it holds only for zero-padded "HH:MM" times. A 深夜班
            // or 通宵班 item timed "01:30" on 2026-11-06 is filed under 2026-11-05.
            if ((entry.kind == CalendarKind::LateNightShift || entry.kind == CalendarKind::OvernightShift) &&
                !entry.time.isEmpty() && entry.time < kNightCutOff)
                date = previousDate(date);
            calendar.days[date].entries.append(entry);
        }
    }
    static const QRegularExpression separator(QStringLiteral("[，,]"));
    // Work dates are split on ASCII or full-width commas. A date adds a bare check-in only to a
    // day that is still empty, so any real entry for that date hides the check-in.
    for (const QString &item : workDates.split(separator, Qt::SkipEmptyParts)) {
        const QString date = item.trimmed();
        if (!isDateText(date))
            continue;
        CalendarDay &day = calendar.days[date];
        if (day.isEmpty()) {
            CalendarEntry entry;
            entry.kind = CalendarKind::CheckedIn;
            entry.text = QStringLiteral("上班日期：") + date + QStringLiteral("，");
            day.entries.append(entry);
        }
    }
    return calendar;
}

// Fixed keys for each kind; an empty text is returned only for a value outside the enumeration.
QString kindKey(CalendarKind kind)
{
    switch (kind) {
    case CalendarKind::DayShiftMorning:
        return QStringLiteral("day_shift_morning");
    case CalendarKind::DayShiftAfternoon:
        return QStringLiteral("day_shift_afternoon");
    case CalendarKind::Late:
        return QStringLiteral("late");
    case CalendarKind::EarlyLeave:
        return QStringLiteral("early_leave");
    case CalendarKind::MissingCheckIn:
        return QStringLiteral("missing_check_in");
    case CalendarKind::AbsenceMorning:
        return QStringLiteral("absence_morning");
    case CalendarKind::AbsenceAfternoon:
        return QStringLiteral("absence_afternoon");
    case CalendarKind::AbsenceFullDay:
        return QStringLiteral("absence_full_day");
    case CalendarKind::WeekendMorning:
        return QStringLiteral("weekend_morning");
    case CalendarKind::WeekendAfternoon:
        return QStringLiteral("weekend_afternoon");
    case CalendarKind::HolidayMorning:
        return QStringLiteral("holiday_morning");
    case CalendarKind::HolidayAfternoon:
        return QStringLiteral("holiday_afternoon");
    case CalendarKind::EarlyShift:
        return QStringLiteral("early_shift");
    case CalendarKind::MiddleShift:
        return QStringLiteral("middle_shift");
    case CalendarKind::EveningShift:
        return QStringLiteral("evening_shift");
    case CalendarKind::LateNightShift:
        return QStringLiteral("late_night_shift");
    case CalendarKind::OvernightShift:
        return QStringLiteral("overnight_shift");
    case CalendarKind::CheckedIn:
        return QStringLiteral("checked_in");
    case CalendarKind::LeaveMorning:
        return QStringLiteral("leave_morning");
    case CalendarKind::LeaveAfternoon:
        return QStringLiteral("leave_afternoon");
    case CalendarKind::OutsideEmployment:
        return QStringLiteral("outside_employment");
    }
    return QString();
}

// A full-day absence counts twice, every other kind once.
int countWeight(CalendarKind kind)
{
    return kind == CalendarKind::AbsenceFullDay ? 2 : 1;
}

// The mark letters and names are indexed by MarkIndex. marks() concatenates the letters, and
// colour() takes the colour of the highest-ranked mark.
const QList<CalendarMark> &legend()
{
    // In MarkIndex order.
    static const QList<CalendarMark> marks = {
        {QStringLiteral("白"), QStringLiteral("白班上下午"), 0xD6EFD0},
        {QStringLiteral("半"), QStringLiteral("白班半天"), 0xE9F6E4},
        {QStringLiteral("休"), QStringLiteral("周末加班"), 0xCFE2F7},
        {QStringLiteral("节"), QStringLiteral("节日加班"), 0xCFE2F7},
        {QStringLiteral("迟"), QStringLiteral("迟到"), 0xFCE0A4},
        {QStringLiteral("退"), QStringLiteral("早退"), 0xFCE0A4},
        {QStringLiteral("缺"), QStringLiteral("未签到"), 0xFCE0A4},
        {QStringLiteral("旷"), QStringLiteral("旷工"), 0xF4B4B4},
        {QStringLiteral("早"), QStringLiteral("早班"), 0xE4DAF4},
        {QStringLiteral("中"), QStringLiteral("中班"), 0xE4DAF4},
        {QStringLiteral("晚"), QStringLiteral("晚班"), 0xE4DAF4},
        {QStringLiteral("深"), QStringLiteral("深夜班"), 0xE4DAF4},
        {QStringLiteral("通"), QStringLiteral("通宵班"), 0xE4DAF4},
        {QStringLiteral("签"), QStringLiteral("有签到，未计入"), 0xF2F2F2},
        {QStringLiteral("假"), QStringLiteral("请假"), 0xDDEBF7},
        {QStringLiteral("外"), QStringLiteral("未在职"), 0xBFBFBF},
    };
    return marks;
}

QString marks(const CalendarDay &day)
{
    QString text;
    for (int m : dayMarks(day))
        text += legend().at(m).mark;
    return text;
}

// A day with no marks gets 0xFFFFFF. Otherwise the first mark of highest rank wins; with Late and
// Absent, for example, Absent gives the colour.
unsigned colour(const CalendarDay &day)
{
    int best = -1;
    for (int m : dayMarks(day)) {
        if (best < 0 || rank(m) > rank(best))
            best = m;
    }
    return best < 0 ? 0xFFFFFF : legend().at(best).colour;
}

unsigned weekendShade()
{
    return 0xE6E6E6;
}

unsigned holidayShade()
{
    return 0xF6E3CF;
}

// Holidays are matched by the full date found anywhere in holidayList, and they win over weekends.
// Weekends are matched by the last five characters ("11-07") found in weekendList, whatever the
// year. An empty date is always a Workday.
DateKind dateKind(const QString &date, const QString &holidayList, const QString &weekendList)
{
    if (!date.isEmpty() && holidayList.contains(date))
        return DateKind::Holiday;
    const QString monthDay = date.right(5);
    if (!monthDay.isEmpty() && weekendList.contains(monthDay))
        return DateKind::Weekend;
    return DateKind::Workday;
}

unsigned dateShade(const QString &date, const QString &holidayList, const QString &weekendList)
{
    switch (dateKind(date, holidayList, weekendList)) {
    case DateKind::Holiday:
        return holidayShade();
    case DateKind::Weekend:
        return weekendShade();
    case DateKind::Workday:
        break;
    }
    return 0xFFFFFF;
}

// Starts from every date that any person has an entry for. It then adds either the whole period
// or, when the period is unknown or misses those dates, the whole months from the first to the
// last seen date. Each fill stops after kMaximumPeriodDays days.
QStringList columnDates(const QList<PersonCalendar> &persons, const CalendarPeriod &period)
{
    QSet<QString> dates;
    for (const PersonCalendar &person : persons) {
        for (auto it = person.days.cbegin(); it != person.days.cend(); ++it)
            dates.insert(it.key());
    }
    QStringList sorted(dates.cbegin(), dates.cend());
    std::sort(sorted.begin(), sorted.end());

    const auto addDays = [&dates](QDate from, const QDate &to) {
        for (int n = 0; from <= to && n < kMaximumPeriodDays; from = from.addDays(1), ++n)
            dates.insert(from.toString(Qt::ISODate));
    };

    const QDate firstSeen = sorted.isEmpty() ? QDate() : QDate::fromString(sorted.constFirst(), Qt::ISODate);
    const QDate lastSeen = sorted.isEmpty() ? QDate() : QDate::fromString(sorted.constLast(), Qt::ISODate);
    QDate start;
    QDate end;
    // Full dates are packed as YYYYMMDD: 20261126 gives 2026-11-26.
    if (period.firstDate > 0 && period.lastDate > 0) {
        start = QDate(period.firstDate / 10000, period.firstDate / 100 % 100, period.firstDate % 100);
        end = QDate(period.lastDate / 10000, period.lastDate / 100 % 100, period.lastDate % 100);
    } else {
        // The period runs into the next year when its end comes before its
        // start; a first date early in the year then belongs to the period
        // that began the year before.
        const bool crossesYearEnd = period.lastMonth * 100 + period.lastDay < period.firstMonth * 100 + period.firstDay;
        int year = firstSeen.isValid() ? firstSeen.year() : QDate::currentDate().year();
        // For example, take a period from 12-26 to 01-25 whose first seen date is 2027-01-03.
        // Since 1*100+25 < 12*100+26 the period crosses the year end, and 103 <= 125, so year
        // becomes 2026. That gives 2026-12-26 to 2027-01-25.
        if (crossesYearEnd && firstSeen.isValid()
            && firstSeen.month() * 100 + firstSeen.day() <= period.lastMonth * 100 + period.lastDay)
            --year;
        // A day past the end of its month (11-31) stands for that month's end.
        const auto clamped = [](int y, int month, int day) {
            // A month outside 1–12 makes the first day invalid, and then the period counts as
            // unknown.
            const QDate first(y, month, 1);
            return first.isValid() ? QDate(y, month, std::min(day, first.daysInMonth())) : QDate();
        };
        start = clamped(year, period.firstMonth, period.firstDay);
        end = clamped(crossesYearEnd ? year + 1 : year, period.lastMonth, period.lastDay);
    }
    const bool periodKnown = start.isValid() && end.isValid();
    // With no dates seen at all, a known period is still filled.
    const bool meets = periodKnown && (!firstSeen.isValid() || (start <= lastSeen && end >= firstSeen));

    if (meets) {
        addDays(start, end);
    } else if (firstSeen.isValid() && lastSeen.isValid()) {
        addDays(QDate(firstSeen.year(), firstSeen.month(), 1),
                QDate(lastSeen.year(), lastSeen.month(), lastSeen.daysInMonth()));
    }
    sorted = QStringList(dates.cbegin(), dates.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Persons are numbered from 1 in table-row order, and that number is passed to both callbacks.
// Name, department and remarks come from columns 1, 2 and 17. An empty workDates callback means no
// work dates.
QList<PersonCalendar> ofTable(const SummaryTable &table,
                              const std::function<QStringList(int person)> &detailLists,
                              const std::function<QString(int person)> &workDates)
{
    QList<PersonCalendar> persons;
    for (int row = SummaryTable::FirstPersonRow; row <= table.lastPersonRow(); ++row) {
        const int p = row - SummaryTable::FirstPersonRow + 1;
        persons.append(person(table.text(row, 1), table.text(row, 2), detailLists(p),
                              workDates ? workDates(p) : QString()));
        employmentOf(table.text(row, 17), persons.last().employedFrom, persons.last().employedUntil);
    }
    return persons;
}

// Both outputs are cleared first. Each is set only when exactly ten characters of "YYYY-MM-DD"
// shape follow its label; otherwise it stays empty.
void employmentOf(const QString &rowRemarks, QString &from, QString &until)
{
    from.clear();
    until.clear();
    const auto dateAfter = [&rowRemarks](const QString &label) {
        const qsizetype at = rowRemarks.indexOf(label);
        if (at < 0)
            return QString();
        const QString date = rowRemarks.mid(at + label.size(), 10);
        return isDateText(date) ? date : QString();
    };
    from = dateAfter(QStringLiteral("入职日期："));
    until = dateAfter(QStringLiteral("离职日期："));
}

// Only persons with at least one employment date are touched. Each given date where employedOn()
// is false gets one OutsideEmployment entry, creating the day if needed. A day that already has
// one is skipped, so a second call adds nothing.
void markEmployment(QList<PersonCalendar> &persons, const QStringList &dates)
{
    for (PersonCalendar &person : persons) {
        if (person.employedFrom.isEmpty() && person.employedUntil.isEmpty())
            continue;
        for (const QString &date : dates) {
            if (person.employedOn(date))
                continue;
            CalendarDay &day = person.days[date];
            if (day.has(CalendarKind::OutsideEmployment))
                continue;
            CalendarEntry entry;
            entry.kind = CalendarKind::OutsideEmployment;
            // This compares ISO dates as text. A date before employedFrom reads 入职前 and any other
            // reads 离职后, including when employedFrom is empty.
            entry.text = date < person.employedFrom ? QStringLiteral("入职前") : QStringLiteral("离职后");
            day.entries.append(entry);
        }
    }
}

// Detail cells 1..DetailLists of each person's number feed person(). A person missing from
// workDates gets no work dates.
QList<PersonCalendar> ofStatisticsFile(const SummaryTable &table, const StatisticsDetails &details,
                                       const QMap<int, QString> &workDates)
{
    return ofTable(
        table,
        [&details](int p) {
            QStringList lists;
            for (int c = 1; c <= DetailLists; ++c)
                lists.append(details.cell(p, c).details);
            return lists;
        },
        [&workDates](int p) { return workDates.value(p); });
}

// Reverses the work-date step of person(). For each person, keyed by the 1-based place in the
// list, it collects the days whose only entry besides OutsideEmployment is a bare check-in. These
// form a "date，date，" list that person() can split again, and persons without such days are left
// out.
QMap<int, QString> bareWorkDates(const QList<PersonCalendar> &persons)
{
    QMap<int, QString> out;
    for (qsizetype i = 0; i < persons.size(); ++i) {
        QString list;
        for (auto day = persons.at(i).days.cbegin(); day != persons.at(i).days.cend(); ++day) {
            QList<CalendarEntry> entries = day->entries;
            entries.removeIf(
                [](const CalendarEntry &e) { return e.kind == CalendarKind::OutsideEmployment; });
            if (entries.size() == 1 && entries.constFirst().kind == CalendarKind::CheckedIn)
                list += day.key() + QStringLiteral("，");
        }
        if (!list.isEmpty())
            out.insert(int(i) + 1, list);
    }
    return out;
}

QString weekdayName(const QString &date)
{
    const QDate d = QDate::fromString(date, Qt::ISODate);
    if (!d.isValid())
        return QString();
    static const QStringList names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                      QStringLiteral("日")};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Monday gives "一" and Sunday "日".
    return names.at(d.dayOfWeek() - 1);
}

} // namespace AttendanceCalendar
