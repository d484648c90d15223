// Corrections typed into the summary table after a run: a changed count is
// written back into the person's record in the run's record files, so the
// export sees it; every other edit is refused and the old text comes back.
#pragma once

#include <QString>

#include <optional>

class RecordFiles;
class SummaryTable;
class UserFeedback;

struct SummaryEditRequest
{
    int row = 0;    // 1-based summary row
    int column = 0; // 1-based summary column
    QString oldText;
    QString newText;
    QString runState; // "正在导入" or "导入完成"
    int editBound = 2; // last person row that may be edited
};

// Applies the edit to the record files and leaves in the table the text the
// cell must show: the new text when it was written back, the old text
// otherwise. Returns true when the record file was changed.
bool applySummaryEdit(SummaryTable &table, const RecordFiles &files, const SummaryEditRequest &edit,
                      UserFeedback &feedback);

// The checks every edit goes through first, for a run's table and for a
// reopened statistics file alike: a count cell (columns 3 to 14) of a person
// row up to the edit bound, after the run finished, and a changed text that
// is a count (summaryCountText). Otherwise the old text goes back (with a
// message while a run is importing or when the text is not a count) and false
// results. An accepted text is put into `edit.newText` in its plain form.
bool summaryEditAllowed(SummaryTable &table, SummaryEditRequest &edit, UserFeedback &feedback);

// A text typed into count column `column` (3 to 14) in its plain form ("05"
// and "5.0" become "5", full-width digits ASCII), or nothing when it is not a
// count: a non-negative number, whole for the counts, a multiple of 0.5 for
// 节日, 周末 and the day shifts (columns 6, 9 and 14), at most six digits
// before the point.
std::optional<QString> summaryCountText(int column, const QString &text);

// Whether count column `column` takes halves (节日, 周末, 白班).
bool summaryColumnTakesHalves(int column);

// The record label of an editable summary column (3 to 14), empty for others.
QString summaryColumnLabel(int column);
