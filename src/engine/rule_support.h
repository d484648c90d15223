// Small helpers every shift rule uses: settings read by field name, the two
// tolerances, the second of a row time, and the editing of remark texts.
#pragma once

#include <QString>

#include <optional>

struct CheckIn;
struct RunState;

namespace RuleSupport {

// The integer value of a settings field at the moment of use.
int setting(const RunState &s, const char *name);
int lateTolerance(const RunState &s);      // 迟范围, minutes
int earlyLeaveTolerance(const RunState &s); // 早范围, minutes

// The second of the day of a row time; only a time with hours, minutes and
// seconds gives one.
std::optional<qint64> secondOfDay(const QString &time);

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
