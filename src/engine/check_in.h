// A check-in row as the shift rules see it, with what the rules ask of it
// worked out once (shift_rules.h offers it to them).
#pragma once

#include <QString>

#include <optional>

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
