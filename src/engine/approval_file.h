// Reading the approvals HR systems export: .xlsx and .xls workbooks (first
// sheet) and .csv text (UTF-8 or GB18030), told apart by content. The
// columns are found by their titles (ApprovalList::fromTable); every row
// with a name becomes an entry with its line, usable or not: the run checks
// the entries and reports the bad ones (approval_check.h).
#pragma once

#include "approvals.h"

#include <QString>

#include <optional>

class UserFeedback;

namespace ApprovalFile {

// The entries of the file at `path`. A file that cannot be opened or read,
// or lacks the title row, is reported ("审批记录读取失败：...", title
// "格式错误") and gives nothing.
std::optional<ApprovalList> read(const QString &path, UserFeedback &feedback);

// The same without a message: `error` receives its text.
std::optional<ApprovalList> read(const QString &path, QString *error);

} // namespace ApprovalFile
