#include "day_flush.h"

#include "approval_rules.h"
#include "attendance_settings.h"
#include "calendar.h"
#include "rule_support.h"
#include "run_state.h"

#include <algorithm>

namespace {

const QString kComma = QStringLiteral("，");
const QString kVisibleEnd = QStringLiteral("，\r\n\r\n");

Calendar::DayKind kindOf(const RunState &s, const QString &date)
{
    return RuleSupport::dayKind(s, date);
}

// An event of the day: visible and detail entry of its category, optionally
// on the remark list.
void writeEntry(RunState &s, RemarkCategory category, const QString &label, const QString &date,
                const QString &links, bool onRemarkList)
{
    s.remarks.append(category, s.personNumber, label + date + kVisibleEnd, QLatin1Char('#') + label + date + kComma + links);
    if (onRemarkList)
        s.tally().remarkList += label + date + kComma;
}

enum class HalfOfDay { Morning, Afternoon };

// Adds a half's credit to the work of the day's kind and writes its entries
// when the credit was still there. `plainCredit` uses the day-shift credit
// for weekends and holidays too (overnight departments 1), and also raises
// the attendance figures.
void creditHalf(RunState &s, HalfOfDay half, const QString &date, const QString &links, bool plainCredit)
{
    const bool morning = half == HalfOfDay::Morning;
    DayState &d = s.day;
    PersonTally &t = s.tally();
    const QString part = morning ? QStringLiteral("上午：") : QStringLiteral("下午：");
    float &dayCredit = morning ? d.morningCredit : d.afternoonCredit;
    switch (kindOf(s, date)) {
    case Calendar::DayKind::Workday: {
        const float credit = dayCredit;
        t.dayShiftDays += credit;
        if (credit > 0)
            writeEntry(s, RemarkCategory::DayShift, QStringLiteral("白班") + part, date, links, false);
        dayCredit = 0;
        break;
    }
    case Calendar::DayKind::Weekend: {
        float &credit = plainCredit ? dayCredit : (morning ? d.weekendMorningCredit : d.weekendAfternoonCredit);
        const float value = credit;
        t.weekendWork += value;
        if (plainCredit)
            t.attendanceWeekendWork += value;
        if (value > 0)
            writeEntry(s, RemarkCategory::Weekend, QStringLiteral("周末") + part, date, links, false);
        credit = 0;
        break;
    }
    case Calendar::DayKind::Holiday: {
        float &credit = plainCredit ? dayCredit : (morning ? d.holidayMorningCredit : d.holidayAfternoonCredit);
        const float value = credit;
        t.holidayWork += value;
        if (plainCredit)
            t.attendanceHolidayWork += value;
        if (value > 0)
            writeEntry(s, RemarkCategory::Holiday, QStringLiteral("节日") + part, date, links, false);
        credit = 0;
        break;
    }
    }
}

// Absence of a half with no check-in, or the check-ins it misses. Nobody is
// absent on a weekend day or a holiday: a rest half without check-ins is
// simply not worked, while a worked one still misses what it misses.
void recordMissingCheckIns(RunState &s, HalfOfDay half, const QString &date)
{
    const bool morning = half == HalfOfDay::Morning;
    const bool startSeen = morning ? s.day.morningStartSeen : s.day.afternoonStartSeen;
    const bool endSeen = morning ? s.day.morningEndSeen : s.day.afternoonEndSeen;
    const QString part = morning ? QStringLiteral("上午") : QStringLiteral("下午");
    // Before joining and after leaving nothing is missed: the check-ins of
    // such a day are counted as they come and listed for the clerk.
    if (!s.employment.covers(Calendar::dateNumber(date)))
        return;
    PersonTally &t = s.tally();
    if (!startSeen && !endSeen) {
        if (ApprovalRules::settleHalf(s, date, morning))
            return;
        if (kindOf(s, date) != Calendar::DayKind::Workday)
            return;
        t.absenceHalfDays += 1;
        writeEntry(s, RemarkCategory::Absence, part + QStringLiteral("旷工："), date, QString(), true);
        return;
    }
    if ((!startSeen || !endSeen) && ApprovalRules::waiveMissingCheckIns(s, date, morning))
        return;
    if (!startSeen) {
        t.missingCheckIns += 1;
        writeEntry(s, RemarkCategory::MissingCheckIn, part + QStringLiteral("上班未签到："), date, QString(), true);
    }
    if (!endSeen) {
        t.missingCheckIns += 1;
        writeEntry(s, RemarkCategory::MissingCheckIn, part + QStringLiteral("下班未签到："), date, QString(), true);
    }
}

bool middleShiftCounted(const RunState &s)
{
    return !s.day.middleShiftNotCounted;
}

// Normal departments, overnight departments 2 included.
void flushNormalDay(RunState &s, bool overnight2)
{
    const QString date = s.currentDay;
    const DayState &d = s.day;
    if (d.morningStartSeen || d.morningEndSeen || middleShiftCounted(s)) {
        // Overnight departments 2 work nights as well: only a morning check-out counts the morning.
        if (!overnight2 || d.morningEndSeen || middleShiftCounted(s))
            creditHalf(s, HalfOfDay::Morning, date, d.photoLinkSnapshot, false);
    }
    if (d.afternoonStartSeen || d.afternoonEndSeen || middleShiftCounted(s)) {
        if (!overnight2 || d.afternoonStartSeen || middleShiftCounted(s))
            creditHalf(s, HalfOfDay::Afternoon, date, d.afternoonPhotoLinks, false);
    }
    recordMissingCheckIns(s, HalfOfDay::Morning, date);
    recordMissingCheckIns(s, HalfOfDay::Afternoon, date);
}

// Overnight departments 1 rest during the day: the day counts only when it
// shows day-shift presence, and its late and early-leave events wait until then.
void flushOvernightDay(RunState &s, const QString &rowDate, DayEnd end)
{
    const QString date = s.currentDay;
    DayState &d = s.day;
    if (!(middleShiftCounted(s) || d.morningEndSeen || d.afternoonStartSeen)) {
        // The day does not count: its staged events go as a whole, counts and texts together.
        d.stagedLateCount = 0;
        d.stagedEarlyLeaveCount = 0;
        d.stagedRemarkList.clear();
        s.dayStaging.clear();
        return;
    }
    const bool morningCounts = d.morningEndSeen || (end == DayEnd::RunCompletion && middleShiftCounted(s));
    if (morningCounts)
        creditHalf(s, HalfOfDay::Morning, date, d.photoLinkSnapshot, true);
    if (middleShiftCounted(s) || d.afternoonStartSeen)
        creditHalf(s, HalfOfDay::Afternoon, date, d.afternoonPhotoLinks, true);
    PersonTally &t = s.tally();
    if (d.workDatePending) {
        t.workDates += rowDate + kComma;
        d.workDatePending = false;
    }
    recordMissingCheckIns(s, HalfOfDay::Morning, date);
    recordMissingCheckIns(s, HalfOfDay::Afternoon, date);
    t.lateCount += d.stagedLateCount;
    t.earlyLeaveCount += d.stagedEarlyLeaveCount;
    t.remarkList += d.stagedRemarkList;
    d.stagedLateCount = 0;
    d.stagedEarlyLeaveCount = 0;
    d.stagedRemarkList.clear();
    s.remarks.mergeFrom(s.dayStaging, s.personNumber);
    s.dayStaging.clear();
}

int februaryDays(const RunState &s)
{
    return RuleSupport::setting<"二月天数框">(s);
}

// Workdays after the current day up to and including the period end.
bool fillToPeriodEnd(RunState &s, bool withDayShiftRemarks)
{
    return creditDaysWithoutRows(s, Calendar::nextDate(Calendar::dateNumber(s.currentDay), februaryDays(s)),
                                 Calendar::nextDate(s.periodLast, februaryDays(s)), withDayShiftRemarks);
}

// Seconds of a half day for listed persons: from the end of the start window
// to the end of the end window (both less the late tolerance).
void creditListedDay(RunState &s, const QString &date, const QString &links)
{
    if (!s.employment.covers(Calendar::dateNumber(date)))
        return;
    DayState &d = s.day;
    PersonTally &t = s.tally();
    const qint64 morning = RuleSupport::namedHalfSeconds(s, true);
    const qint64 afternoon = RuleSupport::namedHalfSeconds(s, false);
    switch (kindOf(s, date)) {
    case Calendar::DayKind::Workday:
        t.dayShiftDays += 1.0f;
        writeEntry(s, RemarkCategory::DayShift, QStringLiteral("白班上午："), date, links, false);
        writeEntry(s, RemarkCategory::DayShift, QStringLiteral("白班下午："), date, links, false);
        if (!d.morningEndCredited)
            t.dayShiftSeconds += morning;
        if (!d.afternoonEndCredited)
            t.dayShiftSeconds += afternoon;
        break;
    case Calendar::DayKind::Weekend: {
        const double halfCap = double(s.caps.weekend) / 2.0;
        t.weekendWork += d.weekendMorningCredit + d.weekendAfternoonCredit;
        if (d.weekendMorningCredit > 0 && d.weekendAfternoonCredit > 0) {
            writeEntry(s, RemarkCategory::Weekend, QStringLiteral("周末上午："), date, links, false);
            writeEntry(s, RemarkCategory::Weekend, QStringLiteral("周末下午："), date, links, false);
        }
        d.weekendMorningCredit = 0;
        d.weekendAfternoonCredit = 0;
        if (!d.morningEndCredited)
            t.overtimeSeconds += qint64(std::min(double(morning), halfCap));
        if (!d.afternoonEndCredited)
            t.overtimeSeconds += qint64(std::min(double(afternoon), halfCap));
        break;
    }
    case Calendar::DayKind::Holiday: {
        const double halfCap = double(s.caps.holiday) / 2.0;
        t.holidayWork += d.holidayMorningCredit + d.holidayAfternoonCredit;
        if (d.holidayMorningCredit > 0 && d.holidayAfternoonCredit > 0) {
            writeEntry(s, RemarkCategory::Holiday, QStringLiteral("节日上午："), date, links, false);
            writeEntry(s, RemarkCategory::Holiday, QStringLiteral("节日下午："), date, links, false);
        }
        d.holidayMorningCredit = 0;
        d.holidayAfternoonCredit = 0;
        if (!d.morningEndCredited)
            t.overtimeSeconds += qint64(std::max(double(morning), halfCap));
        if (!d.afternoonEndCredited)
            t.overtimeSeconds += qint64(std::max(double(afternoon), halfCap));
        break;
    }
    }
}

} // namespace

bool creditDaysWithoutRows(RunState &state, int first, int stop, bool withDayShiftRemarks)
{
    if (first >= stop)
        return true; // the usual case: the row is on the current day or the next
    const QString holidays = RuleSupport::settingText<"节假日编辑框">(state);
    const QString weekends = RuleSupport::settingText<"周末编辑框">(state);
    const int february = februaryDays(state);
    // Stepping always moves forward, so comparing the numbers ends the walk
    // even when `stop` is a date the month length never reaches. A date typed
    // wrong (9999-12-31, 0000-00-00) would still make it credit thousands of
    // years day by day: such a span is counted first and then left alone.
    int dates = 0;
    for (int d = first; d < stop; d = Calendar::nextDate(d, february)) {
        if (++dates > kMaxDatesWithoutRows)
            return false;
    }
    for (int d = first; d < stop; d = Calendar::nextDate(d, february)) {
        const QString date = Calendar::dateText(d);
        state.currentDay = date;
        if (!state.employment.covers(d) || !Calendar::isWorkday(date, holidays, weekends))
            continue;
        PersonTally &tally = state.tally();
        if (state.personAllowance > 0) {
            tally.dayShiftDays += 1.0f;
            tally.workDates += date + kComma;
            if (withDayShiftRemarks) {
                writeEntry(state, RemarkCategory::DayShift, QStringLiteral("白班上午："), date,
                           state.day.dayPhotoLinks, false);
                writeEntry(state, RemarkCategory::DayShift, QStringLiteral("白班下午："), date,
                           state.day.dayPhotoLinks, false);
            }
        } else if (const int settled = ApprovalRules::settleDayWithoutRows(state, date)) {
            // The halves no approval settled are absences of their own.
            for (const int half : {1, 2}) {
                if (settled & half)
                    continue;
                tally.absenceHalfDays += 1;
                writeEntry(state, RemarkCategory::Absence,
                           half == 1 ? QStringLiteral("上午旷工：") : QStringLiteral("下午旷工："), date, QString(),
                           true);
            }
        } else {
            tally.absenceHalfDays += 2;
            writeEntry(state, RemarkCategory::Absence, QStringLiteral("全天旷工："), date, QString(), true);
        }
    }
    return true;
}

void creditNamedPersonDay(RunState &s, const QString &rowDate, DayEnd end)
{
    // When the person's rows end, the next row's date says nothing about
    // this person: the credit runs to the period end instead (the fill to
    // the period end credits that last date itself).
    const int stop = end == DayEnd::NextDate ? Calendar::dateNumber(rowDate) : s.periodLast;
    int day = Calendar::dateNumber(s.currentDay);
    if (stop < day)
        return; // the rows went back in time: the sheet is out of order
    const QString links = s.day.dayPhotoLinks;
    // A stop years away comes from a wrong date in the sheet, which the gap
    // days report: only the finished day itself is credited then.
    int span = 0;
    for (int d = day; d < stop && span <= kMaxDatesWithoutRows; d = Calendar::nextDate(d, februaryDays(s)))
        ++span;
    if (span > kMaxDatesWithoutRows) {
        creditListedDay(s, s.currentDay, links);
        return;
    }
    for (;;) {
        creditListedDay(s, s.currentDay, links);
        // The next workday before the stop date, across month ends too.
        bool found = false;
        while ((day = Calendar::nextDate(day, februaryDays(s))) < stop) {
            const QString date = Calendar::dateText(day);
            s.currentDay = date;
            if (kindOf(s, date) == Calendar::DayKind::Workday) {
                found = true;
                break;
            }
        }
        if (!found)
            return;
        s.day.morningEndCredited = false;
        s.day.afternoonEndCredited = false;
    }
}

bool flushDay(RunState &s, const QString &rowDate, DayEnd end)
{
    if (s.personAllowance <= 0) {
        const QString department = s.previousDepartment;
        const bool overnight1 = department.isEmpty() || RuleSupport::settingText<"通宵班编辑框">(s).contains(department);
        const bool overnight2 = !department.isEmpty() && RuleSupport::settingText<"通宵班编辑框1">(s).contains(department);
        if (overnight1)
            flushOvernightDay(s, rowDate, end);
        else
            flushNormalDay(s, overnight2);
    }
    if (end != DayEnd::NextDate)
        return fillToPeriodEnd(s, end == DayEnd::RunCompletion && s.personAllowance > 0);
    return true;
}
