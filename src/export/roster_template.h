// The roster template a clerk fills in or hands to HR: a workbook with the
// title row the roster reader looks for (工号, 姓名, 部门, 入职日期, 离职日期)
// and example rows (a person employed all along, one who joins, one who leaves).
#pragma once

#include <QString>

class UserFeedback;

// Writes "人员名单模板.xlsx" into `folder` (created when missing) and returns
// its path; empty, with the failure reported, when it cannot be written.
QString writeRosterTemplate(const QString &folder, UserFeedback &feedback);
