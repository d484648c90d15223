// The result of a statistics run in the three forms the run command prints:
// an aligned table, tab-separated values, or one JSON object with everything
// the run produced (summary, record files, detail texts, the attendance
// calendar, the late and early minutes of each person, messages; the
// approvals when there were any).
#pragma once

#include "approvals.h"
#include "month_exceptions.h"

#include <QString>
#include <QStringList>

class StatisticsDetails;
class StatisticsRun;
class SummaryTable;

namespace RunReport {

// Rows as aligned columns (Chinese characters two columns wide), one line each.
QString alignedRows(const QList<QStringList> &rows);

QString table(const StatisticsRun &run);
QString tsv(const StatisticsRun &run);
// `rules` measure the late and early minutes of each person ("persons").
QString json(const StatisticsRun &run, const ExceptionRules &rules, const QStringList &messages);

// The same forms for a summary table read from a statistics file; the
// details follow the table (table, tsv) or stand under "remarks" (json).
QString table(const SummaryTable &summary);
QString tsv(const SummaryTable &summary);
QString detailsTsv(const SummaryTable &summary, const StatisticsDetails &details);
QString json(const SummaryTable &summary, const StatisticsDetails &details, const ExceptionRules &rules,
             const QStringList &messages, const ApprovalOutcome &approvals = ApprovalOutcome(),
             const QMap<int, QString> &workDates = {});

// The open exceptions of a month (the exceptions command): an aligned
// table, tab-separated values with a header line, or JSON with the
// exceptions and every person's late and early minutes.
QString exceptionsTable(const QList<MonthException> &exceptions);
QString exceptionsTsv(const QList<MonthException> &exceptions);
QString exceptionsJson(const QList<MonthException> &exceptions, const QList<PersonCalendar> &persons,
                       const QList<LatenessMinutes> &minutes, const QStringList &messages);

} // namespace RunReport
