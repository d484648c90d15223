// Everything a statistics run keeps while it walks the rows, shared by the run
// loop, the rule tests, the day flush and the record files.
#pragma once

#include "calendar.h"
#include "day_state.h"
#include "person_tallies.h"
#include "remark_texts.h"
#include "roster.h"

#include <QString>

class ApprovalCoverage;
class AttendanceSettings;
class UserFeedback;

// A check-in window: start in minutes since midnight and length in minutes
// ("to" minus "from"; negative when the settings are inverted, used as is).
struct TimeWindow
{
    int start = 0;
    int length = 0;
    int end() const { return start + length; }
};

struct TimeWindows
{
    TimeWindow earlyStart;
    TimeWindow middleStart;
    TimeWindow eveningEnd;
    TimeWindow lateNight;
    TimeWindow overnight;
    TimeWindow morningStart;
    TimeWindow morningEnd;
    TimeWindow afternoonStart;
    TimeWindow afternoonEnd;

    static TimeWindows fromSettings(const AttendanceSettings &settings);
};

// Most overtime seconds one shift may add: fee / hourly fee × 3600.
struct OvertimeCaps
{
    qint64 early = 0;
    qint64 middle = 0;
    qint64 evening = 0;
    qint64 lateNight = 0;
    qint64 overnight = 0;
    qint64 holiday = 0;
    qint64 weekend = 0;

    static OvertimeCaps fromSettings(const AttendanceSettings &settings);
};

struct RunState
{
    RunState(const AttendanceSettings &s, UserFeedback &f)
        : settings(s)
        , feedback(f)
    {
    }

    const AttendanceSettings &settings;
    UserFeedback &feedback;

    QString personName;
    QString rowDepartment;
    QString currentDay;
    QString previousDepartment;
    int personIndex = 0;  // 1-based in `tallies`
    int personNumber = 0; // 1-based over the whole run
    int personAllowance = 0;
    // The current person's days of employment (open without a roster): no
    // absence, missing check-in or listed-person credit outside them.
    EmploymentSpan employment;
    QString pendingPhotoLinks;
    QString entryPhotoLinks; // links for the entry being written
    bool gapIncludesCurrentDay = false;
    // The statistics period, fixed before the first row is counted (YYYYMMDD);
    // every person's gap days start at its first date and end at its last.
    int periodFirst = 0;
    int periodLast = 0;
    QString lastEarlyLeaveEntry;    // the last "#早退：" detail entry written, without its links
    QString shiftCheckInTime;       // row time shown in the early, middle and evening shift entries; never reset

    TimeWindows windows;
    OvertimeCaps caps;
    ApprovalCoverage *approvals = nullptr; // the run's checked approvals; none without

    PersonTallies tallies;
    DayState day;
    PersonRunState person;
    RemarkTexts remarks;
    RemarkTexts dayStaging; // late and early-leave texts of overnight departments, per day

    // The last date whose kind was looked up, and its kind.
    struct DayKindMemo
    {
        QString date;
        quint64 revision = 0;
        Calendar::DayKind kind = Calendar::DayKind::Workday;
    };
    mutable DayKindMemo dayKindMemo[2];
    mutable int dayKindMemoNext = 0;

    PersonTally &tally() { return tallies[personIndex - 1]; }
};
