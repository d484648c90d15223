#include "rule_support.h"

#include "attendance_settings.h"
#include "calendar.h"
#include "run_state.h"
#include "shift_rules.h"

#include <QHash>
#include <QStringList>

namespace RuleSupport {

int setting(const RunState &s, const char *name)
{
    // The rules read dozens of fields on every row, always by literal name.
    // Each literal keeps its field name and last value here, looked up by
    // the literal's address, until the settings change.
    struct Cached
    {
        QString field;
        quint64 revision = 0;
        int value = 0;
    };
    thread_local QHash<const char *, Cached> cache;
    Cached &c = cache[name];
    if (c.field.isNull())
        c.field = QString::fromUtf8(name);
    if (c.revision != s.settings.revision()) {
        c.value = s.settings.value(c.field);
        c.revision = s.settings.revision();
    }
    return c.value;
}

int lateTolerance(const RunState &s)
{
    return setting(s, "迟范围");
}

int earlyLeaveTolerance(const RunState &s)
{
    return setting(s, "早范围");
}

std::optional<qint64> secondOfDay(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() < 3)
        return std::nullopt;
    return qint64(Calendar::textToInt(parts.at(0))) * 3600 + qint64(Calendar::textToInt(parts.at(1))) * 60
           + Calendar::textToInt(parts.at(2));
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
