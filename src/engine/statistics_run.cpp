#include "statistics_run.h"

#include "approval_check.h"
#include "roster.h"
#include "attendance_settings.h"
#include "calendar.h"
#include "check_in_sheet.h"
#include "check_in_sheet_series.h"
#include "day_flush.h"
#include "holiday_fill.h"
#include "punch_log.h"
#include "rule_support.h"
#include "run_state.h"
#include "settings_fields.h"
#include "shift_rules.h"
#include "statistics_period.h"
#include "user_feedback.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <QMap>

namespace {

const QString kOtherDepartment = QStringLiteral("其他部门");

QString departmentOf(const CheckInRow &row)
{
    return row.department.isEmpty() ? kOtherDepartment : row.department;
}

} // namespace

// The roster persons of a run: how the rows' persons find them, and which
// of them the rows have named so far.
struct StatisticsRun::RosterRun
{
    QStringList tallyNames;            // per roster person: the name the run counts them under
    QStringList departments;           // per roster person
    QHash<QString, int> byKey;         // department + '\n' + tally name
    QHash<QString, QList<int>> byName; // tally name -> persons of every department
    QStringList departmentOrder;       // in roster order
    QHash<QString, QList<int>> ofDepartment;
    QList<bool> met;
};

namespace {

QString employmentRemark(const EmploymentSpan &span, int periodFirst, int periodLast)
{
    QString remark;
    if (span.first != 0 && span.first > periodFirst)
        remark += QStringLiteral("入职日期：") + Calendar::dateText(span.first) + QLatin1Char(',');
    if (span.last != 0 && span.last < periodLast)
        remark += QStringLiteral("离职日期：") + Calendar::dateText(span.last) + QLatin1Char(',');
    return remark;
}

} // namespace

struct StatisticsRun::ApprovalRun
{
    QList<ApprovalPerson> persons;
    std::unique_ptr<ApprovalCoverage> coverage;
};

TimeWindows TimeWindows::fromSettings(const AttendanceSettings &s)
{
    const auto window = [&s](const char *h1, const char *m1, const char *h2, const char *m2) {
        const int from = s.value(QString::fromUtf8(h1)) * 60 + s.value(QString::fromUtf8(m1));
        const int to = s.value(QString::fromUtf8(h2)) * 60 + s.value(QString::fromUtf8(m2));
        return TimeWindow{from, to - from};
    };
    TimeWindows w;
    w.earlyStart = window("早时1", "早分1", "早时2", "早分2");
    w.middleStart = window("中时1", "中分1", "中时2", "中分2");
    w.eveningEnd = window("晚时1", "晚分1", "晚时2", "晚分2");
    w.lateNight = window("深时1", "深分1", "深时2", "深分2");
    w.overnight = window("深深时1", "深深分1", "深深时2", "深深分2");
    w.morningStart = window("上上时1", "上上分1", "上上时2", "上上分2");
    w.morningEnd = window("上下时1", "上下分1", "上下时2", "上下分2");
    w.afternoonStart = window("下上时1", "下上分1", "下上时2", "下上分2");
    w.afternoonEnd = window("下下时1", "下下分1", "下下时2", "下下分2");
    return w;
}

OvertimeCaps OvertimeCaps::fromSettings(const AttendanceSettings &s)
{
    const int hourly = s.value(QStringLiteral("时费"));
    const auto cap = [&s, hourly](const char *fee) -> qint64 {
        // Without an hourly fee there is nothing to convert a fee into hours with.
        if (hourly == 0)
            return 0;
        return qint64(double(s.value(QString::fromUtf8(fee))) / double(hourly) * 3600.0);
    };
    return {cap("早费"), cap("中费"), cap("晚费"), cap("深夜1费"), cap("深夜2费"), cap("节费"), cap("周费")};
}

StatisticsRun::StatisticsRun(AttendanceSettings &settings, UserFeedback &feedback, const QString &dataFolder,
                             const NamedPersons &namedPersons)
    : m_settings(settings)
    , m_feedback(feedback)
    , m_namedPersons(namedPersons)
    , m_dataFolder(dataFolder)
    , m_records(dataFolder)
    , m_state(std::make_unique<RunState>(settings, feedback))
    , m_approvalRun(std::make_unique<ApprovalRun>())
{
}

void StatisticsRun::prepareRoster()
{
    m_unknownNumbers.clear();
    m_movedPersons.clear();
    m_rosterRun.reset();
    m_runRoster = m_rosterSet          ? m_roster
                  : m_storedRosterUsed ? RosterStore::load(m_dataFolder, &m_feedback)
                                       : RosterList();
    if (m_runRoster.isEmpty())
        return;
    auto r = std::make_unique<RosterRun>();
    const QList<RosterPerson> &persons = m_runRoster.persons;
    QHash<QString, int> sameName; // department + name -> how many
    for (const RosterPerson &p : persons) {
        const QString department = p.department.isEmpty() ? kOtherDepartment : p.department;
        ++sameName[department + QLatin1Char('\n') + formatPersonName(p.name)];
    }
    for (int i = 0; i < persons.size(); ++i) {
        const RosterPerson &p = persons.at(i);
        const QString department = p.department.isEmpty() ? kOtherDepartment : p.department;
        // Two persons of one name in one department are told apart by
        // their numbers, as the punch logs tell them apart.
        const bool namesake = sameName.value(department + QLatin1Char('\n') + formatPersonName(p.name)) > 1;
        const QString name = namesake && !p.number.isEmpty()
                                 ? formatPersonName(p.name + QLatin1Char('(') + p.number + QLatin1Char(')'))
                                 : formatPersonName(p.name);
        r->tallyNames.append(name);
        r->departments.append(department);
        r->byKey.insert(department + QLatin1Char('\n') + name, i);
        r->byName[name].append(i);
        if (!r->ofDepartment.contains(department))
            r->departmentOrder.append(department);
        r->ofDepartment[department].append(i);
        r->met.append(false);
    }
    m_rosterRun = std::move(r);
}

int StatisticsRun::meetRosterPerson(const QString &department, const QString &name)
{
    if (!m_rosterRun)
        return -1;
    RosterRun &r = *m_rosterRun;
    int found = r.byKey.value(department + QLatin1Char('\n') + name, -1);
    if (found < 0) {
        // A name the log set apart by its number: "张三(0012)".
        static const QRegularExpression numbered(QStringLiteral("^(.+)\\(([^()]+)\\)$"));
        const QRegularExpressionMatch m = numbered.match(name);
        if (m.hasMatch()) {
            if (const RosterPerson *p = m_runRoster.byNumber(m.captured(2)))
                found = int(p - m_runRoster.persons.constData());
        }
    }
    if (found < 0) {
        // The one person of that name, listed under another department: the
        // log's department counts, and the clerk is told.
        const QList<int> namesakes = r.byName.value(name);
        if (namesakes.size() == 1 && !r.met.at(namesakes.first())) {
            found = namesakes.first();
            m_movedPersons.append(QStringLiteral("%1（人员名单：%2，打卡记录：%3）")
                                      .arg(m_runRoster.persons.at(found).name, r.departments.at(found), department));
        }
    }
    if (found >= 0)
        r.met[found] = true;
    return found;
}

bool StatisticsRun::addAbsentRosterPersons(const QString &department)
{
    if (!m_rosterRun)
        return true;
    RunState &s = *m_state;
    RosterRun &r = *m_rosterRun;
    const QString rowName = s.personName;
    const QString rowDepartment = s.rowDepartment;
    const int rowAllowance = s.personAllowance;
    bool roomLeft = true;
    for (const int i : r.ofDepartment.value(department)) {
        if (r.met.at(i))
            continue;
        const EmploymentSpan span = RosterList::spanOf(m_runRoster.persons.at(i));
        if (!span.meets(s.periodFirst, s.periodLast)) {
            r.met[i] = true; // not employed in the period: nobody to list
            continue;
        }
        if (s.personNumber == SummaryTable::MaxPersons) {
            roomLeft = false;
            break;
        }
        s.personName = r.tallyNames.at(i);
        s.rowDepartment = department;
        s.personAllowance = m_namedPersons.allowanceFor(s.personName);
        startPerson();
        s.tally().rowRemarks.prepend(QStringLiteral("本期无签到记录,"));
        s.currentDay = Calendar::dateText(s.periodFirst);
        creditDaysWithoutRows(
            s, s.periodFirst,
            Calendar::nextDate(s.periodLast, m_settings.value(QStringLiteral("二月天数框"))));
    }
    s.personName = rowName;
    s.rowDepartment = rowDepartment;
    s.personAllowance = rowAllowance;
    return roomLeft;
}

void StatisticsRun::addAbsentRosterDepartments()
{
    if (!m_rosterRun)
        return;
    RunState &s = *m_state;
    for (const QString &department : m_rosterRun->departmentOrder) {
        const QList<int> &persons = m_rosterRun->ofDepartment.value(department);
        const bool anyLeft = std::any_of(persons.cbegin(), persons.cend(), [this, &s](int i) {
            return !m_rosterRun->met.at(i) &&
                   RosterList::spanOf(m_runRoster.persons.at(i)).meets(s.periodFirst, s.periodLast);
        });
        if (!anyLeft)
            continue;
        if (!m_records.registerDepartment(department, m_feedback))
            return;
        s.tallies.clear();
        s.previousDepartment = department;
        const bool roomLeft = addAbsentRosterPersons(department);
        if (!s.tallies.isEmpty() &&
            !m_records.flushDepartment(department, s.tallies, m_summary, m_summaryRow, m_feedback, true))
            return;
        if (!roomLeft)
            return;
    }
}

void StatisticsRun::addRosterApprovalPersons()
{
    if (!m_rosterRun)
        return;
    QList<ApprovalPerson> &persons = m_approvalRun->persons;
    QSet<QString> known;
    for (const ApprovalPerson &p : std::as_const(persons))
        known.insert(p.department + QLatin1Char('\n') + formatPersonName(p.name));
    const RunState &s = *m_state;
    for (int i = 0; i < m_runRoster.persons.size(); ++i) {
        const QString key = m_rosterRun->departments.at(i) + QLatin1Char('\n') + m_rosterRun->tallyNames.at(i);
        if (known.contains(key) || !RosterList::spanOf(m_runRoster.persons.at(i)).meets(s.periodFirst, s.periodLast))
            continue;
        known.insert(key);
        persons.append({m_rosterRun->departments.at(i), m_rosterRun->tallyNames.at(i)});
    }
}

QString StatisticsRun::rosterNote() const
{
    QString note;
    if (!m_unknownNumbers.isEmpty()) {
        constexpr qsizetype shown = 20;
        note += QStringLiteral("\n%1 个工号不在人员名单中：").arg(m_unknownNumbers.size()) +
                m_unknownNumbers.mid(0, shown).join(QStringLiteral("、")) +
                (m_unknownNumbers.size() > shown ? QStringLiteral(" 等") : QString());
    }
    if (!m_movedPersons.isEmpty())
        note += QStringLiteral("\n以下人员按打卡记录的部门统计，与人员名单的部门不同：") +
                m_movedPersons.join(QStringLiteral("、"));
    return note;
}

StatisticsRun::~StatisticsRun() = default;

void StatisticsRun::setPunchLayout(const std::optional<PunchLayout> &layout)
{
    m_punchLayout = layout ? std::make_shared<PunchLayout>(*layout) : nullptr;
}

PunchOptions StatisticsRun::punchOptions(bool mayAsk) const
{
    PunchOptions options;
    options.dataFolder = m_dataFolder;
    options.mergeSeconds = m_settings.value(mergeSecondsField());
    if (m_rosterSet || !m_runRoster.isEmpty())
        options.roster = std::make_shared<const Roster>(m_runRoster.numbers());
    options.dateOrder = m_dateOrder;
    if (m_punchLayout)
        options.layout = *m_punchLayout;
    if (mayAsk) {
        options.feedback = &m_feedback;
        options.chooser = m_layoutChooser;
    }
    return options;
}

const RemarkTexts &StatisticsRun::remarks() const
{
    return m_state->remarks;
}

QString StatisticsRun::baseCaption()
{
    return QStringLiteral("Pelvanti系统v") + QStringLiteral(PELVANTI_VERSION);
}

void StatisticsRun::advanceProgress(bool always)
{
    ++m_progress;
    m_progressShown = m_feedback.progressDue() || always;
    if (!m_progressShown)
        return;
    m_feedback.setProgress(m_progress, m_progressMaximum);
    if (!m_feedback.showsCaption())
        return;
    m_feedback.setCaption(baseCaption() + QStringLiteral(" --- [共") + QString::number(m_progressMaximum)
                          + QStringLiteral("条数据：已处理") + QString::number(m_progress) + QStringLiteral("条，剩余")
                          + QString::number(m_progressMaximum - m_progress) + QStringLiteral("条]"));
}

void StatisticsRun::startRun()
{
    m_runState = importingState();
    m_periodRefused = false;
    m_rowsLeftUncounted = false;
    m_layoutUnknown = false;
    m_mergedPunches = 0;
    m_dateOrderUnknown = false;
    m_monthNeeded = false;
    m_unreadableRefused = false;
    m_punchesOutsidePeriod = 0;
    m_punchNotes.clear();
    m_titleRowText.clear();
    m_sheetFileNames.clear();
    m_state->remarks.clear();
    m_state->dayStaging.clear();
    m_namedPersonsSeen.clear();
    m_approvalOutcome = ApprovalOutcome();
    m_runApprovals = m_approvals;
    m_approvalRun = std::make_unique<ApprovalRun>();
    m_state->approvals = nullptr;
    prepareRoster();
}

void StatisticsRun::resetResults(qint64 progressMaximum)
{
    m_progress = 0;
    m_progressMaximum = progressMaximum;
    // The window learns from the first steps that a sheet is being read.
    advanceProgress(true);
    m_summary.reset();
    m_summaryRow = 2;
    m_state->personNumber = 0;
    advanceProgress(true);
}

bool StatisticsRun::run(const QString &path)
{
    return run(QStringList{path});
}

bool StatisticsRun::run(const QStringList &paths)
{
    startRun();
    if (!m_settings.checkBeforeRun(m_feedback))
        return false;
    readApprovalPersons(paths);
    CheckInSheetSeries sheets(paths);
    sheets.setPunchOptions(punchOptions(true));
    if (!sheets.open()) {
        m_feedback.showMessage(sheets.errorTitle(), sheets.errorMessage(), MessageIcon::Error);
        return false;
    }
    resetResults(sheets.expectedRowCount());
    if (!sheets.checkHeader()) {
        m_layoutUnknown = sheets.layoutUnknown();
        m_dateOrderUnknown = sheets.dateOrderUnknown();
        m_feedback.showMessage(sheets.errorTitle(), sheets.errorMessage(), MessageIcon::Error);
        return false;
    }
    m_titleRowText = sheets.titleRowText();
    if (sheets.fileCount() > 1)
        m_sheetFileNames = sheets.fileNames();
    const bool punchLogs = sheets.readByLayout();
    if (punchLogs) {
        if (!acceptUnreadable(sheets) || !choosePunchPeriod(sheets))
            return false;
        m_progressMaximum = qMax(sheets.expectedRowCount(), m_progress);
    }
    CheckInRow row;
    int file = 0;
    bool laterFileRefused = false;
    const auto nextRow = [&]() -> const CheckInRow * {
        if (!sheets.nextRow(row))
            return nullptr;
        // The punches of several punch logs are one list, checked against
        // the period before the first was counted.
        if (row.sheetFile != file && !punchLogs) {
            file = row.sheetFile;
            // The next file is open now: its rows are known, not guessed.
            m_progressMaximum = qMax(sheets.expectedRowCount(), m_progress);
            if (!laterFileFitsPeriod(row)) {
                laterFileRefused = true;
                return nullptr;
            }
        }
        return &row;
    };
    if (!runRows(nextRow))
        return false;
    if (laterFileRefused)
        return false; // reported and dropped where it was found
    if (sheets.failed()) {
        dropResults();
        m_feedback.showMessage(sheets.errorTitle(), sheets.errorMessage(), MessageIcon::Error);
        return false;
    }
    // The rows up to the damage have been counted; their results stand, and
    // the user learns that the rest of the sheet was not read.
    m_rowsLeftUncounted = sheets.damaged();
    if (m_rowsLeftUncounted)
        m_feedback.showMessage(sheets.errorTitle(), sheets.errorMessage(), MessageIcon::Error);
    m_mergedPunches = sheets.mergedPunches();
    if (m_rosterSet || !m_runRoster.isEmpty())
        m_unknownNumbers = sheets.unknownNumbers();
    completeRun();
    return true;
}

bool StatisticsRun::run(std::span<const CheckInRow> rows)
{
    startRun();
    if (!m_settings.checkBeforeRun(m_feedback))
        return false;
    if (!rows.empty())
        takeStoredApprovals(rows.front().date);
    if (!m_runApprovals.isEmpty()) {
        QList<CheckInRow> named;
        for (const CheckInRow &row : rows)
            named.append(row);
        m_approvalRun->persons = sheetPersons(named);
    }
    // The sheet's used range would hold the three title rows as well.
    resetResults(qint64(rows.size()) + 3);
    std::size_t next = 0;
    CheckInRow typed; // a row made by hand, with its numbers worked out
    const auto nextRow = [&rows, &next, &typed]() -> const CheckInRow * {
        if (next == rows.size())
            return nullptr;
        const CheckInRow &row = rows[next++];
        if (row.dateAndTimeRead)
            return &row;
        typed = row;
        typed.readDateAndTime();
        return &typed;
    };
    if (!runRows(nextRow))
        return false;
    completeRun();
    return true;
}

bool StatisticsRun::runRows(const std::function<const CheckInRow *()> &nextRow)
{
    m_state->caps = OvertimeCaps::fromSettings(m_settings);
    m_unwalkedDatesReported = false;
    m_personsOverLimit = false;
    bool firstRow = true;
    std::function<const CheckInRow *()> next = nextRow;
    while (const CheckInRow *row = next()) {
        if (firstRow && !checkPeriod(*row))
            return false;
        if (firstRow && !fixPeriod(*row))
            return false;
        if (firstRow && !m_runApprovals.isEmpty()) {
            // The roster's persons without check-ins may be on leave too.
            addRosterApprovalPersons();
            // Checked once the period is settled: entries outside it are refused.
            m_approvalRun->coverage =
                std::make_unique<ApprovalCoverage>(m_runApprovals, m_approvalRun->persons, m_settings);
            m_state->approvals = m_approvalRun->coverage.get();
            next = withMakeUpRows(nextRow, *row);
            // The first row may itself come after a 补卡 of its person.
            row = next();
        }
        firstRow = false;
        const bool goOn = processRow(*row);
        m_previousRowNumber = row->sheetRow;
        m_previousRowFile = row->sheetFile;
        m_previousRowDate = row->date;
        m_previousRowDateNumber = row->dateNumber;
        if (!goOn) {
            if (m_personsOverLimit) {
                refuseTooManyPersons(next, *row);
                return false;
            }
            break;
        }
        advanceProgress();
        if (m_progressShown)
            m_feedback.keepResponsive();
    }
    return true;
}

// The summary table has room for a fixed number of persons. A sheet with
// more is found out while it is read: the run stops at the first person past
// the limit, counts the persons of the remaining rows for the message, and
// removes every record file it wrote, so that a refused sheet leaves nothing
// behind. (The output folder was emptied for this run when its first row was
// read, so nothing of an earlier run is lost either.)
void StatisticsRun::refuseTooManyPersons(const std::function<const CheckInRow *()> &nextRow,
                                         const CheckInRow &firstRefused)
{
    int persons = SummaryTable::MaxPersons + 1;
    QString lastName = formatPersonName(firstRefused.name);
    QString lastDepartment = departmentOf(firstRefused);
    while (const CheckInRow *row = nextRow()) {
        const QString name = formatPersonName(row->name);
        const QString department = departmentOf(*row);
        if (name != lastName || department != lastDepartment)
            ++persons;
        lastName = name;
        lastDepartment = department;
    }
    dropResults();
    m_feedback.showMessage(QStringLiteral("错误"),
                           QStringLiteral("签到表人数超过上限：一次最多统计%1人，本表有%2人。请按部门拆分签到表后分别导入！")
                               .arg(SummaryTable::MaxPersons)
                               .arg(persons),
                           MessageIcon::Error);
}

void StatisticsRun::dropResults()
{
    if (!m_records.folder().isEmpty())
        QDir(m_records.folder()).removeRecursively();
    m_summary.reset();
}

bool StatisticsRun::acceptUnreadable(const CheckInSheetSeries &sheets)
{
    const QList<PunchLog::Unreadable> &rows = sheets.unreadableRows();
    QStringList notes;
    if (!rows.isEmpty()) {
        const QString list = PunchLog::unreadableList(rows);
        if (!m_skipUnreadable &&
            !m_feedback.askQuestion(QStringLiteral("无法读取的打卡记录"),
                                    QStringLiteral("以下%1行的人员、日期或时间无法读取，不能统计：\n%2\n"
                                                   "是否不计这些行继续导入？（选“取消”则不导入）")
                                        .arg(rows.size())
                                        .arg(list))) {
            m_unreadableRefused = true;
            return false;
        }
        notes.append(QStringLiteral("无法读取、未统计的行：%1行。\n%2").arg(rows.size()).arg(list));
    }
    if (!sheets.footers().isEmpty())
        notes.append(QStringLiteral("表尾的合计行未作为打卡统计：%1。")
                         .arg(sheets.footers().join(QStringLiteral("；"))));
    m_punchNotes = notes.join(QLatin1Char('\n'));
    return true;
}

bool StatisticsRun::choosePunchPeriod(CheckInSheetSeries &sheets)
{
    const QMap<int, int> days = sheets.punchesByDate();
    if (days.isEmpty())
        return true;
    const auto dateText = [](int n) { return Calendar::dateText(n); };
    QMap<int, int> months; // YYYYMM -> punches
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        months[it.key() / 100] += it.value();
    const auto monthText = [](int yyyymm) {
        return QStringLiteral("%1-%2")
            .arg(yyyymm / 100, 4, 10, QLatin1Char('0'))
            .arg(yyyymm % 100, 2, 10, QLatin1Char('0'));
    };
    QStringList found;
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        found.append(QStringLiteral("%1（%2条）").arg(monthText(it.key())).arg(it.value()));
    const auto dateNumber = [](const QDate &d) { return d.year() * 10000 + d.month() * 100 + d.day(); };

    PeriodDates chosen;
    if (!m_month.isEmpty()) {
        const QDate first = QDate::fromString(m_month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (!first.isValid() || !months.contains(first.year() * 100 + first.month())) {
            m_periodRefused = true;
            m_feedback.showMessage(
                periodMismatchTitle(),
                QStringLiteral("打卡记录中没有 %1 的打卡，本次导入未统计任何数据。记录中的月份：%2")
                    .arg(m_month, found.join(QStringLiteral("、"))),
                MessageIcon::Warning);
            return false;
        }
        const SheetPeriod period =
            proposeSheetPeriod(first.toString(QStringLiteral("yyyy-MM-dd")), m_titleRowText);
        applySheetPeriod(m_settings, period);
        chosen = {dateNumber(period.first), dateNumber(period.last)};
    } else if (m_periodPolicy == PeriodPolicy::FromSheet) {
        const SheetPeriod period = proposeSheetPeriod(dateText(days.firstKey()), m_titleRowText);
        if (period.isValid() && dateNumber(period.last) >= days.lastKey())
            return true; // one period, as the sheet's first date gives it
        m_periodRefused = true;
        m_monthNeeded = true;
        m_feedback.showMessage(
            periodMismatchTitle(),
            QStringLiteral("打卡记录含有多个月份的打卡（如终端中保存的全部记录），本次导入未统计任何数据。"
                           "请选择要统计的月份。记录中的月份：%1")
                .arg(found.join(QStringLiteral("、"))),
            MessageIcon::Warning);
        return false;
    } else {
        // The instances of the period set that hold punches (a terminal that
        // kept more than a year of punches holds the period twice).
        QMap<std::pair<int, int>, int> instances;
        int inside = 0;
        int total = 0;
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            total += it.value();
            if (periodFit(m_settings, dateText(it.key())) != PeriodFit::Inside)
                continue;
            const PeriodDates period = periodDatesAround(m_settings, dateText(it.key()));
            instances[{period.first, period.last}] += it.value();
            inside += it.value();
        }
        if (instances.size() == 1 &&
            (inside == total ||
             sheets.punchesWithin(instances.firstKey().first, instances.firstKey().second) == total))
            return true;
        if (instances.isEmpty() && months.size() == 1)
            return true; // the sheet's own month: the period question follows
        if (m_periodPolicy == PeriodPolicy::Refuse) {
            if (instances.size() != 1) {
                m_periodRefused = true;
                m_monthNeeded = true;
                m_feedback.showMessage(
                    periodMismatchTitle(),
                    QStringLiteral("打卡记录含有多个月份的打卡（如终端中保存的全部记录），其中%1。"
                                   "本次导入未统计任何数据。记录中的月份：%2")
                        .arg(instances.isEmpty() ? QStringLiteral("没有统计时间段内的打卡")
                                                 : QStringLiteral("统计时间段出现在多个年份"),
                             found.join(QStringLiteral("、"))),
                    MessageIcon::Warning);
                return false;
            }
            chosen = {instances.firstKey().first, instances.firstKey().second};
        } else {
            QStringList buttons;
            if (instances.size() == 1)
                buttons.append(
                    QStringLiteral("统计时间段 %1 至 %2（%3条）")
                        .arg(dateText(instances.firstKey().first), dateText(instances.firstKey().second))
                        .arg(instances.first()));
            const int periodButtons = int(buttons.size());
            for (auto it = months.cbegin(); it != months.cend(); ++it)
                buttons.append(QStringLiteral("%1年%2月（%3条）")
                                   .arg(it.key() / 100)
                                   .arg(it.key() % 100, 2, 10, QLatin1Char('0'))
                                   .arg(it.value()));
            buttons.append(QStringLiteral("取消"));
            const int choice = m_feedback.askChoice(
                periodMismatchTitle(),
                QStringLiteral("打卡记录含有多个月份的打卡（如终端中保存的全部记录）。请选择要统计的时间段，"
                               "其余的打卡不统计："),
                buttons);
            if (choice < 0 || choice >= buttons.size() - 1) {
                m_periodRefused = true;
                return false;
            }
            if (choice < periodButtons) {
                chosen = {instances.firstKey().first, instances.firstKey().second};
            } else {
                const int month = std::next(months.cbegin(), choice - periodButtons).key();
                const SheetPeriod period = proposeSheetPeriod(dateText(month * 100 + 1), m_titleRowText);
                applySheetPeriod(m_settings, period);
                chosen = {dateNumber(period.first), dateNumber(period.last)};
            }
        }
    }
    m_punchesOutsidePeriod = sheets.keepPunchesWithin(chosen.first, chosen.last);
    return true;
}

// A sheet counted against another month's period gets every day from the
// period start to its first date as absences, so its first date is checked
// before anything is counted or written.
bool StatisticsRun::checkPeriod(const CheckInRow &first)
{
    if (m_periodPolicy == PeriodPolicy::FromSheet) {
        if (takePeriodFromSheet(m_settings, first.date, m_titleRowText))
            return true;
        m_feedback.showMessage(QStringLiteral("格式错误"),
                               QStringLiteral("签到表%1的日期“%2”无法识别，不能按签到表的月份统计。")
                                   .arg(rowPlace(first.sheetFile, first.sheetRow), first.date),
                               MessageIcon::Error);
        return false;
    }
    // A date that is no date cannot be placed; the run reports such dates
    // itself where it walks over them.
    if (periodFit(m_settings, first.date) != PeriodFit::Outside)
        return true;
    const SheetPeriod proposal = proposeSheetPeriod(first.date, m_titleRowText);
    const QString text = periodMismatchText(m_settings, proposal);
    if (m_periodPolicy == PeriodPolicy::Ask && m_feedback.askYesNo(periodMismatchTitle(), text)) {
        applySheetPeriod(m_settings, proposal);
        return true;
    }
    if (m_periodPolicy == PeriodPolicy::Refuse)
        m_feedback.showMessage(periodMismatchTitle(), text, MessageIcon::Warning);
    m_periodRefused = true;
    return false;
}

// The files after the first are not asked about: the period was settled by
// the first one, whose rows are already counted. A file of another month
// among them is a wrong file, and counting it would fill its persons' days
// with absences.
bool StatisticsRun::laterFileFitsPeriod(const CheckInRow &first)
{
    // The period is fixed in dates by now, years included. A date that is
    // no date cannot be placed; the run reports such dates where it walks
    // over them.
    const RunState &s = *m_state;
    if (!sheetDate(first.date).isValid() || (first.dateNumber >= s.periodFirst && first.dateNumber <= s.periodLast))
        return true;
    dropResults();
    const QString period = Calendar::dateText(s.periodFirst) + QStringLiteral(" 至 ") + Calendar::dateText(s.periodLast);
    m_feedback.showMessage(periodMismatchTitle(),
                           QStringLiteral("签到表“%1”（第%2个，共%3个）的日期（%4）不在统计时间段（%5）内，"
                                          "本次导入未统计任何数据。请检查是否选错了文件！")
                               .arg(m_sheetFileNames.value(first.sheetFile), QString::number(first.sheetFile + 1),
                                    QString::number(m_sheetFileNames.size()), first.date, period),
                           MessageIcon::Warning);
    return false;
}

QString StatisticsRun::rowPlace(int sheetFile, int sheetRow) const
{
    const QString row = QStringLiteral("第%1行").arg(sheetRow);
    if (m_sheetFileNames.size() < 2)
        return row;
    return QStringLiteral("“%1”").arg(m_sheetFileNames.value(sheetFile)) + row;
}

// The period's years come from the first row, once: a period across a year
// end (12-16 to 01-15) then keeps its January days whichever row is read.
bool StatisticsRun::fixPeriod(const CheckInRow &first)
{
    const PeriodDates period = periodDatesAround(m_settings, first.date);
    m_state->periodFirst = period.first;
    m_state->periodLast = period.last;
    m_records.setPeriod(period.first, period.last);
    if (!m_officialHolidays)
        return true;
    const auto date = [](int n) { return QDate(n / 10000, n / 100 % 100, n % 100); };
    int unknownYear = 0;
    if (applyOfficialHolidays(m_settings, date(period.first), date(period.last), *m_officialHolidays, &unknownYear))
        return true;
    m_feedback.showMessage(unknownHolidayYearTitle(),
                           unknownYear ? unknownHolidayYearText(unknownYear)
                                       : QStringLiteral("签到表统计时间段设置不正确：请检查修改！"),
                           MessageIcon::Error);
    return false;
}

void StatisticsRun::startPerson()
{
    RunState &s = *m_state;
    PersonTally tally;
    tally.name = s.personName;
    s.tallies.append(tally);
    s.day = DayState();
    s.person = PersonRunState();
    s.personIndex = int(s.tallies.size());
    ++s.personNumber;
    if (m_namedPersons.contains(s.personName))
        m_namedPersonsSeen.insert(s.personName);
    s.remarks.ensurePersons(s.personNumber);
    const int rosterPerson = meetRosterPerson(s.rowDepartment, s.personName);
    s.employment =
        rosterPerson >= 0 ? RosterList::spanOf(m_runRoster.persons.at(rosterPerson)) : EmploymentSpan();
    s.tally().rowRemarks = employmentRemark(s.employment, s.periodFirst, s.periodLast);
}

bool StatisticsRun::processRow(const CheckInRow &row)
{
    RunState &s = *m_state;
    const QString comma = QStringLiteral("，");

    // Rows come person by person; the name is formatted once per person.
    if (row.name != m_lastRawName || m_lastRawName.isNull()) {
        m_lastRawName = row.name;
        m_lastFormattedName = formatPersonName(row.name);
        m_lastAllowance = m_namedPersons.allowanceFor(m_lastFormattedName);
    }
    s.personName = m_lastFormattedName;
    const QString department = departmentOf(row);
    s.rowDepartment = department;

    const bool personOrDepartmentChanged = s.previousDepartment != department || s.tallies.isEmpty()
                                           || s.tallies.constLast().name != s.personName;
    if (personOrDepartmentChanged && s.personNumber == SummaryTable::MaxPersons) {
        m_personsOverLimit = true;
        return false;
    }
    const bool groupChanged = s.currentDay != row.date || personOrDepartmentChanged;
    if (groupChanged) {
        s.day.dayPhotoLinks += s.pendingPhotoLinks;
        s.day.afternoonPhotoLinks += s.pendingPhotoLinks;
        s.person.shiftPhotoLinks += s.pendingPhotoLinks;
        s.pendingPhotoLinks.clear();
    }
    for (const QString &link : row.photoLinks) {
        if (!link.isEmpty())
            s.pendingPhotoLinks += QLatin1Char('*') + link + QLatin1Char('@') + row.date + QLatin1Char('-') + row.time;
    }

    // The folder is made for the first row and looked at again whenever the
    // department changes, which is when its files are written; a stat call on
    // every row would only cost time.
    if (personOrDepartmentChanged && s.previousDepartment != department) {
        m_records.prepareFolder(row.date, m_feedback);
        if (!m_records.registerDepartment(department, m_feedback))
            return false;
    }

    // Close the day that this row ends, while the state still describes it.
    if (groupChanged && !s.tallies.isEmpty()) {
        const DayEnd end = personOrDepartmentChanged ? DayEnd::PersonChange : DayEnd::NextDate;
        if (s.personAllowance > 0)
            creditNamedPersonDay(s, row.date, end);
        if (s.day.dayPending && !flushDay(s, row.date, end))
            reportUnwalkedDates(m_previousRowFile, m_previousRowNumber, m_previousRowDate);
    }

    if (s.previousDepartment.isEmpty()) {
        s.previousDepartment = department;
    } else if (s.previousDepartment != department) {
        if (!addAbsentRosterPersons(s.previousDepartment)) {
            m_personsOverLimit = true;
            return false;
        }
        if (!m_records.flushDepartment(s.previousDepartment, s.tallies, m_summary, m_summaryRow, m_feedback)) {
            m_departmentFlushFailed = true;
            return false;
        }
        s.tallies.clear();
        s.day = DayState();
        s.person = PersonRunState();
        s.currentDay = Calendar::dateText(s.periodFirst);
        s.gapIncludesCurrentDay = true;
    }
    s.previousDepartment = department;

    if (s.tallies.isEmpty() || s.tallies.constLast().name != s.personName) {
        startPerson();
        s.currentDay = Calendar::dateText(s.periodFirst);
        s.gapIncludesCurrentDay = true;
    }

    if (!row.remark.isEmpty())
        s.tally().rowRemarks += row.date + QLatin1Char('-') + row.time + QStringLiteral("：") + row.remark + QLatin1Char(',');

    // The windows follow the settings as they stand at each row; rebuilding
    // them only matters when a field changed.
    if (m_windowsRevision != m_settings.revision() || !m_windowsBuilt) {
        s.windows = TimeWindows::fromSettings(m_settings);
        m_windowsRevision = m_settings.revision();
        m_windowsBuilt = true;
    }

    if (s.currentDay != row.date) {
        s.day = DayState();
        ++s.person.boundaryAge;
    }

    s.personAllowance = m_lastAllowance;

    if (!fillDaysWithoutRows(row))
        reportUnwalkedDates(row.sheetFile, row.sheetRow, row.date);

    CheckIn checkIn{row.minute, row.date, row.time, department,
                    row.hasSeconds ? std::optional<qint64>(row.second) : std::nullopt};
    markOvernightLists(checkIn);
    applyShiftRules(s, checkIn);

    if (!checkIn.inOvernightList1 && s.day.workDatePending) {
        s.tally().workDates += row.date + comma;
        s.day.workDatePending = false;
    }
    s.currentDay = row.date;
    return true;
}

// Whether the row's department is named in the two overnight lists; rows
// come department by department, so the answer is kept until the department
// or the settings change.
void StatisticsRun::markOvernightLists(CheckIn &checkIn)
{
    if (m_overnightListsRevision != m_settings.revision() || m_overnightListsDepartment != checkIn.department) {
        m_overnightListsDepartment = checkIn.department;
        m_overnightListsRevision = m_settings.revision();
        m_inOvernightList1 = m_settings.text(QStringLiteral("通宵班编辑框")).contains(checkIn.department);
        m_inOvernightList2 = m_settings.text(QStringLiteral("通宵班编辑框1")).contains(checkIn.department);
    }
    checkIn.inOvernightList1 = m_inOvernightList1;
    checkIn.inOvernightList2 = m_inOvernightList2;
}

// Workdays between the current day and the row's date have no rows.
bool StatisticsRun::fillDaysWithoutRows(const CheckInRow &row)
{
    RunState &s = *m_state;
    if (!s.gapIncludesCurrentDay && s.currentDay == row.date)
        return true; // another row of the same day: nothing between them
    // The current day is mostly the previous row's date, whose number is known.
    const int current = s.currentDay == m_previousRowDate ? m_previousRowDateNumber : Calendar::dateNumber(s.currentDay);
    const int first =
        s.gapIncludesCurrentDay ? current : Calendar::nextDate(current, m_settings.value(QStringLiteral("二月天数框")));
    s.gapIncludesCurrentDay = false;
    return creditDaysWithoutRows(s, first, row.dateNumber);
}

// A wrong date (a typo in the year, a date in another form) would have the
// days without rows walked over years. The walk is refused and the user told
// once per run; the rows themselves are still counted. The date named is the
// row's when the walk led up to it, the previous row's when it led away.
void StatisticsRun::reportUnwalkedDates(int sheetFile, int sheetRow, const QString &date)
{
    if (m_unwalkedDatesReported)
        return;
    m_unwalkedDatesReported = true;
    m_feedback.showMessage(QStringLiteral("格式错误"),
                           QStringLiteral("签到表日期有误：%1的日期“%2”与前面的日期或统计时间段相隔一年以上，"
                                          "其间的日期未计缺勤。请检查签到表的日期！")
                               .arg(rowPlace(sheetFile, sheetRow), date),
                           MessageIcon::Error);
}

void StatisticsRun::completeRun()
{
    RunState &s = *m_state;
    // After a department's files failed to be written the loop stopped on that
    // department; it is closed once, not a second time here.
    if (!s.tallies.isEmpty() && !m_departmentFlushFailed) {
        if (s.personAllowance > 0)
            creditNamedPersonDay(s, s.currentDay, DayEnd::RunCompletion);
        if (s.day.dayPending && !flushDay(s, s.currentDay, DayEnd::RunCompletion))
            reportUnwalkedDates(m_previousRowFile, m_previousRowNumber, m_previousRowDate);
        addAbsentRosterPersons(s.previousDepartment);
        if (m_records.flushDepartment(s.previousDepartment, s.tallies, m_summary, m_summaryRow, m_feedback,
                                      true))
            addAbsentRosterDepartments();
    }
    m_summary.setFramedRows(m_summaryRow - 2);
    advanceProgress();
    m_feedback.setCaption(baseCaption());
    QString success = QStringLiteral("签到数据导入成功！");
    if (m_mergedPunches > 0)
        success += QStringLiteral("\n同一人%1秒内的重复打卡已合并：%2条。")
                       .arg(m_settings.value(mergeSecondsField()))
                       .arg(m_mergedPunches);
    success += rosterNote();
    if (m_punchesOutsidePeriod > 0)
        success += QStringLiteral("\n统计时间段以外的打卡未统计：%1条。").arg(m_punchesOutsidePeriod);
    if (!m_punchNotes.isEmpty())
        success += QLatin1Char('\n') + m_punchNotes;
    m_feedback.showMessage(QStringLiteral("成功"), success, MessageIcon::Information);
    m_feedback.setProgress(0, m_progressMaximum);
    m_editBound = m_summaryRow;
    m_runState = finishedState();
    if (m_approvalRun->coverage)
        m_approvalOutcome = m_approvalRun->coverage->outcome();
    reportRefusedApprovals();
    reportUnmatchedNamedPersons();
}

void StatisticsRun::takeStoredApprovals(const QString &firstDate)
{
    if (!m_runApprovals.isEmpty() || !m_storedApprovalsUsed || m_dataFolder.isEmpty())
        return;
    std::optional<ApprovalList> stored = ApprovalStore::load(m_dataFolder, Calendar::monthLabel(firstDate), m_feedback);
    if (stored)
        m_runApprovals = std::move(*stored);
}

void StatisticsRun::readApprovalPersons(const QStringList &paths)
{
    if (m_runApprovals.isEmpty() && !m_storedApprovalsUsed)
        return;
    // Nothing kept for any month: the sheet need not be read twice to find its month.
    if (m_runApprovals.isEmpty() && (m_dataFolder.isEmpty() || !ApprovalStore::anyKept(m_dataFolder)))
        return;
    // A sheet that cannot be read is reported by the run itself.
    CheckInSheetSeries sheet(paths);
    sheet.setPunchOptions(punchOptions(false));
    if (!sheet.open() || !sheet.checkHeader())
        return;
    CheckInRow row;
    QList<CheckInRow> rows;
    while (sheet.nextRow(row)) {
        if (rows.isEmpty()) {
            takeStoredApprovals(row.date);
            if (m_runApprovals.isEmpty())
                return; // the month has none: the sheet need not be read twice
        }
        CheckInRow person;
        person.name = row.name;
        person.department = row.department;
        rows.append(person);
    }
    m_approvalRun->persons = sheetPersons(rows);
}

// The 补卡 rows of a person go among that person's rows by date and time, so
// that every rule sees them as check-ins of the sheet. A person's rows are
// recognised as the run recognises them; rows of a person met again later
// get no second set.
std::function<const CheckInRow *()> StatisticsRun::withMakeUpRows(const std::function<const CheckInRow *()> &nextRow,
                                                                  const CheckInRow &first)
{
    struct Merge
    {
        std::function<const CheckInRow *()> source;
        ApprovalCoverage *coverage = nullptr;
        std::optional<CheckInRow> held; // the sheet's next row, not yet handed out
        bool sourceDone = false;
        QString personKey;
        QSet<QString> personsStarted;
        QList<CheckInRow> makeUps; // of the current person, in order
        CheckInRow handed;
    };
    auto merge = std::make_shared<Merge>();
    merge->source = nextRow;
    merge->coverage = m_approvalRun->coverage.get();
    // The row already taken for the period check comes first.
    merge->held = first;
    return [merge]() -> const CheckInRow * {
        Merge &m = *merge;
        if (!m.held && !m.sourceDone) {
            if (const CheckInRow *row = m.source())
                m.held = *row;
            else
                m.sourceDone = true;
        }
        if (m.held) {
            const QString department = departmentOf(*m.held);
            const QString name = formatPersonName(m.held->name);
            const QString personKey = department + QLatin1Char('\n') + name;
            if (personKey != m.personKey) {
                if (!m.makeUps.isEmpty()) {
                    m.handed = m.makeUps.takeFirst();
                    m.handed.sheetRow = m.held->sheetRow;
                    return &m.handed;
                }
                m.personKey = personKey;
                if (!m.personsStarted.contains(personKey)) {
                    m.personsStarted.insert(personKey);
                    m.makeUps = m.coverage->makeUpRows(department, name);
                    m.coverage->useMakeUps(department, name);
                }
            }
            if (!m.makeUps.isEmpty()) {
                const CheckInRow &first = m.makeUps.constFirst();
                const bool earlier = first.dateNumber != m.held->dateNumber ? first.dateNumber < m.held->dateNumber
                                                                            : first.second < m.held->second;
                if (earlier) {
                    m.handed = m.makeUps.takeFirst();
                    m.handed.sheetRow = m.held->sheetRow;
                    return &m.handed;
                }
            }
            m.handed = std::move(*m.held);
            m.held.reset();
            return &m.handed;
        }
        if (m.makeUps.isEmpty())
            return nullptr;
        m.handed = m.makeUps.takeFirst();
        return &m.handed;
    };
}

void StatisticsRun::reportRefusedApprovals()
{
    const QString refused = m_approvalOutcome.refusedText();
    // The month's list serves every sheet of the month: entries of persons
    // this sheet does not have are another sheet's, said once and kept.
    const int elsewhere = m_approvalOutcome.notInSheetCount();
    if (refused.isEmpty() && elsewhere == 0)
        return;
    QStringList parts;
    if (!refused.isEmpty())
        parts.append(QStringLiteral("以下审批记录未采用，其余的已计入：\n") + refused);
    if (elsewhere > 0)
        parts.append(QStringLiteral("%1 条审批的人员不在本表中\n这些审批记录已保留，导入其所属的签到表时计入。").arg(elsewhere));
    m_feedback.showMessage(QStringLiteral("审批记录提示"), parts.join(QLatin1Char('\n')), MessageIcon::Warning);
}

// A listed name that no person of the sheet carries is most often a typing
// error or another spelling; the person it meant got no allowance.
void StatisticsRun::reportUnmatchedNamedPersons()
{
    const QStringList missing = m_namedPersons.namesMissingFrom(m_namedPersonsSeen);
    if (missing.isEmpty())
        return;
    constexpr qsizetype shownNames = 20;
    QString names = missing.mid(0, shownNames).join(QStringLiteral("、"));
    if (missing.size() > shownNames)
        names += QStringLiteral(" 等%1人").arg(missing.size());
    m_feedback.showMessage(QStringLiteral("名单提示"),
                           QStringLiteral("指定人员名单中的以下姓名在签到表中没有找到，未按指定人员统计：%1。"
                                          "请检查姓名是否与签到表中的一致！")
                               .arg(names),
                           MessageIcon::Information);
}
