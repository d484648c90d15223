/*
 * Date helpers on fixed-position text. Digits are read at offsets 0, 5 and 8 of "YYYY-MM-DD" and
 * packed as year × 10000 + month × 100 + day.
 */
#include "calendar.h"

#include "statistics_period.h"
#include "text_number.h"

namespace Calendar {

int textToInt(QStringView text)
{
    return TextNumber::toInt(text);
}

int dateNumber(const QString &date)
{
    const QStringView d(date);
    const int year = textToInt(d.left(4));
    const int month = textToInt(d.mid(5, 2));
    const int day = textToInt(d.mid(8, 2));
    // For example, 2026-11-05 gives 20261105, and dateText turns it back with zero padding.
    return year * 10000 + month * 100 + day;
}

QString dateText(int n)
{
    return QStringLiteral("%1-%2-%3")
        .arg(n / 10000, 4, 10, QLatin1Char('0'))
        .arg(n / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(n % 100, 2, 10, QLatin1Char('0'));
}

int nextDate(int n, int februaryDays)
{
    int year = n / 10000;
    int month = n / 100 % 100;
    int day = n % 100 + 1;
    // With februaryDays 29, 20240228 steps to 20240229; with 28 it steps to 20240301.
    if (day > daysInMonth(month, februaryDays)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return year * 10000 + month * 100 + day;
}

bool isHoliday(const QString &date, const QString &holidayList)
{
    return holidayList.contains(date);
}

bool isWeekendDay(const QString &date, const QString &weekendList)
{
    // Only the "MM-DD" tail is searched, so a weekend-list entry matches that date in every year.
    return weekendList.contains(QStringView(date).right(5));
}

QString monthLabel(const QString &rowDate)
{
    return rowDate.left(4) + QStringLiteral("年") + rowDate.mid(5, 2) + QStringLiteral("月");
}

} // namespace Calendar
