/*
 * Runs the command-line tool as a child process through runCli against a template sheet it
 * generates once, and checks the exceptions command against run, show and export. initTestCase
 * writes the template into a temporary directory and stores the sheet path and the shared data-dir
 * and period arguments in m_sheet and m_november, which the later tests append to their calls, so
 * those tests depend on it running first. Most checks parse the JSON output with jsonOf and
 * compare the exception list, record by record, with the per-person summary rows, the persons
 * minutes, the calendar workbook cells, or the output after an approvals CSV is applied.
 */
#include "cli_process.h"
#include "workbook_cell_edit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Parses the tool's stdout as a JSON object. Output that is not valid JSON, or not an object,
// gives an empty object, so later lookups read as missing values instead of failing here.
QJsonObject jsonOf(const CliResult &result)
{
    return QJsonDocument::fromJson(result.out.toUtf8()).object();
}

// The column letters of a 0-based column index (0 = A).
QString columnName(int column)
{
    // Bijective base 26: the index is made 1-based, each pass takes the lowest letter from (column
    // - 1) % 26 and drops it with (column - 1) / 26. For 27 the loop starts at 28, which gives
    // 'B'; then 27 / 26 = 1 gives 'A', so the result is "AB". For 25 it starts at 26, which gives
    // 'Z'; then 25 / 26 = 0 stops the loop.
    QString name;
    for (++column; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

} // namespace

// pelvanti-cli exceptions over the example sheet, and the late and early
// minutes the other commands carry: in run's and show's JSON and in the
// calendar workbook of an export.
class TestCliExceptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exceptionsAddUpToTheCounts();
    void tableAndTsvListEveryException_data();
    void tableAndTsvListEveryException();
    void minutesReachRunShowAndTheCalendarWorkbook();
    void approvalsSettleAndUnusedOnesAreListed();
    void badOptionsAreRefused();

private:
    // Holds the template, its data directory, the approvals file and the exports; it is removed
    // with the test object.
    QTemporaryDir m_dir;
    // Path of the single .xls file that the template command wrote.
    QString m_sheet;
    // Appended to the run, exceptions and export calls so that they all read and write the same
    // data directory inside m_dir.
    QStringList m_november;
};

void TestCliExceptions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const CliResult made = runCli({QStringLiteral("template"), m_dir.path()});
    QCOMPARE(made.exitCode, 0);
    // The template must produce exactly one .xls file, so an extra file or a missing one fails
    // here and not in the later tests.
    const QStringList sheets = QDir(m_dir.path()).entryList({QStringLiteral("*.xls")});
    QCOMPARE(sheets.size(), 1);
    m_sheet = QDir(m_dir.path()).filePath(sheets.constFirst());
    m_november = {QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("--period"),
                  QStringLiteral("sheet")};
}

// Recounts the exception list per person and checks it against the run's summary table. Counts of
// late arrivals, early leaves, missing check-ins and absent halves are compared with summary
// columns 9 to 12, and the summed minutes with the persons entries.
void TestCliExceptions::exceptionsAddUpToTheCounts()
{
    const CliResult run = runCli(QStringList{QStringLiteral("run"), m_sheet, QStringLiteral("--format"),
                                          QStringLiteral("json")} + m_november);
    QCOMPARE(run.exitCode, 0);
    const CliResult listed = runCli(QStringList{QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"),
                                             QStringLiteral("json")} + m_november);
    QCOMPARE(listed.exitCode, 0);
    const QJsonArray summary = jsonOf(run).value(QStringLiteral("summary")).toArray();
    const QJsonArray exceptions = jsonOf(listed).value(QStringLiteral("exceptions")).toArray();
    const QJsonArray persons = jsonOf(listed).value(QStringLiteral("persons")).toArray();
    // Needs at least five people, so the comparison is not trivially empty.
    QVERIFY(summary.size() >= 5);
    // Summary rows and persons entries are matched by position; the names are checked in the loop
    // below.
    QCOMPARE(persons.size(), summary.size());
    // The run's JSON carries the same minutes.
    QCOMPARE(jsonOf(run).value(QStringLiteral("persons")).toArray(), persons);

    QHash<QString, QList<int>> counted; // name -> late, early, missing, absent halves, late minutes, early minutes
    for (const QJsonValue &value : exceptions) {
        const QJsonObject e = value.toObject();
        QList<int> &c = counted[e.value(QStringLiteral("name")).toString()];
        // resize only pads a new entry with zeros; an existing entry keeps its counts.
        c.resize(6, 0);
        const QString kind = e.value(QStringLiteral("kind")).toString();
        if (kind == QLatin1String("late")) {
            ++c[0];
            c[4] += e.value(QStringLiteral("minutes")).toInt();
            QVERIFY(e.value(QStringLiteral("minutes")).toInt() > 0);
            QVERIFY(!e.value(QStringLiteral("time")).toString().isEmpty());
        } else if (kind == QLatin1String("early_leave")) {
            ++c[1];
            c[5] += e.value(QStringLiteral("minutes")).toInt();
        } else if (kind == QLatin1String("missing_check_in")) {
            ++c[2];
            QVERIFY(!e.value(QStringLiteral("which")).toString().isEmpty());
        } else {
            // Any kind other than the three above must be an absence, so an unknown kind in the
            // output fails here.
            QCOMPARE(kind, QStringLiteral("absence"));
            // An absence for the whole day counts as two halves and any other absence as one,
            // matching the summary column that counts halves.
            c[3] += e.value(QStringLiteral("half")).toString() == QStringLiteral("全天") ? 2 : 1;
        }
    }
    int lateMinutes = 0;
    for (qsizetype p = 0; p < summary.size(); ++p) {
        const QJsonArray row = summary.at(p).toArray();
        const QJsonObject person = persons.at(p).toObject();
        // A person with no exceptions has no entry. value() then returns an empty list, which is
        // padded to six zeros, so that person's summary must show zero counts.
        QList<int> c = counted.value(row.at(0).toString());
        c.resize(6, 0);
        QCOMPARE(person.value(QStringLiteral("name")).toString(), row.at(0).toString());
        // Summary cells are strings, hence toString().toInt().
        QCOMPARE(c.at(0), row.at(9).toString().toInt());
        QCOMPARE(c.at(1), row.at(10).toString().toInt());
        QCOMPARE(c.at(2), row.at(11).toString().toInt());
        QCOMPARE(c.at(3), row.at(12).toString().toInt());
        QCOMPARE(person.value(QStringLiteral("late_minutes")).toInt(), c.at(4));
        QCOMPARE(person.value(QStringLiteral("early_minutes")).toInt(), c.at(5));
        lateMinutes += c.at(4);
    }
    // Guards against a template with no lateness, where every comparison above would pass on
    // zeros.
    QVERIFY(lateMinutes > 0);
}

// Runs the listing test once for each text format.
void TestCliExceptions::tableAndTsvListEveryException_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("table") << QStringLiteral("table");
    QTest::newRow("tsv") << QStringLiteral("tsv");
}

void TestCliExceptions::tableAndTsvListEveryException()
{
    QFETCH(QString, format);
    const CliResult json = runCli(QStringList{QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"),
                                           QStringLiteral("json")} + m_november);
    const int count = int(jsonOf(json).value(QStringLiteral("exceptions")).toArray().size());
    const CliResult r =
        runCli(QStringList{QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"), format} + m_november);
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line per exception plus a header row; empty lines are dropped before counting.
    QCOMPARE(lines.size(), count + 1);
    QVERIFY(lines.constFirst().startsWith(QStringLiteral("部门")));
    if (format == QLatin1String("tsv")) {
        for (const QString &line : lines)
            QCOMPARE(line.count(QLatin1Char('\t')), 7);
    }
}

// Checks that the late and early minutes in run's JSON match show's JSON for the exported
// statistics file, and match the two per-person columns of the calendar workbook.
void TestCliExceptions::minutesReachRunShowAndTheCalendarWorkbook()
{
    const CliResult run = runCli(QStringList{QStringLiteral("run"), m_sheet, QStringLiteral("--format"),
                                          QStringLiteral("json")} + m_november);
    const QJsonArray persons = jsonOf(run).value(QStringLiteral("persons")).toArray();
    const QString to = m_dir.filePath(QStringLiteral("export"));
    const CliResult exported = runCli(QStringList{QStringLiteral("export"), m_sheet, QStringLiteral("--to"), to} +
                                   m_november);
    QCOMPARE(exported.exitCode, 0);
    const QStringList paths = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Export prints three paths: the second is read back as the statistics file and the third as
    // the calendar workbook.
    QCOMPARE(paths.size(), 3);

    // The reopened statistics file, measured by the same settings.
    const CliResult shown = runCli({QStringLiteral("show"), paths.at(1), QStringLiteral("--format"),
                                 QStringLiteral("json"), QStringLiteral("--data-dir"),
                                 m_dir.filePath(QStringLiteral("data"))});
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(jsonOf(shown).value(QStringLiteral("persons")).toArray(), persons);

    // The calendar workbook: two columns after the days, per person.
    WorkbookCellEditor calendar;
    QVERIFY(calendar.open(paths.at(2)));
    int checked = 0;
    for (int sheet = 0; sheet < calendar.sheetNames().size(); ++sheet) {
        // Row 2 holds the dates and then "迟到", "早退".
        int lateColumn = -1;
        // Scans row 2 from column B (c = 1) for the late header, capped at 400 columns so that a
        // sheet without it ends the search.
        for (int c = 1; c < 400 && lateColumn < 0; ++c) {
            if (calendar.cellText(sheet, columnName(c) + QStringLiteral("2")) == QStringLiteral("迟到"))
                lateColumn = c;
        }
        QVERIFY(lateColumn > 0);
        QCOMPARE(calendar.cellText(sheet, columnName(lateColumn + 1) + QStringLiteral("2")), QStringLiteral("早退"));
        QCOMPARE(calendar.cellText(sheet, columnName(lateColumn) + QStringLiteral("3")), QStringLiteral("分钟"));
        // People start at row 4, and the first empty name in column A ends that sheet.
        for (int row = 4;; ++row) {
            const QString name = calendar.cellText(sheet, QStringLiteral("A%1").arg(row));
            if (name.isEmpty())
                break;
            // Every persons entry with this name is checked, so a name that appears twice in
            // persons adds two to checked.
            for (const QJsonValue &value : persons) {
                const QJsonObject person = value.toObject();
                if (person.value(QStringLiteral("name")).toString() != name)
                    continue;
                QCOMPARE(calendar.cellText(sheet, columnName(lateColumn) + QString::number(row)),
                         QString::number(person.value(QStringLiteral("late_minutes")).toInt()));
                QCOMPARE(calendar.cellText(sheet, columnName(lateColumn + 1) + QString::number(row)),
                         QString::number(person.value(QStringLiteral("early_minutes")).toInt()));
                ++checked;
            }
        }
    }
    // The total matches only if the calendar rows, across all sheets, matched as many persons
    // entries as there are persons.
    QCOMPARE(checked, persons.size());
}

// Writes an approvals CSV with sick leave for one absent half and personal leave for a late
// arrival's half. It then expects the absence to disappear, the lateness to stay, and the unneeded
// leave to be reported as an unused_approval exception.
void TestCliExceptions::approvalsSettleAndUnusedOnesAreListed()
{
    const CliResult before = runCli(QStringList{QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"),
                                             QStringLiteral("json")} + m_november);
    const QJsonArray open = jsonOf(before).value(QStringLiteral("exceptions")).toArray();
    // The first absent half, and a late arrival's half (worked anyway).
    QJsonObject absence;
    QJsonObject late;
    for (const QJsonValue &value : open) {
        const QJsonObject e = value.toObject();
        const QString kind = e.value(QStringLiteral("kind")).toString();
        // Only a half-day absence is picked, so the approval's start and end both name a single
        // half.
        if (absence.isEmpty() && kind == QLatin1String("absence")
            && e.value(QStringLiteral("half")).toString() != QStringLiteral("全天"))
            absence = e;
        // Alone on its day: nothing else of that day for the leave to take away.
        const auto sameDay = [&e](const QJsonValue &other) {
            return other.toObject().value(QStringLiteral("name")) == e.value(QStringLiteral("name"))
                   && other.toObject().value(QStringLiteral("date")) == e.value(QStringLiteral("date"));
        };
        // The late arrival must be the only exception for its person and date, so the leave over
        // it has nothing to settle and has to come back as unused.
        if (late.isEmpty() && kind == QLatin1String("late") && std::count_if(open.begin(), open.end(), sameDay) == 1)
            late = e;
    }
    QVERIFY(!absence.isEmpty() && !late.isEmpty());
    // Builds one CSV row: the name with spaces removed, the department, the leave type, the same
    // date and half as both start and end, and an empty remark.
    const auto line = [](const QJsonObject &e, const QString &kind) {
        const QString half = e.value(QStringLiteral("date")).toString() + QLatin1Char(' ')
                             + e.value(QStringLiteral("half")).toString();
        return QStringList{QString(e.value(QStringLiteral("name")).toString()).remove(QLatin1Char(' ')),
                           e.value(QStringLiteral("department")).toString(), kind, half, half, QString()}
            .join(QLatin1Char(','));
    };
    const QString approvals = m_dir.filePath(QStringLiteral("approvals.csv"));
    QFile file(approvals);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A header row, then the two approvals, written as UTF-8.
    file.write((QStringLiteral("姓名,部门,类型,开始时间,结束时间,备注\n") + line(absence, QStringLiteral("病假"))
                + QLatin1Char('\n') + line(late, QStringLiteral("事假")) + QLatin1Char('\n'))
                   .toUtf8());
    file.close();

    const CliResult after = runCli(QStringList{QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"),
                                            QStringLiteral("json"), QStringLiteral("--approvals"), approvals} +
                                m_november);
    QCOMPARE(after.exitCode, 0);
    const QJsonArray left = jsonOf(after).value(QStringLiteral("exceptions")).toArray();
    QVERIFY(!left.contains(absence));
    QVERIFY(left.contains(late));
    // The settled absence is replaced one for one by the unused approval, so the total stays the
    // same.
    QCOMPARE(left.size(), open.size());
    QJsonObject unused;
    // Keeps the last unused_approval in the list; if there is none, the empty object fails the
    // name comparison below.
    for (const QJsonValue &value : left) {
        if (value.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("unused_approval"))
            unused = value.toObject();
    }
    QCOMPARE(unused.value(QStringLiteral("name")).toString(), late.value(QStringLiteral("name")).toString());
    QCOMPARE(unused.value(QStringLiteral("date")).toString(), late.value(QStringLiteral("date")).toString());
    QCOMPARE(unused.value(QStringLiteral("which")).toString(), QStringLiteral("事假"));
}

void TestCliExceptions::badOptionsAreRefused()
{
    // Exit code 2 both for a missing sheet argument and for an unknown format.
    QCOMPARE(runCli({QStringLiteral("exceptions")}).exitCode, 2);
    QCOMPARE(runCli({QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"), QStringLiteral("xml")}).exitCode,
             2);
    const CliResult overview = runCli({QStringLiteral("--help")});
    // The top-level help must list the exceptions command.
    QVERIFY(overview.out.contains(QStringLiteral("exceptions")));
}

QTEST_GUILESS_MAIN(TestCliExceptions)
#include "tst_cli_exceptions.moc"
