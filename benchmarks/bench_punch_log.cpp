// Times the statistics run of one month read from our own .xlsx against the
// same month read from a punch log of another system: a ZKTeco CSV
// (考勤号码, 部门, 姓名, 日期时间) and a terminal's attlog.dat with its
// roster, both in the order a terminal writes (by time, persons mixed). The
// measure is the processor time of the process (all threads), best of five.
//
//   bench_punch_log SHEET.xlsx
//
// The sheet is expected to cover November 2026 (make_large_sheet --persons
// 222 writes about 40,000 rows); the punch logs are written from its rows
// into a temporary folder, without its photo links and remarks (neither
// export carries them).

#include "attendance_settings.h"
#include "check_in_sheet_series.h"
#include "punch_log.h"
#include "quiet_feedback.h"
#include "statistics_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <time.h>
#include <vector>

namespace {

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_punch_log SHEET.xlsx\n");
        return 2;
    }
    const QString sheet = QString::fromLocal8Bit(argv[1]);

    std::vector<CheckInRow> rows;
    {
        CheckInSheetSeries series({sheet});
        if (!series.open() || !series.checkHeader()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(series.errorMessage()));
            return 1;
        }
        CheckInRow row;
        while (series.nextRow(row))
            rows.push_back(row);
    }
    // A terminal writes by time, persons mixed.
    std::vector<const CheckInRow *> byTime;
    for (const CheckInRow &row : rows)
        byTime.push_back(&row);
    std::stable_sort(byTime.begin(), byTime.end(), [](const CheckInRow *a, const CheckInRow *b) {
        return a->dateNumber != b->dateNumber ? a->dateNumber < b->dateNumber : a->second < b->second;
    });
    QHash<QString, int> numbers;
    QByteArray roster = "工号,姓名,部门\r\n";
    QByteArray csv = "考勤号码,部门,姓名,日期时间\r\n";
    QByteArray attlog;
    for (const CheckInRow *row : byTime) {
        const QString person = row->department + QLatin1Char('\n') + row->name;
        if (!numbers.contains(person)) {
            numbers.insert(person, int(numbers.size()) + 1);
            roster += QString::number(numbers.size()).toUtf8() + ',' + row->name.toUtf8() + ',' +
                      row->department.toUtf8() + "\r\n";
        }
        const QByteArray number = QByteArray::number(numbers.value(person));
        const QByteArray when = (row->date + QLatin1Char(' ') + row->time).toUtf8();
        csv += number + ',' + row->department.toUtf8() + ',' + row->name.toUtf8() + ',' + when + "\r\n";
        attlog += number.rightJustified(9, ' ') + '\t' + when + "\t1\t0\t1\t0\r\n";
    }
    QTemporaryDir work;
    const QString csvPath = work.filePath(QStringLiteral("records.csv"));
    const QString attlogPath = work.filePath(QStringLiteral("1_attlog.dat"));
    const QString data = work.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    if (!writeFile(csvPath, csv) || !writeFile(attlogPath, attlog) ||
        !writeFile(QDir(data).filePath(QStringLiteral("花名册.csv")), roster)) {
        std::fprintf(stderr, "cannot write the punch logs\n");
        return 1;
    }

    AttendanceSettings settings;
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    settings.setText(
        QStringLiteral("周末编辑框"),
        QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,"));
    QuietFeedback feedback;
    settings.updateMonthLength(feedback);

    const auto best = [&](const QString &path) {
        double fastest = -1;
        for (int round = 0; round < 5; ++round) {
            StatisticsRun run(settings, feedback, data);
            const double start = processorSeconds();
            if (!run.run(QStringList{path})) {
                std::fprintf(stderr, "run failed: %s\n",
                             qUtf8Printable(feedback.messages.join(QLatin1Char('\n'))));
                return -1.0;
            }
            const double seconds = processorSeconds() - start;
            if (fastest < 0 || seconds < fastest)
                fastest = seconds;
        }
        return fastest;
    };
    // PELVANTI_BENCH_ONLY=xlsx|csv|attlog runs one of them alone (for a profiler).
    const QString only = qEnvironmentVariable("PELVANTI_BENCH_ONLY");
    if (!only.isEmpty()) {
        const QString path = only == QLatin1String("csv")      ? csvPath
                             : only == QLatin1String("attlog") ? attlogPath
                                                               : sheet;
        for (int round = 0; round < 4; ++round)
            best(path);
        return 0;
    }
    // The reading alone: every row handed out, nothing counted.
    const auto read = [&](const QString &path) {
        double fastest = -1;
        for (int round = 0; round < 5; ++round) {
            PunchOptions options;
            options.dataFolder = data;
            const double start = processorSeconds();
            CheckInSheetSeries series({path});
            series.setPunchOptions(options);
            if (!series.open() || !series.checkHeader())
                return -1.0;
            CheckInRow row;
            while (series.nextRow(row)) {
            }
            const double seconds = processorSeconds() - start;
            if (fastest < 0 || seconds < fastest)
                fastest = seconds;
        }
        return fastest;
    };
    const double ours = best(sheet);
    const double fromCsv = best(csvPath);
    const double fromAttlog = best(attlogPath);
    std::printf("reading alone     .xlsx %.3f s, .csv %.3f s, attlog %.3f s\n", read(sheet), read(csvPath),
                read(attlogPath));
    if (ours <= 0 || fromCsv < 0 || fromAttlog < 0)
        return 1;
    std::printf("rows              %zu\n", rows.size());
    std::printf("persons           %lld\n", qint64(numbers.size()));
    std::printf("our .xlsx         %.3f s processor time (best of 5)\n", ours);
    std::printf("ZKTeco .csv       %.3f s  %.2fx\n", fromCsv, fromCsv / ours);
    std::printf("attlog.dat        %.3f s  %.2fx\n", fromAttlog, fromAttlog / ours);
    std::printf("%s punch logs within 1.1x of our .xlsx\n",
                fromCsv <= 1.1 * ours && fromAttlog <= 1.1 * ours ? "PASS" : "MISS");
    return 0;
}
