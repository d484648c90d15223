/*
 * Turns exception kinds and day halves into the names, JSON keys and short descriptions that the
 * view and the command line show. description() builds its text from halfName() and kindName()
 * plus the exception's which and minutes fields. Each switch covers every enumerator, so the empty
 * return after it is reached only for a value outside the enum.
 */
#include "month_exception.h"

namespace MonthExceptions {

QString kindName(ExceptionKind kind)
{
    switch (kind) {
    case ExceptionKind::Absence:
        return QStringLiteral("旷工");
    case ExceptionKind::MissingCheckIn:
        return QStringLiteral("未签到");
    case ExceptionKind::Late:
        return QStringLiteral("迟到");
    case ExceptionKind::EarlyLeave:
        return QStringLiteral("早退");
    case ExceptionKind::UnusedApproval:
        return QStringLiteral("未用审批");
    case ExceptionKind::BeforeJoining:
        return QStringLiteral("入职前打卡");
    case ExceptionKind::AfterLeaving:
        return QStringLiteral("离职后打卡");
    }
    return QString();
}

QString kindKey(ExceptionKind kind)
{
    switch (kind) {
    case ExceptionKind::Absence:
        return QStringLiteral("absence");
    case ExceptionKind::MissingCheckIn:
        return QStringLiteral("missing_check_in");
    case ExceptionKind::Late:
        return QStringLiteral("late");
    case ExceptionKind::EarlyLeave:
        return QStringLiteral("early_leave");
    case ExceptionKind::UnusedApproval:
        return QStringLiteral("unused_approval");
    case ExceptionKind::BeforeJoining:
        return QStringLiteral("before_joining");
    case ExceptionKind::AfterLeaving:
        return QStringLiteral("after_leaving");
    }
    return QString();
}

QString halfName(DayHalf half)
{
    switch (half) {
    case DayHalf::Morning:
        return QStringLiteral("上午");
    case DayHalf::Afternoon:
        return QStringLiteral("下午");
    case DayHalf::FullDay:
        return QStringLiteral("全天");
    // Unknown gives an empty name, so an Absence with no known half reads just "旷工" and a Late
    // reads "迟到 5 分钟".
    case DayHalf::Unknown:
        break;
    }
    return QString();
}

QString description(const MonthException &e)
{
    switch (e.kind) {
    case ExceptionKind::Absence:
        return halfName(e.half) + QStringLiteral("旷工");
    case ExceptionKind::MissingCheckIn:
        // which is used as given; an empty one leaves a bare "未签到".
        return e.which + QStringLiteral("未签到");
    case ExceptionKind::Late:
        // Morning and 5 minutes give "上午迟到 5 分钟".
        return QStringLiteral("%1迟到 %2 分钟").arg(halfName(e.half)).arg(e.minutes);
    case ExceptionKind::EarlyLeave:
        return QStringLiteral("%1早退 %2 分钟").arg(halfName(e.half)).arg(e.minutes);
    case ExceptionKind::UnusedApproval:
        // which names the approval: "事假" gives "事假未使用（已出勤或为休息日）".
        return e.which + QStringLiteral("未使用（已出勤或为休息日）");
    case ExceptionKind::BeforeJoining:
    case ExceptionKind::AfterLeaving:
        // "入职前打卡（入职日期 2026-11-16）"
        return kindName(e.kind) + QStringLiteral("（") + e.which + QStringLiteral("）");
    }
    return QString();
}

} // namespace MonthExceptions
