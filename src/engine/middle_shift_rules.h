// The middle shift worked around noon: its check-in and mid-way confirmation,
// and its settlement at the afternoon start.
#pragma once

struct CheckIn;
struct RunState;

void middleCheckIn(RunState &state, const CheckIn &checkIn);      // M1
void middleConfirmation(RunState &state, const CheckIn &checkIn); // M2

// Called by the afternoon-start check-ins. `countMissingConfirmation` is false
// for a late afternoon start.
void settleMiddleShift(RunState &state, const CheckIn &checkIn, bool countMissingConfirmation);
// Overtime of the middle shift up to the afternoon start (persons without an allowance).
void addMiddleShiftOvertime(RunState &state);
