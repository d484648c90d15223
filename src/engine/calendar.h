// Date texts as the rules handle them: "YYYY-MM-DD" compared as text, stepped
// as YYYYMMDD integers with one month length for every month, and tested
// against the holiday and weekend lists by plain substring search.
#pragma once

#include <QString>

namespace Calendar {

// YYYYMMDD from a date text; characters that are not digits give 0 parts.
int dateNumber(const QString &date);
QString dateText(int dateNumber);
// The next date: day + 1, past `monthLength` the 1st of the next month.
int nextDate(int dateNumber, int monthLength);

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

// The year of `rowDate`, "-", month, "-", day (the period bounds take the
// year of the row being read).
QString periodDate(const QString &rowDate, const QString &month, const QString &day);

// "2020年07月" for a row dated 2020-07-15.
QString monthLabel(const QString &rowDate);

// Integer value of a run of characters, the way setting texts convert:
// anything that is not a number gives 0.
int textToInt(QStringView text);

} // namespace Calendar
