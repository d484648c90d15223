// The approvals as data: reading the files HR systems export (the same
// entries as .xlsx, .xls and .csv in UTF-8 and GB18030 give the same run),
// the checks that refuse bad entries with line and reason, the moments an
// entry may be written in, the month's list in the data folder, and the
// approvals kept in the statistics file where releases without them read past.
#include "approval_file.h"
#include "approvals.h"
#include "csv.h"
#include "attendance_settings.h"
#include "file_io.h"
#include "recording_feedback.h"
#include "sheet_builder.h"
#include "statistics_file.h"
#include "statistics_run.h"
#include "test_paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The text put into the 周末编辑框 setting: November month-day pairs, two per line with CRLF breaks, so
// every run in this file uses the same weekend days.
const QString kWeekends = QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,");

// Puts a November period from firstDay to lastDay into the settings along with the weekends;
// updateMonthLength comes last so it reads the new day fields, and its messages go to a local
// RecordingFeedback so the test's own feedback holds only what the run reports.
void setPeriod(AttendanceSettings &settings, const QString &firstDay, const QString &lastDay)
{
    RecordingFeedback quiet;
    settings.setText(QStringLiteral("周末编辑框"), kWeekends);
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), firstDay);
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), lastDay);
    settings.updateMonthLength(quiet);
}

// Four check-ins for one date, at 08:20, 11:50, 14:50 and 18:20: the morning's in and out, then
// the afternoon's in and out.
QList<SheetRow> fullDay(const QString &name, const QString &department, const QString &date)
{
    QList<SheetRow> rows;
    for (const char *time : {"08:20:00", "11:50:00", "14:50:00", "18:20:00"})
        rows.append({name, department, date, QString::fromLatin1(time)});
    return rows;
}

// Resolves a file of the approvals folder of the test data through testDataPath.
QString approvalsFile(const QString &name)
{
    return testDataPath(QStringLiteral("approvals/") + name);
}

// The summary rows and every detail text of a run.
QStringList summaryAndDetails(const StatisticsRun &run)
{
    // Gathers each summary person row from FirstPersonRow to lastPersonRow joined by '|', then,
    // for each person counted from 1, the detail text of every remark category
    // 1..kRemarkCategoryCount; the fixed order lets two runs be compared as plain lists.
    QStringList out;
    for (int r = SummaryTable::FirstPersonRow; r <= run.summary().lastPersonRow(); ++r)
        out.append(run.summary().personRow(r).join(QLatin1Char('|')));
    for (int p = 1; p <= run.remarks().personCount(); ++p) {
        for (int c = 1; c <= kRemarkCategoryCount; ++c)
            out.append(run.remarks().entry(RemarkCategory(c), p).detail);
    }
    return out;
}

// Everything a run gives that approvals can change, as one text.
QString resultsOf(const StatisticsRun &run)
{
    // Adds one line per verdict (status name plus reason) and one per person: department, name,
    // the leave half-day counts joined by commas, '/', then the trip half-days; for example 生产部赵
    // 六2,0,0,0,0,0,0/0 is two half-days at leave index 0 and no trip.
    QStringList out = summaryAndDetails(run);
    const ApprovalOutcome &outcome = run.approvalOutcome();
    for (const ApprovalVerdict &v : outcome.verdicts)
        out.append(ApprovalVerdict::statusName(v.status) + v.reason);
    for (const PersonApprovals &p : outcome.persons) {
        QStringList counts;
        for (int n : p.leaveHalfDays)
            counts.append(QString::number(n));
        out.append(p.department + p.name + counts.join(QLatin1Char(',')) + QLatin1Char('/')
                   + QString::number(p.tripHalfDays));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows its namesake
// runs once for.
class TestApprovals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseMoment_data();
    void parseMoment();
    void kindVariants();
    void csvRoundTrip();
    void fileFormsGiveTheSameRun_data();
    void fileFormsGiveTheSameRun();
    void badEntriesReportedWithLineAndReason();
    void unreadableFileReported();
    void withoutApprovalsTheRunIsUnchanged();
    void halfWithOneCheckInIsWorked();
    void monthListInTheDataFolder();
    void storedListUsedByARun();
    void statisticsFileKeepsApprovals();
    void leaveRatesStayOutOfOlderSchemeReaders();
};

// Each row gives an input and the canonical text ApprovalTime keeps: slashes, Chinese dates and
// compact digits become YYYY-MM-DD, AM becomes 上午, a single-digit hour gains a leading zero and a
// full-width colon turns ASCII.
void TestApprovals::parseMoment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical"); // empty: not readable
    QTest::newRow("date") << QStringLiteral("2026-11-05") << QStringLiteral("2026-11-05");
    QTest::newRow("morning") << QStringLiteral("2026-11-05 上午") << QStringLiteral("2026-11-05 上午");
    QTest::newRow("afternoon, slashes") << QStringLiteral("2026/11/5 下午") << QStringLiteral("2026-11-05 下午");
    QTest::newRow("chinese date") << QStringLiteral("2026年11月5日 上午") << QStringLiteral("2026-11-05 上午");
    QTest::newRow("AM") << QStringLiteral("2026-11-05 AM") << QStringLiteral("2026-11-05 上午");
    QTest::newRow("time") << QStringLiteral("2026-11-05 8:30") << QStringLiteral("2026-11-05 08:30");
    QTest::newRow("cell text") << QStringLiteral("2026-11-05 12:01:30") << QStringLiteral("2026-11-05 12:01:30");
    QTest::newRow("full-width colon") << QStringLiteral("2026-11-05 12：01") << QStringLiteral("2026-11-05 12:01");
    QTest::newRow("compact") << QStringLiteral("20261105") << QStringLiteral("2026-11-05");
    // 24:00 is accepted and kept as written rather than moved to the next day, while 25:00 below
    // is refused.
    QTest::newRow("midnight end") << QStringLiteral("2026-11-05 24:00") << QStringLiteral("2026-11-05 24:00");
    QTest::newRow("no such day") << QStringLiteral("2026-02-30") << QString();
    QTest::newRow("hour 25") << QStringLiteral("2026-11-05 25:00") << QString();
    QTest::newRow("words") << QStringLiteral("十一月五日") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("trailing junk") << QStringLiteral("2026-11-05 上午吧") << QString();
}

void TestApprovals::parseMoment()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    // An empty canonical text means parse must give no value; otherwise the parsed moment must
    // print back as exactly the canonical form.
    const std::optional<ApprovalTime> t = ApprovalTime::parse(text);
    QCOMPARE(t.has_value(), !canonical.isEmpty());
    if (t)
        QCOMPARE(t->text(), canonical);
}

void TestApprovals::kindVariants()
{
    // find accepts spellings beyond the canonical names (an inner space, a bracketed note, longer
    // names); a kind it does not know, such as 探亲假, gives nullopt.
    QCOMPARE(ApprovalKinds::find(QStringLiteral("事 假")), ApprovalKind::PersonalLeave);
    QCOMPARE(ApprovalKinds::find(QStringLiteral("病假（带薪）")), ApprovalKind::SickLeave);
    QCOMPARE(ApprovalKinds::find(QStringLiteral("年休假")), ApprovalKind::AnnualLeave);
    QCOMPARE(ApprovalKinds::find(QStringLiteral("调休假")), ApprovalKind::CompensatoryLeave);
    QCOMPARE(ApprovalKinds::find(QStringLiteral("公务外出")), ApprovalKind::Outing);
    QCOMPARE(ApprovalKinds::find(QStringLiteral("公出")), ApprovalKind::BusinessTrip);
    QCOMPARE(ApprovalKinds::find(QStringLiteral("补打卡")), ApprovalKind::MakeUpCheckIn);
    QCOMPARE(ApprovalKinds::find(QStringLiteral("探亲假")), std::nullopt);
    // Every canonical name must find its kind and that kind's name must be the same text, so
    // names() and find agree both ways.
    for (const QString &name : ApprovalKinds::names())
        QCOMPARE(ApprovalKinds::name(*ApprovalKinds::find(name)), name);
}

void TestApprovals::csvRoundTrip()
{
    // The first note holds a comma, double quotes and a CRLF, so toCsvText must quote it; the
    // second entry leaves department, end and note empty; the last field of each entry is its
    // line, zero here.
    ApprovalList list;
    list.entries = {
        {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("事假"), QStringLiteral("2026-11-05 上午"),
         QStringLiteral("2026-11-05 下午"), QStringLiteral("说明, 带逗号 \"引号\"\r\n和换行"), 0},
        {QStringLiteral("李四"), QString(), QStringLiteral("补卡"), QStringLiteral("2026-11-06 12:01"), QString(),
         QString(), 0},
    };
    QList<int> lines;
    const QList<QStringList> rows = Csv::parse(list.toCsvText(), QLatin1Char(','), &lines);
    QCOMPARE(lines, (QList<int>{1, 2, 4}));
    std::optional<ApprovalList> back = ApprovalList::fromTable(rows, lines);
    QVERIFY(back);
    QCOMPARE(back->entries.size(), 2);
    QCOMPARE(back->entries.at(0).line, 2);
    QCOMPARE(back->entries.at(1).line, 4); // the note above spans two lines
    // fromTable stamps each entry with its file line; zeroing them leaves only the content to
    // compare with the written list.
    for (Approval &a : back->entries)
        a.line = 0;
    QCOMPARE(*back, list);
}

// The same four entries in each form the approvals reader takes; the UTF-8 file is also the
// reference the others must match.
void TestApprovals::fileFormsGiveTheSameRun_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("UTF-8 csv") << QStringLiteral("approvals_utf8.csv");
    QTest::newRow("GB18030 csv") << QStringLiteral("approvals_gb18030.csv");
    QTest::newRow("xlsx") << QStringLiteral("approvals.xlsx");
    QTest::newRow("xls") << QStringLiteral("approvals.xls");
}

void TestApprovals::fileFormsGiveTheSameRun()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 赵六's 11-04 lacks the 11:50 check-out and 钱七's 11-06 has only the morning; the approvals
    // entries are what fill or excuse these days.
    QList<SheetRow> rows = {{QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-04"),
                             QStringLiteral("08:20:00")},
                            {QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-04"),
                             QStringLiteral("14:50:00")},
                            {QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-04"),
                             QStringLiteral("18:20:00")}};
    rows += fullDay(QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-06"));
    rows += fullDay(QStringLiteral("钱七"), QStringLiteral("销售部"), QStringLiteral("2026-11-04"));
    rows += {{QStringLiteral("钱七"), QStringLiteral("销售部"), QStringLiteral("2026-11-06"), QStringLiteral("08:20:00")},
             {QStringLiteral("钱七"), QStringLiteral("销售部"), QStringLiteral("2026-11-06"), QStringLiteral("11:50:00")}};
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));

    // Reads one approvals file, which must give four entries, runs the sheet over 11-04 to 11-10
    // with them and stores the result text; the run may report nothing but the import success, and
    // every entry must be used.
    const auto runWith = [&](const QString &approvals, QString *results) {
        RecordingFeedback feedback;
        const std::optional<ApprovalList> list = ApprovalFile::read(approvalsFile(approvals), feedback);
        QVERIFY2(list, qPrintable(feedback.texts().join(QLatin1Char('|'))));
        QCOMPARE(list->entries.size(), 4);
        AttendanceSettings settings;
        setPeriod(settings, QStringLiteral("04"), QStringLiteral("10"));
        // The run's folder sits in the temporary directory under the name of the approvals file.
        StatisticsRun run(settings, feedback, dir.filePath(approvals));
        run.setApprovals(*list);
        QVERIFY(run.run(sheet));
        QCOMPARE(feedback.texts(), QStringList{QStringLiteral("签到数据导入成功！")});
        for (const ApprovalVerdict &v : run.approvalOutcome().verdicts)
            QCOMPARE(ApprovalVerdict::statusName(v.status), QStringLiteral("used"));
        *results = resultsOf(run);
    };
    // The UTF-8 run is the reference; its own data row compares it with itself.
    QString reference;
    runWith(QStringLiteral("approvals_utf8.csv"), &reference);
    QString results;
    runWith(file, &results);
    QCOMPARE(results, reference);
    // What the entries did: the 补卡 filled 赵六's 11-04 morning check-out (no 未签到), the 事假 covers
    // 11-05, 钱七's 病假 from 14:00 covers the 11-06 afternoon, and the trip 11-09 and 11-10.
    QVERIFY(reference.contains(QStringLiteral("2026-11-04-12:01:00：补卡,")));
    // The summary writes the two-character name with spaces between, 赵  六; index 0 of the leave
    // counts is 事假, and 11-05 gives its two halves, so 2, with no trip half-days after the slash.
    QVERIFY(reference.contains(QStringLiteral("生产部赵  六2,0,0,0,0,0,0/0")));
    // 钱七: one half-day at index 1, the 病假 afternoon of 11-06, and four trip half-days, two for
    // each of 11-09 and 11-10.
    QVERIFY(reference.contains(QStringLiteral("销售部钱  七0,1,0,0,0,0,0/4")));
}

void TestApprovals::badEntriesReportedWithLineAndReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 张三 appears in both 生产部 and 销售部 on 11-04, so an entry naming 张三 without a department cannot
    // be placed.
    QList<SheetRow> rows = fullDay(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-04"));
    rows += fullDay(QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-04"));
    rows += fullDay(QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-06"));
    rows += fullDay(QStringLiteral("张三"), QStringLiteral("销售部"), QStringLiteral("2026-11-04"));
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));

    RecordingFeedback feedback;
    const std::optional<ApprovalList> list = ApprovalFile::read(approvalsFile(QStringLiteral("approvals_bad.csv")), feedback);
    QVERIFY(list);
    QCOMPARE(list->entries.size(), 8);
    AttendanceSettings settings;
    setPeriod(settings, QStringLiteral("04"), QStringLiteral("06"));
    StatisticsRun run(settings, feedback, dir.filePath(QStringLiteral("data")));
    run.setApprovals(*list);
    QVERIFY(run.run(sheet));

    // One message after the run's own, every bad entry on a line of its own.
    QCOMPARE(feedback.entries().size(), 2);
    QCOMPARE(feedback.entries().at(1).title, QStringLiteral("审批记录提示"));
    const QStringList lines = feedback.entries().at(1).text.split(QLatin1Char('\n'));
    const QStringList expected = {
        QStringLiteral("以下审批记录未采用，其余的已计入："),
        QStringLiteral("第3行 张三 事假 2026-11-05：此姓名在2个部门中都有，请填写部门"),
        QStringLiteral("第4行 赵六 事假 2026-11-06 下午：结束时间早于开始时间"),
        QStringLiteral("第5行 赵六 事假 2026-12-15：不在统计时间段内"),
        QStringLiteral("第7行 赵六 年假 2026-11-05 下午：与第6行的审批时间重叠"),
        QStringLiteral("第8行 赵六 探亲假 2026-11-04：无法识别的类型“探亲假”"),
        QStringLiteral("第9行 赵六 事假 十一月五日：无法识别的时间“十一月五日”"),
        // A person of another sheet of the month: counted, not listed.
        QStringLiteral("1 条审批的人员不在本表中"),
        QStringLiteral("这些审批记录已保留，导入其所属的签到表时计入。"),
    };
    QCOMPARE(lines, expected);
    // The good entry is used: 赵六's 11-05 is sick leave, not absence.
    QCOMPARE(ApprovalVerdict::statusName(run.approvalOutcome().verdicts.at(4).status), QStringLiteral("used"));
    // Row FirstPersonRow + 1 is 赵六's here and column 12 is 旷工; 0 means no half of 11-05 counts as
    // absence.
    QCOMPARE(run.summary().personRow(SummaryTable::FirstPersonRow + 1).at(12), QStringLiteral("0"));
    // Only 赵六 has a used entry, so one person; index 1 of his leave counts (病假) holds the whole
    // day's two halves.
    QCOMPARE(run.approvalOutcome().persons.size(), 1);
    QCOMPARE(run.approvalOutcome().persons.at(0).leaveHalfDays[1], 2);
}

void TestApprovals::unreadableFileReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    // A CSV with well-formed rows but none of the approvals titles.
    QVERIFY(FileIo::writeAtomically(path, QByteArray("a,b,c\r\n1,2,3\r\n")));
    RecordingFeedback feedback;
    // The read gives no list and a single message naming the missing title row.
    QVERIFY(!ApprovalFile::read(path, feedback));
    QCOMPARE(feedback.entries().size(), 1);
    QVERIFY(feedback.texts().constFirst().startsWith(QStringLiteral("审批记录读取失败：未找到标题行")));
    // A file that does not exist gives no list either; its message is not checked.
    QVERIFY(!ApprovalFile::read(dir.filePath(QStringLiteral("missing.xlsx")), feedback));
}

void TestApprovals::withoutApprovalsTheRunIsUnchanged()
{
    // An approvals list whose entries all fail changes nothing but the message.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<SheetRow> rows = fullDay(QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-04"));
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));
    QStringList plain;
    QStringList refused;
    for (const bool withApprovals : {false, true}) {
        RecordingFeedback feedback;
        AttendanceSettings settings;
        setPeriod(settings, QStringLiteral("04"), QStringLiteral("06"));
        StatisticsRun run(settings, feedback, dir.filePath(withApprovals ? QStringLiteral("b") : QStringLiteral("a")));
        if (withApprovals) {
            ApprovalList list;
            list.entries.append({QStringLiteral("无此人"), {}, QStringLiteral("事假"), QStringLiteral("2026-11-05"), {}, {}, 2});
            run.setApprovals(list);
        }
        QVERIFY(run.run(sheet));
        (withApprovals ? refused : plain) = summaryAndDetails(run);
        // The outcome holds the refused entry although it changes nothing, and stays empty when no
        // list was set.
        QCOMPARE(run.approvalOutcome().isEmpty(), !withApprovals);
    }
    QCOMPARE(refused, plain);
}

void TestApprovals::halfWithOneCheckInIsWorked()
{
    // Sick in the morning after checking in at 08:20: the morning counts as
    // worked, its missing check-out is excused by the leave, and no leave
    // half-day is counted for it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<SheetRow> rows = {{QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-04"),
                                   QStringLiteral("08:20:00")}};
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));
    RecordingFeedback feedback;
    AttendanceSettings settings;
    // A one-day period, 11-04, holding only the 08:20 check-in.
    setPeriod(settings, QStringLiteral("04"), QStringLiteral("04"));
    StatisticsRun run(settings, feedback, dir.path());
    ApprovalList list;
    // With no half and no end, the 病假 entry covers all of 11-04.
    list.entries.append({QStringLiteral("赵六"), {}, QStringLiteral("病假"), QStringLiteral("2026-11-04"), {}, {}, 2});
    run.setApprovals(list);
    QVERIFY(run.run(sheet));
    const QStringList row = run.summary().personRow(SummaryTable::FirstPersonRow);
    QCOMPARE(row.at(11), QStringLiteral("0"));   // 未签到
    QCOMPARE(row.at(12), QStringLiteral("0"));   // 旷工: the afternoon is leave
    QCOMPARE(row.at(13), QStringLiteral("0.5")); // 白班: the morning
    QCOMPARE(ApprovalVerdict::statusName(run.approvalOutcome().verdicts.at(0).status), QStringLiteral("used"));
    // Index 1 (病假) counts only the afternoon: one half-day.
    QCOMPARE(run.approvalOutcome().persons.at(0).leaveHalfDays[1], 1);
}

void TestApprovals::monthListInTheDataFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingFeedback feedback;
    const QString month = QStringLiteral("2026年11月");
    // A folder with no stored list loads as an empty list, not as a failure.
    QCOMPARE(ApprovalStore::load(dir.path(), month, feedback), ApprovalList());
    std::optional<ApprovalList> list = ApprovalFile::read(approvalsFile(QStringLiteral("approvals_utf8.csv")), feedback);
    QVERIFY(list);
    QVERIFY(ApprovalStore::save(dir.path(), month, *list, feedback));
    // Stored as GB18030 text.
    const QByteArray bytes = FileIo::readAll(ApprovalStore::path(dir.path(), month)).value_or(QByteArray());
    QVERIFY(bytes.startsWith(QByteArray("\xD0\xD5\xC3\xFB"))); // 姓名
    // Each loaded entry must equal the one read from the test file, with line left out of the
    // comparison by copying the source's.
    const std::optional<ApprovalList> back = ApprovalStore::load(dir.path(), month, feedback);
    QVERIFY(back);
    QCOMPARE(back->entries.size(), list->entries.size());
    for (qsizetype i = 0; i < back->entries.size(); ++i) {
        Approval a = back->entries.at(i);
        a.line = list->entries.at(i).line;
        QCOMPARE(a, list->entries.at(i));
    }
    // Saving an empty list leaves no file at the month's path.
    QVERIFY(ApprovalStore::save(dir.path(), month, ApprovalList(), feedback));
    QVERIFY(!QFileInfo::exists(ApprovalStore::path(dir.path(), month)));
    // None of the loads and saves above reported anything.
    QVERIFY(feedback.entries().isEmpty());
}

void TestApprovals::storedListUsedByARun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<SheetRow> rows = fullDay(QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2026-11-04"));
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));
    RecordingFeedback feedback;
    ApprovalList list;
    // One whole-day 事假 on 11-05, saved for the month 2026年11月 in the folder the runs below use as
    // their data folder.
    list.entries.append({QStringLiteral("赵六"), {}, QStringLiteral("事假"), QStringLiteral("2026-11-05"), {}, {}, 0});
    QVERIFY(ApprovalStore::save(dir.path(), QStringLiteral("2026年11月"), list, feedback));
    for (const bool used : {false, true}) {
        AttendanceSettings settings;
        setPeriod(settings, QStringLiteral("04"), QStringLiteral("05"));
        StatisticsRun run(settings, feedback, dir.path());
        // No list is given through setApprovals; with this off the outcome stays empty although
        // the stored file is there.
        run.setStoredApprovalsUsed(used);
        QVERIFY(run.run(sheet));
        QCOMPARE(run.approvalOutcome().isEmpty(), !used);
        // 11-05: a full-day absence, or the leave.
        QCOMPARE(run.summary().personRow(SummaryTable::FirstPersonRow).at(12), used ? QStringLiteral("0") : QStringLiteral("2"));
    }
}

// A summary with one person on row 3, one detail cell, and an outcome with one used 事假 morning for
// that person.
void TestApprovals::statisticsFileKeepsApprovals()
{
    SummaryTable table;
    table.setText(3, 1, QStringLiteral("赵  六"));
    table.setLastPersonRow(3);
    StatisticsDetails details;
    details.setCell(1, 11, {QStringLiteral("请假：2026-11-05 上午（事假），"), QStringLiteral("#请假：2026-11-05 上午（事假），")});
    ApprovalOutcome outcome;
    // The note holds &y, the text that opens the approvals item in the block, and &z; parsing must
    // still give the same outcome.
    outcome.list.entries.append({QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("事假"),
                                 QStringLiteral("2026-11-05 上午"), QString(), QStringLiteral("含&y和&z"), 2});
    outcome.verdicts.append({ApprovalVerdict::Status::Used, QString()});
    PersonApprovals person{QStringLiteral("生产部"), QStringLiteral("赵  六"), {}, 0};
    // Index 0 of the leave counts, 事假, holds one half-day: the morning.
    person.leaveHalfDays[0] = 1;
    outcome.persons.append(person);

    const QByteArray plainBlock = StatisticsFile::detailBlock(3, details);
    const QByteArray block = StatisticsFile::detailBlock(3, details, outcome);
    // The cells stay byte for byte; the approvals follow them as an item past
    // the cells, which readers without approvals skip.
    QVERIFY(block.startsWith(plainBlock + "&y"));
    // withApprovals adds the item to a plain block and, given an empty outcome, strips it, so both
    // directions give exactly what detailBlock writes.
    QCOMPARE(StatisticsFile::withApprovals(plainBlock, outcome), block);
    QCOMPARE(StatisticsFile::withApprovals(block, ApprovalOutcome()), plainBlock);

    // compose joins the table and a detail block into the file's text and parse reads back the
    // details, the approvals and the block itself.
    const std::optional<StatisticsFileContents> read = StatisticsFile::parse(StatisticsFile::compose(table, block));
    QVERIFY(read);
    QCOMPARE(read->details, details);
    QCOMPARE(read->approvals, outcome);
    QCOMPARE(read->detailBlock, block);
    // A file written without approvals parses with an empty outcome and the same details.
    const std::optional<StatisticsFileContents> plain = StatisticsFile::parse(StatisticsFile::compose(table, plainBlock));
    QVERIFY(plain);
    QVERIFY(plain->approvals.isEmpty());
    QCOMPARE(plain->details, details);
}

void TestApprovals::leaveRatesStayOutOfOlderSchemeReaders()
{
    AttendanceSettings plain;
    const QString plainText = plain.schemeText();
    // Only two rates differ from their defaults.
    AttendanceSettings rated;
    rated.setText(QStringLiteral("事假扣"), QStringLiteral("200"));
    rated.setText(QStringLiteral("调休扣"), QStringLiteral("050"));
    const QString text = rated.schemeText();
    // The fixed part and the lists are where they always were; the rates sit
    // between them, before the first list marker an older release looks for.
    const QString block = QStringLiteral("qj:200000000000000000050");
    QCOMPARE(text.mid(schemeFixedLength(), block.size()), block);
    // Cutting the block out gives the default settings' text, so settings whose rates are all at
    // their defaults write no block.
    QCOMPARE(QString(text).remove(schemeFixedLength(), block.size()), plainText);

    AttendanceSettings loaded;
    // Reading the text back gives both rates and writes the identical text again.
    loaded.applySchemeText(text);
    QCOMPARE(loaded.text(QStringLiteral("事假扣")), QStringLiteral("200"));
    QCOMPARE(loaded.text(QStringLiteral("调休扣")), QStringLiteral("050"));
    QCOMPARE(loaded.schemeText(), text);
    // A scheme without the block has the rates at their defaults.
    loaded.applySchemeText(plainText);
    // applySchemeText resets a rate the text lacks instead of keeping the 200 loaded before.
    QCOMPARE(loaded.text(QStringLiteral("事假扣")), QStringLiteral("000"));
    QCOMPARE(loaded.schemeText(), plainText);
}

// Builds a main that runs TestApprovals under a QCoreApplication, as no widgets are needed.
QTEST_GUILESS_MAIN(TestApprovals)
#include "tst_approvals.moc"
