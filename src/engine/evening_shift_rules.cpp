#include "evening_shift_rules.h"

#include "run_state.h"
#include "shift_rules.h"

void eveningStart(RunState &, const CheckIn &) {}
void eveningLateBand(RunState &, const CheckIn &) {}
void eveningConfirmation(RunState &, const CheckIn &) {}
void earlyEveningCheckOut(RunState &, const CheckIn &) {}
void eveningCheckOut(RunState &, const CheckIn &) {}
