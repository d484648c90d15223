// The export of a finished run: for the chosen departments, the pay workbook
// built from the run's record files and the statistics file of the summary
// table, both in an export folder named after the sheet's month. The front
// end chooses the destination folder and the departments (dialogs in the
// desktop program, options in pelvanti-cli); everything else happens here.
#pragma once

#include "named_persons.h"
#include "statistics_period.h"

#include <QString>
#include <QStringList>

#include <functional>

class AttendanceSettings;
class RecordFiles;
class RemarkTexts;
class StatisticsDetails;
class SummaryTable;
class UserFeedback;

namespace ExportRules {

// The statistics period that holds the month of `monthLabel` ("2026年12月"):
// a period from 12-16 to 01-15 runs into the next year.
PeriodDates periodOfMonth(const AttendanceSettings &settings, const QString &monthLabel);

// Days of the period that are neither holidays nor weekend days, real dates
// one after the other.
int workingDays(const AttendanceSettings &settings, const PeriodDates &period);
// The same for the period of periodOfMonth().
int workingDays(const AttendanceSettings &settings, const QString &monthLabel);

// The departments of a department list text ("*1.销售部*2.其他部门"), found
// by their ordinals: department i runs from "*i." to the next "*(i+1).".
QStringList splitDepartmentList(const QString &list);

// The export folder inside `destination`: month label + "考勤统计".
QString exportFolder(const QString &destination, const QString &monthLabel);

// The statistics file's name: month label + "考勤统计汇总表.vrdq".
QString statisticsFileName(const QString &monthLabel);

// The run's detail texts as the statistics file stores them.
StatisticsDetails detailsOf(const RemarkTexts &remarks);

} // namespace ExportRules

class ExportRun
{
public:
    // Receives the department list in order; returns the chosen ones in list
    // order (empty: none chosen).
    using DepartmentChooser = std::function<QStringList(const QStringList &departments)>;

    ExportRun(const AttendanceSettings &settings, const RecordFiles &records, const SummaryTable &summary,
              const RemarkTexts &remarks, UserFeedback &feedback);

    // Runs the export into `destination` (empty: nothing chosen, stop
    // quietly). true when the pay workbook was written; a failed statistics
    // file is reported and does not make the export fail.
    bool run(const QString &destination, const DepartmentChooser &choose);
    // The named-person list of the run, whose allowance the late and early
    // minutes of the calendar workbook allow for (none by default).
    void setNamedPersons(const NamedPersons &namedPersons) { m_namedPersons = namedPersons; }

    QString exportFolderPath() const { return m_exportFolder; }
    QString workbookPath() const { return m_workbookPath; }
    QString statisticsFilePath() const { return m_statisticsPath; }
    // The calendar workbook, empty when it could not be written.
    QString calendarWorkbookPath() const { return m_calendarPath; }

private:
    const AttendanceSettings &m_settings;
    NamedPersons m_namedPersons;
    const RecordFiles &m_records;
    const SummaryTable &m_summary;
    const RemarkTexts &m_remarks;
    UserFeedback &m_feedback;
    QString m_exportFolder;
    QString m_workbookPath;
    QString m_statisticsPath;
    QString m_calendarPath;
};
