// Golden rule cases for the statistics run. Every folder under
// tests/data/rules holds one small check-in sheet (as rows), the settings it
// changes, and the results worked out by hand from the day-shift, weekend,
// holiday and absence rules: the summary rows, the record files and the remark
// texts that matter. The folder's README.md says how the numbers came about.
#include "approvals.h"
#include "attendance_calendar.h"
#include "attendance_settings.h"
#include "file_io.h"
#include "gbk_text.h"
#include "month_exceptions.h"
#include "named_persons.h"
#include "recording_feedback.h"
#include "remark_texts.h"
#include "roster.h"
#include "sheet_builder.h"
#include "statistics_run.h"
#include "summary_table.h"
#include "test_paths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// A name maps to its position in the list plus one, so "早班" gives 1 and "周末" gives 7. The list
// order must therefore match the numbering of RemarkCategory. An unknown name gives nullopt, which
// ruleCase reports as a problem.
std::optional<RemarkCategory> categoryNamed(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("早班"),   QStringLiteral("中班"),   QStringLiteral("晚班"), QStringLiteral("节日"),
        QStringLiteral("深夜班"), QStringLiteral("通宵班"), QStringLiteral("周末"), QStringLiteral("迟到"),
        QStringLiteral("早退"),   QStringLiteral("未签到"), QStringLiteral("旷工"), QStringLiteral("白班")};
    const qsizetype index = names.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return RemarkCategory(int(index) + 1);
}

// Line breaks and tabs written out, so a difference in them can be seen.
QString shown(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    // The quotes mark where the text starts and ends, so leading and trailing spaces can be seen
    // too.
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Empty when equal, otherwise both texts and where they part.
QString difference(const QString &what, const QString &expected, const QString &actual)
{
    if (expected == actual)
        return {};
    // at ends as the index of the first differing character. If one text is a prefix of the other,
    // it is the shorter text's length. The shown window starts 12 characters earlier, clamped at
    // 0, and spans 60 characters: a difference at 30 is shown from 18 to 78.
    const qsizetype common = std::min(expected.size(), actual.size());
    qsizetype at = 0;
    while (at < common && expected.at(at) == actual.at(at))
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 12);
    return QStringLiteral("%1: differs at character %2\n"
                          "    expected from there: %3\n"
                          "    actual from there:   %4\n"
                          "    expected: %5\n"
                          "    actual:   %6")
        .arg(what)
        .arg(at)
        .arg(shown(expected.mid(from, 60)), shown(actual.mid(from, 60)), shown(expected), shown(actual));
}

// QJsonValue::toString gives an empty string for a value that is not a string, so numbers or
// nested arrays in the list become empty texts.
QStringList textsOf(const QJsonArray &array)
{
    QStringList out;
    for (const QJsonValue &v : array)
        out.append(v.toString());
    return out;
}

QString joinedRow(const QStringList &cells)
{
    QStringList out;
    for (const QString &cell : cells)
        out.append(shown(cell));
    return out.join(QStringLiteral(" | "));
}

// One row of "rows": [name, department, date, time, remark?, [links...]?]
bool sheetRowFrom(const QJsonValue &value, SheetRow &row)
{
    const QJsonArray cells = value.toArray();
    if (cells.size() < 4 || cells.size() > 6)
        return false;
    row.name = cells.at(0).toString();
    row.department = cells.at(1).toString();
    row.date = cells.at(2).toString();
    row.time = cells.at(3).toString();
    if (cells.size() > 4)
        row.remark = cells.at(4).toString();
    if (cells.size() > 5)
        row.photoLinks = textsOf(cells.at(5).toArray());
    return true;
}

// One entry of "approvals": [name, department, kind, from, to?, note?]
bool approvalFrom(const QJsonValue &value, Approval &approval)
{
    const QJsonArray cells = value.toArray();
    if (cells.size() < 4 || cells.size() > 6)
        return false;
    approval.name = cells.at(0).toString();
    approval.department = cells.at(1).toString();
    approval.kind = cells.at(2).toString();
    approval.from = cells.at(3).toString();
    approval.to = cells.at(4).toString();
    approval.note = cells.at(5).toString();
    return true;
}

// The outcome as the cases write it: {"verdicts": ["used", ...], "reasons": [...],
// "persons": [{"department", "name", "leave": {"事假": n}, "trip": n}]}.
QJsonObject outcomeObject(const ApprovalOutcome &outcome)
{
    QJsonArray verdicts;
    QJsonArray reasons;
    for (const ApprovalVerdict &v : outcome.verdicts) {
        verdicts.append(ApprovalVerdict::statusName(v.status));
        reasons.append(v.reason);
    }
    QJsonArray persons;
    for (const PersonApprovals &p : outcome.persons) {
        QJsonObject leave;
        for (int k = 0; k < ApprovalKinds::LeaveKindCount; ++k) {
            if (p.leaveHalfDays[k] > 0)
                leave.insert(ApprovalKinds::name(ApprovalKinds::leaveKinds()[k]), p.leaveHalfDays[k]);
        }
        persons.append(QJsonObject{{QStringLiteral("department"), p.department},
                                   {QStringLiteral("name"), p.name},
                                   {QStringLiteral("leave"), leave},
                                   {QStringLiteral("trip"), p.tripHalfDays}});
    }
    return {{QStringLiteral("verdicts"), verdicts}, {QStringLiteral("reasons"), reasons},
            {QStringLiteral("persons"), persons}};
}

} // namespace

class TestRuleCases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ruleCase_data();
    void ruleCase();
};

// There is one data row per case folder, sorted by name, and each row holds the folder's full
// path. An empty rules folder fails here and names the path that was searched.
void TestRuleCases::ruleCase_data()
{
    QTest::addColumn<QString>("folder");
    const QDir root(testDataPath(QStringLiteral("rules")));
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY2(!names.isEmpty(), qPrintable(QStringLiteral("no cases in ") + root.path()));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << root.filePath(name);
}

void TestRuleCases::ruleCase()
{
    QFETCH(QString, folder);

    QFile file(QDir(folder).filePath(QStringLiteral("case.json")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QJsonParseError parseError;
    // A parse error leaves the document without an object, and the failure then carries
    // parseError's text.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    QVERIFY2(document.isObject(),
             qPrintable(file.fileName() + QStringLiteral(": ") + parseError.errorString()));
    const QJsonObject testCase = document.object();
    const QJsonObject expected = testCase.value(QStringLiteral("expected")).toObject();

    AttendanceSettings settings;
    RecordingFeedback feedback;
    const QJsonObject changed = testCase.value(QStringLiteral("settings")).toObject();
    // Every key must be a setting the settings object knows, so a mistyped name fails the case
    // instead of being ignored. Values are taken as JSON strings.
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        QVERIFY2(settings.hasField(it.key()), qPrintable(QStringLiteral("unknown setting ") + it.key()));
        settings.setText(it.key(), it.value().toString());
    }
    // The month length is worked out after all the settings are in. Its messages are then cleared,
    // so an expected "messages" list compares only what the run itself says.
    QVERIFY(settings.updateMonthLength(feedback));
    feedback.clear();

    QList<SheetRow> rows;
    for (const QJsonValue &value : testCase.value(QStringLiteral("rows")).toArray()) {
        SheetRow row;
        QVERIFY2(sheetRowFrom(value, row), "a row needs name, department, date, time, [remark, [links]]");
        rows.append(row);
    }

    // Without "named", the default NamedPersons is passed to the run. With it, the allowance and
    // the names list are both read from the case.
    NamedPersons named;
    if (testCase.contains(QStringLiteral("named"))) {
        const QJsonObject list = testCase.value(QStringLiteral("named")).toObject();
        named = NamedPersons(list.value(QStringLiteral("allowance")).toInt(),
                             textsOf(list.value(QStringLiteral("names")).toArray()));
    }

    ApprovalList approvals;
    for (const QJsonValue &value : testCase.value(QStringLiteral("approvals")).toArray()) {
        Approval approval;
        QVERIFY2(approvalFrom(value, approval), "an approval needs name, department, kind, from, [to, [note]]");
        approvals.entries.append(approval);
    }

    // [number, name, department, joined, left]
    RosterList roster;
    // Each roster entry must have exactly five texts. The joined and left dates are parsed by
    // RosterList::readDate.
    for (const QJsonValue &value : testCase.value(QStringLiteral("roster")).toArray()) {
        const QStringList cells = textsOf(value.toArray());
        QVERIFY2(cells.size() == 5, "a roster person needs number, name, department, joined, left");
        roster.persons.append({cells.at(0), cells.at(1), cells.at(2), RosterList::readDate(cells.at(3)),
                               RosterList::readDate(cells.at(4))});
    }

    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The rows are written into a real xlsx sheet, and the run reads that file as it would read a
    // clerk's sheet.
    const QString sheet = work.filePath(QStringLiteral("sheet.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, rows));
    const QString data = work.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));

    StatisticsRun run(settings, feedback, data, named);
    run.setApprovals(approvals);
    // The roster is set only when the case gives one, so cases without a roster run without it.
    if (testCase.contains(QStringLiteral("roster")))
        run.setRoster(roster);
    const bool finished = run.run(sheet);

    // Problems are collected instead of stopping at the first one, so a failing case shows every
    // difference at once.
    QStringList problems;
    if (!finished)
        problems.append(QStringLiteral("the run did not reach its completion"));
    if (run.runState() != StatisticsRun::finishedState())
        problems.append(QStringLiteral("run state %1").arg(shown(run.runState())));

    const QJsonArray summaryRows = expected.value(QStringLiteral("summary")).toArray();
    const SummaryTable &summary = run.summary();
    // The person rows run from FirstPersonRow through lastPersonRow inclusive, so a last row two
    // past the first means three persons. Extra or missing rows show up here, since the loop below
    // walks only the expected rows.
    const int personRows = summary.lastPersonRow() - SummaryTable::FirstPersonRow + 1;
    if (personRows != summaryRows.size())
        problems.append(
            QStringLiteral("summary: %1 person rows, expected %2").arg(personRows).arg(summaryRows.size()));
    for (int i = 0; i < summaryRows.size(); ++i) {
        const int row = SummaryTable::FirstPersonRow + i;
        const QStringList want = textsOf(summaryRows.at(i).toArray());
        const QStringList got = summary.personRow(row);
        if (want != got) {
            QStringList columns;
            // Column numbers in the report count from 1, and each is labelled with the header at
            // the same position.
            for (int c = 0; c < std::max(want.size(), got.size()); ++c) {
                const QString w = want.value(c), g = got.value(c);
                if (w != g)
                    columns.append(QStringLiteral("column %1 (%2): expected %3, actual %4")
                                       .arg(c + 1)
                                       .arg(SummaryTable::headers().value(c), shown(w), shown(g)));
            }
            problems.append(
                QStringLiteral("summary row %1:\n    expected: %2\n    actual:   %3\n    %4")
                    .arg(row)
                    .arg(joinedRow(want), joinedRow(got), columns.join(QStringLiteral("\n    "))));
        }
    }

    const RecordFiles &records = run.records();
    // Only the departments named in the expectations are checked. Each file is read as GBK and
    // compared as whole text.
    const QJsonObject statistics = expected.value(QStringLiteral("statistics_files")).toObject();
    for (auto it = statistics.begin(); it != statistics.end(); ++it)
        problems.append(difference(QStringLiteral("statistics file of ") + it.key(), it.value().toString(),
                                   Gbk::readFile(records.statisticsFilePath(it.key()))));
    const QJsonObject attendance = expected.value(QStringLiteral("attendance_files")).toObject();
    for (auto it = attendance.begin(); it != attendance.end(); ++it)
        problems.append(difference(QStringLiteral("attendance file of ") + it.key(), it.value().toString(),
                                   Gbk::readFile(records.attendanceFilePath(it.key()))));
    if (expected.contains(QStringLiteral("department_list")))
        problems.append(difference(QStringLiteral("department list"),
                                   expected.value(QStringLiteral("department_list")).toString(),
                                   Gbk::readFile(records.departmentListPath())));

    // Each expectation gives a person index and a category name. The visible text and the detail
    // are compared separately, so either can differ on its own.
    for (const QJsonValue &value : expected.value(QStringLiteral("remarks")).toArray()) {
        const QJsonObject remark = value.toObject();
        const int person = remark.value(QStringLiteral("person")).toInt();
        const QString name = remark.value(QStringLiteral("category")).toString();
        const std::optional<RemarkCategory> category = categoryNamed(name);
        if (!category) {
            problems.append(QStringLiteral("unknown remark category ") + name);
            continue;
        }
        const RemarkEntry &entry = run.remarks().entry(*category, person);
        const QString what = QStringLiteral("remark %1 of person %2, ").arg(name).arg(person);
        problems.append(difference(what + QStringLiteral("visible"),
                                   remark.value(QStringLiteral("visible")).toString(), entry.visible));
        problems.append(difference(what + QStringLiteral("detail"),
                                   remark.value(QStringLiteral("detail")).toString(), entry.detail));
    }

    if (expected.contains(QStringLiteral("approvals"))) {
        const QJsonObject want = expected.value(QStringLiteral("approvals")).toObject();
        QJsonObject got = outcomeObject(run.approvalOutcome());
        // The actual reasons are dropped when the expectation lists none, so a case may leave
        // reasons out without failing.
        if (!want.contains(QStringLiteral("reasons")))
            got.remove(QStringLiteral("reasons"));
        if (want != got)
            problems.append(QStringLiteral("approvals:\n    expected: %1\n    actual:   %2")
                                .arg(QString::fromUtf8(QJsonDocument(want).toJson(QJsonDocument::Compact)),
                                     QString::fromUtf8(QJsonDocument(got).toJson(QJsonDocument::Compact))));
    } else if (!run.approvalOutcome().isEmpty()) {
        problems.append(QStringLiteral("approvals given but no expected \"approvals\""));
    }

    if (expected.contains(QStringLiteral("exceptions"))) {
        // The check-ins outside the roster's dates, as the 异常 view lists them.
        const QList<PersonCalendar> persons = AttendanceCalendar::ofTable(summary, [&run](int p) {
            QStringList lists;
            for (int c = 1; c <= AttendanceCalendar::DetailLists; ++c)
                lists.append(run.remarks().entry(RemarkCategory(c), p).detail);
            return lists;
        });
        QStringList got;
        // Only the before-joining and after-leaving exceptions are kept. Each is joined with '|'
        // in the same order as the expected entries, so the two lists compare directly.
        for (const MonthException &e : MonthExceptions::of(persons, ExceptionRules::fromSettings(settings, named))) {
            if (e.kind == ExceptionKind::BeforeJoining || e.kind == ExceptionKind::AfterLeaving)
                got.append(QStringList{e.department, e.name, e.date, MonthExceptions::kindName(e.kind),
                                       MonthExceptions::description(e)}
                               .join(QLatin1Char('|')));
        }
        QStringList want;
        for (const QJsonValue &value : expected.value(QStringLiteral("exceptions")).toArray())
            want.append(textsOf(value.toArray()).join(QLatin1Char('|')));
        if (want != got)
            problems.append(QStringLiteral("exceptions outside the employment:\n    expected: %1\n    actual:   %2")
                                .arg(joinedRow(want), joinedRow(got)));
    }

    if (expected.contains(QStringLiteral("messages"))) {
        const QStringList want = textsOf(expected.value(QStringLiteral("messages")).toArray());
        // The messages must match as a whole list, in order and with no extra ones.
        if (want != feedback.texts())
            problems.append(QStringLiteral("messages:\n    expected: %1\n    actual:   %2")
                                .arg(joinedRow(want), joinedRow(feedback.texts())));
    }

    // The test log cuts long failure texts short, so every difference is printed on its own first.
    problems.removeAll(QString());
    // difference gives empty texts for equal inputs, and those were removed just above. The
    // printout and the count therefore hold only real differences.
    for (const QString &problem : std::as_const(problems))
        qWarning().noquote() << problem;
    QVERIFY2(
        problems.isEmpty(),
        qPrintable(
            QStringLiteral("%1 difference(s) from the expected results, listed above").arg(problems.size())));
}

QTEST_GUILESS_MAIN(TestRuleCases)
#include "tst_rule_cases.moc"
