// One import-and-compute pass over a check-in sheet: walks the rows in sheet
// order, detects department, person and date changes, offers every row to the
// shift rules, evaluates finished days, writes each finished department's
// record files and fills the summary table.
#pragma once

#include "approvals.h"
#include "named_persons.h"
#include "punch_time.h"
#include "record_files.h"
#include "remark_texts.h"
#include "roster.h"
#include "summary_table.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class AttendanceSettings;
class OfficialHolidays;
struct CheckIn;
struct CheckInRow;
struct RunState;
class UserFeedback;
class PunchLayoutChooser;
class CheckInSheetSeries;
struct PunchLayout;
struct PunchOptions;

class StatisticsRun
{
public:
    // The run reads `settings` as they stand at each row; it changes them
    // only to take the period from the sheet (see PeriodPolicy).
    StatisticsRun(AttendanceSettings &settings, UserFeedback &feedback, const QString &dataFolder,
                  const NamedPersons &namedPersons = NamedPersons());
    ~StatisticsRun();

    // What happens before the first row is counted, when its date lies
    // outside the statistics period: Ask the user (Yes takes the sheet's
    // period and weekend days, No ends the run), Refuse with the same text as
    // a message, or take the period and weekend days from the sheet in every
    // case (FromSheet). Either way a refused run writes nothing.
    enum class PeriodPolicy { Ask, Refuse, FromSheet };
    void setPeriodPolicy(PeriodPolicy policy) { m_periodPolicy = policy; }
    // The run ended because the sheet lies outside the period.
    bool periodRefused() const { return m_periodRefused; }
    // The run completed, but rows after damage in the sheet were not counted
    // (the user has been told).
    bool rowsLeftUncounted() const { return m_rowsLeftUncounted; }

    // The month's approvals for the next run. Before its first row the
    // entries are checked against the sheet's persons and the period; the
    // refused ones are listed in one message ("审批记录提示") after the run's
    // success message, the others are used (approval_check.h). Without
    // approvals the run is exactly what it is without this call.
    void setApprovals(const ApprovalList &approvals) { m_approvals = approvals; }
    const ApprovalList &approvals() const { return m_approvals; }
    // Without a list set, use the list of the sheet's month kept in the data
    // folder (ApprovalStore), so a re-import of the sheet finds the approvals
    // registered for it. Off by default.
    void setStoredApprovalsUsed(bool used) { m_storedApprovalsUsed = used; }
    // What the last run made of them: the verdict on every entry and the
    // persons' leave and trip half-days. Empty without approvals.
    const ApprovalOutcome &approvalOutcome() const { return m_approvalOutcome; }
    // The company's roster for the next run: every person employed in the
    // period is listed, those without a check-in too ("本期无签到记录"), and
    // nobody is absent or misses a check-in outside their employment. The
    // readers take names and departments by number from it.
    void setRoster(const RosterList &roster)
    {
        m_roster = roster;
        m_rosterSet = true;
    }
    // Without a roster set, use the one kept in the data folder
    // (RosterStore). Off by default: the run is then what it is without a
    // roster (a terminal log still takes its names from the data folder).
    void setStoredRosterUsed(bool used) { m_storedRosterUsed = used; }
    // The roster the last run used; empty without one.
    const RosterList &runRoster() const { return m_runRoster; }
    // Numbers of the punch logs that the roster does not know, and the
    // persons a log counts under another department than the roster's
    // ("张三（人员名单：销售部，打卡记录：生产部）"), of the last run.
    const QStringList &unknownNumbers() const { return m_unknownNumbers; }
    const QStringList &movedPersons() const { return m_movedPersons; }
    // With holidays, the holiday list and the weekend list are filled for
    // the period from them once its dates are fixed, before the first row
    // is counted; a year they do not know ends the run with a message.
    void setOfficialHolidays(const OfficialHolidays *holidays) { m_officialHolidays = holidays; }

    // Files that are no check-in sheets of ours (other systems' punch logs):
    // read every one through this layout rather than by their titles...
    void setPunchLayout(const std::optional<PunchLayout> &layout);
    // ...or, where the titles are not known, let the clerk map them.
    void setLayoutChooser(PunchLayoutChooser *chooser) { m_layoutChooser = chooser; }
    // The run ended because a file's layout was not known.
    bool layoutUnknown() const { return m_layoutUnknown; }
    // A person's repeated punches the last run counted once.
    int mergedPunches() const { return m_mergedPunches; }
    // How punch logs' dates with their year last are read when the file
    // cannot tell (Unknown: the kept answer, else the clerk is asked, else
    // the file is refused).
    void setDateOrder(DateOrder order) { m_dateOrder = order; }
    // The run ended because a file's dates could be read day first or month
    // first and nobody chose.
    bool dateOrderUnknown() const { return m_dateOrderUnknown; }
    // Punch logs holding several statistics periods (a terminal's whole
    // memory): count this month's ("YYYY-MM"), its period taken as the
    // sheet's period is. Empty: the period set, or ask which month.
    void setMonth(const QString &month) { m_month = month; }
    // The run was refused because the punch logs hold several periods and
    // none was chosen (the months are listed in the message).
    bool monthNeeded() const { return m_monthNeeded; }
    // Rows of punch logs that do not read as punches are left out without a
    // question (and named in the success message). Otherwise the clerk is
    // asked whether to go on without them; Cancel ends the run.
    void setSkipUnreadable(bool skip) { m_skipUnreadable = skip; }
    // The run ended because of unreadable rows (the clerk cancelled).
    bool unreadableRefused() const { return m_unreadableRefused; }
    // Punches of the punch logs outside the period counted.
    int punchesOutsidePeriod() const { return m_punchesOutsidePeriod; }

    // Runs over the sheet at `path`. true when the run reached its completion
    // (the results are then valid); false when it ended on an error that was
    // reported through the feedback.
    bool run(const QString &path);
    // The same over several sheets read one after another as one sheet, in
    // the order given. The period is checked against the first file's first
    // row; a later file that cannot be read, lacks a title or starts outside
    // the period ends the run with nothing counted and nothing written.
    bool run(const QStringList &paths);
    // The same over rows already read, in sheet order (for tools that hold a
    // sheet's rows, and to time the rules apart from the reading).
    bool run(std::span<const CheckInRow> rows);

    QString runState() const { return m_runState; }
    const SummaryTable &summary() const { return m_summary; }
    SummaryTable &summary() { return m_summary; }
    const RemarkTexts &remarks() const;
    const RecordFiles &records() const { return m_records; }
    const NamedPersons &namedPersons() const { return m_namedPersons; }
    // The last summary row whose counts may be edited.
    int editBound() const { return m_editBound; }

    static QString baseCaption();
    static QString importingState() { return QStringLiteral("正在导入"); }
    static QString finishedState() { return QStringLiteral("导入完成"); }

private:
    // How the reader takes other systems' files; `mayAsk`: the clerk may be
    // asked (the date order, the mapping of an unknown layout).
    PunchOptions punchOptions(bool mayAsk) const;
    void startRun();
    void resetResults(qint64 progressMaximum);
    // Walks the rows `nextRow` hands out (null after the last one); false
    // when the run was refused on its way.
    bool runRows(const std::function<const CheckInRow *()> &nextRow);
    // The list of the month of `firstDate` from the data folder, when wanted and none was set.
    void takeStoredApprovals(const QString &firstDate);
    // The sheet's persons for the approvals check (only read when there are approvals).
    void readApprovalPersons(const QStringList &paths);
    // `nextRow` with the 补卡 rows of the approvals put among each person's rows.
    std::function<const CheckInRow *()> withMakeUpRows(const std::function<const CheckInRow *()> &nextRow,
                                                       const CheckInRow &first);
    void reportRefusedApprovals();
    void refuseTooManyPersons(const std::function<const CheckInRow *()> &nextRow,
                              const CheckInRow &firstRefused);
    // Punch logs: what the clerk says about rows that did not read, and the
    // period counted when the punches span several. false: refused, reported.
    bool acceptUnreadable(const CheckInSheetSeries &sheets);
    bool choosePunchPeriod(CheckInSheetSeries &sheets);
    bool checkPeriod(const CheckInRow &first);
    bool fixPeriod(const CheckInRow &first);
    bool processRow(const CheckInRow &row);
    void startPerson();
    // The roster of this run and its persons by department and name.
    void prepareRoster();
    // The roster person the current person is, or -1; marks it as met.
    int meetRosterPerson(const QString &department, const QString &name);
    // The roster persons of `department` the rows did not name, employed in
    // the period, as persons without rows; false when the summary is full.
    bool addAbsentRosterPersons(const QString &department);
    // The roster's departments the rows did not name, each with its persons.
    void addAbsentRosterDepartments();
    // The roster's persons employed in the period, for the approvals check.
    void addRosterApprovalPersons();
    QString rosterNote() const;
    bool fillDaysWithoutRows(const CheckInRow &row);
    void markOvernightLists(CheckIn &checkIn);
    void reportUnwalkedDates(int sheetFile, int sheetRow, const QString &date);
    // "第12行", naming the file when the run reads several.
    QString rowPlace(int sheetFile, int sheetRow) const;
    bool laterFileFitsPeriod(const CheckInRow &first);
    // A run given up after rows were counted leaves no record files and an
    // empty summary behind.
    void dropResults();
    void completeRun();
    void reportUnmatchedNamedPersons();
    // One more step; shown when the feedback finds it due, or `always`.
    void advanceProgress(bool always = false);

    AttendanceSettings &m_settings;
    UserFeedback &m_feedback;
    std::shared_ptr<PunchLayout> m_punchLayout; // set by setPunchLayout
    PunchLayoutChooser *m_layoutChooser = nullptr;
    bool m_layoutUnknown = false;
    int m_mergedPunches = 0;
    DateOrder m_dateOrder = DateOrder::Unknown;
    bool m_dateOrderUnknown = false;
    QString m_month;
    bool m_monthNeeded = false;
    bool m_skipUnreadable = false;
    bool m_unreadableRefused = false;
    int m_punchesOutsidePeriod = 0;
    QString m_punchNotes; // unreadable rows left out, total lines skipped: for the success message
    PeriodPolicy m_periodPolicy = PeriodPolicy::Ask;
    bool m_periodRefused = false;
    bool m_rowsLeftUncounted = false;
    const OfficialHolidays *m_officialHolidays = nullptr;
    QString m_titleRowText; // row 1 of the sheet being read
    NamedPersons m_namedPersons;
    ApprovalList m_approvals;
    bool m_storedApprovalsUsed = false;
    QString m_dataFolder;
    ApprovalList m_runApprovals; // the list this run uses: the one set, or the stored one
    ApprovalOutcome m_approvalOutcome;
    QSet<QString> m_namedPersonsSeen; // the listed persons the sheet has, formatted
    RecordFiles m_records;
    SummaryTable m_summary;
    std::unique_ptr<RunState> m_state;
    QString m_runState;
    int m_summaryRow = 2;
    int m_editBound = 2;
    qint64 m_progress = 0;
    qint64 m_progressMaximum = 0;
    bool m_progressShown = false; // the last step was shown (and the window may handle its events)
    bool m_departmentFlushFailed = false;
    bool m_unwalkedDatesReported = false;
    quint64 m_windowsRevision = 0;
    bool m_windowsBuilt = false;
    bool m_personsOverLimit = false;
    QString m_lastRawName;       // the name cell of the previous row
    QString m_lastFormattedName; // and its formatted form
    int m_lastAllowance = 0;     // and the allowance of that name
    QStringList m_sheetFileNames; // when the run reads several files
    int m_previousRowNumber = 0;  // the row processed before the current one
    int m_previousRowFile = 0;
    QString m_previousRowDate;
    int m_previousRowDateNumber = 0;
    QString m_overnightListsDepartment; // the department the two flags below were found for
    quint64 m_overnightListsRevision = 0;
    bool m_inOvernightList1 = false;
    bool m_inOvernightList2 = false;
    RosterList m_roster; // set by setRoster
    bool m_rosterSet = false;
    bool m_storedRosterUsed = false;
    RosterList m_runRoster;
    QStringList m_unknownNumbers;
    QStringList m_movedPersons;
    struct RosterRun;
    std::unique_ptr<RosterRun> m_rosterRun;
    // The sheet's persons and the checked approvals of the run under way.
    struct ApprovalRun;
    std::unique_ptr<ApprovalRun> m_approvalRun;
};
