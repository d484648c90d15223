// The state of the person-day being read, reset whenever the date, the person
// or the department of the rows changes. The initial values here are the reset
// values the rules rely on.
#pragma once

#include <QString>

struct DayState
{
    bool dayPending = true; // rows the day flush has not evaluated yet

    bool morningStartSeen = false;
    bool morningEndSeen = false;
    bool afternoonStartSeen = false;
    bool afternoonEndSeen = false;
    bool morningAttended = false;
    bool afternoonAttended = false;

    bool middleShiftNotCounted = true; // cleared when a middle shift is counted for the day

    float morningCredit = 0.5f;
    float afternoonCredit = 0.5f;
    float weekendMorningCredit = 0.5f;
    float weekendAfternoonCredit = 0.5f;
    float holidayMorningCredit = 0.5f;
    float holidayAfternoonCredit = 0.5f;

    bool morningEndCredited = false;
    bool afternoonEndCredited = false;

    bool workDatePending = true;

    // Late and early-leave events of overnight departments, merged at the day flush.
    int stagedLateCount = 0;
    int stagedEarlyLeaveCount = 0;
    QString stagedRemarkList;

    // Day-shift check-ins.
    bool morningCheckInSeen = false; // a start check-in (on time or late) was seen
    bool afternoonCheckInSeen = false;
    int morningLateOnce = 1;
    int afternoonLateOnce = 1;
    int morningEarlyLeaveOnce = 1; // 0 once an early leave of the half is recorded
    int afternoonEarlyLeaveOnce = 1;
    bool morningWithdrawalOpen = true; // a recorded early leave may still be withdrawn
    bool afternoonWithdrawalOpen = true;
    qint64 segmentStart = 0; // second from which the next day-shift time counts

    // Early and middle shift progress, read and written by the day-shift rules too.
    qint64 shiftStartSecond = 0; // second the current early, middle or later shift began; 0 = none
    int earlyShiftState = 0;     // 0 none, 1 early check-in, 2 check-in and confirmation (or named person)
    bool earlyLateMark = false;  // the first early check-in of the day was in the late band
    int earlyShiftOnce = 1;      // added to the early-shift counts at the settlement, then 0
    int earlyLateOnce = 1;       // added to the late count for an early lateness, then 0
    int middleShiftState = 0;    // 0 none, 1 check-in, 2 check-in and confirmation, 3 confirmation only
    // The middle-shift once-flag is `middleShiftNotCounted` above: the day flush reads it too.

    // Late-night and overnight shifts credited today (N2, N3): each stays 1
    // until its shift is counted; the early shift is not credited after either.
    int lateNightOnce = 1;
    int overnightOnce = 1;

    // Evening shift (V1-V5), read by the late-night rules (N1, N3) too.
    int eveningShiftState = 0;      // 0 none, 1 check-in (on time or late), 2 check-in and confirmation (or named person)
    int eveningCompletionState = 0; // 0 none, 1 confirmed after a check-in, 2 credited (or named person)
    int eveningLateMark = 0;        // 1 while an evening check-in in the late band waits to be recorded
    int eveningOnce = 1;            // added to the evening-shift count at the credit, then 0
    int eveningEarlyLeaveOnce = 1;  // 0 once an early evening check-out (V4) is recorded
    int eveningCompletionOnce = 1;  // 0 after the first on-time evening check-out (V5), N1 or N3
    int overflowOnce = 1;           // 0 once the evening overflow (N1) has credited its late-night shift, or after N3

    QString dayPhotoLinks;       // every row of the day
    QString afternoonPhotoLinks; // afternoon and later rows, and group changes
    QString photoLinkSnapshot;   // day links as they were at the last morning check-in or check-out, or night row
};

// State that survives date changes and is reset only when a person or a
// department starts.
struct PersonRunState
{
    QString shiftPhotoLinks; // rows of the current evening or night shift
    // The last evening boundary (a recorded evening start or a credited
    // evening check-out), from which the night rules measure overtime across
    // midnight. The age grows by one at every new date; at 2 it is stale.
    qint64 lastBoundarySecond = 0; // 0 = none
    int boundaryAge = 0;
    // Overnight departments (N4-N7): 1 after the check-in, +1 per mid-way
    // confirmation; 2 or more lets the check-out credit the night.
    int overnightDepartmentProgress = 0;
    int overnightWithdrawalMark = 0; // 1: the check-out withdraws the afternoon early leave
    QString overnightDepartmentDate; // date of the last check-in or confirmation, shown in the entry
};
