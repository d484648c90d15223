/*
 * Applies a person's approvals to the halves of a closing day. settle() is the shared step. For a
 * covered workday half it writes the leave or trip entry and gives a trip its day-shift credit. It
 * then tells ApprovalCoverage the half was settled, so the verdict becomes Used and the person's
 * count grows. waiveMissingCheckIns only marks the approval used and counts nothing.
 * settleDayWithoutRows runs settle on both halves of a day without rows, and adds the date to the
 * work-date list when a trip settled either half.
 */
#include "approval_rules.h"

#include "approval_check.h"
#include "rule_support.h"
#include "run_state.h"

namespace {

const QString kComma = QStringLiteral("，");
// The visible entry ends with a comma and a blank line; the detail and remark-list texts end with
// the comma alone.
const QString kVisibleEnd = QStringLiteral("，\r\n\r\n");

QString halfText(const QString &date, bool morning)
{
    return date + (morning ? QStringLiteral(" 上午") : QStringLiteral(" 下午"));
}

void writeEntry(RunState &s, RemarkCategory category, const QString &text)
{
    // The detail text carries a leading '#'; the remark list gets the same text without it.
    s.remarks.append(category, s.personNumber, text + kVisibleEnd, QLatin1Char('#') + text + kComma);
    s.tally().remarkList += text + kComma;
}

// A1 and A2 for one half of a workday; false when nothing covers it.
bool settle(RunState &s, const QString &date, bool morning)
{
    if (!s.approvals || s.approvals->isEmpty())
        return false;
    if (RuleSupport::dayKind(s, date) != Calendar::DayKind::Workday)
        return false;
    PersonTally &t = s.tally();
    ApprovalKind kind = ApprovalKind::PersonalLeave;
    const ApprovalCoverage::Cover cover = s.approvals->cover(s.previousDepartment, t.name, date, morning, &kind);
    switch (cover) {
    case ApprovalCoverage::Cover::None:
        return false;
    case ApprovalCoverage::Cover::Leave:
        writeEntry(s, RemarkCategory::Absence,
                   QStringLiteral("请假：") + halfText(date, morning) + QStringLiteral("（")
                       + ApprovalKinds::name(kind) + QStringLiteral("）"));
        break;
    case ApprovalCoverage::Cover::Trip:
        // A trip half adds half a day-shift day plus the half's named-person seconds; leave adds
        // nothing to the tally here.
        t.dayShiftDays += 0.5f;
        t.dayShiftSeconds += RuleSupport::namedHalfSeconds(s, morning);
        writeEntry(s, RemarkCategory::DayShift,
                   ApprovalKinds::name(kind) + QStringLiteral("：") + halfText(date, morning));
        break;
    }
    // This runs only after an entry was written, because Cover::None has already returned false.
    s.approvals->settle(s.previousDepartment, t.name, date, morning);
    return true;
}

} // namespace

namespace ApprovalRules {

bool settleHalf(RunState &state, const QString &date, bool morning)
{
    return settle(state, date, morning);
}

bool waiveMissingCheckIns(RunState &s, const QString &date, bool morning)
{
    if (!s.approvals || s.approvals->isEmpty() || RuleSupport::dayKind(s, date) != Calendar::DayKind::Workday)
        return false;
    const QString &name = s.tally().name;
    // Only whether anything covers the half matters here, so the kind is not asked for.
    if (s.approvals->cover(s.previousDepartment, name, date, morning) == ApprovalCoverage::Cover::None)
        return false;
    s.approvals->use(s.previousDepartment, name, date, morning);
    return true;
}

int settleDayWithoutRows(RunState &state, const QString &date)
{
    if (!state.approvals || state.approvals->isEmpty())
        return 0;
    int settled = 0;
    bool trip = false;
    for (const bool morning : {true, false}) {
        // The cover is read before settle, because settle only answers true or false, not which
        // kind settled.
        const ApprovalCoverage::Cover cover =
            state.approvals->cover(state.previousDepartment, state.tally().name, date, morning);
        if (settle(state, date, morning)) {
            // Bit 1 is the morning and bit 2 the afternoon: a trip morning plus a leave afternoon
            // give 3, with trip true.
            settled |= morning ? 1 : 2;
            trip = trip || cover == ApprovalCoverage::Cover::Trip;
        }
    }
    // The date is listed once per day, even when both halves were trips.
    if (trip)
        state.tally().workDates += date + kComma;
    return settled;
}

} // namespace ApprovalRules
