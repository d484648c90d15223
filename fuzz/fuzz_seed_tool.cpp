// Makes seed inputs for the harnesses from the repository's test fixtures:
//   fuzz_seed_tool xlsx-parts SHEET.xlsx OUT     the parts of a workbook, packed
//   fuzz_seed_tool xls-stream SHEET.xls OUT      the Workbook record stream
//   fuzz_seed_tool pack-xlsx PARTS OUT           the other way: a workbook of packed parts
//   fuzz_seed_tool pack-xls STREAM OUT           a compound file around a record stream
//   fuzz_seed_tool schemes RULES_DIR SETTINGS_OUT LIST_OUT
//       one scheme settings file (and one scheme folder, packed) for the
//       defaults and for the settings of every rule case in RULES_DIR
//   fuzz_seed_tool records RULES_DIR OUT
//       the expected record files of every rule case
//   fuzz_seed_tool statistics-files RULES_DIR OUT
//       a statistics file of the expected summary of every rule case
#include "attendance_settings.h"
#include "fuzz_support.h"
#include "gbk_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#if __has_include("statistics_file.h")
#include "statistics_file.h"
// Defined only when the statistics file header can be included; without it,
// writeStatisticsFileSeeds writes nothing and still reports success.
#define PELVANTI_HAS_STATISTICS_FILE 1
#endif

#include <cstdio>

namespace {

// A missing or unreadable file gives an empty array, which writeFile then refuses, so a bad input
// path makes its mode exit with 1.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails on empty bytes before anything is opened, so an empty result leaves no file behind; a
// short write also fails.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes the same settings twice under `name`: as a bare scheme settings file into settingsOut,
// and as a packed data folder into listOut holding the scheme list, the one scheme file and the
// zoom file "rjsz.dll" with "100".
bool writeSchemeSeeds(const QString &name, const AttendanceSettings &settings, const QString &settingsOut,
                      const QString &listOut)
{
    // Both entries of the scheme list point at this one file name, so the packed folder needs only
    // a single scheme file.
    const QByteArray schemeFile("0123456789abcdef0123456789abcdef.dll");
    const QByteArray text = Gbk::encode(settings.schemeText());
    const QList<Fuzz::Part> folder{
        {QByteArray("fasz.dll"), Gbk::encode(QStringLiteral("0*默认方案&")) + schemeFile +
                                     Gbk::encode(QStringLiteral("*冬季&")) + schemeFile},
        {schemeFile, text},
        {QByteArray("rjsz.dll"), QByteArray("100")},
    };
    // The list seed is written only if the settings seed was written first.
    return writeFile(QDir(settingsOut).filePath(name), text) &&
           writeFile(QDir(listOut).filePath(name), Fuzz::joinParts(folder));
}

// A missing or malformed case.json yields an empty object, so such a case adds no seeds instead of
// failing the run.
QJsonObject expectedOf(const QDir &rules, const QString &name)
{
    return QJsonDocument::fromJson(readFile(rules.filePath(name + QStringLiteral("/case.json"))))
        .object()
        .value(QStringLiteral("expected"))
        .toObject();
}

// Output files are named "<case>-<n>" with n counting across both kinds: a case with two
// statistics files and one attendance file gives case-1, case-2 (statistics) and case-3
// (attendance). An empty record text fails the whole mode, since writeFile refuses empty bytes.
bool writeRecordSeeds(const QString &rulesDir, const QString &out)
{
    QDir().mkpath(out);
    const QDir rules(rulesDir);
    for (const QString &name : rules.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QJsonObject expected = expectedOf(rules, name);
        int n = 0;
        for (const QString &kind : {QStringLiteral("statistics_files"), QStringLiteral("attendance_files")}) {
            const QJsonObject files = expected.value(kind).toObject();
            for (auto it = files.begin(); it != files.end(); ++it) {
                const QString file = QStringLiteral("%1-%2").arg(name).arg(++n);
                if (!writeFile(QDir(out).filePath(file), Gbk::encode(it.value().toString())))
                    return false;
            }
        }
    }
    return true;
}

bool writeStatisticsFileSeeds(const QString &rulesDir, const QString &out)
{
#ifdef PELVANTI_HAS_STATISTICS_FILE
    QDir().mkpath(out);
    const QDir rules(rulesDir);
    for (const QString &name : rules.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QJsonArray summary = expectedOf(rules, name).value(QStringLiteral("summary")).toArray();
        SummaryTable table;
        StatisticsDetails details;
        // Each summary entry fills one table row, starting at the table's first person row.
        int row = SummaryTable::FirstPersonRow;
        for (const QJsonValue &person : summary) {
            const QJsonArray cells = person.toArray();
            for (int c = 0; c < cells.size(); ++c)
                table.setText(row, c + 1, cells.at(c).toString());
            // Details column c takes summary cell c + 1 and a fixed detail text numbered c, at row
            // - 2; a summary row too short for that gives an empty string, as QJsonArray::at
            // returns Undefined out of range.
            for (int c = 1; c <= StatisticsDetails::Columns; ++c)
                details.setCell(row - 2, c, {cells.at(c + 1).toString(), QStringLiteral("#%1：2026-11-05，*https://img.example.com/c1.jpg@2026-11-05-08:10:00").arg(c)});
            ++row;
        }
        // After the loop row is one past the last filled row; an empty summary gives
        // FirstPersonRow - 1.
        table.setLastPersonRow(row - 1);
        const QByteArray file = StatisticsFile::compose(table, StatisticsFile::detailBlock(row - 1, details));
        // One ".vrdq" file per case, named after the case folder.
        if (!writeFile(QDir(out).filePath(name + QStringLiteral(".vrdq")), file))
            return false;
    }
    return true;
#else
    Q_UNUSED(rulesDir)
    Q_UNUSED(out)
    return true;
#endif
}

} // namespace

// Dispatches on the mode word; an unknown mode or a wrong argument count prints the usage and
// returns 2, while a failed write returns 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With no arguments this is an empty string, which matches no mode and falls through to the
    // usage.
    const QString mode = args.value(1);
    if (mode == QLatin1String("xlsx-parts") && args.size() == 4)
        return writeFile(args[3], Fuzz::joinParts(Fuzz::unzip(readFile(args[2])))) ? 0 : 1;
    if (mode == QLatin1String("xls-stream") && args.size() == 4)
        return writeFile(args[3], Fuzz::workbookStream(readFile(args[2]))) ? 0 : 1;
    if (mode == QLatin1String("schemes") && args.size() == 5) {
        QDir().mkpath(args[3]);
        QDir().mkpath(args[4]);
        // The defaults seed is written before the rule cases, so a case folder named "defaults"
        // overwrites it.
        if (!writeSchemeSeeds(QStringLiteral("defaults"), AttendanceSettings(), args[3], args[4]))
            return 1;
        const QDir rules(args[2]);
        for (const QString &name : rules.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QJsonObject changed = QJsonDocument::fromJson(readFile(rules.filePath(name + QStringLiteral("/case.json"))))
                                            .object()
                                            .value(QStringLiteral("settings"))
                                            .toObject();
            AttendanceSettings settings;
            // Only keys present in the case's "settings" object change; every other field keeps
            // its default, and a non-string value becomes empty text.
            for (auto it = changed.begin(); it != changed.end(); ++it)
                settings.setText(it.key(), it.value().toString());
            if (!writeSchemeSeeds(name, settings, args[3], args[4]))
                return 1;
        }
        return 0;
    }
    if (mode == QLatin1String("pack-xlsx") && args.size() == 4)
        return writeFile(args[3], Fuzz::storedZip(Fuzz::splitParts(readFile(args[2])))) ? 0 : 1;
    if (mode == QLatin1String("pack-xls") && args.size() == 4)
        return writeFile(args[3], Fuzz::compoundFileWithWorkbook(readFile(args[2]))) ? 0 : 1;
    if (mode == QLatin1String("records") && args.size() == 4)
        return writeRecordSeeds(args[2], args[3]) ? 0 : 1;
    if (mode == QLatin1String("statistics-files") && args.size() == 4)
        return writeStatisticsFileSeeds(args[2], args[3]) ? 0 : 1;
    std::fprintf(stderr, "usage: fuzz_seed_tool xlsx-parts|xls-stream|pack-xlsx|pack-xls IN OUT | schemes RULES_DIR SETTINGS_OUT LIST_OUT | records|statistics-files RULES_DIR OUT\n");
    return 2;
}
