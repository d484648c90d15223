/*
 * Checks each approval entry against the sheet's persons and the settings, and turns the accepted
 * ones into per-person coverage of half-days. The constructor gives every entry a verdict. It
 * refuses entries with an unknown person, department, kind or time, and entries that are reversed,
 * too long, outside the period or overlapping. Other leave or trip entries are mapped onto
 * half-day keys, and make-up check-ins are kept aside by person. Afterwards cover answers for one
 * half, settle counts a half and marks its entry Used, makeUpRows yields the make-ups as rows, and
 * outcome lists persons in the order settle first met them.
 */
#include "approval_check.h"

#include "attendance_settings.h"
#include "check_in_sheet.h"
#include "named_persons.h"
#include "run_state.h"
#include "statistics_period.h"

#include <algorithm>

namespace {

const QString kOtherDepartment = QStringLiteral("其他部门");

// Half-days as numbers: two per day, the morning first.
qint64 halfNumber(const QDate &date, bool morning)
{
    // Example: a date at Julian day J gives 2J for its morning and 2J+1 for its afternoon, so
    // neighbouring halves differ by one, even across days.
    return date.toJulianDay() * 2 + (morning ? 0 : 1);
}

// The first half a start leaves uncovered by nothing: a start up to the end
// of a half's start window still covers that half.
qint64 firstHalf(const ApprovalTime &t, const TimeWindows &w)
{
    switch (t.part) {
    case ApprovalTime::Part::WholeDay:
    case ApprovalTime::Part::Morning:
        return halfNumber(t.date, true);
    case ApprovalTime::Part::Afternoon:
        return halfNumber(t.date, false);
    case ApprovalTime::Part::Time:
        break;
    }
    // Window ends are in minutes and t.second is in seconds, hence the factor 60. Example: a
    // morning start window ending at 570 minutes lets a 09:30:00 start (34200 s) still cover the
    // morning. A start after the afternoon start window moves to the next day's morning, 2J+2.
    if (t.second <= qint64(w.morningStart.end()) * 60)
        return halfNumber(t.date, true);
    if (t.second <= qint64(w.afternoonStart.end()) * 60)
        return halfNumber(t.date, false);
    return halfNumber(t.date, true) + 2;
}

// The last half an end covers: an end from the start of a half's end window on.
qint64 lastHalf(const ApprovalTime &t, const TimeWindows &w)
{
    switch (t.part) {
    case ApprovalTime::Part::WholeDay:
    case ApprovalTime::Part::Afternoon:
        return halfNumber(t.date, false);
    case ApprovalTime::Part::Morning:
        return halfNumber(t.date, true);
    case ApprovalTime::Part::Time:
        break;
    }
    // The mirror of firstHalf: an end before the morning end window opens covers nothing of its
    // own day and gives 2J-1, the previous afternoon.
    if (t.second >= qint64(w.afternoonEnd.start) * 60)
        return halfNumber(t.date, false);
    if (t.second >= qint64(w.morningEnd.start) * 60)
        return halfNumber(t.date, true);
    return halfNumber(t.date, true) - 1;
}

// Where a moment lies for the order test: the day's start, its noon, the
// time. A morning ends just before the afternoon starts, so "下午" to "上午"
// of one day runs backwards.
qint64 order(const ApprovalTime &t, bool asEnd)
{
    // Using 86401 per day keeps a whole day's end (offset 86400) below the next day's start at
    // offset 0.
    const qint64 day = t.date.toJulianDay() * 86401;
    switch (t.part) {
    case ApprovalTime::Part::WholeDay:
        return day + (asEnd ? 86400 : 0);
    case ApprovalTime::Part::Morning:
        // A morning ends at 43199 and an afternoon starts at 43200, so a morning start with an
        // afternoon end on the same day is in order, and the reverse is not.
        return day + (asEnd ? 43199 : 0);
    case ApprovalTime::Part::Afternoon:
        return day + (asEnd ? 86400 : 43200);
    case ApprovalTime::Part::Time:
        break;
    }
    return day + t.second;
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// sheetPersons joins department and name the same way for its de-duplication, but applies it to
// unformatted names.
QString ApprovalCoverage::key(const QString &department, const QString &formattedName)
{
    return department + QLatin1Char('\n') + formattedName;
}

// The date text must be in dateText's yyyy-MM-dd form, which is the form used when m_halves is
// filled.
QString ApprovalCoverage::halfKey(const QString &date, bool morning)
{
    return date + (morning ? QStringLiteral("上") : QStringLiteral("下"));
}

ApprovalCoverage::ApprovalCoverage(const ApprovalList &list, const QList<ApprovalPerson> &persons,
                                   const AttendanceSettings &settings)
    : m_list(list)
{
    // The departments each formatted name is found in, and its written form there.
    QHash<QString, QStringList> departmentsOf;
    // A name found in several departments is listed under each of them, and m_sheetNames keeps the
    // spelling from the first person of each pair.
    for (const ApprovalPerson &p : persons) {
        const QString department = p.department.isEmpty() ? kOtherDepartment : p.department;
        const QString name = formatPersonName(p.name);
        QStringList &departments = departmentsOf[name];
        if (!departments.contains(department)) {
            departments.append(department);
            m_sheetNames.insert(key(department, name), p.name);
        }
    }
    const TimeWindows windows = TimeWindows::fromSettings(settings);
    QHash<QString, QHash<qint64, int>> taken; // person key -> half -> entry
    // There is one verdict per entry, at the same index; each starts as Unused and a refusal
    // overwrites it.
    m_verdicts.resize(m_list.entries.size());
    for (qsizetype i = 0; i < m_list.entries.size(); ++i) {
        const Approval &a = m_list.entries.at(i);
        ApprovalVerdict &verdict = m_verdicts[i];
        const auto refuse = [&verdict](const QString &reason) {
            verdict.status = ApprovalVerdict::Status::Refused;
            verdict.reason = reason;
        };
        verdict.status = ApprovalVerdict::Status::Unused;

        const QString name = formatPersonName(a.name.trimmed());
        const QStringList departments = departmentsOf.value(name);
        const QString wanted = a.department.trimmed();
        QString department;
        // Refused when nobody with that formatted name is in the sheet, or when the written
        // department is not one the name appears in.
        if (departments.isEmpty() || (!wanted.isEmpty() && !departments.contains(wanted))) {
            refuse(ApprovalVerdict::notInSheetReason());
            continue;
        }
        if (!wanted.isEmpty()) {
            department = wanted;
        } else if (departments.size() > 1) {
            refuse(QStringLiteral("此姓名在%1个部门中都有，请填写部门").arg(departments.size()));
            continue;
        } else {
            department = departments.first();
        }

        const std::optional<ApprovalKind> kind = ApprovalKinds::find(a.kind);
        if (!kind) {
            refuse(a.kind.trimmed().isEmpty() ? QStringLiteral("缺少类型")
                                              : QStringLiteral("无法识别的类型“%1”").arg(a.kind.trimmed()));
            continue;
        }
        const std::optional<ApprovalTime> from = ApprovalTime::parse(a.from);
        if (!from) {
            refuse(a.from.trimmed().isEmpty() ? QStringLiteral("缺少开始时间")
                                              : QStringLiteral("无法识别的时间“%1”").arg(a.from.trimmed()));
            continue;
        }
        const QString personKey = key(department, name);

        // Make-up check-ins skip the end-time, order, span and overlap tests and never enter the
        // half-day map.
        if (*kind == ApprovalKind::MakeUpCheckIn) {
            if (from->part != ApprovalTime::Part::Time || from->second >= 86400) {
                refuse(QStringLiteral("补卡需要具体的时刻，如“%1 12:01”").arg(dateText(from->date)));
                continue;
            }
            // Only the start date is tested against the period, because a make-up has no end.
            if (periodFit(settings, dateText(from->date)) == PeriodFit::Outside) {
                refuse(QStringLiteral("不在统计时间段内"));
                continue;
            }
            m_makeUps[personKey].append(int(i));
            continue;
        }

        std::optional<ApprovalTime> to;
        if (a.to.trimmed().isEmpty()) {
            // A half or a day alone ends where it starts.
            if (from->part == ApprovalTime::Part::Time) {
                refuse(QStringLiteral("缺少结束时间"));
                continue;
            }
            to = from;
        } else {
            to = ApprovalTime::parse(a.to);
            if (!to) {
                refuse(QStringLiteral("无法识别的时间“%1”").arg(a.to.trimmed()));
                continue;
            }
        }
        if (order(*to, true) < order(*from, false)) {
            refuse(QStringLiteral("结束时间早于开始时间"));
            continue;
        }
        // Refused only when both ends lie outside the period; an entry that reaches into it from
        // either side keeps all its halves, including those outside.
        if (periodFit(settings, dateText(from->date)) == PeriodFit::Outside
            && periodFit(settings, dateText(to->date)) == PeriodFit::Outside) {
            refuse(QStringLiteral("不在统计时间段内"));
            continue;
        }
        const qint64 first = firstHalf(*from, windows);
        const qint64 last = lastHalf(*to, windows);
        // An entry longer than a year is a typing error in a year.
        if (last - first > 2 * 400) {
            refuse(QStringLiteral("时间跨度超过一年"));
            continue;
        }
        QHash<qint64, int> &personHalves = taken[personKey];
        int overlapped = -1;
        // The first earlier entry found on any half, searching upwards from first, is the one the
        // refusal names.
        for (qint64 h = first; h <= last && overlapped < 0; ++h)
            overlapped = personHalves.value(h, -1);
        if (overlapped >= 0) {
            const int line = m_list.entries.at(overlapped).line;
            // A positive source line is given as a line number; otherwise the message gives the
            // entry's 1-based position in the list.
            refuse(line > 0 ? QStringLiteral("与第%1行的审批时间重叠").arg(line)
                            : QStringLiteral("与第%1条审批时间重叠").arg(overlapped + 1));
            continue;
        }
        QHash<QString, HalfCover> &halves = m_halves[personKey];
        // Every half of the span goes into both maps: taken by number for later overlap tests,
        // m_halves by date text for the cover lookups.
        for (qint64 h = first; h <= last; ++h) {
            personHalves.insert(h, int(i));
            const QString date = dateText(QDate::fromJulianDay(h / 2));
            halves.insert(halfKey(date, h % 2 == 0), HalfCover{int(i), *kind});
        }
    }
}

ApprovalCoverage::Cover ApprovalCoverage::cover(const QString &department, const QString &formattedName,
                                                const QString &date, bool morning, ApprovalKind *kind) const
{
    // A person with no covered halves and a half outside every accepted entry both give None.
    const auto person = m_halves.constFind(key(department, formattedName));
    if (person == m_halves.constEnd())
        return Cover::None;
    const auto half = person->constFind(halfKey(date, morning));
    if (half == person->constEnd())
        return Cover::None;
    if (kind)
        *kind = half->kind;
    // The kind is written only when the half is covered and a pointer was given.
    return ApprovalKinds::isTrip(half->kind) ? Cover::Trip : Cover::Leave;
}

void ApprovalCoverage::settle(const QString &department, const QString &formattedName, const QString &date,
                              bool morning)
{
    const QString personKey = key(department, formattedName);
    // Each call adds one half-day for the person, so calling it twice for one half counts that
    // half twice.
    const HalfCover half = m_halves.value(personKey).value(halfKey(date, morning));
    if (half.entry < 0)
        return;
    m_verdicts[half.entry].status = ApprovalVerdict::Status::Used;
    auto counts = m_counts.find(personKey);
    if (counts == m_counts.end()) {
        counts = m_counts.insert(personKey, PersonApprovals{department, formattedName, {}, 0});
        // m_personOrder records each person's first settle, and that gives outcome its order.
        m_personOrder.append(personKey);
    }
    if (ApprovalKinds::isTrip(half.kind))
        counts->tripHalfDays += 1;
    else
        counts->leaveHalfDays[ApprovalKinds::leaveIndex(half.kind)] += 1;
}

void ApprovalCoverage::use(const QString &department, const QString &formattedName, const QString &date,
                           bool morning)
{
    const HalfCover half = m_halves.value(key(department, formattedName)).value(halfKey(date, morning));
    // Marks the entry Used without adding to any count.
    if (half.entry >= 0)
        m_verdicts[half.entry].status = ApprovalVerdict::Status::Used;
}

QList<CheckInRow> ApprovalCoverage::makeUpRows(const QString &department, const QString &formattedName) const
{
    const QString personKey = key(department, formattedName);
    QList<CheckInRow> rows;
    for (int entry : m_makeUps.value(personKey)) {
        // The dereference relies on this text having parsed in the constructor, where only parsed
        // entries reach m_makeUps.
        const ApprovalTime t = *ApprovalTime::parse(m_list.entries.at(entry).from);
        CheckInRow row;
        row.name = m_sheetNames.value(personKey);
        row.department = department;
        row.date = dateText(t.date);
        // Example: second 43260 becomes 12:01:00.
        row.time = QStringLiteral("%1:%2:%3")
                       .arg(t.second / 3600, 2, 10, QLatin1Char('0'))
                       .arg(t.second / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(t.second % 60, 2, 10, QLatin1Char('0'));
        row.remark = QStringLiteral("补卡");
        // This is called before sorting, and the sort reads dateNumber and second.
        row.readDateAndTime();
        rows.append(row);
    }
    // The sort is stable, so two make-ups at the same moment keep their order from the approvals
    // list.
    std::stable_sort(rows.begin(), rows.end(), [](const CheckInRow &a, const CheckInRow &b) {
        return a.dateNumber != b.dateNumber ? a.dateNumber < b.dateNumber : a.second < b.second;
    });
    return rows;
}

void ApprovalCoverage::useMakeUps(const QString &department, const QString &formattedName)
{
    // Every make-up of the person is marked Used at once.
    for (int entry : m_makeUps.value(key(department, formattedName)))
        m_verdicts[entry].status = ApprovalVerdict::Status::Used;
}

ApprovalOutcome ApprovalCoverage::outcome() const
{
    ApprovalOutcome out;
    // The list and verdicts are copied, so the result does not depend on this object staying
    // alive.
    out.list = m_list;
    out.verdicts = m_verdicts;
    for (const QString &personKey : m_personOrder)
        out.persons.append(m_counts.value(personKey));
    return out;
}

// Returns distinct pairs of department and raw name in order of first appearance, with an empty
// department replaced by the other-department name. Names are not formatted here, so differing
// spellings give separate entries.
QList<ApprovalPerson> sheetPersons(const QList<CheckInRow> &rows)
{
    QList<ApprovalPerson> persons;
    QSet<QString> seen;
    for (const CheckInRow &row : rows) {
        const QString department = row.department.isEmpty() ? kOtherDepartment : row.department;
        const QString personKey = department + QLatin1Char('\n') + row.name;
        if (!seen.contains(personKey)) {
            seen.insert(personKey);
            persons.append({department, row.name});
        }
    }
    return persons;
}
