// The approvals template a clerk fills in or hands to HR: a workbook with
// the title row the approvals reader looks for and one example row of each
// form (a half-day leave, a trip over several days, a 补卡).
#pragma once

#include <QString>

class UserFeedback;

// Writes "审批记录模板.xlsx" into `folder` (created when missing) and returns
// its path; empty, with the failure reported, when it cannot be written.
QString writeApprovalsTemplate(const QString &folder, UserFeedback &feedback);
