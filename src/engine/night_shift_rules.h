// Late-night and overnight shifts: the overflow after the evening shift, the
// personal late-night and overnight windows, and the check-in, confirmation
// and check-out of overnight departments.
#pragma once

struct CheckIn;
struct RunState;

void eveningOverflow(RunState &state, const CheckIn &checkIn);                 // N1
void personalLateNight(RunState &state, const CheckIn &checkIn);               // N2
void personalOvernight(RunState &state, const CheckIn &checkIn);               // N3
void overnightDepartmentReset(RunState &state, const CheckIn &checkIn);        // N4
void overnightDepartmentCheckIn(RunState &state, const CheckIn &checkIn);      // N5
void overnightDepartmentConfirmation(RunState &state, const CheckIn &checkIn); // N6
void overnightDepartmentCheckOut(RunState &state, const CheckIn &checkIn);     // N7
