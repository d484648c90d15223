// The early shift worked before the day shift: its check-in, late band and
// mid-way confirmation, and its settlement at the morning start.
#pragma once

struct CheckIn;
struct RunState;

void earlyCheckIn(RunState &state, const CheckIn &checkIn);      // E1
void lateEarlyCheckIn(RunState &state, const CheckIn &checkIn);  // E2
void earlyConfirmation(RunState &state, const CheckIn &checkIn); // E3

// Called by the morning-start check-ins: counts a finished early shift.
void settleEarlyShift(RunState &state, const CheckIn &checkIn);
// Overtime of the early shift up to the morning start (persons without an allowance).
void addEarlyShiftOvertime(RunState &state);
