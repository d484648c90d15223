// The run's record files: one folder per run named after the sheet's month,
// the department list "bm.dll" and, per department, a statistics file and an
// attendance file of fixed-layout records. The export and the summary-table
// edits read them back, so every reader must map department names to file
// names through departmentFileStem().
#pragma once

#include "person_tallies.h"

#include <QSet>
#include <QString>

class SummaryTable;
class UserFeedback;

namespace RecordFormat {

QString statisticsRecord(const PersonTally &tally);
QString attendanceRecord(const PersonTally &tally);
// The 17 texts of a person's summary row.
QStringList summaryRow(const PersonTally &tally, const QString &department);

// Half days and their sums: shortest decimal form (0, 0.5, 2, 12.5).
QString halfDays(float value);
// Seconds as hours with at most one decimal, half away from zero (7.25 h gives 7.3).
QString hours(qint64 seconds);
// Seconds as H:MM:SS, hours unpadded (90061 gives 25:01:01); a negative
// total has one leading minus (-537 gives -0:08:57).
QString duration(qint64 seconds);

} // namespace RecordFormat

class RecordFiles
{
public:
    explicit RecordFiles(const QString &dataFolder);

    // A file-name-safe stem for a department: the name itself when it is a
    // safe and unambiguous file name, otherwise an escaped form with a hash of
    // the name, so distinct departments never share a file and no name can
    // reach outside the folder or hit "bm.dll".
    static QString departmentFileStem(const QString &department);

    // The folder of the run: the data folder, then the month label of the
    // first row of the run and "考勤统计". Created at the first row (emptied
    // when left over from an earlier run) and recreated if it disappears.
    void prepareFolder(const QString &rowDate, UserFeedback &feedback);

    // Adds the department to "bm.dll" unless it is already listed. false when
    // the list could not be written (the message has been shown).
    bool registerDepartment(const QString &department, UserFeedback &feedback);

    // Appends the records of `tallies` to the department's two files and
    // fills their summary rows after `summaryRow`, which it advances. false
    // when a file could not be written (the message has been shown);
    // `continueOnFailure` writes the attendance file even then.
    bool flushDepartment(const QString &department, const PersonTallies &tallies, SummaryTable &summary,
                         int &summaryRow, UserFeedback &feedback, bool continueOnFailure = false);

    // The statistics period the run counted (YYYYMMDD; 0 before a run), for
    // whatever shows or counts the run's days afterwards.
    void setPeriod(int first, int last)
    {
        m_periodFirst = first;
        m_periodLast = last;
    }
    int periodFirst() const { return m_periodFirst; }
    int periodLast() const { return m_periodLast; }

    QString folder() const { return m_folder; }
    QString monthLabel() const { return m_monthLabel; }
    int departmentCount() const { return m_departmentCount; }

    QString departmentListPath() const;
    QString statisticsFilePath(const QString &department) const;
    QString attendanceFilePath(const QString &department) const;

    static QString departmentListFileName() { return QStringLiteral("bm.dll"); }

private:
    QString m_dataFolder;
    QString m_folder;
    QString m_monthLabel;
    QString m_departmentList;
    QSet<QString> m_listedDepartments;
    int m_departmentCount = 0;
    int m_periodFirst = 0;
    int m_periodLast = 0;
};
