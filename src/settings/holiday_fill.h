// "按年份填入节假日": the holiday and weekend lists of a statistics period
// filled from the public holidays and make-up workdays of its years.
#pragma once

#include <QDate>
#include <QString>

class AttendanceSettings;
class OfficialHolidays;
class UserFeedback;

// The holiday list becomes the statutory holidays from `first` to `last`
// (the list's own format, three to a line). In the weekend list, the other
// days off of the holiday blocks in the months of the period are added and
// the make-up workdays taken out; the list stays in date order and its month
// length is updated. false, and nothing changed, when `holidays` does not
// know a year of the period: `unknownYear` then names it.
bool applyOfficialHolidays(AttendanceSettings &settings, const QDate &first, const QDate &last,
                           const OfficialHolidays &holidays, int *unknownYear = nullptr);

// What the clerk is told about a year neither the table nor an imported
// calendar knows.
QString unknownHolidayYearTitle();
QString unknownHolidayYearText(int year);

// The button: the period 签月1-签日1 to 签月2-签日2 placed in the year that
// "按月份填入周末" takes (see fillWeekendsOfPeriodMonths). Asks before
// replacing a holiday list that is not empty; returns whether the lists were
// filled.
bool fillOfficialHolidaysOfPeriod(AttendanceSettings &settings, UserFeedback &feedback, const QDate &today,
                                  const OfficialHolidays &holidays);
