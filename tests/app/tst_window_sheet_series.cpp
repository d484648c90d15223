// The import command with several files at once, from the dialog, a drop
// and the command line: one run over all of them, in the order given, named
// in the status line.

#include "app_test_doubles.h"
#include "file_io.h"
#include "sheet_builder.h"
#include "shown_results.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

// Checks that a multi-file import gives the same result as one sheet holding all the rows, by each
// of the three ways a window takes several files, and that a statistics file mixed with sheets is
// refused. Each data row writes the three part sheets and their concatenation into a fresh
// temporary folder. A separate throwaway window imports the concatenation to get the reference
// person rows, and the fixture window then imports the parts. The fixture window opens on its
// settings page, so leaveSettingsPage must run before any import.
class TestWindowSheetSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so each row gets a new
    // window fixture and an empty temporary folder.
    void init();
    // Drops both after every row, so no window state or written sheet carries into the next one.
    void cleanup();
    void importsSeveralFilesAsOneSheet_data();
    void importsSeveralFilesAsOneSheet();
    void aStatisticsFileAmongSheetsIsRefused();

private:
    // Returns an empty string when writing fails, which is why every caller QVERIFYs a non-empty
    // result.
    QString writeSheet(const QString &name, const QList<SheetRow> &rows);
    QAbstractButton *button(const QString &name) const { return m_fixture->find<QAbstractButton>(name); }
    // Checks the page both before and after the click, so the test fails right here if the window
    // does not open on the settings page or the button does not leave it.
    void leaveSettingsPage();
    // Reads column 1 of each person row of the table behind the shown grid, in grid order.
    QStringList gridNames() const;

    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_sheets;
};

namespace {

// January 2027 is the default statistics period. 李四's rows go on in the
// second file, and 生产部 comes back in the third.
QList<QList<SheetRow>> januaryInParts()
{
    const auto row = [](const QString &name, const QString &department, const QString &date, const QString &time) {
        return SheetRow{name, department, date, time};
    };
    return {
        {row(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("08:30:00")),
         row(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("18:20:00")),
         row(QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("08:10:00"))},
        {row(QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2027-01-04"), QStringLiteral("18:10:00")),
         row(QStringLiteral("王五"), QStringLiteral("销售部"), QStringLiteral("2027-01-05"), QStringLiteral("08:40:00"))},
        {row(QStringLiteral("赵六"), QStringLiteral("生产部"), QStringLiteral("2027-01-06"), QStringLiteral("08:20:00"))},
    };
}

} // namespace

void TestWindowSheetSeries::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_sheets = std::make_unique<QTemporaryDir>();
}

void TestWindowSheetSeries::cleanup()
{
    m_fixture.reset();
    m_sheets.reset();
}

QString TestWindowSheetSeries::writeSheet(const QString &name, const QList<SheetRow> &rows)
{
    const QString path = m_sheets->filePath(name);
    return writeCheckInSheet(path, rows) ? path : QString();
}

void TestWindowSheetSeries::leaveSettingsPage()
{
    QVERIFY(m_fixture->window->settingsPageShown());
    QTest::mouseClick(button(QStringLiteral("设置按钮")), Qt::LeftButton);
    QVERIFY(!m_fixture->window->settingsPageShown());
}

QStringList TestWindowSheetSeries::gridNames() const
{
    const SummaryTable *table = m_fixture->window->grid()->model()->table();
    QStringList names;
    // The table pointer is tested on every pass, so a model with no table gives an empty list
    // instead of a crash.
    for (int r = SummaryTable::FirstPersonRow; table && r <= table->lastPersonRow(); ++r)
        names.append(table->text(r, 1));
    return names;
}

void TestWindowSheetSeries::importsSeveralFilesAsOneSheet_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("dialog") << QStringLiteral("dialog");
    QTest::newRow("drop") << QStringLiteral("drop");
    QTest::newRow("command line") << QStringLiteral("arguments");
}

void TestWindowSheetSeries::importsSeveralFilesAsOneSheet()
{
    QFETCH(QString, way);
    // Files are numbered from 1 in the order of the parts, and `all` collects the same rows in
    // that order, so the reference sheet is the exact concatenation.
    const QList<QList<SheetRow>> parts = januaryInParts();
    QStringList paths;
    QList<SheetRow> all;
    for (int p = 0; p < parts.size(); ++p) {
        paths.append(writeSheet(QStringLiteral("一月_%1.xlsx").arg(p + 1), parts.at(p)));
        QVERIFY(!paths.constLast().isEmpty());
        all += parts.at(p);
    }

    // What the same rows give as one sheet, for comparison.
    const QString whole = writeSheet(QStringLiteral("一月.xlsx"), all);
    QVERIFY(!whole.isEmpty());
    QStringList expectedRows;
    {
        // Its own fixture in its own scope, so the reference window is destroyed at the closing
        // brace, before the fixture window opens.
        WindowFixture single;
        single.open();
        // Leaves the settings page of this window, as leaveSettingsPage does for the fixture
        // window.
        QTest::mouseClick(single.find<QAbstractButton>(QStringLiteral("设置按钮")), Qt::LeftButton);
        single.window->importFile(whole);
        QCOMPARE(single.window->runState(), QStringLiteral("导入完成"));
        const SummaryTable &table = single.window->lastRun()->summary();
        // The reference table must end at person row 2 + 4, matching the four names the grid check
        // expects.
        QCOMPARE(table.lastPersonRow(), 2 + 4);
        for (int r = SummaryTable::FirstPersonRow; r <= table.lastPersonRow(); ++r)
            expectedRows.append(table.personRow(r).join(QLatin1Char('|')));
    }

    // Only the command-line row hands the paths to open; the dialog and drop rows open empty and
    // import afterwards.
    MainWindow &w = m_fixture->open(way == QLatin1String("arguments") ? paths : QStringList());
    leaveSettingsPage();
    if (way == QLatin1String("dialog")) {
        // The dialog double answers the next file request with all three paths at once, in their
        // written order.
        m_fixture->dialogs.fileLists = {paths};
        QTest::mouseClick(button(QStringLiteral("按钮_导入")), Qt::LeftButton);
    } else if (way == QLatin1String("drop")) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        const QPoint at = w.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        // Enter is asserted before the drop is sent, so a refused drag fails here instead of as a
        // missing import later.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
    }
    // Polls until the run state reaches the finished text, since the import may end after this
    // line is reached.
    QTRY_COMPARE(w.runState(), QStringLiteral("导入完成"));
    QVERIFY2(m_fixture->messages.texts().contains(QStringLiteral("签到数据导入成功！")),
             qPrintable(m_fixture->messages.texts().join(QLatin1Char('\n'))));
    // The window keeps the files in the order given, and the single current file is the first of
    // them.
    QCOMPARE(w.currentFiles(), paths);
    QCOMPARE(w.currentFile(), paths.constFirst());
    QCOMPARE(m_fixture->find<QLabel>(QStringLiteral("状态栏"))->text(),
             QStringLiteral("导入完成：一月_1.xlsx、一月_2.xlsx、一月_3.xlsx"));
    // 李四 once, though his day stands in two files; 生产部's return in the
    // third file is a department of its own, as in one sheet.
    QCOMPARE(gridNames(), (QStringList{QStringLiteral("张  三"), QStringLiteral("李  四"), QStringLiteral("王  五"),
                                       QStringLiteral("赵  六")}));
    const SummaryTable &table = w.lastRun()->summary();
    QStringList rows;
    for (int r = SummaryTable::FirstPersonRow; r <= table.lastPersonRow(); ++r)
        rows.append(table.personRow(r).join(QLatin1Char('|')));
    // Each person row is compared as its cells joined with '|', so every cell must equal the
    // one-sheet result, not only the names.
    QCOMPARE(rows, expectedRows);
    QVERIFY(button(QStringLiteral("按钮_导出"))->isEnabled());
}

// A statistics file holds a finished month: it opens on its own, never as
// one of several files of an import.
void TestWindowSheetSeries::aStatisticsFileAmongSheetsIsRefused()
{
    // The sheet is valid on its own, so the refusal can only come from the statistics file beside
    // it.
    const QString sheet = writeSheet(QStringLiteral("一月.xlsx"), januaryInParts().constFirst());
    const QString statistics = m_sheets->filePath(QStringLiteral("2027年01月考勤统计汇总表.vrdq"));
    // Only a single byte is written, so nothing here depends on the file's contents.
    QVERIFY(FileIo::writeAtomically(statistics, QByteArray("x")));
    MainWindow &w = m_fixture->open();
    leaveSettingsPage();
    // Messages left by opening the window are cleared, so the comparison below sees only what the
    // import said.
    m_fixture->messages.clear();
    // Counts requests to open a statistics file; a refused mix must not start one.
    QSignalSpy statisticsRequests(w.shownResults(), &ShownResults::statisticsFileRequested);
    w.importFiles({sheet, statistics});
    QCOMPARE(statisticsRequests.size(), 0);
    // No run exists afterwards, so nothing was imported from the sheet either.
    QVERIFY(!w.lastRun());
    QCOMPARE(m_fixture->messages.texts(),
             QStringList{QStringLiteral("“2027年01月考勤统计汇总表.vrdq”是考勤统计汇总文件，只能单独打开，不能与签到表一起导入！")});
    // Import stays available and export stays off, as when nothing was imported.
    QVERIFY(button(QStringLiteral("按钮_导入"))->isEnabled());
    QVERIFY(!button(QStringLiteral("按钮_导出"))->isEnabled());
}

QTEST_MAIN(TestWindowSheetSeries)
#include "tst_window_sheet_series.moc"
