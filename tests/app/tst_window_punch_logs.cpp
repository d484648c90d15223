// Punch logs of other attendance systems imported in the window: the same
// grid as our own sheet of the month, and a file whose titles are not known
// mapped once in the mapping dialog, then read by its saved mapping.

#include "app_test_doubles.h"
#include "layout_mapping_dialog.h"
#include "sheet_builder.h"
#include "statistics_run.h"
#include "summary_table.h"
#include "test_paths.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The month of the fixtures in data/punch_logs (rules/period_26th_to_25th_across_a_month_end).
QList<SheetRow> goldenRows()
{
    QList<SheetRow> rows;
    const auto day = [&rows](const QString &name, const QString &date) {
        for (const char *time : {"08:20:00", "11:50:00", "14:50:00", "18:20:00"})
            rows.append({name, QStringLiteral("生产部"), date, QString::fromLatin1(time)});
    };
    day(QStringLiteral("张三"), QStringLiteral("2026-11-26"));
    day(QStringLiteral("李四"), QStringLiteral("2026-12-02"));
    day(QStringLiteral("李四"), QStringLiteral("2026-12-18"));
    return rows;
}

const QStringList kCaseSettings{
    QStringLiteral("签月1=11"),
    QStringLiteral("签日1=26"),
    QStringLiteral("签月2=12"),
    QStringLiteral("签日2=25"),
};

} // namespace

class TestWindowPunchLogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void punchLogGivesTheGridOfOurSheet();
    void unknownLayoutMappedOnce();
    void unreadableRowsAsked();

private:
    // Imports `path` into a fresh window; the grid's person rows.
    QStringList importRows(const QString &path, WindowFixture &fixture);

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_expected;
};

void TestWindowPunchLogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString golden = m_dir->filePath(QStringLiteral("golden.xlsx"));
    QVERIFY(writeCheckInSheet(golden, goldenRows()));
    WindowFixture fixture;
    m_expected = importRows(golden, fixture);
    QCOMPARE(m_expected.size(), 2);
}

void TestWindowPunchLogs::cleanup()
{
    m_dir.reset();
}

QStringList TestWindowPunchLogs::importRows(const QString &path, WindowFixture &fixture)
{
    MainWindow &w = fixture.open();
    QTest::mouseClick(fixture.find<QAbstractButton>(QStringLiteral("设置按钮")), Qt::LeftButton);
    // The case's period and weekend days, as a clerk sets them.
    for (const QString &setting : kCaseSettings)
        w.settings().setText(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    w.importFile(path);
    QStringList rows;
    if (w.runState() != StatisticsRun::finishedState())
        return {fixture.messages.texts().join(QLatin1Char('\n'))};
    const SummaryTable &table = w.lastRun()->summary();
    for (int r = SummaryTable::FirstPersonRow; r <= table.lastPersonRow(); ++r)
        rows.append(table.personRow(r).join(QLatin1Char('|')));
    return rows;
}

void TestWindowPunchLogs::punchLogGivesTheGridOfOurSheet()
{
    // The roster names the terminal's numbers. Its third person (质检部) has
    // no punch and is listed all the same, as our sheet lists him with the
    // same roster.
    WindowFixture sheetFixture;
    QVERIFY(QFile::copy(testDataPath(QStringLiteral("punch_logs/花名册.csv")),
                        QDir(sheetFixture.dataFolder()).filePath(QStringLiteral("花名册.csv"))));
    const QStringList expected = importRows(m_dir->filePath(QStringLiteral("golden.xlsx")), sheetFixture);
    QCOMPARE(expected.mid(0, 2), m_expected);
    QCOMPARE(expected.size(), 3);
    QVERIFY2(expected.at(2).startsWith(QStringLiteral("王  五|质检部|")), qPrintable(expected.at(2)));
    QVERIFY2(expected.at(2).endsWith(QStringLiteral("|本期无签到记录,")), qPrintable(expected.at(2)));

    WindowFixture fixture;
    QVERIFY(QFile::copy(testDataPath(QStringLiteral("punch_logs/花名册.csv")),
                        QDir(fixture.dataFolder()).filePath(QStringLiteral("花名册.csv"))));
    QCOMPARE(importRows(testDataPath(QStringLiteral("punch_logs/1_attlog.dat")), fixture), expected);
    QVERIFY2(fixture.messages.texts().contains(
                 QStringLiteral("签到数据导入成功！\n同一人60秒内的重复打卡已合并：1条。")),
             qPrintable(fixture.messages.texts().join(QLatin1Char('\n'))));
    QCOMPARE(fixture.dialogs.layoutQuestions, 0);
}

void TestWindowPunchLogs::unknownLayoutMappedOnce()
{
    const QString odd = m_dir->filePath(QStringLiteral("门禁导出.csv"));
    QFile file(odd);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("门禁刷卡记录\r\n人员,班组,刷卡\r\n");
    for (const SheetRow &row : goldenRows()) {
        const QStringList ymd = row.date.split(QLatin1Char('-'));
        text += QStringLiteral("%1,%2,%3/%4/%5 %6\r\n")
                    .arg(row.name, row.department, ymd[2], ymd[1], ymd[0], row.time);
    }
    file.write(text.toUtf8());
    file.close();

    WindowFixture fixture;
    QString screenshot = qEnvironmentVariable("PELVANTI_SCREENSHOT_DIR");
    fixture.dialogs.layoutAnswer =
        [&screenshot](QWidget *parent, const QString &dataFolder, const QString &fileName,
                      const QList<QStringList> &firstRows) -> std::optional<PunchLayout> {
        LayoutMappingDialog dialog(dataFolder, fileName, firstRows, parent);
        // The titles are found in row 2; none is known.
        if (dialog.findChild<QSpinBox *>(QStringLiteral("打卡格式_标题行"))->value() != 2)
            return std::nullopt;
        const auto choose = [&dialog](const char *role, int column) {
            dialog.findChild<QComboBox *>(QStringLiteral("打卡格式_") + QString::fromUtf8(role))
                ->setCurrentIndex(column + 1);
        };
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("打卡格式_确定"));
        if (ok->isEnabled())
            return std::nullopt; // nothing chosen yet
        choose("姓名", 0);
        choose("部门", 1);
        choose("日期时间", 2);
        auto *order = dialog.findChild<QComboBox *>(QStringLiteral("打卡格式_日期顺序"));
        order->setCurrentIndex(order->findText(QStringLiteral("日/月/年")));
        dialog.findChild<QLineEdit *>(QStringLiteral("打卡格式_名称"))->setText(QStringLiteral("门禁"));
        if (!screenshot.isEmpty()) {
            dialog.show();
            dialog.grab().save(QDir(screenshot).filePath(QStringLiteral("layout_mapping_dialog.png")));
        }
        ok->click();
        return dialog.result() == QDialog::Accepted ? std::optional<PunchLayout>(dialog.layout())
                                                    : std::nullopt;
    };
    QCOMPARE(importRows(odd, fixture), m_expected);
    QCOMPARE(fixture.dialogs.layoutQuestions, 1);
    QVERIFY(PunchLayoutStore(fixture.dataFolder()).find(QStringLiteral("门禁")));

    // Next time the saved mapping reads the file without a question.
    fixture.dialogs.layoutAnswer = nullptr;
    fixture.window->importFile(odd);
    QCOMPARE(fixture.window->runState(), StatisticsRun::finishedState());
    QCOMPARE(fixture.dialogs.layoutQuestions, 1);

    // Cancelled in another data folder: the import ends with the titles named.
    WindowFixture other;
    const QStringList refused = importRows(odd, other);
    QCOMPARE(other.dialogs.layoutQuestions, 1);
    QVERIFY2(refused.value(0).contains(QStringLiteral("人员、班组、刷卡")),
             qPrintable(refused.join(QLatin1Char('\n'))));
}

// A punch log with a row that does not read: the window names it and asks;
// 取消 leaves the results shown as they were, OK counts the other rows and
// says which was left out.
void TestWindowPunchLogs::unreadableRowsAsked()
{
    WindowFixture fixture;
    QVERIFY(QFile::copy(testDataPath(QStringLiteral("punch_logs/花名册.csv")),
                        QDir(fixture.dataFolder()).filePath(QStringLiteral("花名册.csv"))));
    // The roster's third person, without a punch, is listed after the two.
    const QStringList first = importRows(testDataPath(QStringLiteral("punch_logs/1_attlog.dat")), fixture);
    QCOMPARE(first.size(), 3);
    QCOMPARE(first.mid(0, 2), m_expected);
    const StatisticsRun *shown = fixture.window->lastRun();

    const QString damaged = m_dir->filePath(QStringLiteral("damaged.csv"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("姓名,部门,日期时间\r\n");
    for (const SheetRow &row : goldenRows())
        text += QStringLiteral("%1,%2,%3 %4\r\n").arg(row.name, row.department, row.date, row.time);
    text += QStringLiteral("张三,生产部,2026-11-xx 12:00:00\r\n");
    file.write(text.toUtf8());
    file.close();

    fixture.messages.clear();
    fixture.messages.setNextAnswer(false); // 取消
    fixture.window->importFile(damaged);
    QCOMPARE(fixture.messages.entries().size(), 1);
    const RecordingFeedback::Entry question = fixture.messages.entries().constFirst();
    QVERIFY(question.question);
    QVERIFY2(question.text.contains(QStringLiteral("“damaged.csv”第14行（日期时间）：2026-11-xx 12:00:00")),
             qPrintable(question.text));
    QCOMPARE(fixture.window->lastRun(), shown);
    QCOMPARE(fixture.window->runState(), StatisticsRun::finishedState());

    fixture.messages.clear();
    fixture.messages.setNextAnswer(true);
    fixture.window->importFile(damaged);
    QCOMPARE(fixture.window->runState(), StatisticsRun::finishedState());
    QStringList rows;
    const SummaryTable &table = fixture.window->lastRun()->summary();
    for (int r = SummaryTable::FirstPersonRow; r <= table.lastPersonRow(); ++r)
        rows.append(table.personRow(r).join(QLatin1Char('|')));
    QCOMPARE(rows, first);
    QVERIFY2(fixture.messages.texts().join(QLatin1Char('\n')).contains(QStringLiteral("无法读取、未统计的行：1行。")),
             qPrintable(fixture.messages.texts().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowPunchLogs)
#include "tst_window_punch_logs.moc"
