// The per-person counters of the department being read: one entry per person
// in order of first appearance, emptied at every department change.
#pragma once

#include <QList>
#include <QString>

// What the attendance record's remark list starts with for every person.
inline const QString kRemarkListNote = QStringLiteral("(*注：应到与实到天数均不计节日、周末及24365通宵班)");

struct PersonTally
{
    QString name;

    // Statistics set (statistics record and summary row).
    int earlyShifts = 0;
    int middleShifts = 0;
    int eveningShifts = 0;
    int lateNightShifts = 0;
    int overnightShifts = 0;
    int overnightDepartmentShifts = 0; // added to the overnight count in both records
    float holidayWork = 0;             // half days
    float weekendWork = 0;             // half days

    // Attendance set (attendance record).
    int attendanceEarlyShifts = 0;
    int attendanceMiddleShifts = 0;
    int attendanceEveningShifts = 0;
    int attendanceLateNightShifts = 0;
    int attendanceOvernightShifts = 0;
    float attendanceHolidayWork = 0;
    float attendanceWeekendWork = 0;

    int lateCount = 0;
    int earlyLeaveCount = 0;
    int missingCheckIns = 0;
    int absenceHalfDays = 0; // a full day adds 2
    float dayShiftDays = 0;  // half days

    QString remarkList = kRemarkListNote;
    QString workDates;  // "YYYY-MM-DD，" per worked date
    QString rowRemarks; // date-time：remark, per row with a remark

    qint64 dayShiftSeconds = 0;
    qint64 overtimeSeconds = 0;
};

using PersonTallies = QList<PersonTally>;
