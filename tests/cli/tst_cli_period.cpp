// The statistics period on the command line: a period across a month end set
// with --set (the weekend list given that way sets the month length), and
// the holiday fill of --holidays official.
#include "cli_process.h"
#include "sheet_builder.h"
#include "zip_entries.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Four check-ins for one person on one date in one department, so that day is fully attended and
// the other workdays of the period show up as absences.
QList<SheetRow> fullDay(const QString &name, const QString &date)
{
    QList<SheetRow> rows;
    for (const char *time : {"08:20:00", "11:50:00", "14:50:00", "18:20:00"})
        rows.append({name, QStringLiteral("生产部"), date, QString::fromLatin1(time)});
    return rows;
}

// Wraps one key=value assignment as a --set option pair.
QStringList setting(const QString &assignment)
{
    return {QStringLiteral("--set"), assignment};
}

} // namespace

class TestCliPeriod : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void periodAcrossAMonthEndSetOnTheCommandLine();
    void officialHolidaysFillTheListsForTheRun();
    void officialHolidaysOfAnUnknownYearRefuseTheRun();
    void exportCountsWorkingDaysAcrossTheYearEnd();

private:
    // Each test writes its own sheet and its own data directory here, so no test reads another's
    // data.
    QTemporaryDir m_dir;
};

void TestCliPeriod::periodAcrossAMonthEndSetOnTheCommandLine()
{
    const QString sheet = m_dir.filePath(QStringLiteral("november.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, fullDay(QStringLiteral("张三"), QStringLiteral("2026-11-26"))));
    QStringList arguments{QStringLiteral("run"), sheet, QStringLiteral("--data-dir"),
                          m_dir.filePath(QStringLiteral("data-november")), QStringLiteral("--format"),
                          QStringLiteral("json")};
    // The two month and day settings set the period to 11-26 through 12-25. The weekend list names
    // the weekend dates inside that period.
    arguments << setting(QStringLiteral("签月1=11")) << setting(QStringLiteral("签日1=26"))
              << setting(QStringLiteral("签月2=12")) << setting(QStringLiteral("签日2=25"))
              << setting(QStringLiteral("周末编辑框=11-28,11-29,12-05,12-06,12-12,12-13,12-19,12-20,"));
    const CliResult result = runCli(arguments);
    QCOMPARE(result.exitCode, 0);
    // November has 30 days, so 11-31 in stdout or stderr would mean the month length was taken
    // wrongly.
    QVERIFY2(!result.out.contains(QStringLiteral("11-31")), qPrintable(result.out));
    QVERIFY2(!result.err.contains(QStringLiteral("11-31")), qPrintable(result.err));
    const QJsonObject root = QJsonDocument::fromJson(result.out.toUtf8()).object();
    // The attendance text of the department lists each absent day as 全天旷工： followed by the date.
    const QString attendance =
        root.value(QStringLiteral("attendance_files")).toObject().value(QStringLiteral("生产部")).toString();
    for (const char *date : {"2026-11-27", "2026-11-30", "2026-12-01", "2026-12-25"})
        QVERIFY2(attendance.contains(QStringLiteral("全天旷工：") + QString::fromLatin1(date)), qPrintable(date));
    // 11-27, 11-30 and the 19 workdays of December up to the 25th.
    QCOMPARE(attendance.count(QStringLiteral("全天旷工：")), 21);
}

// October 2025: 10-01..10-08 off (10-01..10-03 and 10-06 statutory), the
// Saturday 10-11 worked instead.
void TestCliPeriod::officialHolidaysFillTheListsForTheRun()
{
    const QString sheet = m_dir.filePath(QStringLiteral("october.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, fullDay(QStringLiteral("张三"), QStringLiteral("2025-10-09"))));
    const CliResult result = runCli({QStringLiteral("run"), sheet, QStringLiteral("--data-dir"),
                                  m_dir.filePath(QStringLiteral("data-october")), QStringLiteral("--period"),
                                  QStringLiteral("sheet"), QStringLiteral("--holidays"), QStringLiteral("official"),
                                  QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject root = QJsonDocument::fromJson(result.out.toUtf8()).object();
    const QString attendance =
        root.value(QStringLiteral("attendance_files")).toObject().value(QStringLiteral("生产部")).toString();
    // Under the official calendar 10-11 is a working day and shows as absent, while 10-01 to 10-08
    // and 10-12 must not show as absent.
    QVERIFY2(attendance.contains(QStringLiteral("全天旷工：2025-10-11")), qPrintable(attendance));
    for (const char *day : {"01", "02", "03", "04", "05", "06", "07", "08", "12"})
        QVERIFY2(!attendance.contains(QStringLiteral("全天旷工：2025-10-") + QString::fromLatin1(day)), day);
    // An ordinary workday at the month end is still absent, so the holiday fill did not clear the
    // whole period.
    QVERIFY2(attendance.contains(QStringLiteral("全天旷工：2025-10-31")), qPrintable(attendance));

    const CliResult without = runCli({QStringLiteral("run"), sheet, QStringLiteral("--data-dir"),
                                   m_dir.filePath(QStringLiteral("data-october-plain")), QStringLiteral("--period"),
                                   QStringLiteral("sheet"), QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(without.exitCode, 0);
    // Without --holidays official, 10-01 counts as a plain workday and is absent.
    QVERIFY(without.out.contains(QStringLiteral("全天旷工：2025-10-01")));
}

void TestCliPeriod::officialHolidaysOfAnUnknownYearRefuseTheRun()
{
    const QString sheet = m_dir.filePath(QStringLiteral("later.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, fullDay(QStringLiteral("张三"), QStringLiteral("2031-03-09"))));
    const CliResult result = runCli({QStringLiteral("run"), sheet, QStringLiteral("--data-dir"),
                                  m_dir.filePath(QStringLiteral("data-later")), QStringLiteral("--period"),
                                  QStringLiteral("sheet"), QStringLiteral("--holidays"), QStringLiteral("official")});
    // The official list has no entry for 2031, so the run must fail, name the year in its error,
    // and report no successful import.
    QVERIFY(result.exitCode != 0);
    QVERIFY2(result.err.contains(QStringLiteral("2031年")), qPrintable(result.err));
    QVERIFY(!result.err.contains(QStringLiteral("导入成功")));
}

// 12-16 to 01-15: the export counts the working days of the period the run
// fixed, 2026-12-16 to 2027-01-15 (31 days less 8 weekend days and New
// Year's Day), so the standard hours in the pay formulas are 22 x 7.
void TestCliPeriod::exportCountsWorkingDaysAcrossTheYearEnd()
{
    const QString sheet = m_dir.filePath(QStringLiteral("december.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, fullDay(QStringLiteral("张三"), QStringLiteral("2026-12-16"))
                                         + fullDay(QStringLiteral("张三"), QStringLiteral("2027-01-08"))));
    const QString to = m_dir.filePath(QStringLiteral("export-december"));
    QStringList arguments{QStringLiteral("export"), sheet, QStringLiteral("--to"), to, QStringLiteral("--data-dir"),
                          m_dir.filePath(QStringLiteral("data-december"))};
    arguments << setting(QStringLiteral("签月1=12")) << setting(QStringLiteral("签日1=16"))
              << setting(QStringLiteral("签月2=01")) << setting(QStringLiteral("签日2=15"))
              << setting(QStringLiteral("周末编辑框=12-19,12-20,12-26,12-27,01-02,01-03,01-09,01-10,"))
              << setting(QStringLiteral("节假日编辑框=2027-01-01,"));
    const CliResult result = runCli(arguments);
    QCOMPARE(result.exitCode, 0);
    // The first printed path is the overtime workbook, named after the month in which the period
    // starts.
    const QString workbook = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    QCOMPARE(QFileInfo(workbook).fileName(), QStringLiteral("2026年12月加班补扣表.xlsx"));
    const QByteArray sheetXml = zipEntries(workbook).value(QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(!sheetXml.isEmpty());
    // The standard hours, 22 x 7 = 154, appear as a subtraction in the first sheet's formulas.
    QVERIFY2(sheetXml.contains("-154)*"), sheetXml.constData());
}

QTEST_GUILESS_MAIN(TestCliPeriod)
#include "tst_cli_period.moc"
