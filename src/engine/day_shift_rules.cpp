/*
 * Implements the eight day-shift check-in rules. Each public rule first tests the row's minute
 * against its window, widened by the person's allowance, and returns when the row misses it. It
 * then binds a Half, which holds references to the morning or afternoon fields of DayState
 * together with that half's windows, so one set of helpers serves both halves. Start rules settle
 * the early or middle shift, record lateness and open the time segment in segmentStart. End rules
 * record, replace or withdraw an early leave, then credit hours from segmentStart to the row
 * through creditHalfDayHours.
 */
#include "day_shift_rules.h"

#include "attendance_settings.h"
#include "calendar.h"
#include "check_in.h"
#include "early_shift_rules.h"
#include "middle_shift_rules.h"
#include "rule_support.h"
#include "run_state.h"

#include <algorithm>

namespace {

using namespace RuleSupport;

const QString kLate = QStringLiteral("迟到：");
const QString kEarlyLeave = QStringLiteral("早退：");
const QString kVisibleEnd = QStringLiteral("\r\n\r\n");

// The flags and windows of one half of the day shift.
struct Half
{
    // morning only picks the end-limit tolerance in creditHalfDayHours; every other member is a
    // reference, so writes through a Half land directly in RunState, and a Half must not outlive
    // the RunState it was built from.
    bool morning;
    bool &checkInSeen;
    int &lateOnce;
    int &earlyLeaveOnce;
    bool &withdrawalOpen;
    bool &startSeen;
    bool &endSeen;
    bool &attended;
    bool &endCredited;
    const TimeWindow &startWindow;
    const TimeWindow &endWindow;
};

Half morningHalf(RunState &s)
{
    DayState &d = s.day;
    return {true, d.morningCheckInSeen, d.morningLateOnce, d.morningEarlyLeaveOnce, d.morningWithdrawalOpen,
            d.morningStartSeen, d.morningEndSeen, d.morningAttended, d.morningEndCredited, s.windows.morningStart,
            s.windows.morningEnd};
}

Half afternoonHalf(RunState &s)
{
    DayState &d = s.day;
    return {false, d.afternoonCheckInSeen, d.afternoonLateOnce, d.afternoonEarlyLeaveOnce, d.afternoonWithdrawalOpen,
            d.afternoonStartSeen, d.afternoonEndSeen, d.afternoonAttended, d.afternoonEndCredited,
            s.windows.afternoonStart, s.windows.afternoonEnd};
}

bool isNormalDay(const RunState &s, const QString &date)
{
    return dayKind(s, date) == Calendar::DayKind::Workday;
}

// Inside a window widened by the allowance on both sides.
bool onTime(const TimeWindow &w, int minute, int allowance)
{
    // With start 480, end() 510 and allowance 5, minutes 475 through 515 count as on time.
    return w.start - allowance <= minute && minute <= w.end() + allowance;
}

bool inLateBand(const TimeWindow &w, int minute, int allowance, int tolerance)
{
    // The allowance is taken off the minute first; the band is strictly after end() and at most
    // the tolerance past it, e.g. end() 510, allowance 0, tolerance 30 gives 511 through 540.
    return w.end() < minute - allowance && minute - allowance <= w.end() + tolerance;
}

bool inEarlyLeaveBand(const TimeWindow &w, int minute, int allowance, int tolerance)
{
    // Mirror of the late band, before the widened start: start 720, allowance 0, tolerance 30
    // gives 690 through 719.
    return w.start - allowance - tolerance <= minute && minute < w.start - allowance;
}

// As above; the links of the removed detail entry go in front of the entry
// photo links.
void removeLastEarlyLeave(RunState &s, EventStore &store)
{
    s.entryPhotoLinks = takeLastEarlyLeave(s, store) + s.entryPhotoLinks;
}

void recordLateness(RunState &s, const CheckIn &in, Half &half)
{
    // Only the first start check-in of a half can be late; an on-time start also sets checkInSeen
    // through finishMorningStart or finishAfternoonStart, so a later late row adds nothing.
    if (half.checkInSeen)
        return;
    half.checkInSeen = true;
    if (half.lateOnce <= 0)
        return;
    s.entryPhotoLinks = s.pendingPhotoLinks;
    EventStore store = eventStore(s, in);
    store.lateCount += half.lateOnce;
    store.remarkList += kLate + stamp(in);
    store.texts.append(RemarkCategory::Late, s.personNumber, kLate + stamp(in) + kVisibleEnd,
                       QLatin1Char('#') + kLate + stamp(in) + s.entryPhotoLinks);
    s.entryPhotoLinks.clear();
    half.lateOnce = 0;
}

void recordEarlyLeave(RunState &s, const CheckIn &in, Half &half)
{
    s.entryPhotoLinks = s.pendingPhotoLinks;
    EventStore store = eventStore(s, in);
    // earlyLeaveOnce is already 0 when this half recorded an early leave before; the old entry is
    // removed and this one takes its place without a second count, and the links and flag stay as
    // they are.
    const bool replacing = half.earlyLeaveOnce == 0;
    if (replacing)
        removeLastEarlyLeave(s, store);
    else
        store.earlyLeaveCount += half.earlyLeaveOnce;
    const QString entry = QLatin1Char('#') + kEarlyLeave + stamp(in);
    store.remarkList += kEarlyLeave + stamp(in);
    store.texts.append(RemarkCategory::EarlyLeave, s.personNumber, kEarlyLeave + stamp(in) + kVisibleEnd,
                       entry + s.entryPhotoLinks);
    // Remembered so an on-time end or an evening check-out can find and remove this exact detail
    // entry.
    s.lastEarlyLeaveEntry = entry;
    if (!replacing) {
        s.entryPhotoLinks.clear();
        half.earlyLeaveOnce = 0;
    }
}

void withdrawEarlyLeave(RunState &s, const CheckIn &in, Half &half)
{
    // Withdrawal needs a recorded early leave of this half and happens at most once, since the
    // flag closes it.
    if (!half.withdrawalOpen || half.earlyLeaveOnce != 0)
        return;
    s.entryPhotoLinks = s.pendingPhotoLinks;
    EventStore store = eventStore(s, in);
    store.earlyLeaveCount -= 1;
    removeLastEarlyLeave(s, store);
    half.withdrawalOpen = false;
}

// The hours a half-day earns at its end check-in: the time since the segment
// start on a normal day; on weekends at most, on holidays at least, half the
// day's overtime cap, once per half.
void creditHalfDayHours(RunState &s, const CheckIn &in, Half &half)
{
    const int t = lateTolerance(s);
    // Seconds of the end window's end less the late tolerance; the morning takes one minute less,
    // e.g. end() 720 and t 10 give 42660 in the morning.
    const qint64 endLimit = qint64(half.endWindow.end()) * 60 - qint64(half.morning ? t - 1 : t) * 60;
    const qint64 startLimit = qint64(half.startWindow.end()) * 60 - qint64(t) * 60;
    const qint64 endWindowStart = qint64(half.endWindow.start) * 60;
    const Calendar::DayKind kind = dayKind(s, in.date);
    const bool listed = s.personAllowance >= 1;
    PersonTally &tally = s.tally();
    qint64 &segment = s.day.segmentStart;

    // Used only on weekend and holiday days: worked 18000 with a weekend cap of 28800 adds
    // min(18000, 14400) = 14400, while a holiday adds at least half its cap.
    const auto addOvertimeHalf = [&](qint64 worked) {
        if (kind == Calendar::DayKind::Holiday)
            tally.overtimeSeconds += qint64(std::max(double(worked), double(s.caps.holiday) / 2.0));
        else
            tally.overtimeSeconds += qint64(std::min(double(worked), double(s.caps.weekend) / 2.0));
    };

    const qint64 c = rowSecond(in);
    // No segment means no start check-in opened this half. A person without an allowance gets a
    // flat hour and the segment moves to this row. A listed person is credited from the start
    // limit to the later of the row and the end limit.
    if (segment <= 0) {
        if (!listed) {
            segment = c - 3600;
            (kind == Calendar::DayKind::Workday ? tally.dayShiftSeconds : tally.overtimeSeconds) += 3600;
            segment = c;
        } else {
            const qint64 e = std::max(c, endLimit);
            segment = startLimit;
            if (kind == Calendar::DayKind::Workday)
                tally.dayShiftSeconds += e - segment;
            else
                addOvertimeHalf(e - segment);
            segment = e;
        }
        half.endCredited = true;
        return;
    }
    qint64 end = c;
    if (listed) {
        end = std::max(c, endLimit);
        // A listed person's segment that began no later than the start limit and before the end
        // window moves forward to the start limit, so time before it is not paid.
        if (startLimit >= segment && segment < endWindowStart)
            segment = startLimit;
    }
    // Workdays credit every end check-in from the segment; weekend and holiday days credit only
    // the first end check-in of the half, guarded by endCredited.
    if (kind == Calendar::DayKind::Workday) {
        tally.dayShiftSeconds += end - segment;
        segment = end;
        if (listed)
            half.endCredited = true;
    } else if (!half.endCredited) {
        addOvertimeHalf(end - segment);
        segment = end;
        half.endCredited = true;
    }
}

// The first hour of a half is credited at its start check-in; the end
// check-in counts from one hour after it.
void creditFirstHour(RunState &s, const CheckIn &in)
{
    // Only workdays credit the hour here; on other days segmentStart stays at the start row, so
    // the end check-in's overtime covers that hour.
    const qint64 end = s.day.segmentStart + 3600;
    if (isNormalDay(s, in.date)) {
        s.tally().dayShiftSeconds += end - s.day.segmentStart;
        s.day.segmentStart = end;
    }
}

void takeMorningLinks(RunState &s)
{
    s.day.dayPhotoLinks += s.pendingPhotoLinks;
    // The snapshot keeps the day's links as they stood at this morning check-in.
    s.day.photoLinkSnapshot = s.day.dayPhotoLinks;
    s.pendingPhotoLinks.clear();
}

void takeAfternoonLinks(RunState &s)
{
    s.day.dayPhotoLinks += s.pendingPhotoLinks;
    s.day.afternoonPhotoLinks += s.pendingPhotoLinks;
    s.pendingPhotoLinks.clear();
    // A day-shift afternoon row ends any evening or night link collection.
    s.person.shiftPhotoLinks.clear();
}

void finishMorningStart(RunState &s, Half &half)
{
    s.day.shiftStartSecond = 0;
    takeMorningLinks(s);
    half.checkInSeen = true;
    half.startSeen = true;
    half.attended = true;
}

void finishMorningEnd(RunState &s, Half &half)
{
    s.day.shiftStartSecond = 0;
    takeMorningLinks(s);
    s.person.shiftPhotoLinks.clear();
    half.endSeen = true;
    half.attended = true;
    // A named person's middle shift counts as checked in once the morning ends.
    if (s.personAllowance > 0)
        s.day.middleShiftState = 1;
}

void finishAfternoonEnd(RunState &s, Half &half)
{
    takeAfternoonLinks(s);
    half.endSeen = true;
    half.attended = true;
    // A named person's evening needs no check-in or confirmation.
    if (s.personAllowance > 0) {
        s.day.eveningShiftState = 2;
        s.day.eveningCompletionState = 2;
    }
}

// An afternoon start: a segment left over from before the afternoon window
// starts again at this check-in.
void startAfternoonSegment(RunState &s, const CheckIn &in)
{
    // A segment from the morning would span the midday break, so it is dropped and the afternoon
    // starts fresh at this row.
    if (s.day.segmentStart < qint64(s.windows.afternoonStart.start) * 60)
        s.day.segmentStart = 0;
    if (s.day.segmentStart > 0)
        return;
    s.day.segmentStart = rowSecond(in);
    // Only persons without an allowance earn middle-shift overtime and the first hour here; listed
    // persons are credited from the limits at the end check-in.
    if (s.personAllowance < 1) {
        addMiddleShiftOvertime(s);
        creditFirstHour(s, in);
    }
}

void clearSegmentBeforeAfternoon(RunState &s)
{
    // Same reset as the afternoon start; afterwards creditHalfDayHours sees no segment and uses
    // its no-start branch.
    if (s.day.segmentStart < qint64(s.windows.afternoonStart.start) * 60)
        s.day.segmentStart = 0;
}

void finishAfternoonStart(RunState &s, Half &half)
{
    takeAfternoonLinks(s);
    half.checkInSeen = true;
    half.startSeen = true;
    half.attended = true;
}

} // namespace

void morningStart(RunState &s, const CheckIn &in)
{
    if (!onTime(s.windows.morningStart, in.minute, s.personAllowance))
        return;
    Half half = morningHalf(s);
    // The early shift is settled before segmentStart changes, since its overtime runs up to the
    // morning start.
    settleEarlyShift(s, in);
    s.day.segmentStart = rowSecond(in);
    if (s.personAllowance < 1) {
        addEarlyShiftOvertime(s, in);
        creditFirstHour(s, in);
    }
    finishMorningStart(s, half);
}

void lateMorningStart(RunState &s, const CheckIn &in)
{
    if (!inLateBand(s.windows.morningStart, in.minute, s.personAllowance, lateTolerance(s)))
        return;
    Half half = morningHalf(s);
    settleEarlyShift(s, in);
    recordLateness(s, in, half);
    const qint64 c = rowSecond(in);
    // segmentStart only moves forward, so a segment already past this row keeps its later start.
    if (c > s.day.segmentStart)
        s.day.segmentStart = c;
    if (s.personAllowance < 1) {
        addEarlyShiftOvertime(s, in);
        // True only when this row set or equals the segment start, so the hour is not credited
        // twice.
        if (c >= s.day.segmentStart)
            creditFirstHour(s, in);
    }
    finishMorningStart(s, half);
}

void earlyMorningEnd(RunState &s, const CheckIn &in)
{
    if (!inEarlyLeaveBand(s.windows.morningEnd, in.minute, s.personAllowance, earlyLeaveTolerance(s)))
        return;
    Half half = morningHalf(s);
    recordEarlyLeave(s, in, half);
    creditHalfDayHours(s, in, half);
    finishMorningEnd(s, half);
    // Resets overnight-department progress, so an overnight check-out again needs a check-in of at
    // least 2 before it credits the night.
    s.person.overnightDepartmentProgress = 0;
}

void morningEnd(RunState &s, const CheckIn &in)
{
    if (!onTime(s.windows.morningEnd, in.minute, s.personAllowance))
        return;
    Half half = morningHalf(s);
    // Marking the half attended before the withdrawal makes an on-time end count even when the
    // start was missed.
    half.attended = true;
    half.endSeen = true;
    withdrawEarlyLeave(s, in, half);
    creditHalfDayHours(s, in, half);
    finishMorningEnd(s, half);
    s.person.overnightDepartmentProgress = 0;
}

void afternoonStart(RunState &s, const CheckIn &in)
{
    if (!onTime(s.windows.afternoonStart, in.minute, s.personAllowance))
        return;
    Half half = afternoonHalf(s);
    startAfternoonSegment(s, in);
    settleMiddleShift(s, in, true);
    finishAfternoonStart(s, half);
    s.person.overnightDepartmentProgress = 0;
}

void lateAfternoonStart(RunState &s, const CheckIn &in)
{
    if (!inLateBand(s.windows.afternoonStart, in.minute, s.personAllowance, lateTolerance(s)))
        return;
    Half half = afternoonHalf(s);
    startAfternoonSegment(s, in);
    settleMiddleShift(s, in, false);
    recordLateness(s, in, half);
    finishAfternoonStart(s, half);
    s.person.overnightDepartmentProgress = 0;
}

void earlyAfternoonEnd(RunState &s, const CheckIn &in)
{
    if (!inEarlyLeaveBand(s.windows.afternoonEnd, in.minute, s.personAllowance, earlyLeaveTolerance(s)))
        return;
    Half half = afternoonHalf(s);
    recordEarlyLeave(s, in, half);
    // Cleared before the credit so a morning segment never pays across the midday break.
    clearSegmentBeforeAfternoon(s);
    creditHalfDayHours(s, in, half);
    finishAfternoonEnd(s, half);
}

void afternoonEnd(RunState &s, const CheckIn &in)
{
    if (!onTime(s.windows.afternoonEnd, in.minute, s.personAllowance))
        return;
    Half half = afternoonHalf(s);
    half.attended = true;
    half.endSeen = true;
    // An on-time end takes back an early leave recorded earlier in the same half, once.
    withdrawEarlyLeave(s, in, half);
    clearSegmentBeforeAfternoon(s);
    creditHalfDayHours(s, in, half);
    finishAfternoonEnd(s, half);
}
