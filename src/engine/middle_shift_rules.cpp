#include "middle_shift_rules.h"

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
const QString kMiddleShift = QStringLiteral("中班：");
const QString kMissingCheckIn = QStringLiteral("中班上班未签到：");
const QString kFullWidthComma = QStringLiteral("，");

qint64 middleStartSecond(const RunState &s)
{
    return qint64(setting<"中时1">(s)) * 3600 + qint64(setting<"中分1">(s)) * 60;
}

// Where the middle shift's overtime ends at the latest: the afternoon-start
// window's end less the late tolerance.
qint64 afternoonLimit(const RunState &s)
{
    return qint64(setting<"下上时2">(s)) * 3600 + qint64(setting<"下上分2">(s)) * 60
           - qint64(setting<"迟范围">(s)) * 60;
}

void addCappedOvertime(RunState &s, qint64 worked)
{
    s.tally().overtimeSeconds += std::min(worked, s.caps.middle);
}

// A shift start from before the middle shift's window (an early shift that
// was never settled) is not the middle shift's start.
void dropEarlierShiftStart(RunState &s)
{
    if (s.day.shiftStartSecond < middleStartSecond(s))
        s.day.shiftStartSecond = 0;
}

void recordMiddleShift(RunState &s, const CheckIn &in)
{
    const QString stamp = in.date + QLatin1Char('-') + s.shiftCheckInTime + QLatin1Char(',');
    s.remarks.append(RemarkCategory::MiddleShift, s.personNumber, kMiddleShift + stamp + kVisibleEnd,
                     QLatin1Char('#') + kMiddleShift + stamp + s.entryPhotoLinks);
    s.entryPhotoLinks.clear();
}

void recordMissingMiddleCheckIn(RunState &s)
{
    PersonTally &t = s.tally();
    t.missingCheckIns += 1;
    const QString text = kMissingCheckIn + s.currentDay + kFullWidthComma;
    t.remarkList += text;
    s.remarks.append(RemarkCategory::MissingCheckIn, s.personNumber, text + kVisibleEnd, QLatin1Char('#') + text);
}

} // namespace

void middleCheckIn(RunState &s, const CheckIn &in)
{
    const TimeWindow &w = s.windows.middleStart;
    const int a = s.personAllowance;
    // The allowance extends only the end; there is no late band.
    if (in.minute < w.start || in.minute - a > w.end())
        return;
    DayState &d = s.day;
    dropEarlierShiftStart(s);
    if (d.shiftStartSecond <= 0) {
        if (const std::optional<qint64> second = in.second)
            d.shiftStartSecond = *second;
        // A named person needs no confirmation: the overtime is earned now.
        if (a > 0)
            addCappedOvertime(s, afternoonLimit(s) - d.shiftStartSecond);
    }
    if (a < 1) {
        d.middleShiftState = 1;
    } else {
        d.middleShiftState = 2;
        s.shiftCheckInTime = in.time;
    }
}

void middleConfirmation(RunState &s, const CheckIn &in)
{
    const int a = s.personAllowance;
    const int from = setting<"中时中1">(s) * 60 + setting<"中分中1">(s);
    const int to = setting<"中时中2">(s) * 60 + setting<"中分中2">(s);
    if (in.minute < from - a || in.minute > to + a)
        return;
    DayState &d = s.day;
    dropEarlierShiftStart(s);
    if (d.shiftStartSecond <= 0) {
        if (const std::optional<qint64> second = in.second)
            d.shiftStartSecond = *second;
        if (a > 0) {
            d.shiftStartSecond = middleStartSecond(s);
            addCappedOvertime(s, afternoonLimit(s) - d.shiftStartSecond);
        }
    }
    // 3: confirmed without a middle check-in (a named person never gets there).
    if (a > 0)
        d.middleShiftState = 2;
    d.middleShiftState = d.middleShiftState < 1 ? 3 : 2;
    s.shiftCheckInTime = in.time;
}

void addMiddleShiftOvertime(RunState &s)
{
    dropEarlierShiftStart(s);
    const DayState &d = s.day;
    if (d.shiftStartSecond <= 0 || d.middleShiftState < 2)
        return;
    const qint64 end = std::min(afternoonLimit(s), d.segmentStart);
    addCappedOvertime(s, end - d.shiftStartSecond);
}

void settleMiddleShift(RunState &s, const CheckIn &in, bool countMissingCheckIn)
{
    DayState &d = s.day;
    if (d.middleShiftState < 2)
        return;
    s.entryPhotoLinks = s.pendingPhotoLinks;
    // The morning check-out was for the middle shift, not an early leave.
    RuleSupport::withdrawMorningEarlyLeaveForMiddleShift(s, in);
    const int once = d.middleShiftNotCounted ? 1 : 0;
    PersonTally &t = s.tally();
    t.middleShifts += once;
    t.attendanceMiddleShifts += once;
    if (once > 0)
        recordMiddleShift(s, in);
    if (countMissingCheckIn && d.middleShiftState == 3)
        recordMissingMiddleCheckIn(s);
    d.middleShiftNotCounted = false;
    d.middleShiftState = 0;
}
