/*
 * Holds every shift rule in a fixed table and offers each check-in to all of them in that order.
 * The rules share RunState, so each one sees the day and person state left by the rules before it.
 */
#include "shift_rules.h"

#include "day_shift_rules.h"
#include "early_shift_rules.h"
#include "evening_shift_rules.h"
#include "middle_shift_rules.h"
#include "night_shift_rules.h"

#include <array>

namespace {

// The table runs through early, day, middle, evening and night rules. Reordering entries changes
// the state later rules read, and with it the counted results.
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
    // Rules never stop the loop. Each rule decides for itself whether the row falls in its window.
    for (const ShiftRule &rule : kRules)
        rule.apply(state, checkIn);
}
