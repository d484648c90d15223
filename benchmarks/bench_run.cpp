// Times a whole statistics run (reading, rules, record files) on a large
// check-in sheet, and a plain read of the same sheet for comparison.
//
//   bench_run SHEET
//
// The sheet is expected to cover November 2026 (make_large_sheet writes that
// month); the run uses the default settings with that month's period and
// weekends.

#include "attendance_settings.h"
#include "check_in_sheet.h"
#include "statistics_run.h"
#include "user_feedback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

class QuietFeedback : public UserFeedback
{
public:
    void showMessage(const QString &title, const QString &text, MessageIcon) override
    {
        messages.append(title + QStringLiteral(": ") + text);
    }
    bool askQuestion(const QString &, const QString &) override { return true; }
    bool showsCaption() const override { return false; }
    QStringList messages;
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void verdict(const char *what, bool pass)
{
    std::printf("%s %s\n", pass ? "PASS" : "MISS", what);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_run SHEET\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    QElapsedTimer timer;
    timer.start();
    CheckInSheet sheet;
    if (!sheet.open(path) || !sheet.checkHeader()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(sheet.errorMessage()));
        return 1;
    }
    qint64 rows = 0;
    CheckInRow row;
    while (sheet.nextRow(row))
        ++rows;
    sheet.close();
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;

    AttendanceSettings settings;
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    settings.setText(QStringLiteral("周末编辑框"),
                     QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,"));
    QuietFeedback feedback;
    settings.updateMonthLength(feedback);
    QTemporaryDir data;
    StatisticsRun run(settings, feedback, data.path());

    timer.restart();
    const bool ok = run.run(path);
    const double runSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double peak = peakMegabytes();
    if (!ok) {
        std::fprintf(stderr, "run failed: %s\n", qUtf8Printable(feedback.messages.join(QLatin1Char('\n'))));
        return 1;
    }
    // The run reads the sheet once; what is left after a read is the rules
    // and the record files.
    const double ruleSeconds = runSeconds - readSeconds;
    std::printf("rows              %lld\n", rows);
    std::printf("persons           %d\n", run.summary().lastPersonRow() - 2);
    std::printf("read once         %.3f s\n", readSeconds);
    std::printf("whole run         %.3f s\n", runSeconds);
    std::printf("rules and records %.3f s (%.0f rows/s)\n", ruleSeconds,
                ruleSeconds > 0 ? double(rows) / ruleSeconds : 0.0);
    std::printf("peak memory       %.1f MB\n", peak);
    verdict("whole run at most 1.0 s", runSeconds <= 1.0);
    verdict("rules at least 1,000,000 rows/s", ruleSeconds <= 0 || double(rows) / ruleSeconds >= 1e6);
    verdict("peak memory at most 200 MB", peak <= 200.0);
    return 0;
}
