// Measures how fast the check-in sheet reader walks a large sheet and how much
// memory it needs, against the reading targets for .xlsx and legacy .xls.
//
// bench_read_sheet FILE
#include "check_in_sheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <zip.h>

namespace {

constexpr double XlsxRowsPerSecond = 150000;
constexpr double XlsRowsPerSecond = 300000;
constexpr double MaxMemoryRatio = 4.0;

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
        const QByteArray name(stat.name);
        if (name.startsWith("xl/worksheets/") && name.endsWith(".xml") && !name.contains("/_rels/"))
            largest = std::max(largest, qint64(stat.size));
    }
    zip_close(archive);
    return largest;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

void verdict(const char *what, bool pass, const QByteArray &detail)
{
    std::printf("%-4s  %s: %s\n", pass ? "PASS" : "MISS", what, detail.constData());
}

} // namespace

int main(int argc, char **argv)
{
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

    QElapsedTimer timer;
    timer.start();
    CheckInSheet sheet;
    if (!sheet.open(path)) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(sheet.errorMessage()));
        return 1;
    }
    if (!sheet.checkHeader()) {
        std::fprintf(stderr, "header check failed: %s\n", qPrintable(sheet.errorMessage()));
        return 1;
    }
    qint64 rows = 0;
    qint64 characters = 0;
    qint64 photoLinks = 0;
    size_t checksum = 0;
    CheckInRow row;
    while (sheet.nextRow(row)) {
        ++rows;
        characters +=
            row.name.size() + row.department.size() + row.date.size() + row.time.size() + row.remark.size();
        checksum += qHash(row.time) ^ qHash(row.name);
        for (const QString &link : row.photoLinks) {
            if (!link.isEmpty()) {
                ++photoLinks;
                characters += link.size();
            }
        }
    }
    sheet.close();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peakRss = peakRssBytes();

    const double rowsPerSecond = seconds > 0 ? double(rows) / seconds : 0;
    const double ratio = sheetSize > 0 ? double(peakRss) / double(sheetSize) : 0;
    std::printf("file           %s (%s)\n", argv[1], legacy ? "legacy .xls" : ".xlsx");
    std::printf("rows           %lld (photo links %lld, characters %lld, checksum %zx)\n",
                static_cast<long long>(rows), static_cast<long long>(photoLinks),
                static_cast<long long>(characters), checksum);
    std::printf("seconds        %.3f\n", seconds);
    std::printf("rows/s         %.0f\n", rowsPerSecond);
    std::printf("sheet size     %.1f MiB (%s)\n", megabytes(sheetSize),
                legacy ? "file size" : "uncompressed worksheet part");
    std::printf("peak RSS       %.1f MiB (%.1f MiB before opening)\n", megabytes(peakRss),
                megabytes(baselineRss));
    std::printf("RSS / sheet    %.2f\n", ratio);

    const double speedTarget = legacy ? XlsRowsPerSecond : XlsxRowsPerSecond;
    verdict("speed", rows > 0 && rowsPerSecond >= speedTarget,
            QByteArray::number(rowsPerSecond, 'f', 0) +
                " rows/s, target >= " + QByteArray::number(speedTarget, 'f', 0));
    verdict("memory", sheetSize > 0 && ratio < MaxMemoryRatio,
            "peak RSS " + QByteArray::number(ratio, 'f', 2) + "x the sheet, target < " +
                QByteArray::number(MaxMemoryRatio, 'f', 0) + "x");
    return 0;
}
