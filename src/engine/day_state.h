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
    qint64 shiftStartSecond = 0;
    int earlyShiftState = 0;
    int middleShiftState = 0;
    // Evening shift: 2 once the shift is confirmed (or credited).
    int eveningCompletionState = 0;

    QString dayPhotoLinks;       // every row of the day
    QString afternoonPhotoLinks; // afternoon and later rows, and group changes
    QString photoLinkSnapshot;   // day links as they were at the last morning, middle-shift or night row
};

// State that survives date changes and is reset only when a person or a
// department starts.
struct PersonRunState
{
    QString shiftPhotoLinks; // rows of the current evening or night shift
    qint64 lastBoundarySecond = 0;
    int boundaryAge = 0;
    int overnightDepartmentProgress = 0;
};
