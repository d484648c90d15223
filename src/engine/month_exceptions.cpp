/*
 * Turns the persons' calendars into the month's exception list and the late and early minute
 * totals. ExceptionRules, built from the settings, holds the day-shift windows, the two tolerances
 * and the named persons whose allowance widens each window. of() maps each calendar entry of a
 * reportable kind to a MonthException and measures late and early minutes through the band
 * helpers. It flags check-ins outside the roster dates, orders each day by kind, then merges the
 * unused approvals by person and date. minutesOf() repeats only the measuring, and leaveSpan() and
 * checkInSpan() turn an exception into what a settling approval would cover.
 */
#include "month_exceptions.h"

#include "attendance_settings.h"

#include <algorithm>

namespace {

const QString kMorning = QStringLiteral("上午");
const QString kAfternoon = QStringLiteral("下午");

QString clock(int minute)
{
    // Clamped to 0..1439 so the text is always a valid hh:mm: 600 gives "10:00", and 1500 gives
    // "23:59".
    minute = qBound(0, minute, 24 * 60 - 1);
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

bool inLateBand(const TimeWindow &window, int allowance, int tolerance, int minute)
{
    // Example: window end 510 (08:30), allowance 5, tolerance 30. Minute 520 gives late 5, inside
    // the band. Minute 515 gives 0, which is not late. Minute 550 gives 35, beyond the tolerance,
    // so it is outside the band.
    const int late = minute - allowance - window.end();
    return late > 0 && late <= tolerance;
}

bool inEarlyBand(const TimeWindow &window, int allowance, int tolerance, int minute)
{
    // Example: window start 1050 (17:30), allowance 0, tolerance 30. Minute 1040 gives early 10,
    // inside the band. Minute 1010 gives 40, which is outside it.
    const int early = window.start - allowance - minute;
    return early > 0 && early <= tolerance;
}

// The half a day-shift check-in named "上午上班" and the like belongs to.
DayHalf halfOfWhich(const QString &which)
{
    // Matched by prefix only; any other text, such as a middle-shift check-in, gives Unknown.
    if (which.startsWith(kMorning))
        return DayHalf::Morning;
    if (which.startsWith(kAfternoon))
        return DayHalf::Afternoon;
    return DayHalf::Unknown;
}

int kindOrder(ExceptionKind kind)
{
    // The sort order is the enum's declaration order.
    return int(kind);
}

// The unused approvals of the outcome, each with the person it names (by
// department, when it gives one, and the formatted name).
QList<MonthException> unusedApprovals(const QList<PersonCalendar> &persons, const ApprovalOutcome &outcome)
{
    QList<MonthException> list;
    // Verdicts are read by the same index as the entries, and the loop stops at the shorter of the
    // two lists.
    for (qsizetype i = 0; i < outcome.list.entries.size() && i < outcome.verdicts.size(); ++i) {
        if (outcome.verdicts.at(i).status != ApprovalVerdict::Status::Unused)
            continue;
        const Approval &a = outcome.list.entries.at(i);
        const QString name = formatPersonName(a.name.trimmed());
        // The first person with the formatted name wins. The department is compared only when the
        // approval gives a non-blank one.
        const auto person = std::find_if(persons.cbegin(), persons.cend(), [&](const PersonCalendar &p) {
            return p.name == name && (a.department.trimmed().isEmpty() || p.department == a.department.trimmed());
        });
        const std::optional<ApprovalTime> from = ApprovalTime::parse(a.from);
        // An approval whose person is not in the calendars, or whose start cannot be parsed, is
        // left out silently.
        if (person == persons.cend() || !from)
            continue;
        MonthException e;
        e.person = int(person - persons.cbegin());
        e.name = person->name;
        e.department = person->department;
        // The date is taken from the start of the approval, as ISO text, so the later text sort by
        // date follows calendar order.
        e.date = from->date.toString(Qt::ISODate);
        e.kind = ExceptionKind::UnusedApproval;
        e.which = a.kind;
        // The text is the kind, a full-width colon and the start; " 至 " and the end are added only
        // when an end is given.
        e.text = a.kind + QStringLiteral("：") + a.from + (a.to.isEmpty() ? QString() : QStringLiteral(" 至 ") + a.to);
        list.append(e);
    }
    return list;
}

} // namespace

ExceptionRules ExceptionRules::fromSettings(const AttendanceSettings &settings, const NamedPersons &namedPersons)
{
    ExceptionRules rules;
    rules.windows = TimeWindows::fromSettings(settings);
    // Both tolerances are used as minutes in the band tests.
    rules.lateTolerance = settings.value(QStringLiteral("迟范围"));
    rules.earlyTolerance = settings.value(QStringLiteral("早范围"));
    rules.namedPersons = namedPersons;
    return rules;
}

namespace MonthExceptions {

int minutesLate(const ExceptionRules &rules, int allowance, int minute)
{
    // The morning window is tried first, so a minute lying in both late bands is measured against
    // the morning.
    for (const TimeWindow &window : {rules.windows.morningStart, rules.windows.afternoonStart}) {
        if (inLateBand(window, allowance, rules.lateTolerance, minute))
            return minute - allowance - window.end();
    }
    return 0;
}

int minutesEarly(const ExceptionRules &rules, int allowance, int minute)
{
    for (const TimeWindow &window : {rules.windows.morningEnd, rules.windows.afternoonEnd}) {
        if (inEarlyBand(window, allowance, rules.earlyTolerance, minute))
            return window.start - allowance - minute;
    }
    return 0;
}

int minuteOf(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    // "08:50:00" splits into three parts and only the first two are read. "8:5" is accepted as
    // 485.
    if (parts.size() < 2)
        return -1;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.at(0).trimmed().toInt(&hourOk);
    const int minute = parts.at(1).trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return -1;
    return hour * 60 + minute;
}

QList<MonthException> of(const QList<PersonCalendar> &persons, const ExceptionRules &rules,
                         const ApprovalOutcome &approvals)
{
    QList<MonthException> list;
    for (int p = 0; p < persons.size(); ++p) {
        const PersonCalendar &person = persons.at(p);
        // The same allowance is applied to every window for this person.
        const int allowance = rules.namedPersons.allowanceFor(person.name);
        for (auto day = person.days.cbegin(); day != person.days.cend(); ++day) {
            QList<MonthException> ofDay;
            for (const CalendarEntry &entry : day->entries) {
                MonthException e;
                e.person = p;
                e.name = person.name;
                e.department = person.department;
                e.date = day.key();
                e.text = entry.text;
                e.photoPart = entry.photoPart;
                // Only absences, missing check-ins, late arrivals and early leaves become
                // exceptions; the default branch continues the loop, so other kinds never reach
                // the append.
                switch (entry.kind) {
                case CalendarKind::AbsenceMorning:
                    e.kind = ExceptionKind::Absence;
                    e.half = DayHalf::Morning;
                    break;
                case CalendarKind::AbsenceAfternoon:
                    e.kind = ExceptionKind::Absence;
                    e.half = DayHalf::Afternoon;
                    break;
                case CalendarKind::AbsenceFullDay:
                    e.kind = ExceptionKind::Absence;
                    e.half = DayHalf::FullDay;
                    break;
                case CalendarKind::MissingCheckIn:
                    e.kind = ExceptionKind::MissingCheckIn;
                    e.which = entry.which;
                    e.half = halfOfWhich(entry.which);
                    break;
                case CalendarKind::Late:
                case CalendarKind::EarlyLeave: {
                    const bool late = entry.kind == CalendarKind::Late;
                    e.kind = late ? ExceptionKind::Late : ExceptionKind::EarlyLeave;
                    e.time = entry.time;
                    const int minute = minuteOf(entry.time);
                    // An unreadable time leaves the minutes and the half at the MonthException
                    // defaults.
                    if (minute >= 0) {
                        e.minutes = late ? minutesLate(rules, allowance, minute) : minutesEarly(rules, allowance, minute);
                        const TimeWindows &w = rules.windows;
                        const bool morning = late ? inLateBand(w.morningStart, allowance, rules.lateTolerance, minute)
                                                  : inEarlyBand(w.morningEnd, allowance, rules.earlyTolerance, minute);
                        const bool afternoon =
                            late ? inLateBand(w.afternoonStart, allowance, rules.lateTolerance, minute)
                                 : inEarlyBand(w.afternoonEnd, allowance, rules.earlyTolerance, minute);
                        // This follows the same morning-first choice as minutesLate and
                        // minutesEarly, so the half and the minutes refer to the same window.
                        e.half = morning ? DayHalf::Morning : afternoon ? DayHalf::Afternoon : DayHalf::Unknown;
                    }
                    break;
                }
                default:
                    continue;
                }
                ofDay.append(e);
            }
            if (!person.employedOn(day.key())) {
                // Check-ins outside the roster's dates: counted as they came,
                // listed so that the clerk can check the dates.
                const bool checkedIn =
                    std::any_of(day->entries.cbegin(), day->entries.cend(), [](const CalendarEntry &c) {
                        // Any entry other than the outside-employment marker, absences and leave
                        // counts as a check-in on that day.
                        return c.kind != CalendarKind::OutsideEmployment &&
                               c.kind != CalendarKind::AbsenceMorning &&
                               c.kind != CalendarKind::AbsenceAfternoon &&
                               c.kind != CalendarKind::AbsenceFullDay &&
                               c.kind != CalendarKind::LeaveMorning && c.kind != CalendarKind::LeaveAfternoon;
                    });
                if (checkedIn) {
                    MonthException e;
                    e.person = p;
                    e.name = person.name;
                    e.department = person.department;
                    e.date = day.key();
                    // A day is labelled before joining only when a joining date exists and the day
                    // sorts earlier; every other such day is labelled after leaving.
                    const bool before = !person.employedFrom.isEmpty() && day.key() < person.employedFrom;
                    e.kind = before ? ExceptionKind::BeforeJoining : ExceptionKind::AfterLeaving;
                    e.which = before ? QStringLiteral("入职日期 ") + person.employedFrom
                                     : QStringLiteral("离职日期 ") + person.employedUntil;
                    // The description is built last because it reads the kind and the text set
                    // just above.
                    e.text = MonthExceptions::description(e);
                    ofDay.append(e);
                }
            }
            // The sort is stable, so entries of the same kind keep their calendar order.
            std::stable_sort(ofDay.begin(), ofDay.end(), [](const MonthException &a, const MonthException &b) {
                return kindOrder(a.kind) < kindOrder(b.kind);
            });
            list.append(ofDay);
        }
    }
    // Without approvals the list is already grouped by person and date, so no second sort is
    // needed.
    if (!approvals.isEmpty()) {
        list.append(unusedApprovals(persons, approvals));
        // Among the person's days, after what the day already lists.
        std::stable_sort(list.begin(), list.end(), [](const MonthException &a, const MonthException &b) {
            // The approvals are appended after all days, and the sort is stable. An approval
            // therefore falls after the exceptions already listed for the same person and date,
            // and each day's kind order is preserved.
            return a.person != b.person ? a.person < b.person : a.date < b.date;
        });
    }
    return list;
}

QList<LatenessMinutes> minutesOf(const QList<PersonCalendar> &persons, const ExceptionRules &rules)
{
    // The minutes of()'s late arrivals and early leaves carry, without
    // making the list: the grid asks for them after every run.
    QList<LatenessMinutes> totals(persons.size());
    for (int p = 0; p < persons.size(); ++p) {
        const PersonCalendar &person = persons.at(p);
        const int allowance = rules.namedPersons.allowanceFor(person.name);
        for (const CalendarDay &day : person.days) {
            for (const CalendarEntry &entry : day.entries) {
                const bool late = entry.kind == CalendarKind::Late;
                if (!late && entry.kind != CalendarKind::EarlyLeave)
                    continue;
                const int minute = minuteOf(entry.time);
                if (minute < 0)
                    continue;
                // Measured by the same functions as of(), so each total equals the sum of the
                // minutes of that person's listed exceptions.
                if (late)
                    totals[p].late += minutesLate(rules, allowance, minute);
                else
                    totals[p].early += minutesEarly(rules, allowance, minute);
            }
        }
    }
    return totals;
}

SettlementSpan leaveSpan(const MonthException &e)
{
    // A full day spans from the morning half to the afternoon half of the same date.
    switch (e.half) {
    case DayHalf::Morning:
        return {e.date + QLatin1Char(' ') + kMorning, e.date + QLatin1Char(' ') + kMorning};
    case DayHalf::Afternoon:
        return {e.date + QLatin1Char(' ') + kAfternoon, e.date + QLatin1Char(' ') + kAfternoon};
    case DayHalf::FullDay:
        return {e.date + QLatin1Char(' ') + kMorning, e.date + QLatin1Char(' ') + kAfternoon};
    case DayHalf::Unknown:
        break;
    }
    // Unknown falls through to an empty span.
    return {};
}

SettlementSpan checkInSpan(const MonthException &e, const ExceptionRules &rules)
{
    const TimeWindows &w = rules.windows;
    int minute = -1;
    // A start check-in on time at the start of its window; an end check-in
    // at the end of its window, so the half's hours run as long as they can.
    if (e.kind == ExceptionKind::MissingCheckIn) {
        // Matched by exact text, so a which with any extra characters leaves the minute at -1.
        if (e.which == QStringLiteral("上午上班"))
            minute = w.morningStart.start;
        else if (e.which == QStringLiteral("上午下班"))
            minute = w.morningEnd.end();
        else if (e.which == QStringLiteral("下午上班"))
            minute = w.afternoonStart.start;
        else if (e.which == QStringLiteral("下午下班"))
            minute = w.afternoonEnd.end();
    } else if (e.kind == ExceptionKind::Late) {
        if (e.half == DayHalf::Morning)
            minute = w.morningStart.start;
        else if (e.half == DayHalf::Afternoon)
            minute = w.afternoonStart.start;
    } else if (e.kind == ExceptionKind::EarlyLeave) {
        if (e.half == DayHalf::Morning)
            minute = w.morningEnd.end();
        else if (e.half == DayHalf::Afternoon)
            minute = w.afternoonEnd.end();
    }
    // Other kinds, and late or early exceptions with an Unknown half, yield an empty span.
    if (minute < 0)
        return {};
    // A 补卡 carries a single time, so `to` stays empty.
    return {e.date + QLatin1Char(' ') + clock(minute), QString()};
}

} // namespace MonthExceptions
