/*
 * Relates the dates of a check-in sheet to the statistics period held in the settings as 签月1/签日1
 * to 签月2/签日2. Month and day pairs are compared as month * 100 + day numbers, so a period whose end
 * number is below its start number counts as running across a year end. proposeSheetPeriod picks a
 * period from the sheet's title row or from the calendar month of its first date, applySheetPeriod
 * writes it back into the four settings and the weekend list, and takePeriodFromSheet chains the
 * two. periodMismatchText builds the question shown when the sheet's date lies outside the period.
 */
#include "statistics_period.h"

#include "attendance_settings.h"
#include "holiday_lists.h"
#include "text_number.h"

#include <QRegularExpression>

namespace {

// Pads to two digits, the form the month and day settings are written in: 3 gives "03".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// November 30 gives 1130. Because a day stays below 100, these numbers order dates correctly
// within one year.
int monthDay(int month, int day)
{
    return month * 100 + day;
}

// Row 1 as the attendance service writes it, "统计时间：2026-11-01 至
// 2026-11-30", with the date forms people type by hand as well.
SheetPeriod titleRowPeriod(const QString &text)
{
    // Static, so the pattern is compiled only once. It captures year, month and day twice. Within
    // a date the separators may be -, /, . or 年 and 月, and the two dates are joined by 至, 到, a
    // tilde or a dash. The dates are built unchecked, so month 13 gives an invalid QDate that the
    // caller's isValid check rejects.
    static const QRegularExpression pattern(QStringLiteral(
        "(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?\\s*(?:至|到|~|～|—|－|-)\\s*"
        "(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})"));
    SheetPeriod period;
    const QRegularExpressionMatch m = pattern.match(text);
    // With no match both dates stay null, so the period is invalid and fromTitleRow stays false.
    if (!m.hasMatch())
        return period;
    period.first = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    period.last = QDate(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    period.fromTitleRow = true;
    return period;
}

} // namespace

QString SheetPeriod::text() const
{
    return first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           last.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate sheetDate(const QString &dateText)
{
    // Checking the size first keeps at() in range up to index 9.
    if (dateText.size() < 10)
        return QDate();
    // Only the digit positions are checked, so characters 4 and 7 may be any separator:
    // "2026/11/05" reads as 2026-11-05.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(dateText.at(i)))
            return QDate();
    }
    return QDate(QStringView(dateText).left(4).toInt(), QStringView(dateText).mid(5, 2).toInt(),
                 QStringView(dateText).mid(8, 2).toInt());
}

int daysInMonth(int month, int februaryDays)
{
    switch (month) {
    case 2:
        // Any value other than 29 counts as 28, an unreadable setting included.
        return februaryDays == 29 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

PeriodDates periodDatesAround(const AttendanceSettings &settings, const QString &dateText)
{
    const QStringView date(dateText);
    const int year = TextNumber::toInt(date.left(4));
    const int day = monthDay(TextNumber::toInt(date.mid(5, 2)), TextNumber::toInt(date.mid(8, 2)));
    const int startMonth = settings.value(QStringLiteral("签月1"));
    const int endMonth = settings.value(QStringLiteral("签月2"));
    const int start = monthDay(startMonth, settings.value(QStringLiteral("签日1")));
    const int end = monthDay(endMonth, settings.value(QStringLiteral("签日2")));
    // For 12-26 to 01-25, start is 1226 and end is 125, so the period crosses the year end.
    const bool crossesYearEnd = end < start;
    // In a period across a year end, a date early in the year belongs to the
    // period that began the year before.
    const int startYear = crossesYearEnd && day <= end ? year - 1 : year;
    const int endYear = crossesYearEnd ? startYear + 1 : startYear;

    const int februaryDays = settings.value(QStringLiteral("二月天数框"));
    PeriodDates period;
    period.first = startYear * 10000 + start;
    // A start day past its month's end, such as 02-30 with a 28-day February, moves to March 1. A
    // start in December rolls over to January 1 of the next year.
    if (start % 100 > daysInMonth(startMonth, februaryDays))
        period.first = startMonth == 12 ? (startYear + 1) * 10000 + 101 : startYear * 10000 + (startMonth + 1) * 100 + 1;
    period.last = endYear * 10000 + end;
    // An end day past its month's end is clamped to that month's last day, so 11-31 becomes 11-30.
    if (end % 100 > daysInMonth(endMonth, februaryDays))
        period.last = endYear * 10000 + endMonth * 100 + daysInMonth(endMonth, februaryDays);
    return period;
}

PeriodFit periodFit(const AttendanceSettings &settings, const QString &dateText)
{
    const QDate date = sheetDate(dateText);
    if (!date.isValid())
        return PeriodFit::Unreadable;
    // The year of the date plays no part here. Only month and day are compared.
    const int start =
        monthDay(settings.value(QStringLiteral("签月1")), settings.value(QStringLiteral("签日1")));
    const int end =
        monthDay(settings.value(QStringLiteral("签月2")), settings.value(QStringLiteral("签日2")));
    const int day = monthDay(date.month(), date.day());
    // A wrapping period holds a day on or after its start or on or before its end. For 12-26 to
    // 01-25, 01-10 is inside and 06-01 is outside. Equal ends take the first branch and hold a
    // single day.
    const bool inside = start <= end ? start <= day && day <= end : day >= start || day <= end;
    return inside ? PeriodFit::Inside : PeriodFit::Outside;
}

SheetPeriod proposeSheetPeriod(const QString &firstRowDate, const QString &titleRowText)
{
    const QDate date = sheetDate(firstRowDate);
    if (!date.isValid())
        return SheetPeriod();
    // Row 1 is free text: its period counts only when it is a real span of
    // at most a year that holds the first check-in.
    const SheetPeriod written = titleRowPeriod(titleRowText);
    // The title's period counts only when both dates are valid, last comes strictly after first,
    // and the span is shorter than a year.
    if (written.isValid() && written.first < written.last && written.last < written.first.addYears(1) &&
        written.first <= date && date <= written.last)
        return written;
    // Falls back to the whole month of the date: 2027-01-15 gives 2027-01-01 to 2027-01-31.
    SheetPeriod month;
    month.first = QDate(date.year(), date.month(), 1);
    month.last = QDate(date.year(), date.month(), date.daysInMonth());
    return month;
}

void applySheetPeriod(AttendanceSettings &settings, const SheetPeriod &period)
{
    // An invalid period leaves the settings untouched, which takePeriodFromSheet's false result
    // relies on.
    if (!period.isValid())
        return;
    settings.setText(QStringLiteral("签月1"), twoDigits(period.first.month()));
    settings.setText(QStringLiteral("签日1"), twoDigits(period.first.day()));
    settings.setText(QStringLiteral("签月2"), twoDigits(period.last.month()));
    settings.setText(QStringLiteral("签日2"), twoDigits(period.last.day()));
    setWeekendListOfMonths(settings, period.first, period.last);
}

bool takePeriodFromSheet(AttendanceSettings &settings, const QString &firstRowDate,
                         const QString &titleRowText)
{
    const SheetPeriod period = proposeSheetPeriod(firstRowDate, titleRowText);
    applySheetPeriod(settings, period);
    return period.isValid();
}

QString periodMismatchTitle()
{
    return QStringLiteral("统计时间段");
}

QString periodMismatchText(const AttendanceSettings &settings, const SheetPeriod &proposal)
{
    // Shows the stored texts as they stand, such as "11-01 至 11-30", without a year. The
    // proposal's full dates stand beside them.
    const QString period = settings.text(QStringLiteral("签月1")) + QLatin1Char('-') +
                           settings.text(QStringLiteral("签日1")) + QStringLiteral(" 至 ") +
                           settings.text(QStringLiteral("签月2")) + QLatin1Char('-') +
                           settings.text(QStringLiteral("签日2"));
    return QStringLiteral("签到表的日期（%1）不在统计时间段（%2）内。是否按签到表的月份统计？")
        .arg(proposal.text(), period);
}
