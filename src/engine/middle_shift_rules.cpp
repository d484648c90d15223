#include "middle_shift_rules.h"

#include "run_state.h"
#include "shift_rules.h"

void middleCheckIn(RunState &, const CheckIn &) {}
void middleConfirmation(RunState &, const CheckIn &) {}
void settleMiddleShift(RunState &, const CheckIn &, bool) {}
void addMiddleShiftOvertime(RunState &) {}
