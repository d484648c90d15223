// Times a whole statistics run (reading, rules, record files) on a large
// check-in sheet, a plain read of the same sheet, and a run over the rows
// already in memory (the rules and record files alone).
//
//   bench_run SHEET...
//
// Several sheets are one month in parts, read one after another as one
// sheet; the whole run is then the best of three, and the rows are not held
// in memory (a company that needs several files has millions of them).
//
// The sheet is expected to cover November 2026 (make_large_sheet writes that
// month); the run uses the default settings with that month's period and
// weekends.

#include "attendance_settings.h"
#include "check_in_sheet_series.h"
#include "memory_policy.h"
#include "quiet_feedback.h"
#include "statistics_run.h"
#include "user_feedback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <span>
#include <vector>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

template<typename Take>
bool readRows(const QStringList &paths, Take take)
{
    CheckInSheetSeries sheets(paths);
    if (!sheets.open() || !sheets.checkHeader()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(sheets.errorMessage()));
        return false;
    }
    CheckInRow row;
    while (sheets.nextRow(row))
        take(row);
    if (sheets.failed() || sheets.damaged()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(sheets.errorMessage()));
        return false;
    }
    return true;
}

int failedRun(const QuietFeedback &feedback)
{
    std::fprintf(stderr, "run failed: %s\n", qUtf8Printable(feedback.messages.join(QLatin1Char('\n'))));
    return 1;
}

void verdict(const char *what, bool pass)
{
    std::printf("%s %s\n", pass ? "PASS" : "MISS", what);
}

} // namespace

int main(int argc, char *argv[])
{
    MemoryPolicy::keepFreedMemory();
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_run SHEET...\n");
        return 2;
    }
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        paths.append(QString::fromLocal8Bit(argv[i]));
    const bool several = paths.size() > 1;

    AttendanceSettings settings;
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    settings.setText(QStringLiteral("周末编辑框"),
                     QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,"));
    QuietFeedback feedback;
    settings.updateMonthLength(feedback);
    QTemporaryDir data;

    // A plain read first, so that the whole run finds the file in the cache
    // as the reading did.
    QElapsedTimer timer;
    timer.start();
    qint64 rows = 0;
    if (!readRows(paths, [&rows](const CheckInRow &) { ++rows; }))
        return 1;
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;

    // The whole run from the file; the peak memory is taken right after it.
    double runSeconds = 0;
    int persons = 0;
    for (int round = 0; round < (several ? 3 : 1); ++round) {
        StatisticsRun run(settings, feedback, data.path());
        timer.restart();
        if (!run.run(paths))
            return failedRun(feedback);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (round == 0 || seconds < runSeconds)
            runSeconds = seconds;
        persons = run.summary().lastPersonRow() - 2;
    }
    const double peak = peakMegabytes();
    if (several) {
        std::printf("files             %lld\n", qint64(paths.size()));
        std::printf("rows              %lld\n", rows);
        std::printf("persons           %d\n", persons);
        std::printf("read once         %.3f s\n", readSeconds);
        std::printf("whole run         %.3f s (best of 3)\n", runSeconds);
        std::printf("peak memory       %.1f MB\n", peak);
        verdict("whole run at most 9.0 s", runSeconds <= 9.0);
        verdict("peak memory at most 900 MB", peak <= 900.0);
        return 0;
    }

    // The rules and record files alone: the best of a few runs over the rows
    // held in memory, each with a fresh run object.
    std::vector<CheckInRow> sheetRows;
    if (!readRows(paths, [&sheetRows](const CheckInRow &row) { sheetRows.push_back(row); }))
        return 1;
    double ruleSeconds = 0;
    for (int round = 0; round < 5; ++round) {
        StatisticsRun memoryRun(settings, feedback, data.path());
        timer.restart();
        if (!memoryRun.run(std::span<const CheckInRow>(sheetRows)))
            return failedRun(feedback);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (round == 0 || seconds < ruleSeconds)
            ruleSeconds = seconds;
    }

    std::printf("rows              %lld\n", rows);
    std::printf("persons           %d\n", persons);
    std::printf("read once         %.3f s\n", readSeconds);
    std::printf("whole run         %.3f s\n", runSeconds);
    std::printf("rules and records %.3f s (%.0f rows/s, rows in memory)\n", ruleSeconds,
                ruleSeconds > 0 ? double(rows) / ruleSeconds : 0.0);
    std::printf("peak memory       %.1f MB\n", peak);
    verdict("whole run at most 1.0 s", runSeconds <= 1.0);
    verdict("rules at least 1,000,000 rows/s", ruleSeconds <= 0 || double(rows) / ruleSeconds >= 1e6);
    verdict("peak memory at most 200 MB", peak <= 200.0);
    return 0;
}
