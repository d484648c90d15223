// The result of a statistics run in the three forms the run command prints:
// an aligned table, tab-separated values, or one JSON object with everything
// the run produced (summary, record files, detail texts, the attendance
// calendar, messages; the approvals when there were any).
#pragma once

#include "approvals.h"

#include <QString>
#include <QStringList>

class StatisticsDetails;
class StatisticsRun;
class SummaryTable;

namespace RunReport {

QString table(const StatisticsRun &run);
QString tsv(const StatisticsRun &run);
QString json(const StatisticsRun &run, const QStringList &messages);

// The same forms for a summary table read from a statistics file; the
// details follow the table (table, tsv) or stand under "remarks" (json).
QString table(const SummaryTable &summary);
QString tsv(const SummaryTable &summary);
QString detailsTsv(const SummaryTable &summary, const StatisticsDetails &details);
QString json(const SummaryTable &summary, const StatisticsDetails &details, const QStringList &messages,
            const ApprovalOutcome &approvals = ApprovalOutcome());

} // namespace RunReport
