// One open exception of a month as the clerk sees it (an absent half-day, a
// missing check-in, a late arrival or early leave, an unused approval), the
// late and early minutes of a person, and their names and descriptions as
// the "异常" view and the command line show them. Finding them in the
// persons' calendars is the engine's (month_exceptions.h).
#pragma once

#include <QString>

enum class ExceptionKind {
    Absence,
    MissingCheckIn,
    Late,
    EarlyLeave,
    // An approval that covered only halves worked anyway or rest days.
    UnusedApproval,
    // Check-ins on a day before the roster's 入职日期 or after its 离职日期.
    BeforeJoining,
    AfterLeaving,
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

namespace MonthExceptions {

// The kind as the view and the command line name it: "旷工", "未签到", "迟到", "早退", "未用审批",
// "入职前打卡", "离职后打卡".
QString kindName(ExceptionKind kind);
// Its key in the command-line tool's JSON: "absence", "missing_check_in", "late", "early_leave",
// "unused_approval", "before_joining", "after_leaving".
QString kindKey(ExceptionKind kind);
// "上午", "下午", "全天" or empty.
QString halfName(DayHalf half);

// What the exception is, in a few words: "上午旷工", "上午上班未签到", "上午迟到 5 分钟",
// "事假未使用".
QString description(const MonthException &exception);

} // namespace MonthExceptions
