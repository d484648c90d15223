// One import-and-compute pass over a check-in sheet: walks the rows in sheet
// order, detects department, person and date changes, offers every row to the
// shift rules, evaluates finished days, writes each finished department's
// record files and fills the summary table.
#pragma once

#include "named_persons.h"
#include "record_files.h"
#include "remark_texts.h"
#include "summary_table.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>

class AttendanceSettings;
class OfficialHolidays;
struct CheckIn;
struct CheckInRow;
struct RunState;
class UserFeedback;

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
    // With holidays, the holiday list and the weekend list are filled for
    // the period from them once its dates are fixed, before the first row
    // is counted; a year they do not know ends the run with a message.
    void setOfficialHolidays(const OfficialHolidays *holidays) { m_officialHolidays = holidays; }

    // Runs over the sheet at `path`. true when the run reached its completion
    // (the results are then valid); false when it ended on an error that was
    // reported through the feedback.
    bool run(const QString &path);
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
    void startRun();
    void resetResults(qint64 progressMaximum);
    // Walks the rows `nextRow` hands out (null after the last one); false
    // when the run was refused on its way.
    bool runRows(const std::function<const CheckInRow *()> &nextRow);
    void refuseTooManyPersons(const std::function<const CheckInRow *()> &nextRow, const CheckInRow &firstRefused);
    bool checkPeriod(const CheckInRow &first);
    bool fixPeriod(const CheckInRow &first);
    bool processRow(const CheckInRow &row);
    void startPerson();
    bool fillDaysWithoutRows(const CheckInRow &row);
    void markOvernightLists(CheckIn &checkIn);
    void reportUnwalkedDates(int sheetRow, const QString &date);
    void completeRun();
    void reportUnmatchedNamedPersons();
    // One more step; shown when the feedback finds it due, or `always`.
    void advanceProgress(bool always = false);

    AttendanceSettings &m_settings;
    UserFeedback &m_feedback;
    PeriodPolicy m_periodPolicy = PeriodPolicy::Ask;
    bool m_periodRefused = false;
    const OfficialHolidays *m_officialHolidays = nullptr;
    QString m_titleRowText; // row 1 of the sheet being read
    NamedPersons m_namedPersons;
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
    int m_previousRowNumber = 0; // the row processed before the current one
    QString m_previousRowDate;
    int m_previousRowDateNumber = 0;
    QString m_overnightListsDepartment; // the department the two flags below were found for
    quint64 m_overnightListsRevision = 0;
    bool m_inOvernightList1 = false;
    bool m_inOvernightList2 = false;
};
