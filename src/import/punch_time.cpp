/*
 * Reads the date and time texts of attendance exports into a QDate, a normalised "HH:mm" or
 * "HH:mm:ss" time and its second of the day. parseDateTime first tries a hand-written scan of the
 * common year-first form, then spreadsheet serial numbers, then the year-first, year-last and
 * two-digit-year-first patterns for the date, and normaliseTime reads what follows. Year-last
 * dates need a DateOrder; decideDateOrder and needsDateOrder look only at those not joined by
 * dashes with a two-digit year, which are read year first. The patterns are built once as function
 * statics.
 */
#include "punch_time.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// 2026-11-03, 2026/11/3, 2026.11.3, 2026年11月3日
const QRegularExpression &yearFirst()
{
    // The two separators may differ; the lookahead keeps a longer run of digits from being read as
    // a day.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})(?!\\d)"));
    return re;
}

// 19-03-19: a two-digit year first, joined by dashes.
const QRegularExpression &shortYearFirst()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{2})-(\\d{1,2})-(\\d{1,2})(?!\\d)"));
    return re;
}

// 29/08/2026, 08/29/2026, 09/01/26, 29.08.2026, 29-08-2026
const QRegularExpression &yearLast()
{
    // `\2` demands the same separator twice; the year has four or two digits.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?!\\d)"));
    return re;
}

const QRegularExpression &timePattern()
{
    // Not anchored: finds the first time in the text, with an optional half-day word before or
    // AM/PM after, colons plain or full-width; a fraction of a second is dropped.
    static const QRegularExpression re(
        QStringLiteral("(上午|下午|晚上|凌晨|中午)?\\s*(\\d{1,2})[:：](\\d{2})(?:[:：](\\d{2}))?(?:\\.\\d+)?"
                       "\\s*([AaPp]\\.?[Mm]\\.?)?"));
    return re;
}

const QRegularExpression &plainNumber()
{
    static const QRegularExpression re(QStringLiteral("^\\d+(\\.\\d+)?$"));
    return re;
}

QString cleaned(const QString &text)
{
    QString t = text.trimmed();
    // A number written as text in a spreadsheet: '00000042, '2026-05-31
    if (t.startsWith(QLatin1Char('\'')))
        t.remove(0, 1);
    // Every 'T' becomes a space, so "2026-11-03T08:20" reads like "2026-11-03 08:20".
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    return t.trimmed();
}

bool isDashShortYear(const QRegularExpressionMatch &m)
{
    // "19-03-19" is read year first by shortYearFirst, so it is never a year-last date.
    return m.captured(2) == QLatin1String("-") && m.captured(4).size() == 2;
}

int fullYear(const QString &year)
{
    const int y = year.toInt();
    // "26" gives 2026.
    return year.size() == 2 ? 2000 + y : y;
}

QString pad2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The time of day of a serial's fraction, to the second.
QString serialTime(double value)
{
    const double fraction = value - std::floor(value);
    // 0.5 gives 43200, "12:00:00".
    int seconds = int(std::lround(fraction * 86400.0));
    if (seconds >= 86400)
        seconds = 86399;
    return pad2(seconds / 3600) + QLatin1Char(':') + pad2(seconds / 60 % 60) + QLatin1Char(':') +
           pad2(seconds % 60);
}

// The common form, read without a pattern: "2026-11-05", "2026/11/5",
// either with " 8:20" or " 08:20:05" after it. false for anything else
// (the patterns below then decide).
bool readPlainYearFirst(QStringView t, PunchTime::DateTime &result)
{
    t = t.trimmed();
    qsizetype at = 0;
    // Reads `least` to `most` digits and gives -1 when fewer are found or another digit follows.
    const auto number = [&t, &at](int least, int most) {
        int value = 0;
        int count = 0;
        while (at < t.size() && count < most && t[at] >= u'0' && t[at] <= u'9') {
            value = value * 10 + (t[at].unicode() - u'0');
            ++at;
            ++count;
        }
        return count >= least && (at >= t.size() || t[at] < u'0' || t[at] > u'9') ? value : -1;
    };
    const int year = number(4, 4);
    if (year < 0 || at >= t.size() || (t[at] != u'-' && t[at] != u'/'))
        return false;
    const QChar separator = t[at++];
    const int month = number(1, 2);
    if (month < 0 || at >= t.size() || t[at] != separator)
        return false;
    ++at;
    const int day = number(1, 2);
    if (day < 0)
        return false;
    // An impossible day such as 2026-02-30 gives an invalid QDate, returned as read; callers check
    // validity.
    result.date = QDate(year, month, day);
    if (at == t.size())
        return true;
    if (t[at] != u' ')
        return false;
    while (at < t.size() && t[at] == u' ')
        ++at;
    const int hour = number(1, 2);
    if (hour < 0 || at >= t.size() || t[at] != u':')
        return false;
    ++at;
    const int minute = number(2, 2);
    if (minute < 0)
        return false;
    int second = -1;
    if (at < t.size() && t[at] == u':') {
        ++at;
        second = number(2, 2);
        if (second < 0)
            return false;
    }
    if (at != t.size())
        return false;
    // An hour, minute or second out of range leaves the date read and the time empty.
    if (hour > 23 || minute > 59 || second > 59) {
        result.time.clear();
        return true;
    }
    const char16_t text[8] = {char16_t(u'0' + hour / 10), char16_t(u'0' + hour % 10), u':',
                              char16_t(u'0' + minute / 10), char16_t(u'0' + minute % 10), u':',
                              char16_t(u'0' + qMax(second, 0) / 10), char16_t(u'0' + qMax(second, 0) % 10)};
    // Five characters when no seconds were written: "2026-11-5 8:20" gives "08:20" and second
    // 30000.
    result.time = QString(reinterpret_cast<const QChar *>(text), second >= 0 ? 8 : 5);
    result.second = hour * 3600 + minute * 60 + qMax(second, 0);
    return true;
}

bool beginsWithYear(QStringView t)
{
    t = t.trimmed();
    if (t.startsWith(u'\''))
        t = t.mid(1);
    if (t.size() < 5)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    }
    // Four digits then a non-digit: "20261103" does not begin with a year.
    return t[4] < u'0' || t[4] > u'9';
}

} // namespace

namespace PunchTime {

DateOrder decideDateOrder(const QStringList &texts)
{
    bool dayFirst = false;
    bool monthFirst = false;
    for (const QString &text : texts) {
        if (beginsWithYear(text))
            continue;
        const QRegularExpressionMatch m = yearLast().match(cleaned(text));
        if (!m.hasMatch() || isDashShortYear(m))
            continue;
        const int a = m.captured(1).toInt();
        const int b = m.captured(3).toInt();
        // "29/08/2026" proves day first and "08/29/2026" month first; seeing both kinds, or
        // neither, leaves the order Unknown.
        if (a > 12 && b <= 12)
            dayFirst = true;
        else if (b > 12 && a <= 12)
            monthFirst = true;
    }
    if (dayFirst == monthFirst)
        return DateOrder::Unknown;
    return dayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
}

bool needsDateOrder(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (beginsWithYear(text))
            continue;
        const QRegularExpressionMatch m = yearLast().match(cleaned(text));
        // Any such date counts, even one that tells its order by a number above 12.
        if (m.hasMatch() && !isDashShortYear(m))
            return true;
    }
    return false;
}

DateTime parseDateTime(const QString &text, DateOrder order)
{
    DateTime result;
    if (readPlainYearFirst(text, result))
        return result;
    // A failed scan may already have set the date, so the result starts over.
    result = DateTime();
    const QString t = cleaned(text);
    const auto withSecond = [](DateTime &r) -> DateTime & {
        r.second = secondOfDay(r.time);
        return r;
    };
    if (t.isEmpty())
        return result;

    if (plainNumber().match(t).hasMatch()) {
        // A spreadsheet serial (days since 1899-12-30; 1 is 1900-01-01 in
        // every system that matters for attendance), or a bare time fraction.
        const double value = t.toDouble();
        // A value from 1 below the bound gives a date and, with a fraction, a time; below 1 only a
        // time (0.75 gives "18:00:00"); from the bound up, neither.
        if (value >= 1.0 && value < 2958466.0) {
            result.date = QDate(1899, 12, 30).addDays(qint64(std::floor(value)));
            if (value != std::floor(value))
                result.time = serialTime(value);
        } else if (value < 1.0) {
            result.time = serialTime(value);
        }
        return withSecond(result);
    }

    qsizetype rest = 0;
    if (const QRegularExpressionMatch m = yearFirst().match(t); m.hasMatch()) {
        result.date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        rest = m.capturedEnd(0);
    } else if (const QRegularExpressionMatch y = yearLast().match(t); y.hasMatch() && !isDashShortYear(y)) {
        const int a = y.captured(1).toInt();
        const int b = y.captured(3).toInt();
        const int year = fullYear(y.captured(4));
        DateOrder o = order;
        // A number above 12 settles the order whatever was given; with both at most 12 and an
        // Unknown order the date stays invalid.
        if (a > 12)
            o = DateOrder::DayFirst;
        else if (b > 12)
            o = DateOrder::MonthFirst;
        if (o == DateOrder::MonthFirst)
            result.date = QDate(year, a, b);
        else if (o == DateOrder::DayFirst)
            result.date = QDate(year, b, a);
        rest = y.capturedEnd(0);
    } else if (const QRegularExpressionMatch s = shortYearFirst().match(t); s.hasMatch()) {
        result.date = QDate(2000 + s.captured(1).toInt(), s.captured(2).toInt(), s.captured(3).toInt());
        rest = s.capturedEnd(0);
    }
    // With no date matched, the whole text is searched for a time.
    result.time = normaliseTime(t.mid(rest));
    return withSecond(result);
}

bool startsWithYear(QStringView text)
{
    return beginsWithYear(text);
}

QDate parseDate(const QString &text, DateOrder order)
{
    return parseDateTime(text, order).date;
}

QString normaliseTime(const QString &text)
{
    const QString t = cleaned(text);
    if (plainNumber().match(t).hasMatch()) {
        const double value = t.toDouble();
        // A plain number of 1 or more in a time text is no time.
        return value < 1.0 ? serialTime(value) : QString();
    }
    const QRegularExpressionMatch m = timePattern().match(t);
    if (!m.hasMatch())
        return QString();
    int hour = m.captured(2).toInt();
    const int minute = m.captured(3).toInt();
    const QString before = m.captured(1);
    const QString after = m.captured(5).toUpper().remove(QLatin1Char('.'));
    // "中午1:30" gives 13:30, "中午11:30" stays 11:30; 12 PM stays 12 and 12 AM becomes 0.
    const bool pm = after == QLatin1String("PM") || before == QStringLiteral("下午") ||
                    before == QStringLiteral("晚上") || (before == QStringLiteral("中午") && hour < 11);
    const bool am =
        after == QLatin1String("AM") || before == QStringLiteral("上午") || before == QStringLiteral("凌晨");
    if (pm && hour < 12)
        hour += 12;
    else if (am && hour == 12)
        hour = 0;
    // Checked after the half-day shift, so "下午13:00" gives hour 25 and is refused.
    if (hour > 23 || minute > 59 || (!m.captured(4).isEmpty() && m.captured(4).toInt() > 59))
        return QString();
    QString out = pad2(hour) + QLatin1Char(':') + pad2(minute);
    if (!m.captured(4).isEmpty())
        out += QLatin1Char(':') + pad2(m.captured(4).toInt());
    return out;
}

int secondOfDay(const QString &normalisedTime)
{
    // Expects normaliseTime's form; an empty or shorter text gives -1.
    if (normalisedTime.size() < 5)
        return -1;
    const QStringView t(normalisedTime);
    int second = t.left(2).toInt() * 3600 + t.mid(3, 2).toInt() * 60;
    if (t.size() >= 8)
        second += t.mid(6, 2).toInt();
    return second;
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace PunchTime
