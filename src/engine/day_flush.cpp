#include "day_flush.h"

#include "attendance_settings.h"
#include "calendar.h"
#include "run_state.h"

void creditDaysWithoutRows(RunState &state, int first, int stop)
{
    const QString holidays = state.settings.text(QStringLiteral("节假日编辑框"));
    const QString weekends = state.settings.text(QStringLiteral("周末编辑框"));
    const int monthLength = state.settings.monthLength();
    const QString comma = QStringLiteral("，");
    // Stepping always moves forward, so comparing the numbers ends the walk
    // even when `stop` is a date the month length never reaches.
    for (int d = first; d < stop; d = Calendar::nextDate(d, monthLength)) {
        const QString date = Calendar::dateText(d);
        state.currentDay = date;
        if (!Calendar::isWorkday(date, holidays, weekends))
            continue;
        PersonTally &tally = state.tally();
        if (state.personAllowance > 0) {
            tally.dayShiftDays += 1.0f;
            tally.workDates += date + comma;
        } else {
            const QString label = QStringLiteral("全天旷工：") + date + comma;
            tally.absenceHalfDays += 2;
            tally.remarkList += label;
            state.remarks.append(RemarkCategory::Absence, state.personNumber,
                                 label + QStringLiteral("\r\n\r\n"), QLatin1Char('#') + label);
        }
    }
}

void creditNamedPersonDay(RunState &state, const QString &rowDate)
{
    Q_UNUSED(state)
    Q_UNUSED(rowDate)
}

void flushDay(RunState &state, const QString &rowDate, bool personOrDepartmentEnds)
{
    if (personOrDepartmentEnds)
        fillToPeriodEnd(state, rowDate);
}

void fillToPeriodEnd(RunState &state, const QString &rowDate)
{
    const QString end = Calendar::periodDate(rowDate, state.settings.text(QStringLiteral("签月2")),
                                             state.settings.text(QStringLiteral("签日2")));
    const int monthLength = state.settings.monthLength();
    creditDaysWithoutRows(state, Calendar::nextDate(Calendar::dateNumber(state.currentDay), monthLength),
                          Calendar::dateNumber(end) + 1);
}
