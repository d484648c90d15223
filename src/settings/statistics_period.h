// The statistics period (签月1-签日1 to 签月2-签日2) against the dates of a
// check-in sheet: whether the sheet's first date lies in it, the period the
// sheet itself suggests, and taking that period over with its weekend days.
#pragma once

#include <QDate>
#include <QString>

class AttendanceSettings;

struct SheetPeriod
{
    QDate first;
    QDate last;
    bool fromTitleRow = false; // row 1 of the sheet named it

    bool isValid() const { return first.isValid() && last.isValid(); }
    // "2026-11-01 至 2026-11-30"
    QString text() const;
};

// The date of a sheet's date text, read by position the way the run reads
// it (year, month and day at characters 1-4, 6-7, 9-10); invalid when those
// characters are not a date.
QDate sheetDate(const QString &dateText);

// Days of a month as the run counts them: 30 for April, June, September and
// November, `februaryDays` (二月天数框; 28 unless it says 29) for February,
// 31 for the others.
int daysInMonth(int month, int februaryDays);

// The statistics period fixed in dates, as YYYYMMDD numbers.
struct PeriodDates
{
    int first = 0;
    int last = 0;
};

// The period that holds `dateText`: from (Y, 签月1, 签日1) to (Y, 签月2,
// 签日2), or to (Y + 1, ...) when the end's month and day come before the
// start's, Y being the year that puts the date inside it (the date's own
// year when it lies outside). A day past the end of its month moves the
// start on to the next month's 1st and the end back to the month's last day,
// so both ends are real dates. The date is read by position, as the run
// reads it.
PeriodDates periodDatesAround(const AttendanceSettings &settings, const QString &dateText);

enum class PeriodFit { Inside, Outside, Unreadable };

// Whether the month and day of `dateText` lie within the period of the
// settings. A period may run past a month or year end (12-26 to 01-25).
PeriodFit periodFit(const AttendanceSettings &settings, const QString &dateText);

// The period a sheet covers, judged from its first data row: the period
// written in row 1 ("统计时间：2026-11-01 至 2026-11-30") when row 1 has one
// that contains that row's date, else the calendar month of the date.
// Invalid when the date is unreadable.
SheetPeriod proposeSheetPeriod(const QString &firstRowDate, const QString &titleRowText = QString());

// Sets 签月1 to 签日2 to the period, the weekend list to the Saturdays and
// Sundays of its month(s) and the month length from it. The holiday list and
// everything else stay as they are.
void applySheetPeriod(AttendanceSettings &settings, const SheetPeriod &period);

// Both in one call, for anything that wants a sheet counted over its own
// month: false, and nothing changed, when the date is unreadable.
bool takePeriodFromSheet(AttendanceSettings &settings, const QString &firstRowDate,
                         const QString &titleRowText = QString());

// What the user is asked, or told, when the sheet lies outside the period.
QString periodMismatchTitle();
QString periodMismatchText(const AttendanceSettings &settings, const SheetPeriod &proposal);
