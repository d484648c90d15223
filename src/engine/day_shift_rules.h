// The four check-ins of the day shift (morning start and end, afternoon start
// and end): lateness, early leave with its replacement and withdrawal, the
// seen flags the day flush reads, and the day-shift and weekend or holiday
// hours.
#pragma once

struct CheckIn;
struct RunState;

void morningStart(RunState &state, const CheckIn &checkIn);       // D1
void lateMorningStart(RunState &state, const CheckIn &checkIn);   // D2
void earlyMorningEnd(RunState &state, const CheckIn &checkIn);    // D3
void morningEnd(RunState &state, const CheckIn &checkIn);         // D4
void afternoonStart(RunState &state, const CheckIn &checkIn);     // D5
void lateAfternoonStart(RunState &state, const CheckIn &checkIn); // D6
void earlyAfternoonEnd(RunState &state, const CheckIn &checkIn);  // D7
void afternoonEnd(RunState &state, const CheckIn &checkIn);       // D8
