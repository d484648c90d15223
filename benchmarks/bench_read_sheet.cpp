// Measures how fast the check-in sheet reader walks a large sheet and how much
// memory it needs, against the reading targets for .xlsx and legacy .xls; for
// an .xlsx also how long only inflating its worksheet part takes, the floor
// that reading it cannot go below.
//
// bench_read_sheet FILE
#include "check_in_sheet.h"
#include "memory_policy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>
#include <zip.h>

namespace {

constexpr double XlsxRowsPerSecond = 150000;
constexpr double XlsRowsPerSecond = 300000;
constexpr double MaxMemoryRatio = 4.0;
constexpr double MaxReadToInflate = 2.5;
constexpr int Repeats = 3; // the best of these counts, against a busy machine

qint64 peakRssBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024; // kilobytes on Linux
}

bool isLegacyWorkbook(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray::fromHex("d0cf11e0a1b11ae1");
}

// Processor time of the whole process, all threads: less disturbed by other
// work on a busy machine than the elapsed time.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool isWorksheetPart(const QByteArray &name)
{
    return name.startsWith("xl/worksheets/") && name.endsWith(".xml") && !name.contains("/_rels/");
}

// The uncompressed size of the largest worksheet part of an .xlsx package.
qint64 largestWorksheetSize(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return -1;
    qint64 largest = -1;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        if (isWorksheetPart(QByteArray(stat.name)))
            largest = std::max(largest, qint64(stat.size));
    }
    zip_close(archive);
    return largest;
}

// Seconds to only inflate the largest worksheet part, the file already in
// memory, and the processor seconds in `cpu`; -1 when the package cannot be
// read.
double inflateSeconds(const QString &path, double *cpu)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (source)
            zip_source_free(source);
        return -1;
    }
    zip_int64_t largest = -1;
    zip_uint64_t largestSize = 0;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            isWorksheetPart(QByteArray(stat.name)) && (largest < 0 || stat.size > largestSize)) {
            largest = i;
            largestSize = stat.size;
        }
    }
    double seconds = -1;
    if (largest >= 0) {
        std::vector<char> buffer(256 * 1024);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        if (zip_file_t *entry = zip_fopen_index(archive, zip_uint64_t(largest), 0)) {
            zip_int64_t got = 0;
            while ((got = zip_fread(entry, buffer.data(), buffer.size())) > 0) {
            }
            zip_fclose(entry);
            if (got == 0) {
                seconds = double(timer.nsecsElapsed()) / 1e9;
                *cpu = cpuSeconds() - cpuStart;
            }
        }
    }
    zip_discard(archive);
    return seconds;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

void verdict(const char *what, bool pass, const QByteArray &detail)
{
    std::printf("%-4s  %s: %s\n", pass ? "PASS" : "MISS", what, detail.constData());
}

struct ReadResult
{
    bool ok = false;
    qint64 rows = 0;
    qint64 characters = 0;
    qint64 photoLinks = 0;
    size_t checksum = 0;
    double seconds = 0;
    double cpu = 0;
};

// Opening, the header check and every row to the end, as a run reads them.
ReadResult readSheet(const QString &path)
{
    ReadResult result;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    CheckInSheet sheet;
    if (!sheet.open(path)) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(sheet.errorMessage()));
        return result;
    }
    if (!sheet.checkHeader()) {
        std::fprintf(stderr, "header check failed: %s\n", qPrintable(sheet.errorMessage()));
        return result;
    }
    CheckInRow row;
    while (sheet.nextRow(row)) {
        ++result.rows;
        result.characters +=
            row.name.size() + row.department.size() + row.date.size() + row.time.size() + row.remark.size();
        result.checksum += qHash(row.time) ^ qHash(row.name);
        for (const QString &link : row.photoLinks) {
            if (!link.isEmpty()) {
                ++result.photoLinks;
                result.characters += link.size();
            }
        }
    }
    sheet.close();
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    result.cpu = cpuSeconds() - cpuStart;
    result.ok = true;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryPolicy::keepFreedMemory();
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CHECK_IN_SHEET(.xlsx|.xls)\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(path).isFile()) {
        std::fprintf(stderr, "no such file: %s\n", argv[1]);
        return 2;
    }
    const bool legacy = isLegacyWorkbook(path);
    // The legacy file is one compound document whose Workbook stream makes up
    // nearly all of it, so the file size stands in for the stream size.
    const qint64 sheetSize = legacy ? QFileInfo(path).size() : largestWorksheetSize(path);
    const qint64 baselineRss = peakRssBytes();

    // The peak memory is that of the first reading; the time the best of all.
    ReadResult read = readSheet(path);
    if (!read.ok)
        return 1;
    const qint64 peakRss = peakRssBytes();
    for (int i = 1; i < Repeats; ++i) {
        const ReadResult again = readSheet(path);
        if (again.ok) {
            read.seconds = std::min(read.seconds, again.seconds);
            read.cpu = std::min(read.cpu, again.cpu);
        }
    }
    double inflate = -1;
    double inflateCpu = -1;
    for (int i = 0; !legacy && i < Repeats; ++i) {
        double cpu = 0;
        const double seconds = inflateSeconds(path, &cpu);
        if (seconds >= 0) {
            inflate = inflate < 0 ? seconds : std::min(inflate, seconds);
            inflateCpu = inflateCpu < 0 ? cpu : std::min(inflateCpu, cpu);
        }
    }

    const double seconds = read.seconds;
    const double rowsPerSecond = seconds > 0 ? double(read.rows) / seconds : 0;
    const double ratio = sheetSize > 0 ? double(peakRss) / double(sheetSize) : 0;
    std::printf("file           %s (%s)\n", argv[1], legacy ? "legacy .xls" : ".xlsx");
    std::printf("rows           %lld (photo links %lld, characters %lld, checksum %zx)\n",
                static_cast<long long>(read.rows), static_cast<long long>(read.photoLinks),
                static_cast<long long>(read.characters), read.checksum);
    std::printf("seconds        %.3f (best of %d; processor %.3f s, all threads)\n", seconds, Repeats,
                read.cpu);
    std::printf("rows/s         %.0f\n", rowsPerSecond);
    if (inflate > 0) {
        std::printf("inflate only   %.3f s (the worksheet part, best of %d; processor %.3f s)\n", inflate,
                    Repeats, inflateCpu);
        std::printf("read / inflate %.2f (processor time: %.2f)\n", seconds / inflate,
                    inflateCpu > 0 ? read.cpu / inflateCpu : 0.0);
    }
    std::printf("sheet size     %.1f MiB (%s)\n", megabytes(sheetSize),
                legacy ? "file size" : "uncompressed worksheet part");
    std::printf("peak RSS       %.1f MiB (%.1f MiB before opening)\n", megabytes(peakRss),
                megabytes(baselineRss));
    std::printf("RSS / sheet    %.2f\n", ratio);

    const double speedTarget = legacy ? XlsRowsPerSecond : XlsxRowsPerSecond;
    verdict("speed", read.rows > 0 && rowsPerSecond >= speedTarget,
            QByteArray::number(rowsPerSecond, 'f', 0) +
                " rows/s, target >= " + QByteArray::number(speedTarget, 'f', 0));
    if (!legacy) {
        verdict("read/inflate", inflate > 0 && seconds / inflate <= MaxReadToInflate,
                "reading takes " + QByteArray::number(inflate > 0 ? seconds / inflate : 0, 'f', 2) +
                    "x the inflating, target <= " + QByteArray::number(MaxReadToInflate, 'f', 1) + "x");
    }
    verdict("memory", sheetSize > 0 && ratio < MaxMemoryRatio,
            "peak RSS " + QByteArray::number(ratio, 'f', 2) + "x the sheet, target < " +
                QByteArray::number(MaxMemoryRatio, 'f', 0) + "x");
    return 0;
}
