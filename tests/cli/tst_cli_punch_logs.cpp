// The punch logs of other attendance systems give, through pelvanti-cli, the
// same summary, details, record files and pay workbook as our own check-in
// sheet of the same month. Each fixture in data/punch_logs holds the month
// of the rule case period_26th_to_25th_across_a_month_end in one system's
// layout; the case's rows, written as our sheet, are the reference.
#include "cli_process.h"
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

const QString kCase = QStringLiteral("rules/period_26th_to_25th_across_a_month_end/case.json");

struct Results
{
    int exitCode = -1;
    QString err;
    QJsonObject run;                        // run --format json, without its messages
    QStringList messages;                   // those messages
    QJsonObject shown;                      // show --format json of the exported statistics file
    QHash<QString, QByteArray> payWorkbook; // its entries
};

} // namespace

class TestCliPunchLogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameResultsAsOurSheet_data();
    void sameResultsAsOurSheet();
    void layoutOption();
    void namesakesStayTwoPersons();

private:
    Results results(const QString &sheet, const QString &name, const QStringList &extra = {});

    QTemporaryDir m_dir;
    QStringList m_settings; // --set of the case
    QString m_golden;
    Results m_expected;
};

Results TestCliPunchLogs::results(const QString &sheet, const QString &name, const QStringList &extra)
{
    Results r;
    const QString data = m_dir.filePath(QStringLiteral("data-") + name);
    QDir().mkpath(data);
    if (QFileInfo(sheet).fileName().endsWith(QLatin1String("attlog.dat")))
        QFile::copy(testDataPath(QStringLiteral("punch_logs/花名册.csv")),
                    QDir(data).filePath(QStringLiteral("花名册.csv")));
    const QStringList options = QStringList{QStringLiteral("--data-dir"), data} + m_settings + extra;

    const CliResult run =
        runCli(QStringList{QStringLiteral("run"), sheet, QStringLiteral("--format"), QStringLiteral("json")} +
               options);
    r.exitCode = run.exitCode;
    r.err = run.err;
    if (run.exitCode != 0)
        return r;
    r.run = QJsonDocument::fromJson(run.out.toUtf8()).object();
    for (const QJsonValue &m : r.run.take(QStringLiteral("messages")).toArray())
        r.messages.append(m.toString());

    const QString to = m_dir.filePath(QStringLiteral("export-") + name);
    const CliResult exported = runCli(QStringList{QStringLiteral("export"), sheet, QStringLiteral("--to"), to,
                                                  QStringLiteral("--departments"), QStringLiteral("all")} +
                                      options);
    r.exitCode = exported.exitCode;
    r.err += exported.err;
    const QStringList paths = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (exported.exitCode != 0 || paths.size() < 2)
        return r;
    r.payWorkbook = zipEntries(paths.at(0));
    // When it was written is the only thing allowed to differ.
    r.payWorkbook.remove(QStringLiteral("docProps/core.xml"));
    const CliResult shown =
        runCli({QStringLiteral("show"), paths.at(1), QStringLiteral("--format"), QStringLiteral("json")});
    r.shown = QJsonDocument::fromJson(shown.out.toUtf8()).object();
    return r;
}

void TestCliPunchLogs::initTestCase()
{
    QFile file(testDataPath(kCase));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject c = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject settings = c.value(QStringLiteral("settings")).toObject();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        m_settings << QStringLiteral("--set") << it.key() + QLatin1Char('=') + it.value().toString();
    QList<SheetRow> rows;
    for (const QJsonValue &v : c.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray a = v.toArray();
        rows.append({a.at(0).toString(), a.at(1).toString(), a.at(2).toString(), a.at(3).toString()});
    }
    m_golden = m_dir.filePath(QStringLiteral("golden.xlsx"));
    QVERIFY(writeCheckInSheet(m_golden, rows));
    m_expected = results(m_golden, QStringLiteral("golden"));
    QVERIFY2(m_expected.exitCode == 0, qPrintable(m_expected.err));
    QCOMPARE(m_expected.run.value(QStringLiteral("summary")).toArray().size(), 2);
    QVERIFY(!m_expected.payWorkbook.isEmpty());
    QVERIFY(!m_expected.shown.isEmpty());
}

void TestCliPunchLogs::sameResultsAsOurSheet_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("merged");
    QTest::addColumn<bool>("withRoster"); // 花名册.csv in the data folder
    QTest::newRow("DingTalk 原始记录, csv") << "dingtalk_original_records.csv" << 0 << false;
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
    const Results r = results(testDataPath(QStringLiteral("punch_logs/") + fixture),
                              QString(fixture).replace(QLatin1Char('.'), QLatin1Char('_')));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The roster's third person (质检部) has no punch and is listed all the
    // same; our sheet, run with the same roster, gives the same.
    Results withRosterExpected;
    if (withRoster) {
        withRosterExpected =
            results(m_golden, QStringLiteral("golden-roster"),
                    {QStringLiteral("--roster"), testDataPath(QStringLiteral("punch_logs/花名册.csv"))});
        QVERIFY2(withRosterExpected.exitCode == 0, qPrintable(withRosterExpected.err));
        const QJsonArray summary = withRosterExpected.run.value(QStringLiteral("summary")).toArray();
        QCOMPARE(summary.size(), 3);
        const QJsonArray plain = m_expected.run.value(QStringLiteral("summary")).toArray();
        QCOMPARE(summary.at(0), plain.at(0));
        QCOMPARE(summary.at(1), plain.at(1));
        const QStringList third = summary.at(2).toVariant().toStringList();
        QCOMPARE(third.value(0), QStringLiteral("王  五"));
        QCOMPARE(third.value(1), QStringLiteral("质检部"));
        QCOMPARE(third.constLast(), QStringLiteral("本期无签到记录,"));
    }
    const Results &expected = withRoster ? withRosterExpected : m_expected;
    QCOMPARE(r.run, expected.run);
    QCOMPARE(r.shown, expected.shown);
    QCOMPARE(r.payWorkbook.keys().size(), expected.payWorkbook.keys().size());
    for (auto it = expected.payWorkbook.cbegin(); it != expected.payWorkbook.cend(); ++it)
        QVERIFY2(r.payWorkbook.value(it.key()) == it.value(), qPrintable(it.key()));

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
    const CliResult unknown =
        runCli(QStringList{QStringLiteral("run"), odd, QStringLiteral("--data-dir"), data} + m_settings);
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY2(unknown.err.contains(QStringLiteral("人员、班组、刷卡")), qPrintable(unknown.err));
    QVERIFY2(unknown.err.contains(QStringLiteral("--layout")), qPrintable(unknown.err));

    // A mapping file, then the same mapping saved by name in the data folder.
    const QString mapping = m_dir.filePath(QStringLiteral("门禁.json"));
    QFile map(mapping);
    QVERIFY(map.open(QIODevice::WriteOnly));
    map.write(R"({"name": "门禁", "title_row": 0, "date_order": "DMY",
                  "columns": {"name": 0, "department": 1, "datetime": 2}, "titles": ["人员", "班组", "刷卡"]})");
    map.close();
    const Results byFile = results(odd, QStringLiteral("odd-file"), {QStringLiteral("--layout"), mapping});
    QVERIFY2(byFile.exitCode == 0, qPrintable(byFile.err));
    QCOMPARE(byFile.run, m_expected.run);

    const QString named = m_dir.filePath(QStringLiteral("data-odd-name"));
    QVERIFY(QDir().mkpath(named));
    QFile store(QDir(named).filePath(QStringLiteral("dkgs.dll")));
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.write(R"({"layouts": [{"name": "门禁", "title_row": 0, "date_order": "DMY",
                  "columns": {"name": 0, "department": 1, "datetime": 2}, "titles": ["人员", "班组", "刷卡"]}]})");
    store.close();
    const Results byName =
        results(odd, QStringLiteral("odd-name"), {QStringLiteral("--layout"), QStringLiteral("门禁")});
    QVERIFY2(byName.exitCode == 0, qPrintable(byName.err));
    QCOMPARE(byName.run, m_expected.run);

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
    file.write(QStringLiteral("工号,姓名,部门,日期时间\r\n"
                              "0042,张伟,生产部,2026-11-26 08:20:00\r\n0043,张伟,生产部,2026-11-26 08:25:00\r\n"
                              "0042,张伟,生产部,2026-11-26 18:20:00\r\n0043,张伟,生产部,2026-11-26 17:00:00\r\n")
                   .toUtf8());
    file.close();
    const Results r = results(path, QStringLiteral("namesakes"));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QJsonArray summary = r.run.value(QStringLiteral("summary")).toArray();
    QCOMPARE(summary.size(), 2);
    QCOMPARE(summary.at(0).toArray().at(0).toString(), QStringLiteral("张伟(0042)"));
    QCOMPARE(summary.at(1).toArray().at(0).toString(), QStringLiteral("张伟(0043)"));
    QVERIFY(r.run.value(QStringLiteral("statistics_files")).toObject().value(QStringLiteral("生产部")).toString().contains(
        QStringLiteral("姓名：张伟(0043)")));
    QCOMPARE(r.shown.value(QStringLiteral("summary")).toArray(), summary);
    // The pay workbook names both.
    const QByteArray strings = r.payWorkbook.value(QStringLiteral("xl/sharedStrings.xml"));
    QVERIFY(strings.contains(QStringLiteral("张伟(0042)").toUtf8()) && strings.contains(QStringLiteral("张伟(0043)").toUtf8()));
}

QTEST_GUILESS_MAIN(TestCliPunchLogs)
#include "tst_cli_punch_logs.moc"
