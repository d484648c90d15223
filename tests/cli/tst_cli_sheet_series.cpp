// pelvanti-cli run, export and rows over several SHEET arguments: the same
// output as one sheet holding the same rows, and nothing written when one of
// the files cannot be read.

#include "cli_process.h"
#include "sheet_builder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two persons of 生产部 and one of 销售部 over three days; 李四's second day
// is cut between the files.
QList<SheetRow> rows()
{
    // Each person gets two rows a day, a morning one with a photo link (and 外出 on the 3rd) and an
    // evening one, so the list holds 6 + 6 + 1 = 13 rows in person order.
    QList<SheetRow> all;
    for (const QString &name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
        for (int day = 2; day <= 4; ++day) {
            const QString date = QStringLiteral("2026-11-0%1").arg(day);
            all.append({name, QStringLiteral("生产部"), date, QStringLiteral("08:2%1:00").arg(day),
                        day == 3 ? QStringLiteral("外出") : QString(),
                        {QStringLiteral("https://img.example.com/%1.jpg").arg(day)}});
            all.append({name, QStringLiteral("生产部"), date, QStringLiteral("18:0%1:00").arg(day)});
        }
    }
    all.append({QStringLiteral("王五"), QStringLiteral("销售部"), QStringLiteral("2026-11-02"), QStringLiteral("08:30:00")});
    return all;
}

} // namespace

class TestCliSheetSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Writes the whole sheet and its two parts once, before any test function runs; a failed write
    // here stops the suite.
    void initTestCase();
    void severalSheetsPrintWhatOneSheetPrints_data();
    void severalSheetsPrintWhatOneSheetPrints();
    void anUnreadableSheetWritesNothing();

private:
    // Holds every sheet and data folder of the run and is removed with the test object.
    QTemporaryDir m_dir;
    QString m_whole;
    QStringList m_parts;
};

void TestCliSheetSeries::initTestCase()
{
    const QList<SheetRow> all = rows();
    m_whole = m_dir.filePath(QStringLiteral("whole.xlsx"));
    QVERIFY(writeCheckInSheet(m_whole, all));
    // Rows 0 to 8 go to part1 and rows 9 to 12 to part2: 李四's 2026-11-03 morning ends part1, that
    // evening opens part2, and 王五 is only in part2.
    const QList<int> cuts = {0, 9, int(all.size())};
    for (int p = 0; p + 1 < cuts.size(); ++p) {
        m_parts.append(m_dir.filePath(QStringLiteral("part%1.xlsx").arg(p + 1)));
        QVERIFY(writeCheckInSheet(m_parts.constLast(), all.mid(cuts[p], cuts[p + 1] - cuts[p])));
    }
}

void TestCliSheetSeries::severalSheetsPrintWhatOneSheetPrints_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("rows") << QStringList{QStringLiteral("rows")};
    QTest::newRow("run json") << QStringList{QStringLiteral("run"), QStringLiteral("--period"), QStringLiteral("sheet"),
                                             QStringLiteral("--format"), QStringLiteral("json")};
}

void TestCliSheetSeries::severalSheetsPrintWhatOneSheetPrints()
{
    QFETCH(QStringList, command);
    // Each data row gets a data folder of its own, so the two commands never share one.
    const QString data = m_dir.filePath(QStringLiteral("data-%1").arg(QTest::currentDataTag()));
    // Only the multi-word command gets --data-dir: "rows" has size 1 and runs with the sheets
    // alone.
    const QStringList options = command.size() > 1 ? QStringList{QStringLiteral("--data-dir"), data} : QStringList();
    const CliResult one = runCli(command + options + QStringList{m_whole});
    const CliResult several = runCli(command + options + m_parts);
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(several.exitCode, 0);
    // The whole sheet's output must name both 李四 and 王五, so the equality below cannot hold over
    // two empty or cut-short outputs.
    QVERIFY(one.out.contains(QStringLiteral("李")) && one.out.contains(QStringLiteral("王")));
    QCOMPARE(several.out, one.out);
    QCOMPARE(several.err, one.err);
}

void TestCliSheetSeries::anUnreadableSheetWritesNothing()
{
    const QString data = m_dir.filePath(QStringLiteral("data-export"));
    const QString out = m_dir.filePath(QStringLiteral("out"));
    const CliResult result =
        runCli({QStringLiteral("export"), QStringLiteral("--data-dir"), data, QStringLiteral("--to"), out,
                QStringLiteral("--period"), QStringLiteral("sheet"), m_parts.at(0), m_dir.filePath(QStringLiteral("没有.xlsx"))});
    QCOMPARE(result.exitCode, 1);
    // The message names the failing file and its place among the SHEET arguments, 2 of 2.
    QVERIFY2(result.err.contains(QStringLiteral("签到表“没有.xlsx”（第2个，共2个）读取失败")), qPrintable(result.err));
    // Nothing is left at --to, not even what the readable first sheet would give.
    QVERIFY(!QFileInfo::exists(out));
    // The data folder holds the scheme list and the default scheme, no run.
    for (const QFileInfo &entry : QDir(data).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        QVERIFY2(!entry.isDir(), qPrintable(entry.fileName()));
}

QTEST_GUILESS_MAIN(TestCliSheetSeries)
#include "tst_cli_sheet_series.moc"
