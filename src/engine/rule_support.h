// Small helpers every shift rule uses: settings read by field name, the two
// tolerances, the second of a row time, and the editing of remark texts.
#pragma once

#include "attendance_settings.h"
#include "calendar.h"
#include "run_state.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <optional>

struct CheckIn;

namespace RuleSupport {

// A field name given as a literal, usable as a template argument.
template<std::size_t N>
struct FieldName
{
    constexpr FieldName(const char (&text)[N]) { std::copy_n(text, N, name); }
    char name[N];
};

int settingValue(const RunState &s, const char *name);

// The integer value of a settings field at the moment of use:
// setting<"迟范围">(s). The rules read dozens of fields on every row; each
// field keeps its last value until the settings change.
template<FieldName Name>
int setting(const RunState &s)
{
    struct Cached
    {
        quint64 revision = 0;
        int value = 0;
    };
    thread_local Cached cached;
    const quint64 revision = s.settings.revision();
    if (cached.revision != revision) {
        cached.value = settingValue(s, Name.name);
        cached.revision = revision;
    }
    return cached.value;
}

// The text of a settings field at the moment of use, kept as setting<>() keeps values.
template<FieldName Name>
const QString &settingText(const RunState &s)
{
    struct Cached
    {
        quint64 revision = 0;
        QString text;
    };
    thread_local Cached cached;
    const quint64 revision = s.settings.revision();
    if (cached.revision != revision) {
        cached.text = s.settings.text(QString::fromUtf8(Name.name));
        cached.revision = revision;
    }
    return cached.text;
}

inline int lateTolerance(const RunState &s) // 迟范围, minutes
{
    return setting<"迟范围">(s);
}

inline int earlyLeaveTolerance(const RunState &s) // 早范围, minutes
{
    return setting<"早范围">(s);
}

// The row time as a second of the day; a time without seconds stands for
// the first second of its check-in minute (07:44 is 27840).
qint64 rowSecond(const CheckIn &in);

// The kind of a date (workday, weekend day, holiday) under the current lists.
Calendar::DayKind dayKind(const RunState &s, const QString &date);

// "date-time," as the visible texts list check-ins.
QString stamp(const CheckIn &in);
QString stamp(const CheckIn &in, const QString &time);

// Removes the last entry that starts with `label`, up to and including
// `terminator`; the entries around it stay.
void removeLastEntry(QString &text, const QString &label, const QString &terminator);

// Removes a detail entry (found at its first occurrence) with the photo links
// that follow it, up to the next entry, and returns those links.
QString takeDetailEntry(QString &detail, const QString &entry);

} // namespace RuleSupport
