// What the day flush does with approved leave and trips (approval_check.h
// says what an approval covers). Only workdays are settled. A covered half
// with check-ins counts as worked under the usual rules (no leave, no trip
// credit); when it has both check-ins the approval stays unused for it.
//
// A1 leave: a covered half without check-ins is no absence and misses no
//    check-in; entry "请假：2026-11-05 上午（事假），" in the absence details
//    and the remark list; the half counts for its leave kind.
// A2 trip (出差, 外出): a covered half without check-ins counts as attended
//    day shift as the named-person credit counts a half (half a day-shift
//    day, the half's day-shift time, the date on the work-date list); entry
//    "出差：2026-11-05 上午，" in the day-shift details and the remark list.
// A3 a covered half with one of its two check-ins: the other is not missing
//    (the approval accounts for it, as when someone leaves on sick leave).
#pragma once

#include <QString>

struct RunState;

namespace ApprovalRules {

// A half without check-ins of the day being closed: true when an approval
// settled it (A1, A2), so it is neither absence nor missing check-ins.
bool settleHalf(RunState &state, const QString &date, bool morning);

// A3: true when an approval covers the half of a workday, so its missing
// check-ins are not counted.
bool waiveMissingCheckIns(RunState &state, const QString &date, bool morning);

// A workday without rows: settles each covered half (A1, A2); returns the
// halves settled (1 the morning, 2 the afternoon, 3 both).
int settleDayWithoutRows(RunState &state, const QString &date);

} // namespace ApprovalRules
