#include "early_shift_rules.h"

#include "attendance_settings.h"
#include "calendar.h"
#include "check_in.h"
#include "rule_support.h"
#include "run_state.h"

#include <algorithm>
#include <optional>

namespace {

using namespace RuleSupport;

const QString kVisibleEnd = QStringLiteral("\r\n\r\n");
const QString kLate = QStringLiteral("迟到：");
const QString kEarlyShift = QStringLiteral("早班：");
const QString kMissingConfirmation = QStringLiteral("早班中途未签到：");
const QString kFullWidthComma = QStringLiteral("，");

// Where a named person's early shift is taken to start at the latest.
qint64 earlyLimit(const RunState &s)
{
    return qint64(setting<"早时2">(s)) * 3600 + qint64(setting<"早分2">(s)) * 60 - qint64(lateTolerance(s)) * 60;
}

// Where the early shift's overtime ends: the morning-start window's end less
// the late tolerance.
qint64 morningLimit(const RunState &s)
{
    return qint64(setting<"上上时2">(s)) * 3600 + qint64(setting<"上上分2">(s)) * 60 - qint64(lateTolerance(s)) * 60;
}

// Overnight departments, and persons whose late-night or overnight shift is
// already counted for the day, work no daytime extra shift.
bool eligibleForEarlyShift(const RunState &s, const CheckIn &in)
{
    if (in.department.isEmpty())
        return false;
    if (in.inOvernightList1 || in.inOvernightList2)
        return false;
    return s.day.lateNightOnce == 1 && s.day.overnightOnce == 1;
}

// "date-time," with the time of the early check-in, not of the settling row.
QString shiftStamp(const RunState &s, const CheckIn &in)
{
    return in.date + QLatin1Char('-') + s.shiftCheckInTime + QLatin1Char(',');
}

// The entry photo links stay set for the early-shift entry that follows.
void recordEarlyLateness(RunState &s, const CheckIn &in)
{
    PersonTally &t = s.tally();
    t.lateCount += s.day.earlyLateOnce;
    const QString stamp = shiftStamp(s, in);
    t.remarkList += kLate + stamp;
    s.remarks.append(RemarkCategory::Late, s.personNumber, kLate + stamp + kVisibleEnd,
                     QLatin1Char('#') + kLate + stamp + s.entryPhotoLinks);
    s.day.earlyLateOnce = 0;
    s.day.earlyLateMark = false;
}

void recordMissingConfirmation(RunState &s)
{
    PersonTally &t = s.tally();
    t.missingCheckIns += 1;
    const QString text = kMissingConfirmation + s.currentDay + kFullWidthComma;
    t.remarkList += text;
    s.remarks.append(RemarkCategory::MissingCheckIn, s.personNumber, text + kVisibleEnd, QLatin1Char('#') + text);
}

void recordEarlyShift(RunState &s, const CheckIn &in)
{
    const QString stamp = shiftStamp(s, in);
    s.remarks.append(RemarkCategory::EarlyShift, s.personNumber, kEarlyShift + stamp + kVisibleEnd,
                     QLatin1Char('#') + kEarlyShift + stamp + s.entryPhotoLinks);
    s.entryPhotoLinks.clear();
}

} // namespace

void earlyCheckIn(RunState &s, const CheckIn &in)
{
    const TimeWindow &w = s.windows.earlyStart;
    const int a = s.personAllowance;
    // The allowance extends only the end of the window.
    if (in.minute < w.start || in.minute - a > w.end())
        return;
    DayState &d = s.day;
    if (d.shiftStartSecond <= 0) {
        if (const std::optional<qint64> second = in.second)
            d.shiftStartSecond = *second;
        if (a < 1) {
            d.earlyShiftState = 1;
        } else {
            // A named person needs no confirmation and earns the overtime
            // up to the morning start at once, without the cap.
            d.earlyShiftState = 2;
            if (eligibleForEarlyShift(s, in)) {
                const qint64 limit = earlyLimit(s);
                if (d.shiftStartSecond >= limit || d.shiftStartSecond <= 0)
                    d.shiftStartSecond = limit;
                s.tally().overtimeSeconds += morningLimit(s) - d.shiftStartSecond;
            }
        }
    }
    // The overtime counts from the first check-in; the entries show the last.
    s.shiftCheckInTime = in.time;
}

void lateEarlyCheckIn(RunState &s, const CheckIn &in)
{
    const TimeWindow &w = s.windows.earlyStart;
    const int a = s.personAllowance;
    const int late = in.minute - a;
    if (late <= w.end() || late > w.end() + lateTolerance(s))
        return;
    DayState &d = s.day;
    if (d.earlyShiftState < 1)
        s.shiftCheckInTime = in.time;
    if (d.shiftStartSecond > 0)
        return;
    if (a < 1) {
        d.earlyShiftState = 1;
        d.earlyLateMark = true;
        if (const std::optional<qint64> second = in.second)
            d.shiftStartSecond = *second;
        return;
    }
    d.earlyShiftState = 2;
    if (eligibleForEarlyShift(s, in)) {
        d.shiftStartSecond = earlyLimit(s);
        if (d.shiftStartSecond > 0)
            s.tally().overtimeSeconds += morningLimit(s) - d.shiftStartSecond;
    }
}

void earlyConfirmation(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    const int from = setting<"早时中1">(s) * 60 + setting<"早分中1">(s);
    const int to = setting<"早时中2">(s) * 60 + setting<"早分中2">(s);
    if (in.minute < from - a || in.minute > to + a)
        return;
    DayState &d = s.day;
    if (a > 0) {
        if (d.earlyShiftState < 1)
            s.shiftCheckInTime = in.time;
        d.earlyShiftState = 2;
    } else if (d.earlyShiftState > 0) {
        // A confirmation without an early check-in confirms nothing.
        d.earlyShiftState = 2;
    }
}

void settleEarlyShift(RunState &s, const CheckIn &in)
{
    DayState &d = s.day;
    if (d.earlyShiftState < 1)
        return;
    const bool confirmed = d.earlyShiftState >= 2;
    // Not eligible: the state is cleared all the same and the shift is lost.
    if (eligibleForEarlyShift(s, in)) {
        PersonTally &t = s.tally();
        t.earlyShifts += d.earlyShiftOnce;
        t.attendanceEarlyShifts += d.earlyShiftOnce;
        s.entryPhotoLinks = d.dayPhotoLinks + s.pendingPhotoLinks;
        if (d.earlyLateMark)
            recordEarlyLateness(s, in);
        if (!confirmed && d.earlyShiftOnce > 0)
            recordMissingConfirmation(s);
        if (d.earlyShiftOnce > 0)
            recordEarlyShift(s, in);
        d.earlyShiftOnce = 0;
    }
    d.earlyShiftState = 0;
}

void addEarlyShiftOvertime(RunState &s, const CheckIn &in)
{
    const qint64 start = s.day.shiftStartSecond;
    if (start <= 0 || !eligibleForEarlyShift(s, in))
        return;
    s.tally().overtimeSeconds += std::min(morningLimit(s) - start, s.caps.early);
}
