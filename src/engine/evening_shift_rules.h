// The evening shift: check-in, late band, mid-way confirmation, early and
// regular check-out. The shift is credited at the check-out; the procedures
// below the rules are shared with the late-night and overnight rules, which
// turn a credited evening into a longer night shift.
#pragma once

#include <QtGlobal>

class QString;
struct CheckIn;
struct RunState;

void eveningStart(RunState &state, const CheckIn &checkIn);         // V1
void eveningLateBand(RunState &state, const CheckIn &checkIn);      // V2
void eveningConfirmation(RunState &state, const CheckIn &checkIn);  // V3
void earlyEveningCheckOut(RunState &state, const CheckIn &checkIn); // V4
void eveningCheckOut(RunState &state, const CheckIn &checkIn);      // V5

// Persons of the overnight departments (both lists, plain substring search)
// never earn evening, late-night or personal overnight shifts.
bool passesEveningEligibility(const CheckIn &checkIn);

// Where a named person's evening shift is taken to start: the end of the
// evening start window less the late tolerance, in seconds.
qint64 eveningStartLimit(const RunState &state);

// A later shift shows that the afternoon's recorded early leave was only the
// change to that shift: takes it back while it may still be withdrawn.
void withdrawAfternoonEarlyLeave(RunState &state);
// The taking back itself (count, remark list, visible and detail entry),
// without the test and without closing the afternoon's withdrawal.
void takeBackAfternoonEarlyLeave(RunState &state);

// Removes the evening's own recorded early check-out; its photo links go in
// front of the entry photo links. `lowerCount` also lowers the early-leave
// count (the check-out it stood for is superseded by a regular one).
void withdrawEveningEarlyLeave(RunState &state, bool lowerCount);

// The late evening check-in, with the time of that check-in; the entry photo
// links stay set for the entry that follows.
void recordEveningLateness(RunState &state, const CheckIn &checkIn);

// Overtime from the shift start to this row, at most `cap` (named persons:
// from the evening start limit to at least the evening end limit, no cap);
// the row becomes the new start and the last evening boundary.
void addEveningOvertime(RunState &state, const CheckIn &checkIn, qint64 cap);
