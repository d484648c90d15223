#include "workbook_cell_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

Result runCli(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral(PELVANTI_CLI), arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QJsonObject jsonOf(const Result &result)
{
    return QJsonDocument::fromJson(result.out.toUtf8()).object();
}

// The column letters of a 0-based column index (0 = A).
QString columnName(int column)
{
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
    void badOptionsAreRefused();

private:
    QTemporaryDir m_dir;
    QString m_sheet;
    QStringList m_november;
};

void TestCliExceptions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const Result made = runCli({QStringLiteral("template"), m_dir.path()});
    QCOMPARE(made.exitCode, 0);
    const QStringList sheets = QDir(m_dir.path()).entryList({QStringLiteral("*.xls")});
    QCOMPARE(sheets.size(), 1);
    m_sheet = QDir(m_dir.path()).filePath(sheets.constFirst());
    m_november = {QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("--period"),
                  QStringLiteral("sheet")};
}

void TestCliExceptions::exceptionsAddUpToTheCounts()
{
    const Result run = runCli(QStringList{QStringLiteral("run"), m_sheet, QStringLiteral("--format"),
                                          QStringLiteral("json")} + m_november);
    QCOMPARE(run.exitCode, 0);
    const Result listed = runCli(QStringList{QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"),
                                             QStringLiteral("json")} + m_november);
    QCOMPARE(listed.exitCode, 0);
    const QJsonArray summary = jsonOf(run).value(QStringLiteral("summary")).toArray();
    const QJsonArray exceptions = jsonOf(listed).value(QStringLiteral("exceptions")).toArray();
    const QJsonArray persons = jsonOf(listed).value(QStringLiteral("persons")).toArray();
    QVERIFY(summary.size() >= 5);
    QCOMPARE(persons.size(), summary.size());
    // The run's JSON carries the same minutes.
    QCOMPARE(jsonOf(run).value(QStringLiteral("persons")).toArray(), persons);

    QHash<QString, QList<int>> counted; // name -> late, early, missing, absent halves, late minutes, early minutes
    for (const QJsonValue &value : exceptions) {
        const QJsonObject e = value.toObject();
        QList<int> &c = counted[e.value(QStringLiteral("name")).toString()];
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
            QCOMPARE(kind, QStringLiteral("absence"));
            c[3] += e.value(QStringLiteral("half")).toString() == QStringLiteral("全天") ? 2 : 1;
        }
    }
    int lateMinutes = 0;
    for (qsizetype p = 0; p < summary.size(); ++p) {
        const QJsonArray row = summary.at(p).toArray();
        const QJsonObject person = persons.at(p).toObject();
        QList<int> c = counted.value(row.at(0).toString());
        c.resize(6, 0);
        QCOMPARE(person.value(QStringLiteral("name")).toString(), row.at(0).toString());
        QCOMPARE(c.at(0), row.at(9).toString().toInt());
        QCOMPARE(c.at(1), row.at(10).toString().toInt());
        QCOMPARE(c.at(2), row.at(11).toString().toInt());
        QCOMPARE(c.at(3), row.at(12).toString().toInt());
        QCOMPARE(person.value(QStringLiteral("late_minutes")).toInt(), c.at(4));
        QCOMPARE(person.value(QStringLiteral("early_minutes")).toInt(), c.at(5));
        lateMinutes += c.at(4);
    }
    QVERIFY(lateMinutes > 0);
}

void TestCliExceptions::tableAndTsvListEveryException_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("table") << QStringLiteral("table");
    QTest::newRow("tsv") << QStringLiteral("tsv");
}

void TestCliExceptions::tableAndTsvListEveryException()
{
    QFETCH(QString, format);
    const Result json = runCli(QStringList{QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"),
                                           QStringLiteral("json")} + m_november);
    const int count = int(jsonOf(json).value(QStringLiteral("exceptions")).toArray().size());
    const Result r =
        runCli(QStringList{QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"), format} + m_november);
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), count + 1);
    QVERIFY(lines.constFirst().startsWith(QStringLiteral("部门")));
    if (format == QLatin1String("tsv")) {
        for (const QString &line : lines)
            QCOMPARE(line.count(QLatin1Char('\t')), 7);
    }
}

void TestCliExceptions::minutesReachRunShowAndTheCalendarWorkbook()
{
    const Result run = runCli(QStringList{QStringLiteral("run"), m_sheet, QStringLiteral("--format"),
                                          QStringLiteral("json")} + m_november);
    const QJsonArray persons = jsonOf(run).value(QStringLiteral("persons")).toArray();
    const QString to = m_dir.filePath(QStringLiteral("export"));
    const Result exported = runCli(QStringList{QStringLiteral("export"), m_sheet, QStringLiteral("--to"), to} +
                                   m_november);
    QCOMPARE(exported.exitCode, 0);
    const QStringList paths = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(paths.size(), 3);

    // The reopened statistics file, measured by the same settings.
    const Result shown = runCli({QStringLiteral("show"), paths.at(1), QStringLiteral("--format"),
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
        for (int c = 1; c < 400 && lateColumn < 0; ++c) {
            if (calendar.cellText(sheet, columnName(c) + QStringLiteral("2")) == QStringLiteral("迟到"))
                lateColumn = c;
        }
        QVERIFY(lateColumn > 0);
        QCOMPARE(calendar.cellText(sheet, columnName(lateColumn + 1) + QStringLiteral("2")), QStringLiteral("早退"));
        QCOMPARE(calendar.cellText(sheet, columnName(lateColumn) + QStringLiteral("3")), QStringLiteral("分钟"));
        for (int row = 4;; ++row) {
            const QString name = calendar.cellText(sheet, QStringLiteral("A%1").arg(row));
            if (name.isEmpty())
                break;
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
    QCOMPARE(checked, persons.size());
}

void TestCliExceptions::badOptionsAreRefused()
{
    QCOMPARE(runCli({QStringLiteral("exceptions")}).exitCode, 2);
    QCOMPARE(runCli({QStringLiteral("exceptions"), m_sheet, QStringLiteral("--format"), QStringLiteral("xml")}).exitCode,
             2);
    const Result overview = runCli({QStringLiteral("--help")});
    QVERIFY(overview.out.contains(QStringLiteral("exceptions")));
}

QTEST_GUILESS_MAIN(TestCliExceptions)
#include "tst_cli_exceptions.moc"
