// The evening shift: check-in, late band, mid-way confirmation, early and
// regular check-out.
#pragma once

struct CheckIn;
struct RunState;

void eveningStart(RunState &state, const CheckIn &checkIn);        // V1
void eveningLateBand(RunState &state, const CheckIn &checkIn);     // V2
void eveningConfirmation(RunState &state, const CheckIn &checkIn); // V3
void earlyEveningCheckOut(RunState &state, const CheckIn &checkIn); // V4
void eveningCheckOut(RunState &state, const CheckIn &checkIn);     // V5
