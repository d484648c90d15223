// The dates and times of attendance exports in the forms their devices and
// services write them (2026-11-03, 2026/11/3, 19-03-19 星期二, 29/08/2026,
// 08/29/2026 7:26:40 PM, spreadsheet serials), turned into the YYYY-MM-DD and
// HH:MM[:SS] texts a check-in row carries.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// How a date with its year last is read; a year-first date never needs it.
enum class DateOrder { Unknown, DayFirst, MonthFirst };

namespace PunchTime {

// What the numbers of a date whose year comes last say about the order: a
// first number above 12 can only be a day, a second above 12 only a day too.
// `texts` are date or date-time cell texts; Unknown when no value tells
// (or the file has no such dates).
DateOrder decideDateOrder(const QStringList &texts);

// Whether any of `texts` is a date whose year comes last (so that the order
// matters).
bool needsDateOrder(const QStringList &texts);
// Whether `text` begins with a four-digit year (and so needs no order).
bool startsWithYear(QStringView text);

// A date cell ("2026-11-03", "2026/11/3", "2026年11月3日", "19-03-19 星期二",
// "03/11/2026", "11/03/26", a serial such as "46329"), possibly followed by
// a time. Invalid when the text is no date.
QDate parseDate(const QString &text, DateOrder order);

// A time cell ("7:26:40", "07:26", "7:26 PM", "下午7:26", "0.3125", or the
// time part of a date-time text). Empty when the text holds no time or an
// impossible one (25:61, 08:00:75); otherwise "HH:MM:SS", or "HH:MM" when
// the text has no seconds.
QString normaliseTime(const QString &text);

// The second of the day of a time as normaliseTime() gives it ("08:15" is
// 08:15:00); -1 for an empty text.
int secondOfDay(const QString &normalisedTime);

// The date and the time of one date-time cell ("2026-05-31 12:03:17",
// "29/08/2026 7:54:23", "09/01/26 09:00", "46329.375").
struct DateTime
{
    QDate date;
    QString time;    // as normaliseTime()
    int second = -1; // of the day, as secondOfDay(time)
};
DateTime parseDateTime(const QString &text, DateOrder order);

// YYYY-MM-DD, the form the run reads.
QString dateText(const QDate &date);

} // namespace PunchTime
