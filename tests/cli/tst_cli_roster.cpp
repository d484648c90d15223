// pelvanti-cli with a roster: roster import and show keep and print the one
// in the data folder, run|export|exceptions use it (or --roster FILE for one
// run), template --roster writes the template; files that are no roster are
// refused.
#include "cli_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the CLI's roster workflow through child runs. initTestCase writes the example sheet with
// template plus a two-person roster, and each test then uses a data folder of its own, so an
// imported roster is seen only by runs on that folder. The helpers parse run's JSON and reduce
// each summary row to its name with cells 12 and 16. The tests compare those cells between runs
// with and without a roster. Imported rosters are kept in the data folder as 人员名单.csv, while
// --roster applies a file for one run and keeps nothing.
QJsonObject jsonOf(const CliResult &result)
{
    return QJsonDocument::fromJson(result.out.toUtf8()).object();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // True only when the file opens and every byte is written.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// name -> the summary row's 半天旷工 and 签到备注
QHash<QString, QStringList> absencesOf(const CliResult &run)
{
    QHash<QString, QStringList> out;
    for (const QJsonValue &row : jsonOf(run).value(QStringLiteral("summary")).toArray()) {
        const QStringList cells = row.toVariant().toStringList();
        // Keyed by the name cell, so a later row with the same name replaces an earlier one;
        // missing cells give empty strings.
        out.insert(cells.value(0), {cells.value(12), cells.value(16)});
    }
    return out;
}

} // namespace

// Each slot uses m_sheet and m_roster from initTestCase.
class TestCliRoster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void importShowAndRun();
    void rosterForOneRun();
    void refusedFiles();

private:
    QTemporaryDir m_dir;
    QString m_sheet;
    QString m_roster;
};

void TestCliRoster::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // template writes the example sheet into the folder; exactly one .xls must appear, and it
    // becomes the sheet for every test.
    QCOMPARE(runCli({QStringLiteral("template"), m_dir.path()}).exitCode, 0);
    const QStringList sheets = QDir(m_dir.path()).entryList({QStringLiteral("*.xls")});
    QCOMPARE(sheets.size(), 1);
    m_sheet = QDir(m_dir.path()).filePath(sheets.constFirst());
    // The example's 李芳 joins on the 16th; 周新 never checks in.
    m_roster = m_dir.filePath(QStringLiteral("花名册.csv"));
    // Join dates use slashes; show later prints them as ISO dates, and empty dates stay empty.
    QVERIFY(writeFile(m_roster, QStringLiteral("考勤号码,姓名,部门,入职时间,离职时间\r\n"
                                               "1,李芳,生产部,2026/11/16,\r\n5,周新,生产部,,\r\n")
                                    .toUtf8()));
}

void TestCliRoster::importShowAndRun()
{
    const QString data = m_dir.filePath(QStringLiteral("data-kept"));
    const CliResult imported = runCli(
        {QStringLiteral("roster"), QStringLiteral("import"), m_roster, QStringLiteral("--data-dir"), data});
    QCOMPARE(imported.exitCode, 0);
    // The import is kept under this fixed name whatever the source file was called.
    QVERIFY(QFileInfo::exists(QDir(data).filePath(QStringLiteral("人员名单.csv"))));
    const CliResult shown =
        runCli({QStringLiteral("roster"), QStringLiteral("show"), QStringLiteral("--data-dir"), data,
                QStringLiteral("--format"), QStringLiteral("tsv")});
    QCOMPARE(shown.exitCode, 0);
    // show prints its own column titles with normalised dates, one line per person.
    QCOMPARE(shown.out, QStringLiteral("工号\t姓名\t部门\t入职日期\t离职日期\n1\t李芳\t生产部\t2026-11-16\t\n"
                                       "5\t周新\t生产部\t\t\n"));

    // The run uses the kept roster.
    const CliResult run = runCli({QStringLiteral("run"), m_sheet, QStringLiteral("--data-dir"), data,
                                  QStringLiteral("--period"), QStringLiteral("sheet"),
                                  QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(run.exitCode, 0);
    const QHash<QString, QStringList> rows = absencesOf(run);
    QCOMPARE(rows.value(QStringLiteral("周  新")).value(1), QStringLiteral("本期无签到记录,"));
    // The remark begins with the join date taken from the roster.
    QVERIFY(
        rows.value(QStringLiteral("李  芳")).value(1).startsWith(QStringLiteral("入职日期：2026-11-16,")));

    const CliResult exceptions = runCli({QStringLiteral("exceptions"), m_sheet, QStringLiteral("--data-dir"),
                                         data, QStringLiteral("--period"), QStringLiteral("sheet"),
                                         QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(exceptions.exitCode, 0);
    int before = 0;
    // The comparison's bool adds 1 for each exception of kind before_joining; the example's 李芳
    // checks in before joining.
    for (const QJsonValue &e : jsonOf(exceptions).value(QStringLiteral("exceptions")).toArray())
        before += e.toObject().value(QStringLiteral("kind")).toString() == QStringLiteral("before_joining");
    QVERIFY(before > 0);

    const CliResult written = runCli({QStringLiteral("template"), QStringLiteral("--roster"), m_dir.path()});
    QCOMPARE(written.exitCode, 0);
    // template --roster prints the written path; its last line ends in the roster template's name.
    QVERIFY(written.out.trimmed().endsWith(QStringLiteral("人员名单模板.xlsx")));
}

void TestCliRoster::rosterForOneRun()
{
    // --roster for one run; without it the data folder has none: today's results.
    const QString data = m_dir.filePath(QStringLiteral("data-once"));
    const QStringList common = {QStringLiteral("--data-dir"), data,
                                QStringLiteral("--period"),   QStringLiteral("sheet"),
                                QStringLiteral("--format"),   QStringLiteral("json")};
    const CliResult plain = runCli(QStringList{QStringLiteral("run"), m_sheet} + common);
    const CliResult once =
        runCli(QStringList{QStringLiteral("run"), m_sheet, QStringLiteral("--roster"), m_roster} + common);
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(once.exitCode, 0);
    QVERIFY(!absencesOf(plain).contains(QStringLiteral("周  新")));
    QVERIFY(absencesOf(once).contains(QStringLiteral("周  新")));
    // 李芳's absences before the 16th are gone with the roster.
    QVERIFY(absencesOf(once).value(QStringLiteral("李  芳")).value(0).toInt() <=
            absencesOf(plain).value(QStringLiteral("李  芳")).value(0).toInt());
    // --roster stores nothing in the data folder.
    QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("人员名单.csv"))));
    // A third run without the roster matches the first, so the one-off roster left no state
    // behind.
    QCOMPARE(absencesOf(runCli(QStringList{QStringLiteral("run"), m_sheet} + common)), absencesOf(plain));
}

void TestCliRoster::refusedFiles()
{
    const QString noNames = m_dir.filePath(QStringLiteral("no-names.csv"));
    QVERIFY(writeFile(noNames, "a,b\r\n1,2\r\n"));
    const CliResult run = runCli({QStringLiteral("run"), m_sheet, QStringLiteral("--roster"), noNames,
                                  QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data-bad"))});
    // A roster with no name column is refused before the run with exit 2, while importing the same
    // file gives exit 1.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains(QStringLiteral("cannot read the roster")));
    const CliResult imported =
        runCli({QStringLiteral("roster"), QStringLiteral("import"), noNames, QStringLiteral("--data-dir"),
                m_dir.filePath(QStringLiteral("data-bad"))});
    QCOMPARE(imported.exitCode, 1);
    // roster remove with no further arguments is refused with exit 2.
    QCOMPARE(runCli({QStringLiteral("roster"), QStringLiteral("remove")}).exitCode, 2);
}

QTEST_GUILESS_MAIN(TestCliRoster)
#include "tst_cli_roster.moc"
