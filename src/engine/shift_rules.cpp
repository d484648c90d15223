#include "shift_rules.h"

#include "run_state.h"

#include <array>

namespace {

// Early shift.
void earlyCheckIn(RunState &, const CheckIn &) {}
void lateEarlyCheckIn(RunState &, const CheckIn &) {}
void earlyConfirmation(RunState &, const CheckIn &) {}

// Day shift, morning.
void morningStart(RunState &, const CheckIn &) {}
void lateMorningStart(RunState &, const CheckIn &) {}
void earlyMorningEnd(RunState &, const CheckIn &) {}
void morningEnd(RunState &, const CheckIn &) {}

// Middle shift.
void middleCheckIn(RunState &, const CheckIn &) {}
void middleConfirmation(RunState &, const CheckIn &) {}

// Day shift, afternoon.
void afternoonStart(RunState &, const CheckIn &) {}
void lateAfternoonStart(RunState &, const CheckIn &) {}
void earlyAfternoonEnd(RunState &, const CheckIn &) {}
void afternoonEnd(RunState &, const CheckIn &) {}

// Evening shift.
void eveningStart(RunState &, const CheckIn &) {}
void eveningLateBand(RunState &, const CheckIn &) {}
void eveningConfirmation(RunState &, const CheckIn &) {}
void earlyEveningCheckOut(RunState &, const CheckIn &) {}
void eveningCheckOut(RunState &, const CheckIn &) {}

// Late-night and overnight shifts.
void eveningOverflow(RunState &, const CheckIn &) {}
void personalLateNight(RunState &, const CheckIn &) {}
void personalOvernight(RunState &, const CheckIn &) {}
void overnightDepartmentReset(RunState &, const CheckIn &) {}
void overnightDepartmentCheckIn(RunState &, const CheckIn &) {}
void overnightDepartmentConfirmation(RunState &, const CheckIn &) {}
void overnightDepartmentCheckOut(RunState &, const CheckIn &) {}

constexpr std::array kRules = {
    ShiftRule{"E1", earlyCheckIn},
    ShiftRule{"E2", lateEarlyCheckIn},
    ShiftRule{"E3", earlyConfirmation},
    ShiftRule{"D1", morningStart},
    ShiftRule{"D2", lateMorningStart},
    ShiftRule{"D3", earlyMorningEnd},
    ShiftRule{"D4", morningEnd},
    ShiftRule{"M1", middleCheckIn},
    ShiftRule{"M2", middleConfirmation},
    ShiftRule{"D5", afternoonStart},
    ShiftRule{"D6", lateAfternoonStart},
    ShiftRule{"D7", earlyAfternoonEnd},
    ShiftRule{"D8", afternoonEnd},
    ShiftRule{"V1", eveningStart},
    ShiftRule{"V2", eveningLateBand},
    ShiftRule{"V3", eveningConfirmation},
    ShiftRule{"V4", earlyEveningCheckOut},
    ShiftRule{"V5", eveningCheckOut},
    ShiftRule{"N1", eveningOverflow},
    ShiftRule{"N2", personalLateNight},
    ShiftRule{"N3", personalOvernight},
    ShiftRule{"N4", overnightDepartmentReset},
    ShiftRule{"N5", overnightDepartmentCheckIn},
    ShiftRule{"N6", overnightDepartmentConfirmation},
    ShiftRule{"N7", overnightDepartmentCheckOut},
};

} // namespace

std::span<const ShiftRule> shiftRulesInOrder()
{
    return kRules;
}

void applyShiftRules(RunState &state, const CheckIn &checkIn)
{
    for (const ShiftRule &rule : kRules)
        rule.apply(state, checkIn);
}
