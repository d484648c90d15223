// Corrections typed into the summary table after a run: a changed count is
// written back into the person's record in the run's record files, so the
// export sees it; every other edit is refused and the old text comes back.
#pragma once

#include <QString>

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
// row up to the edit bound, after the run finished. Otherwise the old text
// goes back (with a message while a run is importing) and false results.
bool summaryEditAllowed(SummaryTable &table, const SummaryEditRequest &edit, UserFeedback &feedback);

// The record label of an editable summary column (3 to 14), empty for others.
QString summaryColumnLabel(int column);
