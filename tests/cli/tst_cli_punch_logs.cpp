// The punch logs of other attendance systems give, through pelvanti-cli, the
// same summary, details, record files and pay workbook as our own check-in
// sheet of the same month. Each fixture in data/punch_logs holds the month
// of the rule case period_26th_to_25th_across_a_month_end in one system's
// layout; the case's rows, written as our sheet, are the reference.
#include "check_in_sheet.h"
#include "cli_process.h"
#include "punch_log_variants.h"
#include "sheet_builder.h"
#include "test_paths.h"
#include "zip_entries.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the CLI as a child process on punch logs in several foreign layouts. For each it compares
// the run summary, the show output of the exported statistics file and the pay workbook's zip
// entries with the same outputs for a check-in sheet written from the reference case's rows.
// initTestCase builds that reference once into m_golden and m_expected, and every later slot
// relies on it. results() is the shared path: run, then export, then show on the exported file,
// stopping at the first failing step. faultsGiveOurSheetsMonth takes a different route:
// writeVariant generates layouts of other rule months, and monthRun's reduced JSON for them is
// compared with that of a sheet written from the variant's expected rows. The remaining slots
// check refusals through exit codes and stderr text.
const QString kCase = QStringLiteral("rules/period_26th_to_25th_across_a_month_end/case.json");

// Everything one input yields through results(). When a step fails, exitCode and err describe that
// step and the fields of later steps stay empty, so callers must check exitCode before comparing.
struct Results
{
    // Set by every results() call; -1 only on a default-constructed value, such as
    // withRosterExpected in rows without a roster.
    int exitCode = -1;
    QString err;
    QJsonObject run;                        // run --format json, without its messages
    QStringList messages;                   // those messages
    QJsonObject shown;                      // show --format json of the exported statistics file
    QHash<QString, QByteArray> payWorkbook; // its entries
};

} // namespace

// QTest runs initTestCase before the other slots, and each slot reads m_golden, m_settings or
// m_expected from it, so a failure there stops the whole class.
class TestCliPunchLogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameResultsAsOurSheet_data();
    void sameResultsAsOurSheet();
    void layoutOption();
    void namesakesStayTwoPersons();
    void faultsGiveOurSheetsMonth_data();
    void faultsGiveOurSheetsMonth();
    void terminalMemoryNeedsItsMonth();
    void undecidableDateOrderRefused();
    void unreadableRowsNamed_data();
    void unreadableRowsNamed();
    void emptyAndBinaryFilesRefused();
    void rowsReadsAsRunReads();

private:
    // Writes `files` into a folder of their own; their paths.
    QStringList writeFiles(const QString &folder, const QList<PunchFile> &files);
    // run --format json of `paths` with the month's settings: exit code,
    // summary and statistics files (or stderr).
    QString monthRun(const KnownMonth &month, const QStringList &paths, const QString &dataFolder,
                     const QStringList &extra = {});
    // Runs run, then export to export-<name>, then show on the exported statistics file. It uses
    // the data folder data-<name>, so each call needs a name of its own to keep its data and
    // export folders apart from other calls.
    Results results(const QString &sheet, const QString &name, const QStringList &extra = {});

    // Holds every written sheet, mapping, data folder and export; QTemporaryDir removes it with
    // the test object.
    QTemporaryDir m_dir;
    QStringList m_settings; // --set of the case
    // Path of the reference sheet written from the case's rows; reused with --roster when a
    // fixture needs the roster.
    QString m_golden;
    // Results of m_golden without a roster; most comparisons in this class are against it.
    Results m_expected;
};

Results TestCliPunchLogs::results(const QString &sheet, const QString &name, const QStringList &extra)
{
    Results r;
    // The data folder comes from the name, so the roster copy and any layout store placed there
    // beforehand (as layoutOption does) are seen by both run and export.
    const QString data = m_dir.filePath(QStringLiteral("data-") + name);
    QDir().mkpath(data);
    // A terminal attlog carries only numbers and times; the roster copied into the data folder
    // gives those numbers their names and departments, as rowsReadsAsRunReads checks on its own.
    if (QFileInfo(sheet).fileName().endsWith(QLatin1String("attlog.dat")))
        QFile::copy(testDataPath(QStringLiteral("punch_logs/花名册.csv")),
                    QDir(data).filePath(QStringLiteral("花名册.csv")));
    // run and export get the same options, so both read the same settings, roster and layout.
    const QStringList options = QStringList{QStringLiteral("--data-dir"), data} + m_settings + extra;

    const CliResult run =
        runCli(QStringList{QStringLiteral("run"), sheet, QStringLiteral("--format"), QStringLiteral("json")} +
               options);
    r.exitCode = run.exitCode;
    r.err = run.err;
    // On failure r.run, messages, shown and payWorkbook stay empty.
    if (run.exitCode != 0)
        return r;
    r.run = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // take() removes the messages from r.run, so comparing run objects ignores them. They differ
    // between inputs, for example in the merged-duplicates count, and sameResultsAsOurSheet checks
    // them on their own.
    for (const QJsonValue &m : r.run.take(QStringLiteral("messages")).toArray())
        r.messages.append(m.toString());

    const QString to = m_dir.filePath(QStringLiteral("export-") + name);
    const CliResult exported = runCli(QStringList{QStringLiteral("export"), sheet, QStringLiteral("--to"), to,
                                                  QStringLiteral("--departments"), QStringLiteral("all")} +
                                      options);
    // exitCode is overwritten with export's code and err accumulates both stderr texts, so a
    // failure report shows everything printed so far.
    r.exitCode = exported.exitCode;
    r.err += exported.err;
    // Export prints one written path per line; the code takes the first as the pay workbook and
    // the second as the statistics file.
    const QStringList paths = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With fewer than two paths, exitCode may still be 0 while payWorkbook and shown stay empty;
    // initTestCase asserts both are non-empty for the reference.
    if (exported.exitCode != 0 || paths.size() < 2)
        return r;
    r.payWorkbook = zipEntries(paths.at(0));
    // When it was written is the only thing allowed to differ.
    r.payWorkbook.remove(QStringLiteral("docProps/core.xml"));
    const CliResult shown =
        runCli({QStringLiteral("show"), paths.at(1), QStringLiteral("--format"), QStringLiteral("json")});
    // show's own exit code is not kept; a failed show leaves shown empty, which then differs from
    // the reference.
    r.shown = QJsonDocument::fromJson(shown.out.toUtf8()).object();
    return r;
}

void TestCliPunchLogs::initTestCase()
{
    QFile file(testDataPath(kCase));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // case.json has a "settings" object and a "rows" array whose entries are arrays of at least
    // four strings.
    const QJsonObject c = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject settings = c.value(QStringLiteral("settings")).toObject();
    // Each settings pair becomes "--set key=value" and is passed to every results() run through
    // m_settings.
    for (auto it = settings.begin(); it != settings.end(); ++it)
        m_settings << QStringLiteral("--set") << it.key() + QLatin1Char('=') + it.value().toString();
    QList<SheetRow> rows;
    for (const QJsonValue &v : c.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray a = v.toArray();
        // The first four cells fill name, department, date and time in that order; remark and
        // photo links stay at their defaults.
        rows.append({a.at(0).toString(), a.at(1).toString(), a.at(2).toString(), a.at(3).toString()});
    }
    m_golden = m_dir.filePath(QStringLiteral("golden.xlsx"));
    QVERIFY(writeCheckInSheet(m_golden, rows));
    // The reference gets the folder name "golden", so no fixture name may reduce to it.
    m_expected = results(m_golden, QStringLiteral("golden"));
    QVERIFY2(m_expected.exitCode == 0, qPrintable(m_expected.err));
    // The case has exactly two persons; the roster row of sameResultsAsOurSheet expects a third
    // appended after them.
    QCOMPARE(m_expected.run.value(QStringLiteral("summary")).toArray().size(), 2);
    QVERIFY(!m_expected.payWorkbook.isEmpty());
    QVERIFY(!m_expected.shown.isEmpty());
}

void TestCliPunchLogs::sameResultsAsOurSheet_data()
{
    QTest::addColumn<QString>("fixture");
    // Expected number of punches merged as repeats within 60 seconds, reported in the first import
    // message; 0 means the message must be the bare success line.
    QTest::addColumn<int>("merged");
    QTest::addColumn<bool>("withRoster"); // 花名册.csv in the data folder
    QTest::newRow("DingTalk 原始记录, csv") << "dingtalk_original_records.csv" << 0 << false;
    // The terminal fixture holds one repeated punch and needs the roster for its names, so it is
    // compared with a roster run of our sheet.
    QTest::newRow("ZKTeco terminal attlog with roster") << "1_attlog.dat" << 1 << true;
    QTest::newRow("ZKTeco PC software, DD/MM/YYYY") << "zkteco_pc_records.csv" << 0 << false;
    QTest::newRow("Hikvision Original Records, HTML as xls")
        << "hikvision_original_records.xls" << 0 << false;
    QTest::newRow("generic HR export, UTF-16 semicolons") << "generic_hr_export.txt" << 0 << false;
}

void TestCliPunchLogs::sameResultsAsOurSheet()
{
    QFETCH(QString, fixture);
    QFETCH(int, merged);
    QFETCH(bool, withRoster);
    // Dots become underscores so each fixture gets its own data and export folders; for example
    // "1_attlog.dat" gives data-1_attlog_dat.
    const Results r = results(testDataPath(QStringLiteral("punch_logs/") + fixture),
                              QString(fixture).replace(QLatin1Char('.'), QLatin1Char('_')));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The roster's third person (质检部) has no punch and is listed all the
    // same; our sheet, run with the same roster, gives the same.
    Results withRosterExpected;
    // The roster adds a person to the summary, so m_expected cannot serve; the reference is rerun
    // with --roster under its own folder name.
    if (withRoster) {
        withRosterExpected =
            results(m_golden, QStringLiteral("golden-roster"),
                    {QStringLiteral("--roster"), testDataPath(QStringLiteral("punch_logs/花名册.csv"))});
        QVERIFY2(withRosterExpected.exitCode == 0, qPrintable(withRosterExpected.err));
        const QJsonArray summary = withRosterExpected.run.value(QStringLiteral("summary")).toArray();
        QCOMPARE(summary.size(), 3);
        const QJsonArray plain = m_expected.run.value(QStringLiteral("summary")).toArray();
        // The first two summary rows must equal m_expected's, so the roster only appends a row and
        // changes nobody already counted.
        QCOMPARE(summary.at(0), plain.at(0));
        QCOMPARE(summary.at(1), plain.at(1));
        const QStringList third = summary.at(2).toVariant().toStringList();
        // Two-character names appear in the summary with two spaces between the characters, as the
        // roster tests also expect.
        QCOMPARE(third.value(0), QStringLiteral("王  五"));
        QCOMPARE(third.value(1), QStringLiteral("质检部"));
        // The last cell of a summary row is the check-in remark.
        QCOMPARE(third.constLast(), QStringLiteral("本期无签到记录,"));
    }
    // withRosterExpected is only filled in the roster row, so the reference is chosen by the same
    // flag.
    const Results &expected = withRoster ? withRosterExpected : m_expected;
    QCOMPARE(r.run, expected.run);
    QCOMPARE(r.shown, expected.shown);
    // Comparing key counts first makes an extra entry in the fixture's workbook fail too; the loop
    // then names the first entry whose bytes differ.
    QCOMPARE(r.payWorkbook.keys().size(), expected.payWorkbook.keys().size());
    for (auto it = expected.payWorkbook.cbegin(); it != expected.payWorkbook.cend(); ++it)
        QVERIFY2(r.payWorkbook.value(it.key()) == it.value(), qPrintable(it.key()));

    // section(..., 0, 0) is the first line. With merged > 0 the remaining text must be exactly the
    // merge notice; for example, the terminal row expects "…已合并：1条。".
    QCOMPARE(r.messages.value(0).section(QLatin1Char('\n'), 0, 0), QStringLiteral("签到数据导入成功！"));
    if (merged > 0)
        QCOMPARE(r.messages.value(0).section(QLatin1Char('\n'), 1),
                 QStringLiteral("同一人60秒内的重复打卡已合并：%1条。").arg(merged));
    else
        QCOMPARE(r.messages.value(0), QStringLiteral("签到数据导入成功！"));
}

void TestCliPunchLogs::layoutOption()
{
    // Titles no known export uses: refused, naming them.
    const QString odd = m_dir.filePath(QStringLiteral("odd.csv"));
    QFile file(odd);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Day-first dates (26/11 can only be day-first), with the same punches as the reference sheet,
    // which the equality with m_expected.run further down confirms.
    file.write(QStringLiteral(
                   "人员,班组,刷卡\r\n张三,生产部,26/11/2026 08:20:00\r\n张三,生产部,26/11/2026 11:50:00\r\n"
                   "张三,生产部,26/11/2026 14:50:00\r\n张三,生产部,26/11/2026 18:20:00\r\n"
                   "李四,生产部,02/12/2026 08:20:00\r\n李四,生产部,02/12/2026 11:50:00\r\n"
                   "李四,生产部,02/12/2026 14:50:00\r\n李四,生产部,02/12/2026 18:20:00\r\n"
                   "李四,生产部,18/12/2026 08:20:00\r\n李四,生产部,18/12/2026 11:50:00\r\n"
                   "李四,生产部,18/12/2026 14:50:00\r\n李四,生产部,18/12/2026 18:20:00\r\n")
                   .toUtf8());
    file.close();
    const QString data = m_dir.filePath(QStringLiteral("data-odd"));
    // No --format is given, so only the exit code and stderr are checked.
    const CliResult unknown =
        runCli(QStringList{QStringLiteral("run"), odd, QStringLiteral("--data-dir"), data} + m_settings);
    // Exit code 2 is what every refused input or option gives in this file, apart from unreadable
    // rows (1).
    QCOMPARE(unknown.exitCode, 2);
    // The error lists the unknown titles joined with 、 and points to --layout.
    QVERIFY2(unknown.err.contains(QStringLiteral("人员、班组、刷卡")), qPrintable(unknown.err));
    QVERIFY2(unknown.err.contains(QStringLiteral("--layout")), qPrintable(unknown.err));

    // A mapping file, then the same mapping saved by name in the data folder.
    const QString mapping = m_dir.filePath(QStringLiteral("门禁.json"));
    QFile map(mapping);
    QVERIFY(map.open(QIODevice::WriteOnly));
    // The mapping gives the title row index, the day-first order, the column index of each field
    // and the titles it matches.
    map.write(R"({"name": "门禁", "title_row": 0, "date_order": "DMY",
                  "columns": {"name": 0, "department": 1, "datetime": 2}, "titles": ["人员", "班组", "刷卡"]})");
    map.close();
    const Results byFile = results(odd, QStringLiteral("odd-file"), {QStringLiteral("--layout"), mapping});
    QVERIFY2(byFile.exitCode == 0, qPrintable(byFile.err));
    // Only the run output is compared here; the workbook and show output are left to
    // sameResultsAsOurSheet.
    QCOMPARE(byFile.run, m_expected.run);

    // The folder name equals results()' data folder for the name "odd-name", so the layout store
    // written here is the one the next results() call reads.
    const QString named = m_dir.filePath(QStringLiteral("data-odd-name"));
    QVERIFY(QDir().mkpath(named));
    QFile store(QDir(named).filePath(QStringLiteral("dkgs.dll")));
    QVERIFY(store.open(QIODevice::WriteOnly));
    // A store holds a "layouts" array; --layout with a plain name is looked up by each entry's
    // "name".
    store.write(R"({"layouts": [{"name": "门禁", "title_row": 0, "date_order": "DMY",
                  "columns": {"name": 0, "department": 1, "datetime": 2}, "titles": ["人员", "班组", "刷卡"]}]})");
    store.close();
    const Results byName =
        results(odd, QStringLiteral("odd-name"), {QStringLiteral("--layout"), QStringLiteral("门禁")});
    QVERIFY2(byName.exitCode == 0, qPrintable(byName.err));
    QCOMPARE(byName.run, m_expected.run);

    // In the same data folder an unknown name is refused, quoting the option as given and listing
    // the stored names (here 门禁).
    const CliResult noSuch = runCli(QStringList{QStringLiteral("run"), odd, QStringLiteral("--data-dir"),
                                                named, QStringLiteral("--layout"), QStringLiteral("夏季")} +
                                    m_settings);
    QCOMPARE(noSuch.exitCode, 2);
    QVERIFY2(noSuch.err.contains(QStringLiteral("--layout 夏季")), qPrintable(noSuch.err));
    QVERIFY2(noSuch.err.contains(QStringLiteral("门禁")), qPrintable(noSuch.err));
}

// Two 张伟 of one department, told apart by their numbers in the summary,
// the record files and the details.
void TestCliPunchLogs::namesakesStayTwoPersons()
{
    const QString path = m_dir.filePath(QStringLiteral("namesakes.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Numbers with leading zeros, and a different evening time for each namesake, so merging them
    // into one person would change the results.
    file.write(QStringLiteral("工号,姓名,部门,日期时间\r\n"
                              "0042,张伟,生产部,2026-11-26 08:20:00\r\n0043,张伟,生产部,2026-11-26 08:25:00\r\n"
                              "0042,张伟,生产部,2026-11-26 18:20:00\r\n0043,张伟,生产部,2026-11-26 17:00:00\r\n")
                   .toUtf8());
    file.close();
    const Results r = results(path, QStringLiteral("namesakes"));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QJsonArray summary = r.run.value(QStringLiteral("summary")).toArray();
    QCOMPARE(summary.size(), 2);
    // A name shared within the department gets the number in parentheses, with the leading zeros
    // kept.
    QCOMPARE(summary.at(0).toArray().at(0).toString(), QStringLiteral("张伟(0042)"));
    QCOMPARE(summary.at(1).toArray().at(0).toString(), QStringLiteral("张伟(0043)"));
    // statistics_files maps each department to its file's text, in which each person's block is
    // headed with 姓名： and the label.
    QVERIFY(r.run.value(QStringLiteral("statistics_files")).toObject().value(QStringLiteral("生产部")).toString().contains(
        QStringLiteral("姓名：张伟(0043)")));
    // show of the exported statistics file must give the same summary rows as run, labels
    // included.
    QCOMPARE(r.shown.value(QStringLiteral("summary")).toArray(), summary);
    // The pay workbook names both.
    const QByteArray strings = r.payWorkbook.value(QStringLiteral("xl/sharedStrings.xml"));
    QVERIFY(strings.contains(QStringLiteral("张伟(0042)").toUtf8()) && strings.contains(QStringLiteral("张伟(0043)").toUtf8()));
}

// Returns an empty list as soon as one file can't be opened, dropping the paths already written;
// callers using value(0) then get an empty path. The folder is relative to m_dir.
QStringList TestCliPunchLogs::writeFiles(const QString &folder, const QList<PunchFile> &files)
{
    const QString dir = m_dir.filePath(folder);
    QDir().mkpath(dir);
    QStringList paths;
    for (const PunchFile &f : files) {
        QFile file(QDir(dir).filePath(f.name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(f.bytes);
        paths.append(file.fileName());
    }
    return paths;
}

// Returns either "exit N: stderr" or the indented JSON of only summary and statistics_files.
// Messages and other keys are therefore ignored, and two runs compare as strings whose mismatch
// prints in full.
QString TestCliPunchLogs::monthRun(const KnownMonth &month, const QStringList &paths, const QString &dataFolder,
                                   const QStringList &extra)
{
    QStringList arguments{QStringLiteral("run")};
    arguments << paths << QStringLiteral("--format") << QStringLiteral("json") << QStringLiteral("--data-dir")
              << dataFolder;
    for (auto it = month.settings.cbegin(); it != month.settings.cend(); ++it)
        arguments << QStringLiteral("--set") << it.key() + QLatin1Char('=') + it.value();
    // The named list is written as the allowance on the first line followed by one name per line,
    // then passed with --named.
    if (!month.namedNames.isEmpty()) {
        const QString named = QDir(dataFolder).filePath(QStringLiteral("named.txt"));
        QFile file(named);
        if (file.open(QIODevice::WriteOnly))
            file.write((QString::number(month.namedAllowance) + QLatin1Char('\n') + month.namedNames.join(QLatin1Char('\n')) +
                        QLatin1Char('\n'))
                           .toUtf8());
        arguments << QStringLiteral("--named") << named;
    }
    const CliResult r = runCli(arguments + extra);
    if (r.exitCode != 0)
        return QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err);
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("summary"), o.value(QStringLiteral("summary"))},
                                                       {QStringLiteral("statistics_files"), o.value(QStringLiteral("statistics_files"))}})
                                 .toJson(QJsonDocument::Indented));
}

void TestCliPunchLogs::faultsGiveOurSheetsMonth_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("layout");
    // Feature words that faultsGiveOurSheetsMonth turns into PunchShape flags; a word it doesn't
    // test has no effect.
    QTest::addColumn<QStringList>("features");

    // A punch log's 08:15 is the punch at 08:15:00 (the extra shifts' overtime counts it).
    QTest::newRow("times without seconds, DingTalk") << "evening_end_at_22_30_and_overflow" << int(PunchShape::DingTalk)
                                                     << QStringList{"no-seconds"};
    QTest::newRow("times without seconds, M/D/Y") << "evening_end_at_22_30_and_overflow" << int(PunchShape::ZktecoPc)
                                                  << QStringList{"no-seconds", "mdy"};
    // Several files of one month are one month.
    QTest::newRow("two terminals") << "period_26th_to_25th_across_a_month_end" << int(PunchShape::Attlog)
                                   << QStringList{"files", "terminal-order"};
    QTest::newRow("a month in two halves, repeated punches in both")
        << "fill_after_the_20th_and_department_blocks" << int(PunchShape::DingTalk) << QStringList{"files", "duplicates"};
    // A terminal's whole memory counted over the period set.
    QTest::newRow("a terminal's memory") << "weekend_and_holiday_halves" << int(PunchShape::Attlog)
                                         << QStringList{"other-months"};
    // Total lines after the last punch are no persons.
    QTest::newRow("Hikvision Total Records") << "night_after_a_credited_evening" << int(PunchShape::Hikvision)
                                             << QStringList{"footer"};
    QTest::newRow("ZKTeco 合计 共N条记录") << "night_after_a_credited_evening" << int(PunchShape::ZktecoPc)
                                       << QStringList{"footer"};
    // DingTalk: the punch's own date, not the attendance date beside it.
    QTest::newRow("DingTalk night shift under the day before")
        << "night_after_a_credited_evening" << int(PunchShape::DingTalk) << QStringList{"shift-dates"};
}

void TestCliPunchLogs::faultsGiveOurSheetsMonth()
{
    QFETCH(QString, month);
    QFETCH(int, layout);
    QFETCH(QStringList, features);
    const QList<KnownMonth> all = knownMonths(testDataPath(QStringLiteral("rules")));
    // knownMonths loads every rule case under data/rules; the row's month must be among them by
    // name.
    const auto known = std::find_if(all.cbegin(), all.cend(), [&](const KnownMonth &m) { return m.name == month; });
    QVERIFY(known != all.cend());
    PunchShape shape;
    // The int column holds a PunchShape::Layout, cast back here.
    shape.layout = PunchShape::Layout(layout);
    shape.timeForm = features.contains("no-seconds") ? PunchShape::NoSeconds : PunchShape::Seconds;
    shape.dateForm = features.contains("mdy") ? PunchShape::MonthFirst : PunchShape::Iso;
    // "files" splits the month over two files; without it there is one.
    shape.files = features.contains("files") ? 2 : 1;
    shape.terminalOrder = features.contains("terminal-order");
    shape.duplicates = features.contains("duplicates");
    shape.otherMonths = features.contains("other-months");
    shape.footer = features.contains("footer");
    shape.shiftDates = features.contains("shift-dates");
    shape.metaRows = 1;
    const PunchVariant variant = writeVariant(*known, shape, 3);
    // Every character that is not a letter or digit becomes '_', so "two terminals" gives
    // two_terminals for the file and folder names; Chinese characters are kept as letters.
    QString tag = QString::fromUtf8(QTest::currentDataTag());
    for (QChar &c : tag) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }

    QList<SheetRow> rows;
    // The variant's expected rows, written as our sheet, are the reference; empty photo links are
    // dropped.
    for (const CheckInRow &row : variant.expectedRows)
        rows.append({row.name, row.department, row.date, row.time, row.remark,
                     QStringList(row.photoLinks.cbegin(), row.photoLinks.cend())});
    for (SheetRow &row : rows)
        row.photoLinks.removeAll(QString());
    const QString ours = m_dir.filePath(tag + QStringLiteral("-ours.xlsx"));
    QVERIFY(writeCheckInSheet(ours, rows));
    const QString oursData = m_dir.filePath(tag + QStringLiteral("-ours-data"));
    QDir().mkpath(oursData);
    // The reference run gets its own data folder with the same month settings, so nothing kept
    // from the variant run reaches it.
    const QString expected = monthRun(*known, {ours}, oursData);
    // monthRun marks a failure by the "exit" prefix, so this assertion prints the CLI's stderr.
    QVERIFY2(!expected.startsWith(QLatin1String("exit")), qPrintable(expected));

    const QString data = m_dir.filePath(tag + QStringLiteral("-data"));
    QDir().mkpath(data);
    // A roster is written only when the variant gives one, for layouts whose rows carry numbers
    // without names.
    if (!variant.roster.isEmpty()) {
        QFile roster(QDir(data).filePath(QStringLiteral("花名册.csv")));
        QVERIFY(roster.open(QIODevice::WriteOnly));
        roster.write(variant.roster);
    }
    QStringList extra;
    // The date order is passed only when the variant states it; Unknown leaves the CLI to detect
    // the order from the dates.
    if (variant.dateOrder != DateOrder::Unknown)
        extra << QStringLiteral("--date-order") << (variant.dateOrder == DateOrder::DayFirst ? "dmy" : "mdy");
    const QString got = monthRun(*known, writeFiles(tag, variant.files), data, extra);
    QCOMPARE(got, expected);
}

namespace {

// 张三's November, and punches of October and December around it, as a
// terminal keeps them.
QByteArray terminalMemory()
{
    QByteArray log;
    // Each line is eight spaces, the number, the time, then four fixed fields, all tab-separated
    // and ending in CRLF.
    const auto punch = [&log](const char *number, const char *when) {
        log += QByteArray("        ") + number + '\t' + when + "\t1\t0\t1\t0\r\n";
    };
    punch("1", "2026-10-30 08:20:00");
    punch("1", "2026-10-30 18:20:00");
    // Three days of four punches make twelve in the month; with two before and one after, the log
    // has fifteen punches.
    for (const char *day : {"02", "03", "04"}) {
        for (const char *time : {"08:20:00", "11:50:00", "14:50:00", "18:20:00"})
            punch("1", (QByteArray("2026-11-") + day + ' ' + time).constData());
    }
    punch("1", "2026-12-01 08:21:00");
    return log;
}

} // namespace

void TestCliPunchLogs::terminalMemoryNeedsItsMonth()
{
    const QString log = m_dir.filePath(QStringLiteral("memory/1_attlog.dat"));
    QDir().mkpath(QFileInfo(log).path());
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(terminalMemory());
    file.close();
    const QString data = m_dir.filePath(QStringLiteral("memory-data"));
    const QStringList base{QStringLiteral("run"), log, QStringLiteral("--data-dir"), data, QStringLiteral("--format"),
                           QStringLiteral("json")};

    // Over the sheet's month: which month is the sheet's?
    const CliResult asked = runCli(base + QStringList{QStringLiteral("--period"), QStringLiteral("sheet")});
    QCOMPARE(asked.exitCode, 2);
    QVERIFY2(asked.err.contains(QStringLiteral("2026-10（2条）、2026-11（12条）、2026-12（1条）")), qPrintable(asked.err));
    QVERIFY2(asked.err.contains(QStringLiteral("--month")), qPrintable(asked.err));

    // --month picks the month: the three punches outside it (two before, one after) are reported
    // as not counted.
    const CliResult november = runCli(base + QStringList{QStringLiteral("--period"), QStringLiteral("sheet"),
                                                         QStringLiteral("--month"), QStringLiteral("2026-11")});
    QVERIFY2(november.exitCode == 0, qPrintable(november.err));
    const QJsonObject run = QJsonDocument::fromJson(november.out.toUtf8()).object();
    QVERIFY2(run.value(QStringLiteral("messages")).toArray().at(0).toString().contains(
                 QStringLiteral("统计时间段以外的打卡未统计：3条。")),
             qPrintable(november.out));
    // November's persons only, with November's absences: 3 days worked.
    const QJsonArray summary = run.value(QStringLiteral("summary")).toArray();
    QCOMPARE(summary.size(), 1);

    // The period set picks the month as well.
    const CliResult set = runCli(base + QStringList{QStringLiteral("--set"), QStringLiteral("签月1=11"),
                                                    QStringLiteral("--set"), QStringLiteral("签日1=01"),
                                                    QStringLiteral("--set"), QStringLiteral("签月2=11"),
                                                    QStringLiteral("--set"), QStringLiteral("签日2=30")});
    // Without --period sheet, the --set pairs alone give the window; the result is again one
    // person and the same three punches reported outside.
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    const QJsonObject setRun = QJsonDocument::fromJson(set.out.toUtf8()).object();
    QCOMPARE(setRun.value(QStringLiteral("summary")).toArray().size(), 1);
    QVERIFY2(set.out.contains(QStringLiteral("统计时间段以外的打卡未统计：3条。")), qPrintable(set.out));

    // A month with no punches in the log is refused, naming that month.
    const CliResult none = runCli(base + QStringList{QStringLiteral("--period"), QStringLiteral("sheet"),
                                                     QStringLiteral("--month"), QStringLiteral("2026-07")});
    QCOMPARE(none.exitCode, 2);
    QVERIFY2(none.err.contains(QStringLiteral("2026-07")), qPrintable(none.err));
}

void TestCliPunchLogs::undecidableDateOrderRefused()
{
    // Day first, but no day above 12: 03/11 is 3 November or 11 March.
    const QString path = m_dir.filePath(QStringLiteral("order/zk.csv"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Single-digit hours such as 8:20:00 must come out as 08:20:00, as the rows check further down
    // shows.
    file.write(QStringLiteral("考勤号码,部门,姓名,日期时间\r\n1,生产部,张三,03/11/2026 8:20:00\r\n"
                              "1,生产部,张三,03/11/2026 18:20:00\r\n1,生产部,张三,04/11/2026 8:20:00\r\n")
                   .toUtf8());
    file.close();
    const QString data = m_dir.filePath(QStringLiteral("order-data"));
    // run and rows are both refused with exit 2; the message quotes the first undecidable date and
    // the option that settles it.
    for (const QString &command : {QStringLiteral("run"), QStringLiteral("rows")}) {
        const CliResult refused = runCli({command, path, QStringLiteral("--data-dir"), data});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains(QStringLiteral("--date-order dmy|mdy")), qPrintable(refused.err));
        QVERIFY2(refused.err.contains(QStringLiteral("03/11/2026")), qPrintable(refused.err));
    }
    const CliResult dmy = runCli({QStringLiteral("rows"), path, QStringLiteral("--data-dir"), data,
                                  QStringLiteral("--date-order"), QStringLiteral("dmy")});
    QCOMPARE(dmy.exitCode, 0);
    // rows prints tab-separated name, department, date and time, so fields 2 to 3 of the first
    // line are the normalised date and time.
    QCOMPARE(dmy.out.section(QLatin1Char('\t'), 2, 3), QStringLiteral("2026-11-03\t08:20:00"));
    const CliResult mdy = runCli({QStringLiteral("rows"), path, QStringLiteral("--data-dir"), data,
                                  QStringLiteral("--date-order"), QStringLiteral("mdy")});
    // The same text read month-first gives the eleventh day of the third month.
    QCOMPARE(mdy.out.section(QLatin1Char('\t'), 2, 2), QStringLiteral("2026-03-11"));
    // run reads it as rows does.
    const CliResult run = runCli({QStringLiteral("run"), path, QStringLiteral("--data-dir"), data,
                                  QStringLiteral("--date-order"), QStringLiteral("dmy"), QStringLiteral("--period"),
                                  QStringLiteral("sheet"), QStringLiteral("--format"), QStringLiteral("json")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.contains(QStringLiteral("2026-11-03")));
}

void TestCliPunchLogs::unreadableRowsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named"); // what the message names

    const QString good = QStringLiteral("1,生产部,张三,2026-11-02 08:20:00\r\n1,生产部,张三,2026-11-02 18:20:00\r\n");
    const QString titles = QStringLiteral("考勤号码,部门,姓名,日期时间\r\n");
    QTest::newRow("a date with letters") << "a.csv" << (titles + good + QStringLiteral("1,生产部,张三,2026-11-xx 12:00:00\r\n")).toUtf8()
                                         << "“a.csv”第4行（日期时间）：2026-11-xx 12:00:00";
    QTest::newRow("no such day") << "b.csv" << (titles + QStringLiteral("1,生产部,张三,31/02/2026 8:00:00\r\n") + good).toUtf8()
                                 << "“b.csv”第2行（日期时间）：31/02/2026 8:00:00";
    QTest::newRow("no such time") << "c.csv" << (titles + good + QStringLiteral("1,生产部,张三,2026-11-03 25:61:00\r\n")).toUtf8()
                                  << "“c.csv”第4行（日期时间）：2026-11-03 25:61:00";
    QTest::newRow("a garbled terminal line") << "1_attlog.dat"
                                             << QByteArray("        1\t2026-11-02 08:20:00\t1\t0\t1\t0\r\n"
                                                           "        1\t2026-11-02 18:20:00\t1\t0\t1\t0\r\n"
                                                           "\x01\x02garbage\t\t\r\n"
                                                           "        1\t2026-11-03 08:20:00\t1\t0\t1\t0\r\n")
                                             << "“1_attlog.dat”第3行";
}

void TestCliPunchLogs::unreadableRowsNamed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    // Spaces become underscores so each row writes into folders of its own.
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString path = writeFiles(QStringLiteral("unreadable-") + tag, {{name, bytes}}).value(0);
    const QString data = m_dir.filePath(QStringLiteral("unreadable-data-") + tag);
    const QStringList base{QStringLiteral("run"), path, QStringLiteral("--data-dir"), data, QStringLiteral("--period"),
                           QStringLiteral("sheet"), QStringLiteral("--format"), QStringLiteral("json")};
    const CliResult refused = runCli(base);
    // An unreadable row gives exit 1 and nothing on stdout, so no partial results reach a caller.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(named), qPrintable(refused.err));
    QVERIFY2(refused.err.contains(QStringLiteral("--skip-unreadable")), qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());

    // With --skip-unreadable the run succeeds, and the first message both reports the import and
    // names the skipped row.
    const CliResult skipped = runCli(base + QStringList{QStringLiteral("--skip-unreadable")});
    QVERIFY2(skipped.exitCode == 0, qPrintable(skipped.err));
    const QString message = QJsonDocument::fromJson(skipped.out.toUtf8())
                                .object()
                                .value(QStringLiteral("messages"))
                                .toArray()
                                .at(0)
                                .toString();
    QVERIFY2(message.startsWith(QStringLiteral("签到数据导入成功！")), qPrintable(message));
    QVERIFY2(message.contains(named), qPrintable(message));
}

void TestCliPunchLogs::emptyAndBinaryFilesRefused()
{
    // A title row with no punch rows is refused with its own message rather than yielding an empty
    // month.
    const QString titlesOnly =
        writeFiles(QStringLiteral("empty"), {{QStringLiteral("only.csv"), QByteArray("考勤号码,部门,姓名,日期时间\r\n")}}).value(0);
    const CliResult empty = runCli({QStringLiteral("run"), titlesOnly, QStringLiteral("--data-dir"),
                                    m_dir.filePath(QStringLiteral("empty-data"))});
    QVERIFY(empty.exitCode != 0);
    QVERIFY2(empty.err.contains(QStringLiteral("表中没有打卡记录")), qPrintable(empty.err));

    // The PNG signature followed by 2000 bytes from (i*37+11)%256, saved as .csv so the file
    // extension alone cannot give it away.
    QByteArray binary("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 2000; ++i)
        binary.append(char((i * 37 + 11) % 256));
    const QString picture = writeFiles(QStringLiteral("binary"), {{QStringLiteral("photo.csv"), binary}}).value(0);
    const CliResult refused = runCli({QStringLiteral("run"), picture, QStringLiteral("--data-dir"),
                                      m_dir.filePath(QStringLiteral("binary-data"))});
    QVERIFY(refused.exitCode != 0);
    // The error must print no decoded titles and no replacement characters, only the file's name.
    QVERIFY2(!refused.err.contains(QStringLiteral("标题：")) && !refused.err.contains(QChar(0xFFFD)), qPrintable(refused.err));
    QVERIFY2(refused.err.contains(QStringLiteral("photo.csv")), qPrintable(refused.err));
}

void TestCliPunchLogs::rowsReadsAsRunReads()
{
    // The terminal's numbers get their roster names; a mapping file reads
    // a file of unknown titles.
    const QString data = m_dir.filePath(QStringLiteral("rows-data"));
    QDir().mkpath(data);
    QVERIFY(QFile::copy(testDataPath(QStringLiteral("punch_logs/花名册.csv")), QDir(data).filePath(QStringLiteral("花名册.csv"))));
    // rows reads the roster from the data folder as run does, giving the terminal's numbers their
    // names.
    const CliResult named = runCli({QStringLiteral("rows"), testDataPath(QStringLiteral("punch_logs/1_attlog.dat")),
                                    QStringLiteral("--data-dir"), data});
    QVERIFY2(named.exitCode == 0, qPrintable(named.err));
    QVERIFY2(named.out.startsWith(QStringLiteral("张三\t生产部\t2026-11-26\t08:20:00\t")), qPrintable(named.out));

    // The time has no seconds; with the mapping file it comes out as 08:20:00.
    const QString odd = writeFiles(QStringLiteral("rows-odd"),
                                   {{QStringLiteral("odd.csv"), QStringLiteral("人员,班组,刷卡\r\n张三,生产部,26/11/2026 08:20\r\n").toUtf8()}})
                            .value(0);
    const QString mapping = m_dir.filePath(QStringLiteral("rows-门禁.json"));
    QFile map(mapping);
    QVERIFY(map.open(QIODevice::WriteOnly));
    map.write(R"({"name": "门禁", "title_row": 0, "date_order": "DMY",
                  "columns": {"name": 0, "department": 1, "datetime": 2}, "titles": ["人员", "班组", "刷卡"]})");
    map.close();
    const CliResult mapped = runCli({QStringLiteral("rows"), odd, QStringLiteral("--data-dir"), data,
                                     QStringLiteral("--layout"), mapping});
    QVERIFY2(mapped.exitCode == 0, qPrintable(mapped.err));
    QCOMPARE(mapped.out.section(QLatin1Char('\t'), 0, 3), QStringLiteral("张三\t生产部\t2026-11-26\t08:20:00"));
}

QTEST_GUILESS_MAIN(TestCliPunchLogs)
#include "tst_cli_punch_logs.moc"
