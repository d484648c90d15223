// The enter and clear buttons of the holiday and weekend lists: each enter
// appends the date in the entry fields and steps them on, so consecutive
// dates go in with repeated clicks.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

class AttendanceSettings;
class OfficialHolidays;
class UserFeedback;

// Appends 法年-法月-法日 to the holiday list and moves 法日 on by one day.
void enterHoliday(AttendanceSettings &settings, UserFeedback &feedback);

// Appends 周月-周天 to the weekend list and moves 周天 on to the next weekend
// day: the next day after a Saturday, six days after a complete pair.
void enterWeekendDay(AttendanceSettings &settings, UserFeedback &feedback);

// Ask first; return whether the list was emptied.
bool clearHolidays(AttendanceSettings &settings, UserFeedback &feedback);
bool clearWeekendDays(AttendanceSettings &settings, UserFeedback &feedback);

// Every Saturday and Sunday of the months from `first`'s to `last`'s (whole
// months), in the weekend list's form: "MM-DD," per day, a line break after
// every second entry, as the enter button writes it. With `holidays`, their
// other days off are in and their make-up workdays left out, as
// "按年份填入节假日" leaves the list.
QString weekendListOfMonths(const QDate &first, const QDate &last, const OfficialHolidays *holidays = nullptr);

// Sets the weekend list to weekendListOfMonths() and the month length from
// it. A list that starts in February first sets 二月天数框 to that year's
// February, so the month length is right in a leap year too.
void setWeekendListOfMonths(AttendanceSettings &settings, const QDate &first, const QDate &last);

// "按月份填入周末": the weekend days of the month(s) of the period 签月1 to
// 签月2. The fields hold no year: the start month is taken in the latest
// year that puts it at most a month after `today` (in January the December
// just past, in December the coming January). Asks before replacing a list that is not empty; returns
// whether the list was filled.
// With `holidays`, their days off in lieu are in and their make-up workdays
// left out.
bool fillWeekendsOfPeriodMonths(AttendanceSettings &settings, UserFeedback &feedback, const QDate &today,
                                const OfficialHolidays *holidays = nullptr);

// The first days of the period's first and last months, placed as
// fillWeekendsOfPeriodMonths() places them; nothing when 签月1 or 签月2 is no
// month.
struct PeriodMonths
{
    QDate first;
    QDate last;
};
std::optional<PeriodMonths> periodMonthsNear(const AttendanceSettings &settings, const QDate &today);
