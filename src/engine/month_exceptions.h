// The open exceptions of a month, as a clerk works through them: every
// absent half-day, missing check-in, late arrival and early leave of every
// person, with the minutes of each late arrival and early leave, the
// approvals the run found nothing to settle with, and what an approval that
// settles an exception would cover. Read from the persons' calendars (the
// detail lists behind the counts) and the day-shift windows of the settings,
// so a finished run and a reopened statistics file give the same list.
#pragma once

#include "approvals.h"
#include "month_exception.h"
#include "attendance_calendar.h"
#include "named_persons.h"
#include "run_state.h"

#include <QList>
#include <QString>

class AttendanceSettings;

// The windows and tolerances the minutes are measured against.
struct ExceptionRules
{
    TimeWindows windows;
    int lateTolerance = 0;  // 迟范围
    int earlyTolerance = 0; // 早范围
    NamedPersons namedPersons;

    static ExceptionRules fromSettings(const AttendanceSettings &settings,
                                       const NamedPersons &namedPersons = NamedPersons());
};

// An approval that would settle an exception: a kind and the span it covers.
// Halves are "2026-11-05 上午", times "2026-11-05 08:45"; a 补卡 has `from` only.
struct SettlementSpan
{
    QString from;
    QString to;
};

namespace MonthExceptions {

// How many minutes a start check-in at `minute` (since midnight) came after
// the start window it was late for: the morning's when it lies in the
// morning's late band, else the afternoon's. The band runs from one minute
// after the window's end (widened by the allowance) over the late tolerance,
// so the first late minute counts as 1. 0 when the check-in was not late
// under these rules.
int minutesLate(const ExceptionRules &rules, int allowance, int minute);
// How many minutes an end check-in at `minute` came before the end window
// (widened by the allowance) it left early from; 0 when it was not early.
int minutesEarly(const ExceptionRules &rules, int allowance, int minute);

// The check-in minute of a time text "08:50:00" or "08:50"; -1 when it is not one.
int minuteOf(const QString &time);

// The exceptions of the persons, by person in their order, then by date,
// then absences, missing check-ins, late arrivals, early leaves and the
// unused approvals of `approvals` (the run's outcome) on their first day.
QList<MonthException> of(const QList<PersonCalendar> &persons, const ExceptionRules &rules,
                         const ApprovalOutcome &approvals = ApprovalOutcome());

// The late and early minutes of each person, in the persons' order.
QList<LatenessMinutes> minutesOf(const QList<PersonCalendar> &persons, const ExceptionRules &rules);

// The span an approval of leave or a business trip would cover to settle
// the exception: the absent half or day, the half of the missing check-in,
// late arrival or early leave. Empty when it belongs to no day-shift half.
SettlementSpan leaveSpan(const MonthException &exception);
// The time a 补卡 would carry to settle the exception: on time in the
// window the check-in was missing, late or early for. Empty `from` when the
// exception is not a day-shift check-in.
SettlementSpan checkInSpan(const MonthException &exception, const ExceptionRules &rules);

} // namespace MonthExceptions
