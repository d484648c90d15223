// Date texts as the rules handle them: "YYYY-MM-DD" compared as text, stepped
// as YYYYMMDD integers from one real date to the next, and tested against the
// holiday and weekend lists by plain substring search.
#pragma once

#include <QString>

namespace Calendar {

// YYYYMMDD from a date text; characters that are not digits give 0 parts.
int dateNumber(const QString &date);
QString dateText(int dateNumber);
// The next date: day + 1, after the last day of its month the 1st of the
// next month (and after 12-31 the next year's 01-01). February has
// `februaryDays` days (二月天数框); a date that does not exist steps to the
// next one that does.
int nextDate(int dateNumber, int februaryDays);

bool isHoliday(const QString &date, const QString &holidayList);
bool isWeekendDay(const QString &date, const QString &weekendList);
enum class DayKind { Workday, Weekend, Holiday };

// The holiday list is tested first: a holiday is never a weekend day.
inline DayKind dayKind(const QString &date, const QString &holidayList, const QString &weekendList)
{
    if (isHoliday(date, holidayList))
        return DayKind::Holiday;
    return isWeekendDay(date, weekendList) ? DayKind::Weekend : DayKind::Workday;
}

inline bool isWorkday(const QString &date, const QString &holidayList, const QString &weekendList)
{
    return !isHoliday(date, holidayList) && !isWeekendDay(date, weekendList);
}

// "2020年07月" for a row dated 2020-07-15.
QString monthLabel(const QString &rowDate);

// Integer value of a run of characters, the way setting texts convert:
// anything that is not a number gives 0.
int textToInt(QStringView text);

} // namespace Calendar
