// The roster: read from the files clerks have (titles found by name, CSV in
// UTF-8 or GB18030, our own template), kept in the data folder, and a run
// with it carried through the export: the pay workbook's standard hours
// count each person's days of employment and recalculate in the spreadsheet
// program to the stored values, and the reopened statistics file gives the
// same employment marks and exceptions.
#include "attendance_calendar.h"
#include "attendance_settings.h"
#include "export_run.h"
#include "file_io.h"
#include "gbk_text.h"
#include "month_exceptions.h"
#include "pay_workbook.h"
#include "recording_feedback.h"
#include "roster.h"
#include "roster_template.h"
#include "sheet_builder.h"
#include "spreadsheet_check.h"
#include "statistics_file.h"
#include "statistics_run.h"
#include "test_paths.h"
#include "zip_entries.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes `bytes` to `name` inside `dir` and returns the full path. It returns an empty string when
// the file cannot be opened or fewer bytes were written than given. A caller then passes the empty
// path on, and the read that follows fails its QVERIFY.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Flattens each roster person into "number|name|department|joined|left", with the dates in ISO
// form. An invalid QDate gives an empty string, so an unset date shows as an empty field: for
// example "7|李四|质检部||2026-11-10" has no joining date.
QStringList personTexts(const RosterList &list)
{
    QStringList out;
    for (const RosterPerson &p : list.persons)
        out.append(QStringList{p.number, p.name, p.department, p.joined.toString(Qt::ISODate),
                               p.left.toString(Qt::ISODate)}
                       .join(QLatin1Char('|')));
    return out;
}

// Builds four check-ins (08:20, 11:50, 14:50, 18:20) for the person on each date given. The five
// dates of a week therefore give 20 rows, and a person's rows stay grouped by date.
QList<SheetRow> fullDays(const QString &name, const QString &department, const QStringList &dates)
{
    QList<SheetRow> rows;
    for (const QString &date : dates) {
        for (const char *time : {"08:20:00", "11:50:00", "14:50:00", "18:20:00"})
            rows.append({name, department, date, QString::fromLatin1(time)});
    }
    return rows;
}

} // namespace

class TestRoster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTitlesByName_data();
    void readsTitlesByName();
    void refusesATableWithoutNames();
    void templateReadsBack();
    void keptInTheDataFolder();
    void numbersWithLeadingZeros();
    void runThroughExportAndReopen();
    void ruleCasesExportAndReopen_data();
    void ruleCasesExportAndReopen();
};

void TestRoster::readsTitlesByName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("persons");
    QTest::addColumn<QString>("why");
    // The result expected from the first two rows: the number "0042" keeps its leading zeros, and
    // an unset joining or leaving date is an empty field.
    const QStringList two = {QStringLiteral("0042|张三|生产部|2026-11-16|"),
                             QStringLiteral("7|李四|质检部||2026-11-10")};
    QTest::newRow("our own titles, UTF-8")
        << QStringLiteral("工号,姓名,部门,入职日期,离职日期\r\n0042,张三,生产部,2026-11-16,\r\n7,李四,质检部,,2026-11-10\r\n")
               .toUtf8()
        << two << QString();
    // A title line above, other names of the columns, another order, another encoding and date forms.
    QTest::newRow("other titles, GB18030, a heading row")
        << Gbk::encode(QStringLiteral("公司花名册\r\n所属部门,员工姓名,考勤号码,离职时间,入职时间,备注\r\n"
                                      "生产部,张三,'0042,,2026/11/16,\r\n质检部,李四,7,2026年11月10日,,已离职\r\n"))
        << two << QString();
    // UserId is taken as the number column. The row with an empty number and department is still
    // read, as a person with only a name.
    QTest::newRow("UserId and 编号 alike; a name without a number")
        << QStringLiteral("UserId,姓名,部门\r\n0042,张三,生产部\r\n,王五,\r\n").toUtf8()
        << QStringList{QStringLiteral("0042|张三|生产部||"), QStringLiteral("|王五|||")} << QString();
    // The person is kept with an empty joining date. The problem text names row 2 (the title line
    // is row 1) and the unreadable text itself.
    QTest::newRow("an unreadable date is named and left empty")
        << QStringLiteral("编号,姓名,部门,入职日期\r\n1,张三,生产部,下个月\r\n").toUtf8()
        << QStringList{QStringLiteral("1|张三|生产部||")}
        << QStringLiteral("以下日期无法识别，已按未填处理：第2行“下个月”");
}

// Every row must be read successfully. Only the flattened persons and the problem text (empty when
// nothing is noted) decide the case.
void TestRoster::readsTitlesByName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, persons);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("名单.csv"), bytes);
    QString problem;
    const std::optional<RosterList> list = RosterList::readFile(path, &problem);
    QVERIFY(list);
    QCOMPARE(personTexts(*list), persons);
    QCOMPARE(problem, why);
}

// A table without a 姓名 column is refused, and the reason names the missing title. A path that does
// not exist is refused too; only the failure is checked there.
void TestRoster::refusesATableWithoutNames()
{
    QTemporaryDir dir;
    QString why;
    QVERIFY(!RosterList::readFile(writeFile(dir, QStringLiteral("a.csv"), "工号,部门\r\n1,生产部\r\n"), &why));
    QVERIFY(why.contains(QStringLiteral("姓名")));
    QVERIFY(!RosterList::readFile(dir.filePath(QStringLiteral("missing.csv")), &why));
}

// The template is written into the out folder under a fixed file name. No file with the ".part"
// suffix may remain beside it. Reading it back needs no problem pointer.
void TestRoster::templateReadsBack()
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    const QString path = writeRosterTemplate(dir.filePath(QStringLiteral("out")), feedback);
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("人员名单模板.xlsx"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".part")));
    const std::optional<RosterList> list = RosterList::readFile(path);
    QVERIFY(list);
    // The numbers keep their leading zeros; the dates are read as dates.
    QCOMPARE(personTexts(*list), (QStringList{QStringLiteral("0001|张三|生产部|2020-03-01|"),
                                              QStringLiteral("0002|李四|生产部|2026-11-16|"),
                                              QStringLiteral("0003|王五|销售部|2024-07-01|2026-11-10")}));
}

void TestRoster::keptInTheDataFolder()
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    const QString data = dir.filePath(QStringLiteral("data"));
    // The data folder does not exist yet, and loading from it gives an empty list rather than a
    // failure.
    QCOMPARE(RosterStore::load(data), RosterList());

    // A 花名册 placed by hand keeps working...
    QVERIFY(QDir().mkpath(data));
    // A GB18030 花名册.csv written by hand into the data folder is picked up by load.
    QVERIFY(FileIo::writeAtomically(QDir(data).filePath(QStringLiteral("花名册.csv")),
                                    Gbk::encode(QStringLiteral("工号,姓名,部门\r\n1,张三,生产部\r\n"))));
    QCOMPARE(personTexts(RosterStore::load(data)), QStringList{QStringLiteral("1|张三|生产部||")});

    // ...until the roster is kept: GB18030, our titles, dates as YYYY-MM-DD, fields with commas quoted.
    RosterList kept;
    // The department containing a comma checks the quoting on save. The second person has no
    // number, department or joining date.
    kept.persons = {{QStringLiteral("0042"), QStringLiteral("张三"), QStringLiteral("生产部,一车间"),
                     QDate(2026, 11, 16), QDate()},
                    {QString(), QStringLiteral("李四"), QString(), QDate(), QDate(2026, 11, 10)}};
    QVERIFY(RosterStore::save(data, kept, feedback));
    // The optional is dereferenced, so the kept file must exist once save returns true.
    const QByteArray bytes = *FileIo::readAll(RosterStore::path(data));
    QCOMPARE(Gbk::decode(bytes), QStringLiteral("工号,姓名,部门,入职日期,离职日期\r\n"
                                                 "0042,张三,\"生产部,一车间\",2026-11-16,\r\n"
                                                 ",李四,,,2026-11-10\r\n"));
    // Saving and loading must round-trip the list unchanged, with 0042 still zero-padded.
    QCOMPARE(RosterStore::load(data), kept);
    // Save reports nothing to the user; the feedback stays empty until the failing load below.
    QVERIFY(feedback.texts().isEmpty());

    // Emptied, it stays empty: the 花名册 placed earlier does not come back.
    QVERIFY(RosterStore::save(data, RosterList(), feedback));
    QCOMPARE(RosterStore::load(data), RosterList());

    // A kept file that cannot be read is said, and no roster is used.
    QVERIFY(FileIo::writeAtomically(RosterStore::path(data), "x,y\r\n1,2\r\n"));
    QCOMPARE(RosterStore::load(data, &feedback), RosterList());
    QCOMPARE(feedback.texts().size(), 1);
    QVERIFY(feedback.texts().constFirst().startsWith(QStringLiteral("人员名单读取失败：")));
}

void TestRoster::numbersWithLeadingZeros()
{
    RosterList list;
    list.persons = {{QStringLiteral("0042"), QStringLiteral("张三"), QString(), {}, {}},
                    {QStringLiteral("7"), QStringLiteral("李四"), QString(), {}, {}}};
    // byNumber ignores leading zeros on both sides: "42" finds "0042" and "0007" finds "7". An
    // unknown number and an empty string both give null.
    QCOMPARE(list.byNumber(QStringLiteral("42"))->name, QStringLiteral("张三"));
    QCOMPARE(list.byNumber(QStringLiteral("0007"))->name, QStringLiteral("李四"));
    QVERIFY(!list.byNumber(QStringLiteral("8")));
    QVERIFY(!list.byNumber(QString()));
}

void TestRoster::runThroughExportAndReopen()
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    AttendanceSettings settings;
    // Weekends are 11-01, 11-07 and 11-08. 签月1/签日1 and 签月2/签日2 are set to 11-02 and 11-06, the
    // same span as the CalendarPeriod used further down.
    settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("11-01,11-07,11-08,"));
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), QStringLiteral("02"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("06"));
    QVERIFY(settings.updateMonthLength(feedback));
    const QString production = QStringLiteral("生产部");
    const QStringList week = {QStringLiteral("2026-11-02"), QStringLiteral("2026-11-03"), QStringLiteral("2026-11-04"),
                              QStringLiteral("2026-11-05"), QStringLiteral("2026-11-06")};
    // 李四 joins on Wednesday but checks in on Tuesday already.
    const QList<SheetRow> rows = fullDays(QStringLiteral("张三"), production, week)
                                 + fullDays(QStringLiteral("李四"), production, week.mid(1));
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));
    RosterList roster;
    // 孙七 has no check-ins at all, and 周八 is in 销售部 and leaves on 11-03. Both come into the summary
    // only through the roster.
    roster.persons = {{QStringLiteral("1"), QStringLiteral("张三"), production, {}, {}},
                      {QStringLiteral("2"), QStringLiteral("李四"), production, QDate(2026, 11, 4), {}},
                      {QStringLiteral("3"), QStringLiteral("孙七"), production, {}, {}},
                      {QStringLiteral("4"), QStringLiteral("周八"), QStringLiteral("销售部"), {}, QDate(2026, 11, 3)}};

    StatisticsRun run(settings, feedback, dir.filePath(QStringLiteral("data")));
    run.setRoster(roster);
    QVERIFY(run.run(sheet));
    const SummaryTable &summary = run.summary();
    // Four person rows: the two who checked in and the two known only from the roster.
    QCOMPARE(summary.lastPersonRow(), SummaryTable::FirstPersonRow + 3);
    const int first = SummaryTable::FirstPersonRow;
    // A two-character name comes back padded with two spaces, as "周  八".
    QCOMPARE(summary.text(first + 3, 1), QStringLiteral("周  八"));
    // Column 13 grows by two for each employed working day without check-ins. 孙七's five days give
    // 10 and 周八's two days before leaving give 4, while 李四 has none.
    QCOMPARE(summary.text(first + 3, 13), QStringLiteral("4"));  // Monday and Tuesday, then he left
    QCOMPARE(summary.text(first + 2, 13), QStringLiteral("10")); // 孙七: the whole week
    QCOMPARE(summary.text(first + 1, 13),
             QStringLiteral("0")); // 李四: Tuesday counted as it came, nothing missed
    QCOMPARE(summary.text(first + 1, 14), QStringLiteral("4"));

    ExportRun exporter(settings, run.records(), summary, run.remarks(), feedback);
    // The selector lambda returns every department it is offered, so both 生产部 and 销售部 are
    // exported.
    QVERIFY(exporter.run(dir.filePath(QStringLiteral("out")), [](const QStringList &all) { return all; }));

    // Standard hours: the days of employment, times the standard day.
    const int day = PayFormulas::standardDayHours(settings);
    // Returns the XML of worksheet n taken from the exported pay workbook's zip entries; a missing
    // entry gives an empty string.
    const auto sheetXml = [&exporter](int n) {
        return QString::fromUtf8(
            zipEntries(exporter.workbookPath()).value(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
    };
    // Captures the formula text of column Q in the given row. The match stops at the first '<', so
    // only the formula itself is returned, without its stored value.
    const auto hourlyFormula = [](const QString &xml, int row) {
        const QRegularExpression re(QStringLiteral("<c r=\"Q%1\"[^>]*><f>([^<]*)</f>").arg(row));
        return re.match(xml).captured(1);
    };
    const QString production1 = sheetXml(1);
    // Sheet 1 is 生产部, with 张三, 李四 and 孙七 in rows 3 to 5. Each row subtracts the employed days
    // times `day`. 李四 joined on Wednesday, so only 11-04, 11-05 and 11-06 count, which gives 3 ×
    // day.
    QVERIFY2(hourlyFormula(production1, 3).startsWith(QStringLiteral("(P3+O3-%1)").arg(5 * day)), qPrintable(production1));
    QVERIFY(hourlyFormula(production1, 4).startsWith(QStringLiteral("(P4+O4-%1)").arg(3 * day)));
    QVERIFY(hourlyFormula(production1, 5).startsWith(QStringLiteral("(P5+O5-%1)").arg(5 * day)));
    // Sheet 2 is 销售部: 周八 was employed on 11-02 and 11-03 only, which gives 2 × day.
    QVERIFY(hourlyFormula(sheetXml(2), 3).startsWith(QStringLiteral("(P3+O3-%1)").arg(2 * day)));

    // The reopened statistics file knows the dates: the same marks and exceptions.
    const std::optional<StatisticsFileContents> saved = StatisticsFile::read(exporter.statisticsFilePath(), feedback);
    QVERIFY(saved);
    // Builds per-person calendars from the reopened file. Their order follows the summary, so
    // index 1 is 李四 and index 3 is 周八.
    QList<PersonCalendar> persons =
        AttendanceCalendar::ofStatisticsFile(saved->table, saved->details, saved->workDates);
    QCOMPARE(persons.at(1).employedFrom, QStringLiteral("2026-11-04"));
    QCOMPARE(persons.at(3).employedUntil, QStringLiteral("2026-11-03"));
    const QList<MonthException> exceptions =
        MonthExceptions::of(persons, ExceptionRules::fromSettings(settings));
    QStringList outside;
    // Only exceptions of the before-joining and after-leaving kinds are collected. 周八 has no
    // check-ins after leaving, so 李四's Tuesday is the only one.
    for (const MonthException &e : exceptions) {
        if (e.kind == ExceptionKind::BeforeJoining || e.kind == ExceptionKind::AfterLeaving)
            outside.append(e.name + QLatin1Char(' ') + e.date + QLatin1Char(' ') + MonthExceptions::description(e));
    }
    QCOMPARE(outside, QStringList{QStringLiteral("李  四 2026-11-03 入职前打卡（入职日期 2026-11-04）")});
    CalendarPeriod period;
    // The period bounds are written as yyyymmdd integers: 11-02 to 11-06.
    period.firstDate = 20261102;
    period.lastDate = 20261106;
    const QStringList dates = AttendanceCalendar::columnDates(persons, period);
    // Marks the days outside each person's employment. 李四's 11-02 carries only 外, and 11-03 has
    // check-ins plus 外. 周八's 11-06 falls after leaving.
    AttendanceCalendar::markEmployment(persons, dates);
    QCOMPARE(AttendanceCalendar::marks(persons.at(1).days.value(QStringLiteral("2026-11-02"))), QStringLiteral("外"));
    QVERIFY(AttendanceCalendar::marks(persons.at(1).days.value(QStringLiteral("2026-11-03"))).contains(QStringLiteral("外")));
    QCOMPARE(AttendanceCalendar::marks(persons.at(3).days.value(QStringLiteral("2026-11-06"))), QStringLiteral("外"));
    // A day outside employment takes the colour of the last legend entry.
    QCOMPARE(AttendanceCalendar::colour(persons.at(3).days.value(QStringLiteral("2026-11-06"))),
             AttendanceCalendar::legend().constLast().colour);
    // 张三 has no joining or leaving date, so none of his days is outside employment.
    QVERIFY(!persons.at(0).days.value(QStringLiteral("2026-11-02")).has(CalendarKind::OutsideEmployment));

    // The skip comes last, so every check above still runs on machines without a spreadsheet
    // program.
    if (SpreadsheetCheck::program().isEmpty())
        QSKIP("No spreadsheet program (soffice) installed: the recalculation is not compared.");
    QString error;
    const QStringList differ =
        SpreadsheetCheck::disagreements(exporter.workbookPath(), dir.filePath(QStringLiteral("check")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

// The roster cases of tests/data/rules, exported: the statistics file
// reopens with the run's summary and the dates it notes, and the pay
// workbook's stored values are what the spreadsheet program computes.
void TestRoster::ruleCasesExportAndReopen_data()
{
    // One row for each folder named roster_* under the rules test data, in name order. No matching
    // folder means no rows.
    QTest::addColumn<QString>("folder");
    const QDir root(testDataPath(QStringLiteral("rules")));
    for (const QString &name : root.entryList({QStringLiteral("roster_*")}, QDir::Dirs, QDir::Name))
        QTest::newRow(qPrintable(name)) << root.filePath(name);
}

void TestRoster::ruleCasesExportAndReopen()
{
    QFETCH(QString, folder);
    const std::optional<QByteArray> bytes =
        FileIo::readAll(QDir(folder).filePath(QStringLiteral("case.json")));
    QVERIFY(bytes);
    // case.json holds "settings" (setting name to text), "roster" (arrays of number, name,
    // department, joining and leaving date) and "rows" (arrays of name, department, date and
    // time).
    const QJsonObject testCase = QJsonDocument::fromJson(*bytes).object();
    RecordingFeedback feedback;
    AttendanceSettings settings;
    const QJsonObject changed = testCase.value(QStringLiteral("settings")).toObject();
    // Every listed setting is applied before updateMonthLength, which must then succeed.
    for (auto it = changed.begin(); it != changed.end(); ++it)
        settings.setText(it.key(), it.value().toString());
    QVERIFY(settings.updateMonthLength(feedback));
    RosterList roster;
    for (const QJsonValue &v : testCase.value(QStringLiteral("roster")).toArray()) {
        const QJsonArray p = v.toArray();
        roster.persons.append({p.at(0).toString(), p.at(1).toString(), p.at(2).toString(),
                               RosterList::readDate(p.at(3).toString()),
                               RosterList::readDate(p.at(4).toString())});
    }
    QList<SheetRow> rows;
    for (const QJsonValue &v : testCase.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray r = v.toArray();
        rows.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString()});
    }
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));
    StatisticsRun run(settings, feedback, dir.filePath(QStringLiteral("data")));
    run.setRoster(roster);
    QVERIFY(run.run(sheet));
    ExportRun exporter(settings, run.records(), run.summary(), run.remarks(), feedback);
    QVERIFY(exporter.run(dir.filePath(QStringLiteral("out")), [](const QStringList &all) { return all; }));

    const std::optional<StatisticsFileContents> saved =
        StatisticsFile::read(exporter.statisticsFilePath(), feedback);
    QVERIFY(saved);
    // The reopened file must end at the same person row, and each person row must equal the run's
    // summary row.
    QCOMPARE(saved->lastPersonRow, run.summary().lastPersonRow());
    for (int row = SummaryTable::FirstPersonRow; row <= run.summary().lastPersonRow(); ++row)
        QCOMPARE(saved->table.personRow(row), run.summary().personRow(row));
    // The details noted in the file must equal those derived again from the run's remarks.
    QVERIFY(saved->details == ExportRules::detailsOf(run.remarks()));

    if (SpreadsheetCheck::program().isEmpty())
        QSKIP("No spreadsheet program (soffice) installed: the recalculation is not compared.");
    QString error;
    const QStringList differ = SpreadsheetCheck::disagreements(exporter.workbookPath(),
                                                               dir.filePath(QStringLiteral("check")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestRoster)
#include "tst_roster.moc"
