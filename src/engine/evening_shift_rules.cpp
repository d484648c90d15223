#include "evening_shift_rules.h"

#include "attendance_settings.h"
#include "calendar.h"
#include "check_in.h"
#include "rule_support.h"
#include "run_state.h"

namespace {

using namespace RuleSupport;

const QString kVisibleEnd = QStringLiteral("\r\n\r\n");
const QString kLate = QStringLiteral("迟到：");
const QString kEarlyLeave = QStringLiteral("早退：");
const QString kEveningShift = QStringLiteral("晚班：");
const QString kMissingConfirmation = QStringLiteral("晚班中途未签到：");
const QString kFullWidthComma = QStringLiteral("，");

// Bounds of the evening start and confirmation windows, in minutes.
int eveningStartFrom(const RunState &s)
{
    return setting<"晚时上1">(s) * 60 + setting<"晚分上1">(s);
}

int eveningStartTo(const RunState &s)
{
    return setting<"晚时上2">(s) * 60 + setting<"晚分上2">(s);
}

int confirmationFrom(const RunState &s)
{
    return setting<"晚时中1">(s) * 60 + setting<"晚分中1">(s);
}

int confirmationTo(const RunState &s)
{
    return setting<"晚时中2">(s) * 60 + setting<"晚分中2">(s);
}

// A shift start from before the evening start window belongs to an earlier
// shift of the day.
qint64 eveningStartSecond(const RunState &s)
{
    return qint64(eveningStartFrom(s)) * 60;
}

qint64 eveningEndStartSecond(const RunState &s)
{
    return qint64(s.windows.eveningEnd.start) * 60;
}

qint64 eveningEndLimit(const RunState &s)
{
    return qint64(s.windows.eveningEnd.end()) * 60 - qint64(lateTolerance(s)) * 60;
}

// The remark list and visible text lose their last early leave; the detail
// entry remembered as the last one goes with its links, which are returned.
QString removeLastEarlyLeaveTexts(RunState &s)
{
    removeLastEntry(s.tally().remarkList, kEarlyLeave, QStringLiteral(","));
    RemarkEntry &entry = s.remarks.entry(RemarkCategory::EarlyLeave, s.personNumber);
    removeLastEntry(entry.visible, kEarlyLeave, QStringLiteral(",") + kVisibleEnd);
    return takeDetailEntry(entry.detail, s.lastEarlyLeaveEntry);
}

bool lastEarlyLeaveRecorded(RunState &s)
{
    return !s.lastEarlyLeaveEntry.isEmpty()
           && s.remarks.entry(RemarkCategory::EarlyLeave, s.personNumber).detail.contains(s.lastEarlyLeaveEntry);
}

// The row time is stored as the evening's start unless a start of this
// evening is already there; it is the last evening boundary as well.
void recordShiftStart(RunState &s, const CheckIn &in)
{
    DayState &d = s.day;
    if (eveningStartSecond(s) > d.shiftStartSecond)
        d.shiftStartSecond = 0;
    if (d.shiftStartSecond > 0 || !in.second)
        return;
    d.shiftStartSecond = rowSecond(in);
    s.person.lastBoundarySecond = d.shiftStartSecond;
    s.person.boundaryAge = 0;
}

// A named person needs neither the check-in nor the confirmation while the
// evening has not been credited.
void confirmEveningOfNamedPerson(RunState &s)
{
    if (s.personAllowance >= 1 && s.day.eveningOnce >= 1) {
        s.day.eveningShiftState = 2;
        s.day.eveningCompletionState = 2;
    }
}

void recordMissedConfirmation(RunState &s)
{
    PersonTally &t = s.tally();
    t.missingCheckIns += 1;
    const QString text = kMissingConfirmation + s.currentDay + kFullWidthComma;
    t.remarkList += text;
    s.remarks.append(RemarkCategory::MissingCheckIn, s.personNumber, text + kVisibleEnd, QLatin1Char('#') + text);
}

// The 晚班 entries with the row's time; the entry photo links stay set.
void appendEveningEntries(RunState &s, const CheckIn &in)
{
    const QString text = kEveningShift + stamp(in, in.time);
    s.remarks.append(RemarkCategory::EveningShift, s.personNumber, text + kVisibleEnd,
                     QLatin1Char('#') + text + s.entryPhotoLinks);
}

// An early check-out is recorded once per evening; a later one replaces it
// (its links and this row's go with the new entry) without a second count.
void recordEveningEarlyLeave(RunState &s, const CheckIn &in)
{
    DayState &d = s.day;
    PersonTally &t = s.tally();
    if (d.eveningEarlyLeaveOnce > 0)
        t.earlyLeaveCount += d.eveningEarlyLeaveOnce;
    else
        withdrawEveningEarlyLeave(s, false);
    const QString text = kEarlyLeave + stamp(in, in.time);
    t.remarkList += text;
    s.lastEarlyLeaveEntry = QLatin1Char('#') + text;
    s.remarks.append(RemarkCategory::EarlyLeave, s.personNumber, text + kVisibleEnd,
                     s.lastEarlyLeaveEntry + s.entryPhotoLinks);
    s.entryPhotoLinks.clear();
    d.eveningEarlyLeaveOnce = 0;
}

// V4 credit: the evening counts, with an early leave.
void creditEveningWithEarlyLeave(RunState &s, const CheckIn &in, bool confirmationMissed)
{
    DayState &d = s.day;
    PersonTally &t = s.tally();
    withdrawAfternoonEarlyLeave(s);
    t.eveningShifts += d.eveningOnce;
    d.eveningOnce = 0;
    t.attendanceEveningShifts += d.eveningEarlyLeaveOnce;
    d.eveningCompletionState = 2;
    if (d.eveningLateMark > 0)
        recordEveningLateness(s, in);
    if (confirmationMissed && d.eveningEarlyLeaveOnce > 0)
        recordMissedConfirmation(s);
    if (d.eveningEarlyLeaveOnce > 0)
        appendEveningEntries(s, in);
    recordEveningEarlyLeave(s, in);
}

// V5 credit: the evening counts once; an early check-out of this evening
// recorded before is taken back.
void creditEveningCheckOut(RunState &s, const CheckIn &in, bool confirmationMissed)
{
    DayState &d = s.day;
    PersonTally &t = s.tally();
    withdrawAfternoonEarlyLeave(s);
    t.eveningShifts += d.eveningOnce;
    t.attendanceEveningShifts += d.eveningOnce;
    d.eveningCompletionState = 2;
    // The evening was attended either way: only the early leave goes.
    if (d.eveningCompletionOnce == 1 && d.eveningEarlyLeaveOnce == 0)
        withdrawEveningEarlyLeave(s, true);
    if (d.eveningLateMark > 0)
        recordEveningLateness(s, in);
    if (confirmationMissed && d.eveningOnce > 0)
        recordMissedConfirmation(s);
    if (d.eveningOnce > 0) {
        appendEveningEntries(s, in);
        s.entryPhotoLinks.clear();
    }
    d.eveningOnce = 0;
    d.eveningCompletionOnce = 0;
}

} // namespace

bool passesEveningEligibility(const CheckIn &in)
{
    return !in.department.isEmpty() && !in.inOvernightList1 && !in.inOvernightList2;
}

qint64 eveningStartLimit(const RunState &s)
{
    return qint64(eveningStartTo(s)) * 60 - qint64(lateTolerance(s)) * 60;
}

void withdrawAfternoonEarlyLeave(RunState &s)
{
    if (!s.day.afternoonWithdrawalOpen || s.day.afternoonEarlyLeaveOnce > 0)
        return;
    takeBackAfternoonEarlyLeave(s);
    s.day.afternoonWithdrawalOpen = false;
}

void takeBackAfternoonEarlyLeave(RunState &s)
{
    // An early leave of overnight departments 1 reaches the tallies only
    // when its day counted; one that was dropped has nothing to take back.
    if (!lastEarlyLeaveRecorded(s))
        return;
    s.tally().earlyLeaveCount -= 1;
    removeLastEarlyLeaveTexts(s);
}

void withdrawEveningEarlyLeave(RunState &s, bool lowerCount)
{
    if (lowerCount)
        s.tally().earlyLeaveCount -= 1;
    s.entryPhotoLinks = removeLastEarlyLeaveTexts(s) + s.entryPhotoLinks;
}

void recordEveningLateness(RunState &s, const CheckIn &in)
{
    PersonTally &t = s.tally();
    t.lateCount += 1;
    const QString text = kLate + stamp(in, s.shiftCheckInTime);
    t.remarkList += text;
    s.remarks.append(RemarkCategory::Late, s.personNumber, text + kVisibleEnd,
                     QLatin1Char('#') + text + s.entryPhotoLinks);
    s.day.eveningLateMark = 0;
}

void addEveningOvertime(RunState &s, const CheckIn &in, qint64 cap)
{
    if (!passesEveningEligibility(in))
        return;
    DayState &d = s.day;
    PersonTally &t = s.tally();
    if (eveningStartSecond(s) > d.shiftStartSecond)
        d.shiftStartSecond = 0;
    qint64 now = rowSecond(in);
    if (s.personAllowance < 1) {
        if (d.shiftStartSecond <= 0)
            return;
        const qint64 worked = now - d.shiftStartSecond;
        t.overtimeSeconds += worked > cap ? cap : worked;
    } else {
        // A named person's evening runs from the start limit, unless it
        // began later, to at least the end limit.
        const qint64 startLimit = eveningStartLimit(s);
        if (d.shiftStartSecond <= 0)
            d.shiftStartSecond = startLimit;
        else if (d.shiftStartSecond > startLimit && eveningEndStartSecond(s) > d.shiftStartSecond)
            d.shiftStartSecond = startLimit;
        if (eveningEndLimit(s) > now)
            now = eveningEndLimit(s);
        t.overtimeSeconds += now - d.shiftStartSecond;
    }
    d.shiftStartSecond = now;
    s.person.lastBoundarySecond = now;
    s.person.boundaryAge = 0;
}

void eveningStart(RunState &s, const CheckIn &in)
{
    // A named person's evening counts as checked in and confirmed on every
    // row. No rule before this one reads the state, so setting it here is
    // the same as setting it before the first rule of the row.
    if (s.personAllowance >= 1)
        s.day.eveningShiftState = 2;

    const int a = s.personAllowance;
    if (in.minute + a < eveningStartFrom(s) || in.minute - a > eveningStartTo(s))
        return;
    recordShiftStart(s, in);
    if (a < 1) {
        s.day.eveningShiftState = 1;
    } else {
        s.day.eveningShiftState = 2;
        s.day.eveningCompletionState = 2;
    }
    s.person.shiftPhotoLinks.clear();
}

void eveningLateBand(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    const int end = eveningStartTo(s);
    // Both bounds strict: a check-in exactly the tolerance after the window
    // is neither on time nor late.
    if (!(end < in.minute - a && in.minute - a < end + lateTolerance(s)))
        return;
    DayState &d = s.day;
    recordShiftStart(s, in);
    if (a < 1) {
        d.eveningShiftState = 1;
        if (d.eveningLateMark < 1) {
            d.eveningLateMark = 1;
            s.shiftCheckInTime = in.time;
        }
    } else {
        d.eveningShiftState = 2;
        d.eveningCompletionState = 2;
    }
    s.person.shiftPhotoLinks.clear();
}

void eveningConfirmation(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    if (in.minute + a < confirmationFrom(s) || in.minute - a > confirmationTo(s))
        return;
    DayState &d = s.day;
    if (a > 0) {
        d.eveningShiftState = 2;
        d.eveningCompletionState = 2;
    } else if (d.eveningShiftState > 0) {
        // A confirmation without a check-in before it does nothing.
        d.eveningShiftState = 2;
        d.eveningCompletionState = 1;
    }
    s.person.shiftPhotoLinks.clear();
}

void earlyEveningCheckOut(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    const int endStart = s.windows.eveningEnd.start;
    if (!(in.minute + a < endStart && in.minute + a + earlyLeaveTolerance(s) >= endStart))
        return;
    DayState &d = s.day;
    confirmEveningOfNamedPerson(s);
    s.entryPhotoLinks = s.pendingPhotoLinks;
    if (d.eveningShiftState >= 1 && passesEveningEligibility(in))
        creditEveningWithEarlyLeave(s, in, d.eveningShiftState == 1);
    addEveningOvertime(s, in, s.caps.evening);
    d.dayPhotoLinks += s.pendingPhotoLinks;
    d.afternoonPhotoLinks += s.pendingPhotoLinks;
    s.person.shiftPhotoLinks = s.pendingPhotoLinks;
    s.pendingPhotoLinks.clear();
}

void eveningCheckOut(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    const TimeWindow &w = s.windows.eveningEnd;
    if (in.minute + a < w.start || in.minute - a > w.end())
        return;
    DayState &d = s.day;
    confirmEveningOfNamedPerson(s);
    s.entryPhotoLinks = s.pendingPhotoLinks;
    if (d.eveningShiftState >= 1) {
        if (passesEveningEligibility(in))
            creditEveningCheckOut(s, in, d.eveningShiftState == 1);
        d.eveningShiftState = 0;
    }
    addEveningOvertime(s, in, s.caps.evening);
    d.dayPhotoLinks += s.pendingPhotoLinks;
    d.afternoonPhotoLinks += s.pendingPhotoLinks;
    s.person.shiftPhotoLinks += s.pendingPhotoLinks;
    s.pendingPhotoLinks.clear();
}
