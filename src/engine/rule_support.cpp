#include "rule_support.h"

#include "attendance_settings.h"
#include "calendar.h"
#include "run_state.h"
#include "shift_rules.h"


namespace RuleSupport {

int settingValue(const RunState &s, const char *name)
{
    return s.settings.value(QString::fromUtf8(name));
}

std::optional<qint64> secondOfDay(QStringView time)
{
    // "H:M:S" and longer; the parts convert as setting texts do.
    const auto colonFrom = [time](qsizetype from) {
        for (qsizetype i = from; i < time.size(); ++i) {
            if (time[i] == u':')
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype first = colonFrom(0);
    if (first < 0)
        return std::nullopt;
    const qsizetype second = colonFrom(first + 1);
    if (second < 0)
        return std::nullopt;
    qsizetype third = colonFrom(second + 1);
    if (third < 0)
        third = time.size();
    return qint64(Calendar::textToInt(time.left(first))) * 3600
           + qint64(Calendar::textToInt(time.mid(first + 1, second - first - 1))) * 60
           + Calendar::textToInt(time.mid(second + 1, third - second - 1));
}

qint64 rowSecond(const CheckIn &in)
{
    return in.second.value_or(qint64(in.minute) * 60);
}

Calendar::DayKind dayKind(const RunState &s, const QString &date)
{
    // Asked several times for the same date on every row; the last answer
    // stands until the date or the settings change.
    RunState::DayKindMemo &memo = s.dayKindMemo;
    if (memo.revision != s.settings.revision() || memo.date != date) {
        memo.kind = Calendar::dayKind(date, s.settings.text(QStringLiteral("节假日编辑框")),
                                      s.settings.text(QStringLiteral("周末编辑框")));
        memo.date = date;
        memo.revision = s.settings.revision();
    }
    return memo.kind;
}

QString stamp(const CheckIn &in)
{
    return stamp(in, in.time);
}

QString stamp(const CheckIn &in, const QString &time)
{
    return in.date + QLatin1Char('-') + time + QLatin1Char(',');
}

void removeLastEntry(QString &text, const QString &label, const QString &terminator)
{
    const qsizetype start = text.lastIndexOf(label);
    if (start < 0)
        return;
    const qsizetype end = text.indexOf(terminator, start + label.size());
    text.remove(start, end < 0 ? text.size() - start : end + terminator.size() - start);
}

QString takeDetailEntry(QString &detail, const QString &entry)
{
    const qsizetype start = entry.isEmpty() ? -1 : detail.indexOf(entry);
    if (start < 0)
        return QString();
    const qsizetype linksStart = start + entry.size();
    qsizetype next = detail.indexOf(QLatin1Char('#'), linksStart);
    if (next < 0)
        next = detail.size();
    const QString links = detail.mid(linksStart, next - linksStart);
    detail.remove(start, next - start);
    return links;
}

} // namespace RuleSupport
