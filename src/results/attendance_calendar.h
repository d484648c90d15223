// The attendance calendar: a person's month day by day, read from the dated
// entries behind the counts (the twelve detail lists) and, where a run has
// it, the work-date list. A day holds only what those entries say; a date
// without entries stays unknown. The marks, colours and legend shared by the
// calendar view, its print-out and the calendar workbook live here too.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class StatisticsDetails;
class SummaryTable;

enum class CalendarKind {
    DayShiftMorning,
    DayShiftAfternoon,
    Late,
    EarlyLeave,
    MissingCheckIn,
    AbsenceMorning,
    AbsenceAfternoon,
    AbsenceFullDay,
    WeekendMorning,
    WeekendAfternoon,
    HolidayMorning,
    HolidayAfternoon,
    EarlyShift,
    MiddleShift,
    EveningShift,
    LateNightShift,
    OvernightShift,
    // On the work-date list with no entry of its own.
    CheckedIn,
    // A half settled by approved leave ("请假：" among the absences).
    LeaveMorning,
    LeaveAfternoon,
    // Before the person joined or after they left (markEmployment()).
    OutsideEmployment,
};

struct CalendarEntry
{
    CalendarKind kind = CalendarKind::CheckedIn;
    int category = 0;  // detail list 1 to 12 it came from, 0 for the work-date list
    QString time;      // "08:50:00" (or "06:44") for entries that carry one
    QString which;     // missing check-ins: "上午上班", "晚班中途", ...
    QString text;      // the entry as the details hold it, without the photos
    QString photoPart; // "*link@label*link@label", empty for none

    bool operator==(const CalendarEntry &other) const = default;
};

struct CalendarDay
{
    QList<CalendarEntry> entries;

    bool has(CalendarKind kind) const { return count(kind) > 0; }
    int count(CalendarKind kind) const;
    bool isEmpty() const { return entries.isEmpty(); }
};

struct PersonCalendar
{
    QString name;
    QString department;
    // Work date "YYYY-MM-DD" -> what that date holds.
    QMap<QString, CalendarDay> days;
    // The days of employment ("YYYY-MM-DD"; empty: open on that side), from
    // the 入职日期 and 离职日期 a run with a roster notes in 签到备注.
    QString employedFrom;
    QString employedUntil;

    bool employedOn(const QString &date) const
    {
        return (employedFrom.isEmpty() || date >= employedFrom) &&
               (employedUntil.isEmpty() || date <= employedUntil);
    }
};

// One mark of the legend: the character shown, what it means and the cell
// colour it gives (0xRRGGBB).
struct CalendarMark
{
    QString mark;
    QString meaning;
    unsigned colour;
};

// The period the calendar spans: the statistics period of the settings
// (签月1/签日1 to 签月2/签日2); zeros when it is not known. A run fixes the
// period's dates (YYYYMMDD); without them the years are taken from the
// persons' dates.
struct CalendarPeriod
{
    int firstMonth = 0;
    int firstDay = 0;
    int lastMonth = 0;
    int lastDay = 0;
    int firstDate = 0;
    int lastDate = 0;
};

namespace AttendanceCalendar {

inline constexpr int DetailLists = 12;

// The calendar of one person from the twelve detail lists (index 0 is
// category 1, 早班; "#" starts an entry, "*" its photos) and the work-date
// list ("2026-11-02，2026-11-03，", may be empty). Late-night and overnight
// entries timed before noon belong to the night that began the day before.
PersonCalendar person(const QString &name, const QString &department, const QStringList &detailLists,
                      const QString &workDates = QString());

// The kind's key in the command-line tool's JSON ("late", "day_shift_morning", ...).
QString kindKey(CalendarKind kind);
// What the kind adds to its summary count: 2 for a full-day absence, else 1.
int countWeight(CalendarKind kind);

// Every mark in the order it is shown in a cell and in the legend.
const QList<CalendarMark> &legend();
// The marks of a day, in legend order, each once ("白迟"); empty for an unknown day.
QString marks(const CalendarDay &day);
// The cell colour of a day: that of its most serious mark (absence before
// lateness and missing check-ins, before weekend and holiday work, before
// extra shifts, before day shifts); 0xFFFFFF for an unknown day.
unsigned colour(const CalendarDay &day);
// The shade of a weekend or holiday date without marks.
unsigned weekendShade();
unsigned holidayShade();

// The day kind of a date by the settings' lists, as the rules test it: a
// holiday when the date occurs in the holiday list, else a weekend day when
// its "MM-DD" occurs in the weekend list.
enum class DateKind { Workday, Weekend, Holiday };
DateKind dateKind(const QString &date, const QString &holidayList, const QString &weekendList);
// The shade of a date's column: holidayShade(), weekendShade() or 0xFFFFFF.
unsigned dateShade(const QString &date, const QString &holidayList, const QString &weekendList);

// The dates the calendar shows, in order: every day of the statistics
// period (in the years the run fixed, else in the year that puts the
// persons' first date inside it), and every date an entry falls on. When the period does not meet the persons' dates (a statistics file of
// another month), the whole months of those dates instead.
QStringList columnDates(const QList<PersonCalendar> &persons, const CalendarPeriod &period);

// The calendars of the persons of a summary table, in table order: person p
// (summary row p + 2) with the detail lists `detailLists(p)` and the work-date
// list `workDates(p)` (none when not given).
QList<PersonCalendar> ofTable(const SummaryTable &table,
                              const std::function<QStringList(int person)> &detailLists,
                              const std::function<QString(int person)> &workDates = {});
// The same for a reopened statistics file, with the work dates it keeps
// (StatisticsFileContents::workDates).
QList<PersonCalendar> ofStatisticsFile(const SummaryTable &table, const StatisticsDetails &details,
                                       const QMap<int, QString> &workDates = {});
// What a statistics file keeps of the work-date lists behind `persons`: per
// person (1-based, in order) the dates that hold nothing but the work date
// (a day with check-ins that counted nothing), as a work-date list. The
// other dates the detail lists give again.
QMap<int, QString> bareWorkDates(const QList<PersonCalendar> &persons);

// The 入职日期 and 离职日期 noted in a 签到备注 text ("入职日期：2026-11-16,"),
// empty when it notes none.
void employmentOf(const QString &rowRemarks, QString &from, QString &until);
// Gives each of `dates` outside a person's employment an OutsideEmployment
// entry, so every view marks and shades it (call after columnDates()).
void markEmployment(QList<PersonCalendar> &persons, const QStringList &dates);

// "一" to "日" for a real date, empty otherwise.
QString weekdayName(const QString &date);

} // namespace AttendanceCalendar
