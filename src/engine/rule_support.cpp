/*
 * Provides the shared helpers the shift rules use. They cache the day kind per date and settings
 * revision, cut remark and detail entries out of texts, and choose whether a check-in's lateness
 * and early leave go to the day's staging store or to the person's tally. The takeLastEarlyLeave
 * and withdraw helpers rely on eventStore() to pick the same store that recorded the early leave.
 */
#include "rule_support.h"

#include "attendance_settings.h"
#include "calendar.h"
#include "check_in.h"
#include "run_state.h"

namespace RuleSupport {

int settingValue(const RunState &s, const char *name)
{
    return s.settings.value(QString::fromUtf8(name));
}

qint64 rowSecond(const CheckIn &in)
{
    return in.second.value_or(qint64(in.minute) * 60);
}

Calendar::DayKind dayKind(const RunState &s, const QString &date)
{
    // Asked several times for the same date on every row; the last answer
    // stands until the date or the settings change.
    // The day flush asks for the finished day while the rows are on the next
    // one, so the last two answers are kept.
    const quint64 revision = s.settings.revision();
    // A memo only answers while the settings revision it was computed under is still current.
    for (RunState::DayKindMemo &memo : s.dayKindMemo) {
        if (memo.revision == revision && memo.date == date)
            return memo.kind;
    }
    RunState::DayKindMemo &memo = s.dayKindMemo[s.dayKindMemoNext];
    // The next slot alternates between 0 and 1, so a new answer overwrites the older of the two
    // kept answers.
    s.dayKindMemoNext = 1 - s.dayKindMemoNext;
    memo.kind = Calendar::dayKind(date, settingText<"节假日编辑框">(s), settingText<"周末编辑框">(s));
    memo.date = date;
    memo.revision = revision;
    return memo.kind;
}

QString stamp(const CheckIn &in)
{
    return stamp(in, in.time);
}

QString stamp(const CheckIn &in, const QString &time)
{
    return in.date + QLatin1Char('-') + time + QLatin1Char(',');
}

void removeLastEntry(QString &text, const QString &label, const QString &terminator)
{
    const qsizetype start = text.lastIndexOf(label);
    if (start < 0)
        return;
    const qsizetype end = text.indexOf(terminator, start + label.size());
    // Without a terminator after the label, the rest of the text goes. For "早退：a,早退：b," with
    // terminator ",", the last label sits at 5 and the comma at 9, so five characters are removed
    // and "早退：a," remains.
    text.remove(start, end < 0 ? text.size() - start : end + terminator.size() - start);
}

QString takeDetailEntry(QString &detail, const QString &entry)
{
    // An empty entry matches nothing, so the detail text is left unchanged and empty links are
    // returned.
    const qsizetype start = entry.isEmpty() ? -1 : detail.indexOf(entry);
    if (start < 0)
        return QString();
    const qsizetype linksStart = start + entry.size();
    qsizetype next = detail.indexOf(QLatin1Char('#'), linksStart);
    if (next < 0)
        next = detail.size();
    const QString links = detail.mid(linksStart, next - linksStart);
    detail.remove(start, next - start);
    return links;
}

EventStore eventStore(RunState &s, const CheckIn &in)
{
    if (in.inOvernightList1)
        return {s.day.stagedLateCount, s.day.stagedEarlyLeaveCount, s.day.stagedRemarkList, s.dayStaging};
    // tally() indexes by personIndex, so a person must have been started before this is called.
    PersonTally &t = s.tally();
    return {t.lateCount, t.earlyLeaveCount, t.remarkList, s.remarks};
}

QString takeLastEarlyLeave(RunState &s, EventStore &store)
{
    static const QString earlyLeave = QStringLiteral("早退：");
    removeLastEntry(store.remarkList, earlyLeave, QStringLiteral(","));
    RemarkEntry &entry = store.texts.entry(RemarkCategory::EarlyLeave, s.personNumber);
    removeLastEntry(entry.visible, earlyLeave, QStringLiteral(",\r\n\r\n"));
    // Only the detail entry that was written last is taken out, and when none was recorded nothing
    // is removed.
    return takeDetailEntry(entry.detail, s.lastEarlyLeaveEntry);
}

qint64 namedHalfSeconds(const RunState &s, bool morning)
{
    const qint64 t = lateTolerance(s);
    if (morning)
        return (qint64(s.windows.morningEnd.end()) * 60 - (t - 1) * 60) - (qint64(s.windows.morningStart.end()) * 60 - t * 60);
    return (qint64(s.windows.afternoonEnd.end()) * 60 - t * 60)
           - (qint64(s.windows.afternoonStart.end()) * 60 - t * 60);
}

void withdrawMorningEarlyLeaveForMiddleShift(RunState &s, const CheckIn &in)
{
    DayState &d = s.day;
    if (!d.morningWithdrawalOpen || d.morningEarlyLeaveOnce != 0)
        return;
    EventStore store = eventStore(s, in);
    // The count is lowered and the texts are trimmed in the same store, so the two stay
    // consistent.
    store.earlyLeaveCount -= 1;
    takeLastEarlyLeave(s, store);
    // Closing the window makes a second credited middle shift on the same day withdraw nothing.
    d.morningWithdrawalOpen = false;
}

} // namespace RuleSupport
