// A reopened statistics file: its summary table, its details, and the
// corrections typed into the table afterwards. A corrected count goes into
// the pay workbook exported with the file (the month workbook beside it, or a
// department's own workbook); "保存修改" then saves the workbook and the
// statistics file.
//
// This lives with the export rather than with the run's own edits
// (summary_edit.h in the engine) because it edits the exported workbook; the
// engine stays free of any workbook code and both share the engine's checks.
#pragma once

#include "statistics_file.h"
#include "summary_edit.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class AttendanceSettings;
class UserFeedback;
class WorkbookCellEditor;

class StatisticsFileSession
{
public:
    // Lets the user point at a workbook when none is found (the open-file
    // dialog in the desktop program); empty for none.
    using WorkbookPicker = std::function<QString()>;

    StatisticsFileSession();
    ~StatisticsFileSession();

    // Reads the file. On failure the message has been shown and the session
    // is as it was.
    bool open(const QString &path, UserFeedback &feedback);

    QString path() const { return m_path; }
    bool isOpen() const { return !m_path.isEmpty(); }
    const SummaryTable &table() const { return m_contents.table; }
    SummaryTable &table() { return m_contents.table; }
    const StatisticsDetails &details() const { return m_contents.details; }
    // The approvals the file keeps; empty when it has none.
    const ApprovalOutcome &approvals() const { return m_contents.approvals; }
    // The work dates the file keeps for its calendar; empty for an older file.
    const QMap<int, QString> &workDates() const { return m_contents.workDates; }
    int editBound() const { return m_contents.lastPersonRow; }

    // A cell of the table changed to `edit.newText` (already in the table).
    // Leaves the text the cell must show and returns true when the workbook
    // took the change.
    bool applyEdit(const SummaryEditRequest &edit, const AttendanceSettings &settings, UserFeedback &feedback,
                   const WorkbookPicker &pick = WorkbookPicker());

    // Sends every edit to this workbook, to the sheet of the person's
    // department, as if the user had picked it when none was found (the
    // command line's --workbook). Forgotten by open().
    void useWorkbook(const QString &path);

    // Edits wait to be saved ("保存修改" enabled).
    bool hasUnsavedEdits() const { return m_unsaved; }
    // The workbook the edits of `department` go to (empty until found).
    QString workbookPath(const QString &department) const;

    // Saves the changed workbooks, then the statistics file.
    bool writeBack(UserFeedback &feedback);

    // The names looked for beside the statistics file.
    static QString departmentWorkbookName(const QString &department);
    static QString monthWorkbookName(const QString &statisticsFileName);

private:
    struct Found
    {
        QString path;
        bool perDepartment = false;
    };
    std::optional<Found> findWorkbook(const QString &department, UserFeedback &feedback, const WorkbookPicker &pick);
    WorkbookCellEditor *editorFor(const QString &path);
    std::optional<int> sheetFor(WorkbookCellEditor &editor, const QString &department, bool perDepartment);

    QString m_path;
    StatisticsFileContents m_contents;
    bool m_unsaved = false;
    // The month workbook serves every department; a department's own
    // workbook only that department.
    std::optional<Found> m_monthWorkbook;
    std::optional<Found> m_chosenWorkbook;
    QHash<QString, Found> m_departmentWorkbooks;
    QHash<QString, std::shared_ptr<WorkbookCellEditor>> m_editors;
};
