#include "punch_time.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// 2026-11-03, 2026/11/3, 2026.11.3, 2026年11月3日
const QRegularExpression &yearFirst()
{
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
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?!\\d)"));
    return re;
}

const QRegularExpression &timePattern()
{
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
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    return t.trimmed();
}

bool isDashShortYear(const QRegularExpressionMatch &m)
{
    return m.captured(2) == QLatin1String("-") && m.captured(4).size() == 2;
}

int fullYear(const QString &year)
{
    const int y = year.toInt();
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
    int seconds = int(std::lround(fraction * 86400.0));
    if (seconds >= 86400)
        seconds = 86399;
    return pad2(seconds / 3600) + QLatin1Char(':') + pad2(seconds / 60 % 60) + QLatin1Char(':') +
           pad2(seconds % 60);
}

} // namespace

namespace PunchTime {

DateOrder decideDateOrder(const QStringList &texts)
{
    bool dayFirst = false;
    bool monthFirst = false;
    for (const QString &text : texts) {
        const QRegularExpressionMatch m = yearLast().match(cleaned(text));
        if (!m.hasMatch() || isDashShortYear(m))
            continue;
        const int a = m.captured(1).toInt();
        const int b = m.captured(3).toInt();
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
        const QRegularExpressionMatch m = yearLast().match(cleaned(text));
        if (m.hasMatch() && !isDashShortYear(m))
            return true;
    }
    return false;
}

DateTime parseDateTime(const QString &text, DateOrder order)
{
    DateTime result;
    const QString t = cleaned(text);
    if (t.isEmpty())
        return result;

    if (plainNumber().match(t).hasMatch()) {
        // A spreadsheet serial (days since 1899-12-30; 1 is 1900-01-01 in
        // every system that matters for attendance), or a bare time fraction.
        const double value = t.toDouble();
        if (value >= 1.0 && value < 2958466.0) {
            result.date = QDate(1899, 12, 30).addDays(qint64(std::floor(value)));
            if (value != std::floor(value))
                result.time = serialTime(value);
        } else if (value < 1.0) {
            result.time = serialTime(value);
        }
        return result;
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
    result.time = normaliseTime(t.mid(rest));
    return result;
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
        return value < 1.0 ? serialTime(value) : QString();
    }
    const QRegularExpressionMatch m = timePattern().match(t);
    if (!m.hasMatch())
        return QString();
    int hour = m.captured(2).toInt();
    const int minute = m.captured(3).toInt();
    const QString before = m.captured(1);
    const QString after = m.captured(5).toUpper().remove(QLatin1Char('.'));
    const bool pm = after == QLatin1String("PM") || before == QStringLiteral("下午") ||
                    before == QStringLiteral("晚上") || (before == QStringLiteral("中午") && hour < 11);
    const bool am =
        after == QLatin1String("AM") || before == QStringLiteral("上午") || before == QStringLiteral("凌晨");
    if (pm && hour < 12)
        hour += 12;
    else if (am && hour == 12)
        hour = 0;
    if (hour > 23 || minute > 59)
        return QString();
    QString out = pad2(hour) + QLatin1Char(':') + pad2(minute);
    if (!m.captured(4).isEmpty())
        out += QLatin1Char(':') + pad2(m.captured(4).toInt());
    return out;
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace PunchTime
