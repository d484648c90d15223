#include "night_shift_rules.h"

#include "run_state.h"
#include "shift_rules.h"

void eveningOverflow(RunState &, const CheckIn &) {}
void personalLateNight(RunState &, const CheckIn &) {}
void personalOvernight(RunState &, const CheckIn &) {}
void overnightDepartmentReset(RunState &, const CheckIn &) {}
void overnightDepartmentCheckIn(RunState &, const CheckIn &) {}
void overnightDepartmentConfirmation(RunState &, const CheckIn &) {}
void overnightDepartmentCheckOut(RunState &, const CheckIn &) {}
