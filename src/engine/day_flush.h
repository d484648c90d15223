// What happens to days as a whole: the workdays a person has no rows for, and
// the evaluation of a finished person-day.
#pragma once

#include <QString>

struct RunState;

// Every workday from `first` up to but not including `stop` (YYYYMMDD
// numbers, stepped with the settings' month length) is a day without rows: a
// person with an allowance is credited a day-shift day, anybody else gets a
// full-day absence. Holidays and weekend days add nothing. Each examined date
// becomes the current day in turn.
void creditDaysWithoutRows(RunState &state, int first, int stop);

// Named-person credit for the finished day of a person with an allowance,
// before the day flush. `rowDate` is the date of the row that ended the day.
void creditNamedPersonDay(RunState &state, const QString &rowDate);

// The day flush of a finished person-day. When the row that ended it belongs
// to another person or department, the person's remaining workdays up to the
// end of the statistics period are filled in as well.
void flushDay(RunState &state, const QString &rowDate, bool personOrDepartmentEnds);

// Workdays after the current day up to and including the period end of the
// year of `rowDate`.
void fillToPeriodEnd(RunState &state, const QString &rowDate);
