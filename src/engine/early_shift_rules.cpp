#include "early_shift_rules.h"

#include "run_state.h"
#include "shift_rules.h"

void earlyCheckIn(RunState &, const CheckIn &) {}
void lateEarlyCheckIn(RunState &, const CheckIn &) {}
void earlyConfirmation(RunState &, const CheckIn &) {}
void settleEarlyShift(RunState &, const CheckIn &) {}
void addEarlyShiftOvertime(RunState &) {}
