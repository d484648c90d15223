// The result of a statistics run in the three forms the run command prints:
// an aligned table, tab-separated values, or one JSON object with everything
// the run produced (summary, record files, detail texts, messages).
#pragma once

#include <QString>
#include <QStringList>

class StatisticsRun;

namespace RunReport {

QString table(const StatisticsRun &run);
QString tsv(const StatisticsRun &run);
QString json(const StatisticsRun &run, const QStringList &messages);

} // namespace RunReport
