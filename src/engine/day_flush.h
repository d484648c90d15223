// What is decided per day: the workdays a person has no rows for, the credit
// of listed persons' days, and the day flush that turns a finished
// person-day's check-ins into half-day credits, weekend and holiday work,
// absences and missing check-ins.
#pragma once

#include <QString>
#include <QtGlobal>

struct RunState;

// How the day being closed ended.
enum class DayEnd {
    NextDate,       // the next row is the same person on a later date
    PersonChange,   // the next row belongs to another person or department
    RunCompletion,  // there is no next row
};

// Most dates one walk over days without rows examines: more than a year, far
// more than any statistics period spans.
inline constexpr int kMaxDatesWithoutRows = 400;

// Every workday from `first` up to but not including `stop` (YYYYMMDD
// numbers, stepped with the settings' month length) is a day without rows: a
// person with an allowance is credited a day-shift day, anybody else gets a
// full-day absence. Holidays and weekend days add nothing. Each examined date
// becomes the current day in turn. With `withDayShiftRemarks`, each credited
// day also gets its day-shift remarks.
// A span of more than kMaxDatesWithoutRows dates only comes from a wrong date
// in the sheet: nothing is credited and false is returned.
bool creditDaysWithoutRows(RunState &state, int first, int stop, bool withDayShiftRemarks = false);

// Credits the finished day of a person with an allowance as a full day
// shift, and the following workdays of the month before the day of `rowDate`
// (or before the period end, when the person's rows end).
void creditNamedPersonDay(RunState &state, const QString &rowDate, DayEnd end);

// The day flush of a finished person-day. `rowDate` is the date of the row
// that ended it (the last row's date at the run completion). false when the
// fill to the period end met a span too long to walk (see above).
bool flushDay(RunState &state, const QString &rowDate, DayEnd end);
