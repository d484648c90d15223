/*
 * Drives the command-line program through runCli, one process per call, and checks the exit code,
 * stdout and stderr of its rows, run, template, export, show and edit commands. initTestCase
 * writes a two-person check-in sheet that most tests share. Each call gets its own data directory,
 * so settings saved by one run never reach another. Exit code 0 is success, 1 comes with an 错误
 * line on stderr, and 2 marks a refused header, option or period. Export output feeds show and
 * edit: those tests first export and then reopen or correct the files the export listed, one path
 * per line.
 */
#include "cli_process.h"
#include "file_io.h"
#include "gbk_text.h"
#include "sheet_builder.h"
#include "spreadsheet_check.h"
#include "workbook_cell_edit.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rowsPrintsElevenCells();
    void headerErrorExitsTwo();
    void runPrintsEveryFormat_data();
    void runPrintsEveryFormat();
    void runRejectsBadOptions_data();
    void runRejectsBadOptions();
    void templateRunsEndToEnd();
    void templateMakesAMissingFolder();
    void sheetOutsideThePeriodIsRefused_data();
    void sheetOutsideThePeriodIsRefused();
    void calendarOfTheExampleSheet();
    void reopenedCalendarKeepsCheckInOnlyDays();
    void exportThenShow_data();
    void exportThenShow();
    void exportRejectsBadOptions_data();
    void exportRejectsBadOptions();
    void showRefusesADamagedFile();
    void editCorrectsBothFiles();
    void editRefusalsChangeNothing_data();
    void editRefusalsChangeNothing();
    void namedListReadsInEitherEncoding();

private:
    // The example sheet exported for November into `folder`: the paths of
    // the pay workbook and the statistics file.
    QStringList exportExample(const QString &folder);

    // Lives for the whole test case; every test writes under it, with file and folder names
    // carrying the command, format or data tag so no two rows share a path.
    QTemporaryDir m_dir;
    // Set once by initTestCase and read by most tests.
    QString m_sheet;
};

void TestCli::initTestCase()
{
    // The first row fills every column the builder takes, two image links included, while the
    // second row leaves its department empty; later tests rely on both.
    m_sheet = m_dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(m_sheet, {
                                           {QStringLiteral("张三"),
                                            QStringLiteral("生产部"),
                                            QStringLiteral("2026-11-05"),
                                            QStringLiteral("08:30:00"),
                                            QStringLiteral("外出"),
                                            {QStringLiteral("https://img.example.com/1.jpg"),
                                             QStringLiteral("https://img.example.com/2.jpg")}},
                                           {QStringLiteral("欧阳明月"), QString(),
                                            QStringLiteral("2026-11-06"), QStringLiteral("18:31:00")},
                                       }));
}

void TestCli::rowsPrintsElevenCells()
{
    // rows prints one tab-separated line per sheet row and always 11 cells, empty strings padding
    // the trailing cells.
    const CliResult r = runCli({QStringLiteral("rows"), m_sheet});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).split(QLatin1Char('\t')),
             (QStringList{QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"),
                          QStringLiteral("08:30:00"), QStringLiteral("外出"),
                          QStringLiteral("https://img.example.com/1.jpg"),
                          QStringLiteral("https://img.example.com/2.jpg"), QString(), QString(), QString(),
                          QString()}));
    // The second row has no status and no images, yet still prints all 11 cells.
    QCOMPARE(lines.at(1).split(QLatin1Char('\t')).size(), 11);
}

void TestCli::headerErrorExitsTwo()
{
    // Drops only the department title, so the header check fails on that title and names it.
    QStringList titles = checkInTitles();
    titles.removeAll(QStringLiteral("部门"));
    const QString path = m_dir.filePath(QStringLiteral("no-department.xlsx"));
    QVERIFY(writeCheckInSheet(path, {}, titles));
    const CliResult header = runCli({QStringLiteral("rows"), path});
    // A header error exits 2, and the message quotes the missing title.
    QCOMPARE(header.exitCode, 2);
    QCOMPARE(header.err.trimmed(), QStringLiteral("格式错误: 签到表格式错误，读取失败：找不到 \"部门\" "
                                                  "！请检查签到表是否为 .xls 格式或升级软件至最新版本。"));

    const QString text = m_dir.filePath(QStringLiteral("text.xls"));
    // Text saved under a spreadsheet suffix is not a workbook: it exits 1 with the open error on
    // the first stderr line and the file name on the second.
    QVERIFY(FileIo::writeAtomically(text, "name,department\n"));
    const CliResult notSheet = runCli({QStringLiteral("rows"), text});
    QCOMPARE(notSheet.exitCode, 1);
    const QStringList notSheetLines = notSheet.err.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(notSheetLines.constFirst(), QStringLiteral("错误: 表格打开失败1：请重试！"));
    QVERIFY2(notSheetLines.value(1).contains(QStringLiteral("text.xls")), qPrintable(notSheet.err));

    // Help goes to stdout with exit 0 and shows the SHEET argument.
    const CliResult help = runCli({QStringLiteral("rows"), QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(QStringLiteral("SHEET")));
}

void TestCli::runPrintsEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("table") << QStringLiteral("table");
    QTest::newRow("tsv") << QStringLiteral("tsv");
    QTest::newRow("json") << QStringLiteral("json");
}

void TestCli::runPrintsEveryFormat()
{
    QFETCH(QString, format);
    // Each format row writes into its own data directory, so the three runs start from the same
    // fresh settings.
    const QString data = m_dir.filePath(QStringLiteral("data-") + format);
    // Moves the period onto the sheet's month by setting 签月1, 签月2 and 签日2; without them the
    // default period refuses the sheet, as sheetOutsideThePeriodIsRefused shows.
    const CliResult r = runCli(
        {QStringLiteral("run"), m_sheet, QStringLiteral("--data-dir"), data, QStringLiteral("--format"),
         format, QStringLiteral("--set"), QStringLiteral("签月1=11"), QStringLiteral("--set"),
         QStringLiteral("签月2=11"), QStringLiteral("--set"), QStringLiteral("签日2=30")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(QStringLiteral("成功: 签到数据导入成功！")), qPrintable(r.err));
    // Even a fresh data directory holds this file after a run.
    QVERIFY(QFileInfo::exists(QDir(data).filePath(QStringLiteral("fasz.dll"))));
    if (format == QLatin1String("json")) {
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonArray summary = o.value(QStringLiteral("summary")).toArray();
        // Two persons of 17 cells each; the second one's empty department is read back as 其他部门,
        // which the department list then numbers after 生产部.
        QCOMPARE(summary.size(), 2);
        QCOMPARE(summary.at(0).toArray().size(), 17);
        QCOMPARE(summary.at(1).toArray().at(1).toString(), QStringLiteral("其他部门"));
        QCOMPARE(o.value(QStringLiteral("department_list")).toString(),
                 QStringLiteral("*1.生产部*2.其他部门"));
        QVERIFY(o.value(QStringLiteral("statistics_files"))
                    .toObject()
                    .value(QStringLiteral("生产部"))
                    .toString()
                    .startsWith(QStringLiteral("姓名：张  三早班：0")));
        // One remarks row per person, each 12 cells wide.
        QCOMPARE(o.value(QStringLiteral("remarks")).toArray().size(), 2);
        QCOMPARE(o.value(QStringLiteral("remarks")).toArray().at(0).toArray().size(), 12);
        QVERIFY(o.value(QStringLiteral("messages")).toArray().contains(QStringLiteral("签到数据导入成功！")));
        return;
    }
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // table and tsv both print the header line and then one line per person, three lines for this
    // sheet.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("姓  名")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("张  三")));
    if (format == QLatin1String("tsv")) {
        QCOMPARE(lines.at(0).split(QLatin1Char('\t')).size(), 17);
    } else {
        // Aligned for a terminal, where a Chinese character takes two columns:
        // the department starts at the same column on both person lines.
        QCOMPARE(Gbk::byteLength(lines.at(1).left(lines.at(1).indexOf(QStringLiteral("生产部")))),
                 Gbk::byteLength(lines.at(2).left(lines.at(2).indexOf(QStringLiteral("其他部门")))));
    }
}

void TestCli::runRejectsBadOptions_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("error");
    // Each row's error is a substring searched for in stderr, not the whole message.
    QTest::newRow("unknown field") << QStringList{QStringLiteral("--set"), QStringLiteral("没有=1")}
                                   << QStringLiteral("unknown settings field");
    QTest::newRow("unknown scheme") << QStringList{QStringLiteral("--scheme"), QStringLiteral("夏季")}
                                    << QStringLiteral("no scheme named 夏季");
    QTest::newRow("bad format") << QStringList{QStringLiteral("--format"), QStringLiteral("xml")}
                                << QStringLiteral("--format");
    QTest::newRow("unknown period") << QStringList{QStringLiteral("--period"), QStringLiteral("month")}
                                    << QStringLiteral("--period takes only sheet");
    QTest::newRow("missing named list")
        << QStringList{QStringLiteral("--named"), QStringLiteral("/nonexistent")}
        << QStringLiteral("named-person list");
}

void TestCli::runRejectsBadOptions()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, error);
    // The bad option is appended after a valid run, so exit 2 can only come from that option.
    const CliResult r = runCli(QStringList{QStringLiteral("run"), m_sheet, QStringLiteral("--data-dir"),
                                           m_dir.filePath(QStringLiteral("data-bad"))} +
                               extra);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
}

void TestCli::templateRunsEndToEnd()
{
    const QString folder = m_dir.filePath(QStringLiteral("template"));
    QDir().mkpath(folder);
    // The template command prints only the written path on stdout, and the name ends in three
    // digits before the .xls suffix.
    const CliResult written = runCli({QStringLiteral("template"), folder});
    QCOMPARE(written.exitCode, 0);
    const QString path = written.out.trimmed();
    QVERIFY(
        QFileInfo(path).fileName().contains(QRegularExpression(QStringLiteral("^签到表模板_\\d{3}\\.xls$"))));
    // The example sheet covers November 2026: taking the period from the
    // sheet is the same as setting that month and its weekend days by hand.
    const CliResult run =
        runCli({QStringLiteral("run"), path, QStringLiteral("--data-dir"),
                m_dir.filePath(QStringLiteral("data-template")), QStringLiteral("--format"),
                QStringLiteral("tsv"), QStringLiteral("--period"), QStringLiteral("sheet")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() > 3);
    const CliResult byHand = runCli(
        {QStringLiteral("run"), path, QStringLiteral("--data-dir"),
         m_dir.filePath(QStringLiteral("data-template-set")), QStringLiteral("--format"),
         QStringLiteral("tsv"), QStringLiteral("--set"), QStringLiteral("签月1=11"), QStringLiteral("--set"),
         QStringLiteral("签日1=01"), QStringLiteral("--set"), QStringLiteral("签月2=11"),
         QStringLiteral("--set"), QStringLiteral("签日2=30"), QStringLiteral("--set"),
         QStringLiteral("周末编辑框=11-01,11-07,11-08,11-14,11-15,11-21,11-22,11-28,11-29,")});
    QCOMPARE(byHand.exitCode, 0);
    // Both stdout and stderr must match exactly, so taking the period from the sheet changes
    // neither the result nor what is reported.
    QCOMPARE(run.out, byHand.out);
    QCOMPARE(run.err, byHand.err);
}

// A folder that is not there yet is made, two levels deep as well; a path
// taken by a file is named in the error.
void TestCli::templateMakesAMissingFolder()
{
    // Runs once without and once with --approvals, each into a folder two levels below the not yet
    // existing new folder.
    for (const bool approvals : {false, true}) {
        const QString folder =
            m_dir.filePath(approvals ? QStringLiteral("new/approvals") : QStringLiteral("new/sheet"));
        QStringList arguments{QStringLiteral("template"), folder};
        if (approvals)
            arguments.append(QStringLiteral("--approvals"));
        const CliResult written = runCli(arguments);
        QCOMPARE(written.exitCode, 0);
        QVERIFY2(QFileInfo::exists(written.out.trimmed()), qPrintable(written.out + written.err));
        // The file lands directly inside the requested folder, not in a parent or a sub-folder.
        QCOMPARE(QFileInfo(written.out.trimmed()).absolutePath(), QFileInfo(folder).absoluteFilePath());
    }
    const QString file = m_dir.filePath(QStringLiteral("a-file"));
    QFile taken(file);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    // A folder cannot be made beneath a regular file, so the command fails and names that file.
    const CliResult refused = runCli({QStringLiteral("template"), file + QStringLiteral("/inside")});
    QVERIFY(refused.exitCode != 0);
    QVERIFY2(refused.err.contains(QStringLiteral("a-file")), qPrintable(refused.err));
}

void TestCli::sheetOutsideThePeriodIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("run") << QStringLiteral("run");
    QTest::newRow("export") << QStringLiteral("export");
}

void TestCli::sheetOutsideThePeriodIsRefused()
{
    QFETCH(QString, command);
    // November rows against the default period, January.
    const QString data = m_dir.filePath(QStringLiteral("data-outside-") + command);
    const QString to = m_dir.filePath(QStringLiteral("export-outside-") + command);
    // export also needs --to; run prints to stdout and needs no destination.
    QStringList arguments{command, m_sheet, QStringLiteral("--data-dir"), data};
    if (command == QLatin1String("export"))
        arguments << QStringLiteral("--to") << to;
    const CliResult refused = runCli(arguments);
    // Refused with exit 2 before anything is written: stdout is empty, and neither the month
    // folder in the data directory nor the export destination exists.
    QCOMPARE(refused.exitCode, 2);
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.contains(
                 QStringLiteral("统计时间段: 签到表的日期（2026-11-01 至 2026-11-30）不在统计时间段"
                                "（01-01 至 01-31）内。是否按签到表的月份统计？\n")),
             qPrintable(refused.err));
    QVERIFY2(refused.err.contains(QStringLiteral("--period sheet")), qPrintable(refused.err));
    QVERIFY(!refused.err.contains(QStringLiteral("导入成功")));
    QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("2026年11月考勤统计"))));
    QVERIFY(!QFileInfo::exists(to));

    // The same arguments with --period sheet succeed.
    const CliResult taken =
        runCli(arguments + QStringList{QStringLiteral("--period"), QStringLiteral("sheet")});
    QCOMPARE(taken.exitCode, 0);
    QVERIFY2(taken.err.contains(QStringLiteral("成功: 签到数据导入成功！")), qPrintable(taken.err));
    // Neither the empty weekend list of the fresh settings nor the period is complained about.
    QVERIFY2(!taken.err.contains(QStringLiteral("设置错误")), qPrintable(taken.err));
    QVERIFY2(!taken.err.contains(QStringLiteral("统计时间段")), qPrintable(taken.err));
    // export writes the pay workbook under the month folder, while run shows the second person on
    // stdout.
    if (command == QLatin1String("export"))
        QVERIFY(QFileInfo::exists(
            QDir(to).filePath(QStringLiteral("2026年11月考勤统计/2026年11月加班补扣表.xlsx"))));
    else
        QVERIFY(taken.out.contains(QStringLiteral("欧阳明月")));
}

namespace {

// Data directory plus three settings for the sheet's month; 签日1 and the weekend list are left as
// the data directory has them.
QStringList novemberRun(const QString &data)
{
    return {QStringLiteral("--data-dir"), data,
            QStringLiteral("--set"),      QStringLiteral("签月1=11"),
            QStringLiteral("--set"),      QStringLiteral("签月2=11"),
            QStringLiteral("--set"),      QStringLiteral("签日2=30")};
}

} // namespace

namespace {

// Per person of a calendar: the number of its entries of each kind, a
// full-day absence counting two half days.
QList<QHash<QString, int>> kindCounts(const QJsonArray &calendar)
{
    // Worked example: a person with a late entry on one day and an absence_full_day plus an
    // absence_half entry on another ends with late 1 and absence 3, because every kind starting
    // with absence is folded into one key.
    QList<QHash<QString, int>> counts;
    for (const QJsonValue &person : calendar) {
        QHash<QString, int> c;
        const QJsonObject days = person.toObject().value(QStringLiteral("days")).toObject();
        for (auto it = days.begin(); it != days.end(); ++it) {
            // Static, so the pattern is compiled once across all persons; a day key that does not
            // match is counted under not a date.
            static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
            if (!date.match(it.key()).hasMatch())
                ++c[QStringLiteral("not a date")];
            for (const QJsonValue &entry : it.value().toArray()) {
                const QString kind = entry.toObject().value(QStringLiteral("kind")).toString();
                c[kind.startsWith(QLatin1String("absence")) ? QStringLiteral("absence") : kind] +=
                    kind == QLatin1String("absence_full_day") ? 2 : 1;
            }
        }
        counts.append(c);
    }
    return counts;
}

} // namespace

void TestCli::calendarOfTheExampleSheet()
{
    // The template's example sheet has more persons and cases than m_sheet, which gives the
    // calendar enough to check.
    const QString folder = m_dir.filePath(QStringLiteral("template-calendar"));
    QDir().mkpath(folder);
    const CliResult written = runCli({QStringLiteral("template"), folder});
    QCOMPARE(written.exitCode, 0);
    const QString sheet = written.out.trimmed();
    const QStringList november =
        novemberRun(m_dir.filePath(QStringLiteral("data-calendar"))) +
        QStringList{QStringLiteral("--set"), QStringLiteral("周末编辑框=11-01,11-07,11-08,11-14,11-15,11-21,"
                                                            "11-22,11-28,11-29,")};
    const CliResult run =
        runCli(QStringList{QStringLiteral("run"), sheet, QStringLiteral("--format"), QStringLiteral("json")} +
               november);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonArray summary = o.value(QStringLiteral("summary")).toArray();
    const QJsonArray calendar = o.value(QStringLiteral("calendar")).toArray();
    // At least five persons, and the calendar has exactly one entry per summary row, in the same
    // order.
    QVERIFY(summary.size() >= 5);
    QCOMPARE(calendar.size(), summary.size());

    // Every late arrival, early leave and absence half day is one entry, so
    // the marks add up to the counts.
    const QList<QHash<QString, int>> counts = kindCounts(calendar);
    int lateSeen = 0;
    for (qsizetype p = 0; p < summary.size(); ++p) {
        const QJsonArray row = summary.at(p).toArray();
        const QJsonObject person = calendar.at(p).toObject();
        QCOMPARE(person.value(QStringLiteral("name")).toString(), row.at(0).toString());
        QCOMPARE(person.value(QStringLiteral("department")).toString(), row.at(1).toString());
        // Summary columns 9 to 12 hold the late, early leave, missing check-in and absence counts
        // as text, each of which must equal the marks counted in that person's calendar.
        QCOMPARE(counts.at(p).value(QStringLiteral("late")), row.at(9).toString().toInt());
        QCOMPARE(counts.at(p).value(QStringLiteral("early_leave")), row.at(10).toString().toInt());
        QCOMPARE(counts.at(p).value(QStringLiteral("missing_check_in")), row.at(11).toString().toInt());
        QCOMPARE(counts.at(p).value(QStringLiteral("absence")), row.at(12).toString().toInt());
        QCOMPARE(counts.at(p).value(QStringLiteral("not a date")), 0);
        lateSeen += row.at(9).toString().toInt();
    }
    // Guards against a vacuous pass where every count compared above is zero.
    QVERIFY(lateSeen > 0);
    // Returns the first person's first late entry as a one-element array, or an empty array if
    // there is none.
    const QJsonArray firstLate = [&] {
        const QJsonObject days = calendar.at(0).toObject().value(QStringLiteral("days")).toObject();
        for (const QJsonValue &day : days) {
            for (const QJsonValue &entry : day.toArray()) {
                if (entry.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("late"))
                    return QJsonArray{entry};
            }
        }
        return QJsonArray();
    }();
    QVERIFY(!firstLate.isEmpty());
    // The entry's time is hours and minutes, with seconds optional.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d(:\\d\\d)?$"))
                .match(firstLate.at(0).toObject().value(QStringLiteral("time")).toString())
                .hasMatch());

    // The reopened statistics file gives the same calendar, the days with
    // check-ins that counted nothing included.
    const QString to = m_dir.filePath(QStringLiteral("export-calendar"));
    const CliResult exported =
        runCli(QStringList{QStringLiteral("export"), sheet, QStringLiteral("--to"), to} + november);
    QCOMPARE(exported.exitCode, 0);
    // export prints three paths: pay workbook, statistics file, then calendar workbook.
    const QStringList paths = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(paths.size(), 3);
    QVERIFY(QFileInfo(paths.at(2)).size() > 0);
    const CliResult shown =
        runCli({QStringLiteral("show"), paths.at(1), QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(shown.exitCode, 0);
    const QJsonArray reopened =
        QJsonDocument::fromJson(shown.out.toUtf8()).object().value(QStringLiteral("calendar")).toArray();
    // show of the statistics file must give the very same calendar array as the run.
    QCOMPARE(reopened, calendar);

    // The table gains nothing.
    const CliResult table = runCli(QStringList{QStringLiteral("run"), sheet} + november);
    QCOMPARE(table.exitCode, 0);
    QVERIFY(!table.out.contains(QStringLiteral("calendar")));
    QCOMPARE(table.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), summary.size() + 1);
}

void TestCli::reopenedCalendarKeepsCheckInOnlyDays()
{
    // A Saturday on the weekend list whose check-in fits no window counts
    // nothing: the run's calendar still shows the day as checked in, and so
    // must the statistics file reopened.
    const QString sheet = m_dir.filePath(QStringLiteral("rest-day.xlsx"));
    // The second row falls on a date the weekend list below includes.
    QVERIFY(writeCheckInSheet(sheet, {
                                         {QStringLiteral("张三"), QStringLiteral("生产部"),
                                          QStringLiteral("2026-11-05"), QStringLiteral("08:30:00")},
                                         {QStringLiteral("张三"), QStringLiteral("生产部"),
                                          QStringLiteral("2026-11-07"), QStringLiteral("03:10:00")},
                                     }));
    const QStringList november =
        novemberRun(m_dir.filePath(QStringLiteral("data-rest-day"))) +
        QStringList{QStringLiteral("--set"), QStringLiteral("周末编辑框=11-07,11-08,")};
    const CliResult run =
        runCli(QStringList{QStringLiteral("run"), sheet, QStringLiteral("--format"), QStringLiteral("json")} +
               november);
    QCOMPARE(run.exitCode, 0);
    const QJsonArray calendar =
        QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("calendar")).toArray();
    // The run's calendar keeps that date for the first person even though it counted nothing.
    QVERIFY(calendar.at(0)
                .toObject()
                .value(QStringLiteral("days"))
                .toObject()
                .contains(QStringLiteral("2026-11-07")));

    const CliResult exported = runCli(QStringList{QStringLiteral("export"), sheet, QStringLiteral("--to"),
                                                  m_dir.filePath(QStringLiteral("export-rest-day"))} +
                                      november);
    QCOMPARE(exported.exitCode, 0);
    // value(1) gives an empty string if export printed fewer lines, so show then fails instead of
    // the test crashing.
    const CliResult shown = runCli({QStringLiteral("show"), exported.out.split(QLatin1Char('\n')).value(1),
                                    QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(shown.out.toUtf8()).object().value(QStringLiteral("calendar")).toArray(),
             calendar);
}

void TestCli::exportThenShow_data()
{
    // The departments value goes to --departments as given: all, a single department, or both
    // joined by a comma.
    QTest::addColumn<QString>("departments");
    QTest::addColumn<QString>("format");
    QTest::newRow("all, table") << QStringLiteral("all") << QStringLiteral("table");
    QTest::newRow("one department, tsv") << QStringLiteral("其他部门") << QStringLiteral("tsv");
    QTest::newRow("both named, json") << QStringLiteral("其他部门,生产部") << QStringLiteral("json");
}

void TestCli::exportThenShow()
{
    QFETCH(QString, departments);
    QFETCH(QString, format);
    const QString to = m_dir.filePath(QStringLiteral("export-") + format);
    const CliResult exported = runCli(QStringList{QStringLiteral("export"), m_sheet, QStringLiteral("--to"),
                                                  to, QStringLiteral("--departments"), departments} +
                                      novemberRun(m_dir.filePath(QStringLiteral("data-export-") + format)));
    QCOMPARE(exported.exitCode, 0);
    QVERIFY2(exported.err.contains(QStringLiteral("成功: 导出考勤表成功！")), qPrintable(exported.err));
    const QStringList paths = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(paths.size(), 3);
    // The three paths are fixed: all in the month folder under the destination, in the order pay
    // workbook, statistics file, calendar workbook.
    QCOMPARE(paths.at(0), QDir(to).filePath(QStringLiteral("2026年11月考勤统计/2026年11月加班补扣表.xlsx")));
    QCOMPARE(paths.at(1),
             QDir(to).filePath(QStringLiteral("2026年11月考勤统计/2026年11月考勤统计汇总表.vrdq")));
    QCOMPARE(paths.at(2), QDir(to).filePath(QStringLiteral("2026年11月考勤统计/2026年11月考勤日历.xlsx")));
    QVERIFY(QFileInfo(paths.at(0)).size() > 0);

    const CliResult shown = runCli({QStringLiteral("show"), paths.at(1), QStringLiteral("--format"), format});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY2(shown.err.contains(QStringLiteral("成功: 导入考勤统计数据成功！")), qPrintable(shown.err));
    // Whatever departments went into the workbook, the statistics file keeps the whole table.
    if (format == QLatin1String("json")) {
        const QJsonObject o = QJsonDocument::fromJson(shown.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("summary")).toArray().size(), 2);
        // With two persons the last person row is 4.
        QCOMPARE(o.value(QStringLiteral("last_person_row")).toInt(), 4);
        QCOMPARE(o.value(QStringLiteral("remarks")).toArray().size(), 2);
        QCOMPARE(o.value(QStringLiteral("remarks")).toArray().at(0).toArray().size(), 12);
        return;
    }
    const QStringList lines = shown.out.split(QLatin1Char('\n'));
    QVERIFY(lines.at(0).startsWith(QStringLiteral("姓  名")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("张  三")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("欧阳明月")));
    QVERIFY(lines.at(3).isEmpty());
    // Then one line per detail cell: name, column, summary text, details.
    QVERIFY(lines.size() > 5);
    // Each detail line has four tab-separated fields.
    QCOMPARE(lines.at(4).split(QLatin1Char('\t')).size(), 4);
}

void TestCli::exportRejectsBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // Without --to export refuses and names the option; a department not in the sheet is named in
    // the error.
    QTest::newRow("no destination") << QStringList{QStringLiteral("--departments"), QStringLiteral("all")}
                                    << QStringLiteral("--to");
    QTest::newRow("unknown department")
        << QStringList{QStringLiteral("--to"), QStringLiteral("out"), QStringLiteral("--departments"),
                       QStringLiteral("销售部")}
        << QStringLiteral("no department named 销售部");
}

void TestCli::exportRejectsBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const QString data = m_dir.filePath(QStringLiteral("data-export-bad"));
    const CliResult r =
        runCli(QStringList{QStringLiteral("export"), m_sheet} + arguments + novemberRun(data));
    // Both refusals exit 2.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
}

void TestCli::showRefusesADamagedFile()
{
    const QString path = m_dir.filePath(QStringLiteral("foreign.vrdq"));
    // Not a statistics file; show exits 1 with only the import failure on stderr and prints
    // nothing on stdout.
    QVERIFY(FileIo::writeAtomically(path, "0000000000000000*0000"));
    const CliResult r = runCli({QStringLiteral("show"), path});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("错误: 考勤统计数据导入失败！"));
    QVERIFY(r.out.isEmpty());
}

namespace {

// The example sheet's month: November 2026 with its weekends.
QStringList exampleMonth(const QString &data)
{
    // Unlike novemberRun, this also sets 签日1 and the full weekend list of the example month.
    return {QStringLiteral("--data-dir"),
            data,
            QStringLiteral("--set"),
            QStringLiteral("签月1=11"),
            QStringLiteral("--set"),
            QStringLiteral("签日1=01"),
            QStringLiteral("--set"),
            QStringLiteral("签月2=11"),
            QStringLiteral("--set"),
            QStringLiteral("签日2=30"),
            QStringLiteral("--set"),
            QStringLiteral("周末编辑框=11-01,11-07,11-08,11-14,11-15,11-21,11-22,11-28,11-29,")};
}

// The stored value of a cell of the first sheet.
double stored(const QString &workbook, const QString &cell)
{
    WorkbookCellEditor book;
    return book.open(workbook) ? book.cellText(0, cell).toDouble() : qQNaN();
}

} // namespace

QStringList TestCli::exportExample(const QString &folder)
{
    // Writes the template and exports it into the same folder, with the data directory inside it;
    // an empty list if either command fails.
    QDir().mkpath(folder);
    const CliResult written = runCli({QStringLiteral("template"), folder});
    if (written.exitCode != 0)
        return {};
    const CliResult exported =
        runCli(QStringList{QStringLiteral("export"), written.out.trimmed(), QStringLiteral("--to"), folder,
                           QStringLiteral("--departments"), QStringLiteral("all")} +
               exampleMonth(QDir(folder).filePath(QStringLiteral("data"))));
    return exported.exitCode == 0 ? exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

void TestCli::editCorrectsBothFiles()
{
    const QStringList paths = exportExample(m_dir.filePath(QStringLiteral("edit")));
    QCOMPARE(paths.size(), 3); // pay workbook, statistics file, calendar workbook
    const QString &workbook = paths.at(0);
    const QString &statistics = paths.at(1);
    const QStringList settings = exampleMonth(m_dir.filePath(QStringLiteral("edit/data")));
    // Each edit is one process with the same month settings the export used.
    const auto edit = [&](const QString &person, const QString &column, const QString &value) {
        return runCli(QStringList{QStringLiteral("edit"), statistics, QStringLiteral("--person"), person,
                                  QStringLiteral("--column"), column, QStringLiteral("--value"), value} +
                      settings);
    };

    // 李芳 (row 3 of 生产部, total in row 7): one late arrival less is 010 more pay.
    QCOMPARE(stored(workbook, QStringLiteral("N3")), -210.0);
    // Worked numbers: setting the late count in I3 to 5 moves N3 from -210 to -200, and the
    // department total in N7 rises by the same 10.
    const double total = stored(workbook, QStringLiteral("N7"));
    const CliResult r = edit(QStringLiteral("李芳"), QStringLiteral("迟到"), QStringLiteral("5"));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // A changed edit prints the workbook path and then the statistics file path, each on its own
    // line.
    QCOMPARE(r.out, workbook + QLatin1Char('\n') + statistics + QLatin1Char('\n'));
    QCOMPARE(stored(workbook, QStringLiteral("I3")), 5.0);
    QCOMPARE(stored(workbook, QStringLiteral("N3")), -200.0);
    QCOMPARE(stored(workbook, QStringLiteral("N7")), total + 10);
    const CliResult shown =
        runCli({QStringLiteral("show"), statistics, QStringLiteral("--format"), QStringLiteral("tsv")});
    // The statistics file now carries 5 in the late column of that person's tsv line.
    QVERIFY(shown.out.contains(QStringLiteral("李  芳\t生产部\t0\t0\t0\t0\t0\t0\t0\t5\t")));

    // More corrections, in both departments, halves included; the spreadsheet
    // program then computes what the workbook stores.
    QCOMPARE(edit(QStringLiteral("王建国"), QStringLiteral("早班"), QStringLiteral("8")).exitCode, 0);
    QCOMPARE(edit(QStringLiteral("赵敏"), QStringLiteral("未签到"), QStringLiteral("0")).exitCode, 0);
    QCOMPARE(edit(QStringLiteral("刘洋"), QStringLiteral("周末"), QStringLiteral("1.5")).exitCode, 0);
    QCOMPARE(edit(QStringLiteral("孙丽华"), QStringLiteral("半天旷工"), QStringLiteral("0")).exitCode, 0);
    // The same value again changes nothing and says so.
    const CliResult again = edit(QStringLiteral("刘洋"), QStringLiteral("周末"), QStringLiteral("1.50"));
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.isEmpty());
    QVERIFY2(again.err.contains(QStringLiteral("nothing changed")), qPrintable(again.err));

    // Without a spreadsheet program only the recalculation comparison is skipped; all the checks
    // above have already run.
    if (SpreadsheetCheck::program().isEmpty())
        QSKIP("No spreadsheet program (soffice) installed: the recalculation check is skipped.");
    QString error;
    // Lists each cell where the recomputed value differs from the stored one; error is set when
    // the comparison could not run.
    const QStringList differ =
        SpreadsheetCheck::disagreements(workbook, m_dir.filePath(QStringLiteral("edit-check")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

void TestCli::editRefusalsChangeNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // Builds the person, column and value options; each row may change one of them or drop one.
    const auto args = [](const QString &person, const QString &column, const QString &value) {
        return QStringList{QStringLiteral("--person"), person, QStringLiteral("--column"), column,
                           QStringLiteral("--value"),  value};
    };
    // Value errors exit 1 with an 错误 line; a person or count column that does not exist, or a
    // missing option, exits 2.
    QTest::newRow("not a number") << args(QStringLiteral("李芳"), QStringLiteral("迟到"),
                                          QStringLiteral("abc"))
                                  << 1 << QStringLiteral("错误: 修改失败：请输入数字！");
    QTest::newRow("half of a whole count")
        << args(QStringLiteral("李芳"), QStringLiteral("迟到"), QStringLiteral("5.5")) << 1
        << QStringLiteral("错误: 修改失败：请输入数字！");
    QTest::newRow("empty") << args(QStringLiteral("李芳"), QStringLiteral("早退"), QString()) << 1
                           << QStringLiteral("错误: 修改失败：请输入数字！");
    // A column title the workbook lacks exits 1, while a title that is not a count column exits 2
    // further down.
    QTest::newRow("a column the workbook has not")
        << args(QStringLiteral("李芳"), QStringLiteral("白班"), QStringLiteral("3")) << 1
        << QStringLiteral("错误: 修改失败：此项无需修改！");
    QTest::newRow("not a count column")
        << args(QStringLiteral("李芳"), QStringLiteral("白班时长"), QStringLiteral("3")) << 2
        << QStringLiteral("no count column titled 白班时长");
    QTest::newRow("unknown person") << args(QStringLiteral("王五"), QStringLiteral("迟到"),
                                            QStringLiteral("3"))
                                    << 2 << QStringLiteral("no person named 王五");
    QTest::newRow("no value") << QStringList{QStringLiteral("--person"), QStringLiteral("李芳"),
                                             QStringLiteral("--column"), QStringLiteral("迟到")}
                              << 2 << QStringLiteral("--value is required");
    QTest::newRow("a workbook that is not there")
        << args(QStringLiteral("李芳"), QStringLiteral("迟到"), QStringLiteral("3")) +
               QStringList{QStringLiteral("--workbook"), QStringLiteral("/nonexistent/加班补扣表.xlsx")}
        << 1 << QStringLiteral("错误: 表格打开失败1：请重试！");
}

void TestCli::editRefusalsChangeNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    // A folder per data tag, so every row exports fresh files and compares against its own copies.
    const QString folder =
        m_dir.filePath(QStringLiteral("edit-refused-") + QString::fromLatin1(QTest::currentDataTag()));
    const QStringList paths = exportExample(folder);
    QCOMPARE(paths.size(), 3);
    // Both files are read before the edit so their bytes can be compared afterwards.
    const QByteArray workbook = *FileIo::readAll(paths.at(0));
    const QByteArray statistics = *FileIo::readAll(paths.at(1));
    const CliResult r = runCli(QStringList{QStringLiteral("edit"), paths.at(1)} + arguments +
                               exampleMonth(QDir(folder).filePath(QStringLiteral("data"))));
    // Every refusal leaves stdout empty and both files byte for byte unchanged.
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(*FileIo::readAll(paths.at(0)), workbook);
    QCOMPARE(*FileIo::readAll(paths.at(1)), statistics);
    // The export folder holds exactly three files, so a refused edit leaves no extra file behind.
    QCOMPARE(QDir(QFileInfo(paths.at(0)).path()).entryList(QDir::Files).size(),
             3); // the three exported, no copies left behind
}

// A list written on Linux (UTF-8) and one written on Chinese Windows
// (GB18030) mean the same; a fresh data folder gets its scheme without a word,
// while the listed name the sheet lacks is told once.
void TestCli::namedListReadsInEitherEncoding()
{
    const QString list = QStringLiteral("30\n张三\n王五\n");
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("utf8"), list.toUtf8()},
        {QStringLiteral("utf8-bom"), QByteArray("\xEF\xBB\xBF") + list.toUtf8()},
        {QStringLiteral("gb18030"), Gbk::encode(list)},
    };
    // Each tag gets its own data directory, so every run starts with fresh settings.
    const auto run = [this](const QString &tag, const QStringList &extra) {
        return runCli(QStringList{QStringLiteral("run"), m_sheet, QStringLiteral("--format"),
                                  QStringLiteral("tsv"), QStringLiteral("--set"),
                                  QStringLiteral("周末编辑框=11-01,11-07,")} +
                      novemberRun(m_dir.filePath(QStringLiteral("data-named-") + tag)) + extra);
    };
    // The baseline without --named gives the output every listed run must differ from, with
    // neither note on stderr.
    const CliResult unlisted = run(QStringLiteral("none"), {});
    QCOMPARE(unlisted.exitCode, 0);
    QVERIFY2(!unlisted.err.contains(QStringLiteral("新方案")), qPrintable(unlisted.err));
    QVERIFY2(!unlisted.err.contains(QStringLiteral("名单提示")), qPrintable(unlisted.err));

    QString first;
    for (const auto &[tag, bytes] : files) {
        const QString path = m_dir.filePath(QStringLiteral("named-%1.txt").arg(tag));
        QVERIFY(FileIo::writeAtomically(path, bytes));
        const CliResult r = run(tag, {QStringLiteral("--named"), path});
        QCOMPARE(r.exitCode, 0);
        // The first listed output is kept, and every later encoding must print exactly the same.
        if (first.isEmpty())
            first = r.out;
        QCOMPARE(r.out, first);
        QVERIFY(r.out != unlisted.out); // 张三's days without rows are credited
        // Exactly one 名单提示 line, and it names the listed person the sheet has no rows for.
        const QStringList notes = r.err.split(QLatin1Char('\n')).filter(QStringLiteral("名单提示: "));
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.constFirst().contains(QStringLiteral("：王五。")), qPrintable(notes.constFirst()));
        QVERIFY2(!r.err.contains(QStringLiteral("新方案")), qPrintable(r.err));
    }
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
