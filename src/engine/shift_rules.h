// The per-row rule tests in the one fixed order every check-in is offered to
// them. Every rule whose window contains the row applies; there is no first
// match. Each rule is one function named for what it recognises.
#pragma once

#include <QString>

#include <optional>
#include <span>

struct RunState;

// The row as the rules see it, with what the rules ask of it worked out once.
struct CheckIn
{
    int minute = 0;            // hour × 60 + minute of the row time
    const QString &date;       // row date text
    const QString &time;       // row time text
    const QString &department; // row department ("其他部门" for an empty cell)
    std::optional<qint64> second; // second of the day, when the time has seconds
    bool inOvernightList1 = false; // 通宵班编辑框 contains the department (plain substring search)
    bool inOvernightList2 = false; // 通宵班编辑框1 contains the department
};

using RuleFunction = void (*)(RunState &, const CheckIn &);

struct ShiftRule
{
    const char *id; // short name used in the rule tables and in tests
    RuleFunction apply;
};

// The rules in the order they are tried.
std::span<const ShiftRule> shiftRulesInOrder();

void applyShiftRules(RunState &state, const CheckIn &checkIn);
