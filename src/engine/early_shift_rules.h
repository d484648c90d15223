// The early shift worked before the day shift: its check-in, late band and
// mid-way confirmation, and its settlement at the morning start.
#pragma once

struct CheckIn;
struct RunState;

void earlyCheckIn(RunState &state, const CheckIn &checkIn);      // E1
void lateEarlyCheckIn(RunState &state, const CheckIn &checkIn);  // E2
void earlyConfirmation(RunState &state, const CheckIn &checkIn); // E3

// Called first by the morning-start check-ins (D1, D2): counts a finished
// early shift, its lateness and a missing mid-way confirmation.
void settleEarlyShift(RunState &state, const CheckIn &checkIn);
// Overtime of the early shift up to the morning start, at most the early-shift
// cap (persons without an allowance; named persons earn theirs at E1 and E2).
void addEarlyShiftOvertime(RunState &state, const CheckIn &checkIn);
