// The per-row rule tests in the one fixed order every check-in is offered to
// them. Every rule whose window contains the row applies; there is no first
// match. Each rule is one function named for what it recognises.
#pragma once

#include "check_in.h"

#include <span>

struct RunState;

using RuleFunction = void (*)(RunState &, const CheckIn &);

struct ShiftRule
{
    const char *id; // short name used in the rule tables and in tests
    RuleFunction apply;
};

// The rules in the order they are tried.
std::span<const ShiftRule> shiftRulesInOrder();

void applyShiftRules(RunState &state, const CheckIn &checkIn);
