// The open exceptions of a month, as a clerk works through them: every
// absent half-day, missing check-in, late arrival and early leave of every
// person, with the minutes of each late arrival and early leave, and what an
// approval that settles it would cover. Read from the persons' calendars (the
// detail lists behind the counts) and the day-shift windows of the settings,
// so a finished run and a reopened statistics file give the same list.
#pragma once

#include "attendance_calendar.h"
#include "named_persons.h"
#include "run_state.h"

#include <QList>
#include <QString>

class AttendanceSettings;

enum class ExceptionKind {
    Absence,
    MissingCheckIn,
    Late,
    EarlyLeave,
};

// Which half of the day an exception concerns.
enum class DayHalf { Morning, Afternoon, FullDay, Unknown };

struct MonthException
{
    int person = 0; // index into the persons the list was made from (summary order)
    QString name;
    QString department;
    QString date; // "2026-11-05"
    ExceptionKind kind = ExceptionKind::Absence;
    DayHalf half = DayHalf::Unknown;
    QString which;    // missing check-ins: "上午上班", "晚班中途", ...
    QString time;     // late arrivals and early leaves: the check-in time "08:50:00"
    int minutes = 0;  // late arrivals and early leaves: how many minutes late or early
    QString text;     // the entry as the details hold it
    QString photoPart;

    bool operator==(const MonthException &other) const = default;
};

// The minutes a person was late and left early over the month.
struct LatenessMinutes
{
    int late = 0;
    int early = 0;

    bool operator==(const LatenessMinutes &other) const = default;
};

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
// then absences, missing check-ins, late arrivals and early leaves.
QList<MonthException> of(const QList<PersonCalendar> &persons, const ExceptionRules &rules);

// The late and early minutes of each person, in the persons' order.
QList<LatenessMinutes> minutesOf(const QList<PersonCalendar> &persons, const ExceptionRules &rules);

// The kind as the view and the command line name it: "旷工", "未签到", "迟到", "早退".
QString kindName(ExceptionKind kind);
// Its key in the command-line tool's JSON: "absence", "missing_check_in", "late", "early_leave".
QString kindKey(ExceptionKind kind);
// "上午", "下午", "全天" or empty.
QString halfName(DayHalf half);

// What the exception is, in a few words: "上午旷工", "上午上班未签到", "迟到 5 分钟".
QString description(const MonthException &exception);

// The span an approval of leave or a business trip would cover to settle
// the exception: the absent half or day, the half of the missing check-in,
// late arrival or early leave. Empty when it belongs to no day-shift half.
SettlementSpan leaveSpan(const MonthException &exception);
// The time a 补卡 would carry to settle the exception: on time in the
// window the check-in was missing, late or early for. Empty `from` when the
// exception is not a day-shift check-in.
SettlementSpan checkInSpan(const MonthException &exception, const ExceptionRules &rules);

} // namespace MonthExceptions
