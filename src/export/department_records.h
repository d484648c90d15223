// Reading the run's record files back: a department statistics file or
// attendance file split into person records, each the list of values in the
// order of the record's labels.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace DepartmentRecords {

// Labels of a statistics record: 姓名 早班 中班 晚班 节日 深夜班1 深夜班2 周末
// 迟到 早退 旷工… (14 values, name first).
const QStringList &statisticsLabels();
// Labels of an attendance record (11 values, name first, 天数 at index 8).
const QStringList &attendanceLabels();

enum StatisticsValue {
    Name,
    EarlyShifts,
    MiddleShifts,
    EveningShifts,
    Holiday,
    LateNight,
    Overnight,
    Weekend,
    Late,
    EarlyLeave,
    MissingCheckIn,
    Absence,
    DayShiftHours,
    OvertimeHours,
};
inline constexpr int AttendanceDayShiftDays = 8;

// Splits `text` into records of `labels`. A record runs from its first label
// to the next "&\r\n" (or the end of the text); each value is the text
// between its label and the next one found after it, the last value ends at
// the record's "&". A label missing from a record gives an empty value.
QList<QStringList> split(const QString &text, const QStringList &labels);

} // namespace DepartmentRecords
