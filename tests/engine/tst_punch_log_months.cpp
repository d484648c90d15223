// Punch logs of other attendance systems give the month our own sheet gives,
// or a refusal naming the file and line: the rule cases written in the
// shapes real exports take (punch_log_variants.h), each run through the
// import and compared with the same month run as our own sheet's rows. The
// fixed shapes each show one fault once seen; the generated ones (a few
// hundred per run) look for the next. PELVANTI_PUNCH_SEED and
// PELVANTI_PUNCH_VARIANTS set the seed and the count (the seed is printed);
// PELVANTI_PUNCH_ONLY=N runs the Nth variant of that seed alone.
#include "attendance_settings.h"
#include "check_in_sheet.h"
#include "file_io.h"
#include "gbk_text.h"
#include "punch_log_variants.h"
#include "recording_feedback.h"
#include "statistics_run.h"
#include "summary_table.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <span>

namespace {

// The rule cases are read from the test data's rules folder once, on first use. Every test in this
// file then shares the same list, and references into it stay valid for the whole process.
const QList<KnownMonth> &months()
{
    static const QList<KnownMonth> all = knownMonths(testDataPath(QStringLiteral("rules")));
    return all;
}

// This is a linear search by case name. It returns a pointer into the shared static list, so the
// pointer outlives the call. It returns nullptr when no case has the name, and callers turn that
// into a failure that shows the name.
const KnownMonth *monthNamed(const QString &name)
{
    for (const KnownMonth &m : months()) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}

// The case's setting texts are applied first, and the month length is worked out from them
// afterwards. Any message that step produces goes to a throwaway recorder, so it never mixes with
// the messages of the run being checked.
void applySettings(AttendanceSettings &settings, const KnownMonth &month)
{
    RecordingFeedback quiet;
    for (auto it = month.settings.cbegin(); it != month.settings.cend(); ++it)
        settings.setText(it.key(), it.value());
    settings.updateMonthLength(quiet);
}

// What a run leaves that the clerk sees: the summary rows and every
// department's record files.
QString outcome(const StatisticsRun &run)
{
    QStringList out;
    const SummaryTable &summary = run.summary();
    for (int row = SummaryTable::FirstPersonRow; row <= summary.lastPersonRow(); ++row)
        out.append(summary.personRow(row).join(QLatin1Char('|')));
    const QString departments = Gbk::readFile(run.records().departmentListPath());
    out.append(departments);
    // Lines are split on any run of CR and LF characters, with empty parts skipped. CRLF and LF
    // department lists therefore give the same department names, and each department adds its
    // statistics file and then its attendance file.
    for (const QString &line :
         departments.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
        out.append(Gbk::readFile(run.records().statisticsFilePath(line)));
        out.append(Gbk::readFile(run.records().attendanceFilePath(line)));
    }
    return out.join(QLatin1Char('\n'));
}

// This holds what one punch-log run left behind. The outcome is kept as text, so it can be
// compared after the run's temporary folder is gone. The feedback holds every message, for the
// refusal and failure texts.
struct VariantRun
{
    bool finished = false;
    QString outcome;
    RecordingFeedback feedback;
    bool unreadableRefused = false;
};

// This is the reference for a variant: the month fed straight in as the variant's expected rows,
// in a separate temporary folder. It uses the same Refuse period policy as the punch-log run, so
// both take the same path. On failure the messages are written to *error, so callers must pass a
// valid pointer.
QString expectedOutcome(const KnownMonth &month, const PunchVariant &variant, QString *error)
{
    QTemporaryDir work;
    AttendanceSettings settings;
    applySettings(settings, month);
    RecordingFeedback feedback;
    StatisticsRun run(settings, feedback, work.filePath(QStringLiteral("data")), month.named);
    run.setPeriodPolicy(StatisticsRun::PeriodPolicy::Refuse);
    if (!run.run(std::span<const CheckInRow>(variant.expectedRows)))
        *error = feedback.texts().join(QLatin1Char('\n'));
    // The outcome is read while the temporary folder still exists, since the record files live
    // under it.
    return outcome(run);
}

// The roster is written into the data folder only when the variant has one. Each punch file is
// written into the work folder beside it, and the paths are handed to the run in the order of
// variant.files. The outcome is taken before work goes out of scope.
void runVariant(const KnownMonth &month, const PunchVariant &variant, VariantRun &result)
{
    QTemporaryDir work;
    const QString data = work.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    if (!variant.roster.isEmpty())
        FileIo::writeAtomically(QDir(data).filePath(QStringLiteral("花名册.csv")), variant.roster);
    QStringList paths;
    for (const PunchFile &file : variant.files) {
        const QString path = work.filePath(file.name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(file.bytes);
        paths.append(path);
    }
    AttendanceSettings settings;
    applySettings(settings, month);
    StatisticsRun run(settings, result.feedback, data, month.named);
    run.setPeriodPolicy(StatisticsRun::PeriodPolicy::Refuse);
    run.setDateOrder(variant.dateOrder);
    result.feedback.setNextAnswer(false); // unreadable rows: 取消
    result.finished = run.run(paths);
    result.unreadableRefused = run.unreadableRefused();
    result.outcome = outcome(run);
}

// Empty when the variant gave the month of our own sheet or the refusal it should.
QString checkVariant(const KnownMonth &month, const PunchVariant &variant)
{
    VariantRun run;
    runVariant(month, variant, run);
    const QString messages = run.feedback.texts().join(QStringLiteral(" / "));
    // A damaged variant passes only if the run stopped and some message names the file and line in
    // the form “file”第N行. Finishing anyway, or refusing without that place, is reported along with
    // all the messages.
    if (!variant.damagedFile.isEmpty()) {
        const QString place = QStringLiteral("“%1”第%2行").arg(variant.damagedFile).arg(variant.damagedLine);
        if (run.finished || !messages.contains(place))
            return QStringLiteral("expected a refusal naming %1; messages: %2").arg(place, messages);
        return QString();
    }
    // An undamaged variant that was refused fails at once, before the reference is computed.
    if (!run.finished)
        return QStringLiteral("refused: ") + messages;
    QString error;
    const QString expected = expectedOutcome(month, variant, &error);
    if (!error.isEmpty())
        return QStringLiteral("our own sheet's rows were refused: ") + error;
    if (run.outcome != expected) {
        const QStringList want = expected.split(QLatin1Char('\n'));
        const QStringList got = run.outcome.split(QLatin1Char('\n'));
        // The first line where the two outcomes differ is reported, counting from 1.
        // QStringList::value gives an empty string past the end, so a line missing from one side
        // shows as empty.
        for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
            if (want.value(i) != got.value(i))
                return QStringLiteral("a different month at line %1:\n    ours:      %2\n    punch log: %3\n "
                                      "   messages: %4")
                    .arg(i + 1)
                    .arg(want.value(i), got.value(i), messages);
        }
    }
    return QString();
}

// The result is a PunchShape with every field at its default except the layout, and the rows below
// then change single fields.
PunchShape shape(PunchShape::Layout layout)
{
    PunchShape s;
    s.layout = layout;
    return s;
}

// The variable is parsed as an unsigned 64-bit number. If it is unset or not a number, the
// fallback is used. For example, PELVANTI_PUNCH_VARIANTS=50 gives 50, and a value of "abc" gives
// 300 at the call below.
quint64 envNumber(const char *name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

// Registering PunchShape as a metatype lets it be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(PunchShape)

class TestPunchLogMonths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void faults_data();
    void faults();
    void terminalMemoryAsksWhichMonth();
    void generated_data();
    void generated();
    void cleanupTestCase();

private:
    // What the generated variants were, for the log.
    QMap<QString, int> m_tally;
};

void TestPunchLogMonths::initTestCase()
{
    // Requiring at least 20 cases catches a wrong or empty data path early. The generated variants
    // pick a month by taking a number modulo the number of cases, and that would divide by zero
    // with none.
    QVERIFY(months().size() >= 20);
}

// Each row names one rule case and a fixed shape. The numbered groups each build one kind of
// export, and the name is part of the row title so a failure shows which month broke.
void TestPunchLogMonths::faults_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<PunchShape>("shape");

    // 1. A punch log's HH:MM is the punch at second 0.
    for (const char *name : {"evening_end_at_22_30_and_overflow", "night_after_a_credited_evening",
                             "day_early_leave_replaced_and_withdrawn"}) {
        PunchShape s = shape(PunchShape::DingTalk);
        s.timeForm = PunchShape::NoSeconds;
        QTest::addRow("no seconds, DingTalk text cells: %s", name) << name << s;
        s = shape(PunchShape::ZktecoPc);
        s.dateForm = PunchShape::MonthFirst;
        s.timeForm = PunchShape::NoSeconds;
        QTest::addRow("no seconds, M/D/Y: %s", name) << name << s;
        s = shape(PunchShape::Hikvision);
        s.dateForm = PunchShape::ShortDayFirst;
        s.timeForm = PunchShape::NoSeconds;
        QTest::addRow("no seconds, DD/MM/YY: %s", name) << name << s;
    }
    // 2. Several files of one month.
    for (const char *name :
         {"period_26th_to_25th_across_a_month_end", "fill_after_the_20th_and_department_blocks"}) {
        PunchShape s = shape(PunchShape::Attlog);
        s.files = 2;
        s.terminalOrder = true;
        QTest::addRow("two terminals: %s", name) << name << s;
        s = shape(PunchShape::DingTalk);
        s.files = 2;
        s.metaRows = 3;
        QTest::addRow("a month in two halves: %s", name) << name << s;
        s.duplicates = true;
        QTest::addRow("a month in two halves, punches in both: %s", name) << name << s;
    }
    // 3. A terminal's whole memory, counted over the period set.
    for (const char *name : {"period_across_the_year_end", "weekend_and_holiday_halves"}) {
        PunchShape s = shape(PunchShape::Attlog);
        s.otherMonths = true;
        s.terminalOrder = true;
        QTest::addRow("three months of a terminal: %s", name) << name << s;
    }
    // 5. Footers and total lines.
    {
        PunchShape s = shape(PunchShape::Hikvision);
        s.footer = true;
        s.metaRows = 1;
        QTest::newRow("Hikvision Total Records") << "night_after_a_credited_evening" << s;
        s = shape(PunchShape::ZktecoPc);
        s.footer = true;
        QTest::newRow("ZKTeco 合计 共N条记录") << "night_after_a_credited_evening" << s;
    }
    // 6. Unreadable dates and times: refused, naming file and line.
    for (PunchShape::Layout layout :
         {PunchShape::ZktecoPc, PunchShape::Generic, PunchShape::Attlog, PunchShape::DingTalk}) {
        PunchShape s = shape(layout);
        s.damaged = true;
        QTest::addRow("damaged row, %s", qPrintable(s.text())) << "afternoon_lateness_and_early_leave" << s;
    }
    // 7. DingTalk's attendance date beside a full punch date-time.
    for (const char *name :
         {"night_after_a_credited_evening", "overnight_department_check_in_confirmation_check_out"}) {
        PunchShape s = shape(PunchShape::DingTalk);
        s.shiftDates = true;
        QTest::addRow("night shift's clock-out under the day before: %s", name) << name << s;
    }
}

void TestPunchLogMonths::faults()
{
    QFETCH(QString, month);
    QFETCH(PunchShape, shape);
    const KnownMonth *known = monthNamed(month);
    QVERIFY2(known, qPrintable(month));
    // The fixed third argument 1, where generated passes its per-variant seed, keeps each fixed
    // row's files the same from run to run.
    const PunchVariant variant = writeVariant(*known, shape, 1);
    const QString problem = checkVariant(*known, variant);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A terminal's memory whose months the period set does not pick: the window
// lists each month with its punches; the one chosen is counted, the others
// are said.
void TestPunchLogMonths::terminalMemoryAsksWhichMonth()
{
    // A day of the case's month is taken from its first punch. One punch is written 3 days before
    // that month's 1st and one 2 days after its last day. For a November 2026 case these land on
    // 2026-10-29 and 2026-12-02. The expected buttons name October to December 2026, so this
    // case's punches must lie in November 2026.
    const KnownMonth *known = monthNamed(QStringLiteral("afternoon_lateness_and_early_leave"));
    QVERIFY(known);
    const PunchVariant variant = writeVariant(*known, shape(PunchShape::Attlog), 7);
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("1_attlog.dat"));
    // The month, a punch of the month before and one of the month after.
    const QDate day = known->punches.constFirst().date;
    const QDate before = QDate(day.year(), day.month(), 1).addDays(-3);
    const QDate after = QDate(day.year(), day.month(), day.daysInMonth()).addDays(2);
    // The memory is the variant's own file with one attlog-style line before it and one after.
    // Each such line holds a padded user number, the date and 08:00:00, then the tab fields, and
    // ends in CRLF.
    const QByteArray memory = "        1\t" + before.toString(Qt::ISODate).toLatin1() +
                              " 08:00:00\t1\t0\t1\t0\r\n" + variant.files.at(0).bytes + "        1\t" +
                              after.toString(Qt::ISODate).toLatin1() + " 08:00:00\t1\t0\t1\t0\r\n";
    QVERIFY(FileIo::writeAtomically(path, memory));
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("data"))));
    QVERIFY(FileIo::writeAtomically(work.filePath(QStringLiteral("data/花名册.csv")), variant.roster));

    // There are two passes over the same files, each with fresh settings and feedback. The first
    // picks the last button, and the second picks the first button, which is the period set.
    for (const bool cancel : {true, false}) {
        AttendanceSettings settings;
        applySettings(settings, *known);
        const quint64 revision = settings.revision();
        RecordingFeedback feedback;
        // Choices count the question's buttons from 0 in the order they are listed below.
        feedback.setNextChoice(cancel ? 4 : 0); // the period set, October, November, December, 取消
        StatisticsRun run(settings, feedback, work.filePath(QStringLiteral("data")), known->named);
        const bool finished = run.run(QStringList{path});
        QVERIFY(!feedback.entries().isEmpty());
        const RecordingFeedback::Entry &question = feedback.entries().constFirst();
        // The question must be the first entry the run records. Each button shows a month with its
        // punch count: the period set and November hold all of the case's punches, and October and
        // December hold one each.
        QCOMPARE(question.buttons,
                 (QStringList{QStringLiteral("统计时间段 %1 至 %2（%3条）")
                                  .arg(known->periodFirst.toString(Qt::ISODate),
                                       known->periodLast.toString(Qt::ISODate))
                                  .arg(known->punches.size()),
                              QStringLiteral("2026年10月（1条）"),
                              QStringLiteral("2026年11月（%1条）").arg(known->punches.size()),
                              QStringLiteral("2026年12月（1条）"), QStringLiteral("取消")}));
        if (cancel) {
            QVERIFY(!finished);
            QVERIFY(run.periodRefused());
            // An unchanged revision shows that cancelling leaves the settings untouched, and the
            // missing department list shows that no record files were written.
            QCOMPARE(settings.revision(), revision); // nothing changed
            QVERIFY(!QFileInfo::exists(run.records().departmentListPath()));
            continue;
        }
        QVERIFY(finished);
        // The two punches outside the period are exactly the ones added before and after the
        // month.
        QCOMPARE(run.punchesOutsidePeriod(), 2);
        QVERIFY(feedback.texts()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("统计时间段以外的打卡未统计：2条。")));
        QString error;
        // With the period set chosen, the outcome must equal that of the case's own rows. The
        // extra punches change nothing beyond the message.
        QCOMPARE(outcome(run), expectedOutcome(*known, variant, &error));
    }
}

// The seed comes from the environment or, if unset, from a random number shifted right by 16,
// which keeps it within 48 bits. PELVANTI_PUNCH_ONLY defaults to the all-ones value, which the int
// conversion turns into -1, and -1 means that every variant runs.
void TestPunchLogMonths::generated_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<quint64>("seed");
    const quint64 seed = envNumber("PELVANTI_PUNCH_SEED", QRandomGenerator::global()->generate64() >> 16);
    int count = int(envNumber("PELVANTI_PUNCH_VARIANTS", 300));
    const int only = int(envNumber("PELVANTI_PUNCH_ONLY", quint64(-1)));
    // The count is raised so that the chosen index exists. All other indexes are then skipped, so
    // the one row keeps the same index and seed it had in the full run.
    if (only >= 0)
        count = std::max(count, only + 1);
    // The seed is printed on every run so that a failure found with a random seed can be repeated.
    qInfo("punch log variants: PELVANTI_PUNCH_SEED=%llu PELVANTI_PUNCH_VARIANTS=%d", seed, count);
    for (int i = 0; i < count; ++i) {
        if (only >= 0 && i != only)
            continue;
        QTest::addRow("variant %d", i) << i << seed;
    }
}

void TestPunchLogMonths::generated()
{
    QFETCH(int, index);
    QFETCH(quint64, seed);
    // The per-variant seed is seed × 1000003 + index, so with seed 5, index 2 gives 5000017. The
    // 64-bit value is folded into 32 bits by XOR-ing its halves to seed mt19937.
    const quint64 variantSeed = seed * 1000003u + quint64(index);
    std::mt19937 random(quint32(variantSeed ^ (variantSeed >> 32)));
    // The month is drawn first and the shape second from the same generator. Changing this order
    // would change which variant a given seed and index rebuild.
    const KnownMonth &month = months().at(int(random() % unsigned(months().size())));
    const PunchShape shape = PunchShape::draw(random);
    const PunchVariant variant = writeVariant(month, shape, variantSeed);
    // The tally counts what kinds of variants were drawn, and cleanupTestCase prints it. It counts
    // variants whether or not they pass.
    ++m_tally[QStringLiteral("variants")];
    ++m_tally[variant.damagedFile.isEmpty() ? QStringLiteral("months")
                                            : QStringLiteral("refusals (damaged)")];
    if (variant.shape.files > 1)
        ++m_tally[QStringLiteral("several files")];
    if (shape.otherMonths)
        ++m_tally[QStringLiteral("other months")];
    if (shape.footer)
        ++m_tally[QStringLiteral("total lines")];
    if (shape.duplicates)
        ++m_tally[QStringLiteral("repeated punches")];
    if (shape.timeForm == PunchShape::NoSeconds)
        ++m_tally[QStringLiteral("times without seconds")];
    if (variant.dateOrder != DateOrder::Unknown)
        ++m_tally[QStringLiteral("date order given")];
    const QString problem = checkVariant(month, variant);
    // The failure text carries the seed and the index as environment settings, so the same variant
    // can be rerun on its own.
    QVERIFY2(problem.isEmpty(),
             qPrintable(QStringLiteral("PELVANTI_PUNCH_SEED=%1 PELVANTI_PUNCH_ONLY=%2: %3 in %4\n%5")
                            .arg(seed)
                            .arg(index)
                            .arg(month.name, shape.text(), problem)));
}

// The tally is printed in key order, since QMap keeps its keys sorted. Nothing is printed when no
// generated rows ran.
void TestPunchLogMonths::cleanupTestCase()
{
    QStringList parts;
    for (auto it = m_tally.cbegin(); it != m_tally.cend(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
    if (!parts.isEmpty())
        qInfo("generated: %s", qPrintable(parts.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestPunchLogMonths)
#include "tst_punch_log_months.moc"
