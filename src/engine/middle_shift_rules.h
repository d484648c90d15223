// The middle shift worked around noon: its check-in and mid-way confirmation,
// and its settlement at the afternoon start.
#pragma once

struct CheckIn;
struct RunState;

void middleCheckIn(RunState &state, const CheckIn &checkIn);      // M1
void middleConfirmation(RunState &state, const CheckIn &checkIn); // M2

// Called by the afternoon-start check-ins (D5, D6): counts a confirmed middle
// shift and takes back the morning's early leave. `countMissingCheckIn` is
// false for a late afternoon start, which forgives a confirmation without a
// middle check-in.
void settleMiddleShift(RunState &state, const CheckIn &checkIn, bool countMissingCheckIn);
// Overtime of the middle shift up to the afternoon start, at most the
// middle-shift cap (persons without an allowance; named persons earn theirs at
// M1 and M2).
void addMiddleShiftOvertime(RunState &state);
