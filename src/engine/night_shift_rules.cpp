#include "night_shift_rules.h"

#include "attendance_settings.h"
#include "calendar.h"
#include "check_in.h"
#include "evening_shift_rules.h"
#include "rule_support.h"
#include "run_state.h"

#include <optional>

namespace {

using namespace RuleSupport;

const QString kVisibleEnd = QStringLiteral("\r\n\r\n");
const QString kEveningShift = QStringLiteral("晚班：");
const QString kLateNight = QStringLiteral("深夜班：");
const QString kOvernight = QStringLiteral("通宵班：");

// Late-night overtime before this second is measured from the evening before.
constexpr qint64 kLateNightCutOff = 10800; // 03:00:00
constexpr qint64 kOneDay = 86400;
constexpr int kLastMinuteOfDay = 1439;

// Members of overnight departments (either list, plain substring search)
// earn their nights only by check-in, confirmation and check-out.
bool isOvernightMember(const CheckIn &in)
{
    return !in.department.isEmpty() && (in.inOvernightList1 || in.inOvernightList2);
}

// Appends a shift's visible and detail entry; the detail takes the entry
// photo links, which are then used up.
void appendShiftEntries(RunState &s, RemarkCategory category, const QString &text)
{
    s.remarks.append(category, s.personNumber, text + kVisibleEnd, QLatin1Char('#') + text + s.entryPhotoLinks);
    s.entryPhotoLinks.clear();
}

// Cuts the text before the last occurrence of `label`; without it the text stays.
void cutBeforeLast(QString &text, const QString &label)
{
    const qsizetype at = text.lastIndexOf(label);
    if (at >= 0)
        text.truncate(at);
}

// The evening shift credited today becomes part of the longer night.
void unCreditEvening(RunState &s)
{
    if (s.day.eveningOnce > 0 || s.day.overflowOnce < 1)
        return;
    PersonTally &t = s.tally();
    t.eveningShifts -= 1;
    t.attendanceEveningShifts -= 1;
    RemarkEntry &entry = s.remarks.entry(RemarkCategory::EveningShift, s.personNumber);
    cutBeforeLast(entry.visible, kEveningShift);
    cutBeforeLast(entry.detail, QLatin1Char('#') + kEveningShift);
}

// The overflow's late-night shift of today becomes part of the overnight shift.
void unCreditLateNight(RunState &s)
{
    if (s.day.overflowOnce > 0 || s.day.overnightOnce < 1)
        return;
    PersonTally &t = s.tally();
    t.lateNightShifts -= 1;
    t.attendanceLateNightShifts -= 1;
    RemarkEntry &entry = s.remarks.entry(RemarkCategory::LateNight, s.personNumber);
    cutBeforeLast(entry.visible, kLateNight);
    cutBeforeLast(entry.detail, QLatin1Char('#') + kLateNight);
}

// The evening check-out the night supersedes is no early leave of the evening.
void withdrawSupersededEveningEarlyLeave(RunState &s)
{
    DayState &d = s.day;
    if (d.eveningCompletionOnce == 1 && d.eveningEarlyLeaveOnce == 0)
        withdrawEveningEarlyLeave(s, true);
    d.eveningCompletionOnce = 0;
}

// N1 credit: a late-night shift in place of the evening.
void creditEveningOverflow(RunState &s, const CheckIn &in)
{
    DayState &d = s.day;
    withdrawAfternoonEarlyLeave(s);
    if (d.eveningLateMark > 0)
        recordEveningLateness(s, in);
    unCreditEvening(s);
    withdrawSupersededEveningEarlyLeave(s);
    if (d.overflowOnce > 0) {
        PersonTally &t = s.tally();
        t.lateNightShifts += 1;
        t.attendanceLateNightShifts += 1;
        appendShiftEntries(s, RemarkCategory::LateNight, kLateNight + stamp(in));
    }
    d.overflowOnce = 0;
}

// A boundary older than the evening before is no use any more.
void dropStaleBoundary(RunState &s)
{
    if (s.person.boundaryAge >= 2) {
        s.person.lastBoundarySecond = 0;
        s.person.boundaryAge = 0;
    }
}

// With no shift started today the night began the evening before: at the
// last evening boundary, or for a named person at the evening start limit.
// Returns whether a start was found.
bool startAtPreviousEvening(RunState &s)
{
    if (s.person.lastBoundarySecond > 0) {
        s.person.boundaryAge += 1;
        s.day.shiftStartSecond = s.person.lastBoundarySecond;
    } else if (s.personAllowance > 0) {
        s.day.shiftStartSecond = eveningStartLimit(s);
    }
    return s.day.shiftStartSecond > 0;
}

// Late-night overtime: until the cut-off the time since the shift start (the
// evening before when none started today), at most the late-night cap for
// persons without an allowance. Later rows start an early shift instead.
void addLateNightOvertime(RunState &s, const CheckIn &in)
{
    DayState &d = s.day;
    PersonTally &t = s.tally();
    const qint64 now = rowSecond(in);
    dropStaleBoundary(s);
    if (now <= kLateNightCutOff) {
        std::optional<qint64> worked;
        if (d.shiftStartSecond > 0)
            worked = now - d.shiftStartSecond;
        else if (startAtPreviousEvening(s))
            worked = now + kOneDay - d.shiftStartSecond;
        if (worked)
            t.overtimeSeconds += *worked > s.caps.lateNight && s.personAllowance < 1 ? s.caps.lateNight : *worked;
        d.shiftStartSecond = now;
        return;
    }
    d.shiftStartSecond = now;
    d.earlyShiftState = 1;
    if (s.personAllowance > 0) {
        const qint64 morningLimit = qint64(setting<"上上时2">(s)) * 3600 + qint64(setting<"上上分2">(s)) * 60
                                    - qint64(setting<"迟范围">(s)) * 60;
        t.overtimeSeconds += morningLimit - d.shiftStartSecond;
        d.shiftStartSecond = 0;
    }
}

// Overnight overtime: from the evening before to this row, at most the
// overnight cap; only when no shift started today.
void addOvernightOvertime(RunState &s, const CheckIn &in)
{
    DayState &d = s.day;
    const qint64 now = rowSecond(in);
    dropStaleBoundary(s);
    if (d.shiftStartSecond > 0 || !startAtPreviousEvening(s))
        return;
    const qint64 worked = now + kOneDay - d.shiftStartSecond;
    s.tally().overtimeSeconds += worked > s.caps.overnight ? s.caps.overnight : worked;
    d.shiftStartSecond = 0;
}

// The row's links join the day's, and the day's links as they now stand are
// what the day's entries show.
void takeNightLinks(RunState &s)
{
    s.day.dayPhotoLinks += s.pendingPhotoLinks;
    s.day.photoLinkSnapshot = s.day.dayPhotoLinks;
    s.pendingPhotoLinks.clear();
}

// An afternoon early leave still open when an overnight department checks in
// or confirms is taken back at its check-out.
void markAfternoonEarlyLeaveForWithdrawal(RunState &s)
{
    if (s.day.afternoonWithdrawalOpen && s.day.afternoonEarlyLeaveOnce <= 0) {
        s.person.overnightWithdrawalMark = 1;
        s.day.afternoonWithdrawalOpen = false;
    }
}

} // namespace

void eveningOverflow(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    if (!(in.minute + a > s.windows.eveningEnd.end() && in.minute <= kLastMinuteOfDay))
        return;
    DayState &d = s.day;
    if (a > 0)
        d.eveningCompletionState = 2;
    s.entryPhotoLinks = s.person.shiftPhotoLinks + s.pendingPhotoLinks;
    // 2: the evening was credited; 1: confirmed but never checked out.
    if (d.eveningCompletionState == 1 || d.eveningCompletionState == 2) {
        if (passesEveningEligibility(in))
            creditEveningOverflow(s, in);
        d.eveningCompletionState = 0;
    }
    addEveningOvertime(s, in, s.caps.lateNight);
    d.dayPhotoLinks += s.pendingPhotoLinks;
    d.afternoonPhotoLinks += s.pendingPhotoLinks;
    s.person.shiftPhotoLinks += s.pendingPhotoLinks;
    s.pendingPhotoLinks.clear();
}

void personalLateNight(RunState &s, const CheckIn &in)
{
    const TimeWindow &w = s.windows.lateNight;
    // The allowance widens only the end of the window.
    if (in.minute < w.start || in.minute - s.personAllowance > w.end())
        return;
    DayState &d = s.day;
    if (passesEveningEligibility(in) && d.overnightOnce > 0) {
        PersonTally &t = s.tally();
        t.lateNightShifts += d.lateNightOnce;
        t.attendanceLateNightShifts += d.lateNightOnce;
        s.entryPhotoLinks = s.pendingPhotoLinks;
        if (d.lateNightOnce > 0)
            appendShiftEntries(s, RemarkCategory::LateNight, kLateNight + stamp(in));
        d.lateNightOnce = 0;
        addLateNightOvertime(s, in);
    }
    takeNightLinks(s);
}

void personalOvernight(RunState &s, const CheckIn &in)
{
    const TimeWindow &w = s.windows.overnight;
    const int a = s.personAllowance;
    // The window's last minute is outside it.
    if (in.minute + a < w.start || in.minute - a > w.end() - 1)
        return;
    if (passesEveningEligibility(in)) {
        DayState &d = s.day;
        s.entryPhotoLinks = s.person.shiftPhotoLinks + s.pendingPhotoLinks;
        withdrawAfternoonEarlyLeave(s);
        unCreditEvening(s);
        withdrawSupersededEveningEarlyLeave(s);
        unCreditLateNight(s);
        d.overflowOnce = 0;
        PersonTally &t = s.tally();
        t.overnightShifts += d.overnightOnce;
        t.attendanceOvernightShifts += d.overnightOnce;
        if (d.overnightOnce > 0)
            appendShiftEntries(s, RemarkCategory::Overnight, kOvernight + stamp(in));
        d.overnightOnce = 0;
        addOvernightOvertime(s, in);
    }
    takeNightLinks(s);
}

void overnightDepartmentReset(RunState &s, const CheckIn &in)
{
    // Only day numbers are compared: a month without rows goes unnoticed.
    const int rowDay = Calendar::textToInt(QStringView(in.date).right(2));
    const int currentDay = Calendar::textToInt(QStringView(s.currentDay).right(2));
    if (rowDay - currentDay > 1 || rowDay < currentDay) {
        if (isOvernightMember(in))
            s.person.overnightDepartmentProgress = 0;
        s.person.shiftPhotoLinks.clear();
    }
}

void overnightDepartmentCheckIn(RunState &s, const CheckIn &in)
{
    const TimeWindow &w = s.windows.afternoonEnd;
    const int a = s.personAllowance;
    if (!(in.minute > w.start - a && in.minute <= w.end() + setting<"通上">(s) + a))
        return;
    if (!isOvernightMember(in))
        return;
    s.person.overnightDepartmentProgress = 1;
    s.person.overnightDepartmentDate = in.date;
    s.person.shiftPhotoLinks.clear();
    markAfternoonEarlyLeaveForWithdrawal(s);
}

void overnightDepartmentConfirmation(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    if (!(in.minute > s.windows.afternoonEnd.end() + setting<"通中">(s) - a
          && in.minute <= s.windows.eveningEnd.end() + a + 15))
        return;
    if (isOvernightMember(in)) {
        s.person.overnightDepartmentProgress += 1;
        s.person.overnightDepartmentDate = in.date;
        markAfternoonEarlyLeaveForWithdrawal(s);
    }
    if (s.person.overnightDepartmentProgress < 1)
        s.person.overnightWithdrawalMark = 0;
}

void overnightDepartmentCheckOut(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    if (!(in.minute >= s.windows.earlyStart.start - a
          && in.minute <= s.windows.morningStart.end() - setting<"通下">(s) + a))
        return;
    PersonRunState &p = s.person;
    if (isOvernightMember(in) && p.overnightDepartmentProgress >= 2) {
        s.entryPhotoLinks = p.shiftPhotoLinks + s.day.photoLinkSnapshot + s.pendingPhotoLinks;
        if (p.overnightWithdrawalMark > 0) {
            takeBackAfternoonEarlyLeave(s);
            p.overnightWithdrawalMark = 0;
        }
        p.overnightDepartmentProgress = 0;
        s.tally().overnightDepartmentShifts += 1;
        appendShiftEntries(s, RemarkCategory::Overnight, kOvernight + p.overnightDepartmentDate + QLatin1Char(','));
        // Members never pass the evening test; their night runs from the
        // check-in that lay in the evening start window.
        addOvernightOvertime(s, in);
    }
    takeNightLinks(s);
}
