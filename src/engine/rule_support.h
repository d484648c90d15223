// Small helpers every shift rule uses: settings read by field name, the two
// tolerances, the second of a row time, the editing of remark texts, and the
// store of lateness and early leave shared by the day and middle shifts.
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

// Where lateness and early leave of a check-in are kept: those of overnight
// departments 1 wait in the day's staging store until the day flush decides
// whether the day counts, the others go to the person's tally.
struct EventStore
{
    int &lateCount;
    int &earlyLeaveCount;
    QString &remarkList;
    RemarkTexts &texts;
};
EventStore eventStore(RunState &s, const CheckIn &in);

// Takes the last early leave out of the store: remark list, visible and
// detail text; returns the links of the removed detail entry.
QString takeLastEarlyLeave(RunState &s, EventStore &store);

// The day-shift seconds a listed person is credited for a half day (also
// what an approved trip credits for a half).
qint64 namedHalfSeconds(const RunState &s, bool morning);

// A credited middle shift takes back the morning's recorded early leave (the
// check-out was for the middle shift) while it may still be withdrawn.
void withdrawMorningEarlyLeaveForMiddleShift(RunState &s, const CheckIn &in);

} // namespace RuleSupport
