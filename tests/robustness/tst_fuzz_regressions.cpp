// Replays the inputs kept in tests/data/regressions/<harness>/ through the
// fuzz harnesses' own code, so that a reader that crashed on one of them once
// is checked in every test run (and under the sanitizers in their build).
// The check-in sheet fixtures go through the sheet harnesses as well.
#include "fuzz_targets.h"
#include "file_io.h"
#include "test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

#include <functional>

namespace {

using Target = std::function<int(const uint8_t *, size_t)>;

const QList<std::pair<QString, Target>> &targets()
{
    static const QList<std::pair<QString, Target>> all{
        {QStringLiteral("fuzz_xlsx_sheet"), FuzzTargets::xlsxSheet},
        {QStringLiteral("fuzz_xls_sheet"), FuzzTargets::xlsSheet},
        {QStringLiteral("fuzz_scheme_settings"), FuzzTargets::schemeSettings},
        {QStringLiteral("fuzz_scheme_list"), FuzzTargets::schemeList},
#ifdef PELVANTI_FUZZ_STATISTICS_FILE
        {QStringLiteral("fuzz_statistics_file"), FuzzTargets::statisticsFile},
#endif
#ifdef PELVANTI_FUZZ_DEPARTMENT_RECORDS
        {QStringLiteral("fuzz_department_records"), FuzzTargets::departmentRecords},
#endif
    };
    return all;
}

} // namespace

class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
};

void TestFuzzRegressions::replay_data()
{
    QTest::addColumn<QString>("harness");
    QTest::addColumn<QString>("path");

    for (const auto &[harness, target] : targets()) {
        QDirIterator it(testDataPath(QStringLiteral("regressions/") + harness), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".md")))
                QTest::newRow(qPrintable(harness + QLatin1Char('/') + it.fileName())) << harness << path;
        }
    }
    const QDir sheets(testDataPath(QStringLiteral("sheets")));
    for (const QString &name : sheets.entryList(QDir::Files)) {
        const QString harness = name.endsWith(QLatin1String(".xlsx")) ? QStringLiteral("fuzz_xlsx_sheet")
                                                                      : QStringLiteral("fuzz_xls_sheet");
        QTest::newRow(qPrintable(QStringLiteral("fixture/") + name)) << harness << sheets.filePath(name);
    }
}

void TestFuzzRegressions::replay()
{
    QFETCH(QString, harness);
    QFETCH(QString, path);

    const std::optional<QByteArray> bytes = FileIo::readAll(path);
    QVERIFY(bytes);
    for (const auto &[name, target] : targets()) {
        if (name == harness) {
            // A copy of exactly the input's size, so that reading past it is
            // caught by the address checks.
            std::vector<uint8_t> input(bytes->begin(), bytes->end());
            QCOMPARE(target(input.data(), input.size()), 0);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no harness ") + harness));
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
