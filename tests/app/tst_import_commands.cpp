/*
 * Tests ImportCommands without a main window, through an ImportBench that builds a ShownResults
 * over a bare widget, a summary grid, and test dialogs, messages and shell. The bench records each
 * ShownResults signal as a step string, so a test can read the order in which an import begins,
 * starts, finishes or is cancelled. On importFinishing the bench does the window's share: it takes
 * the new run, shows its summary in the grid and keeps ownership of it. Each test writes its sheet
 * into a temporary folder that init makes and cleanup removes.
 */
#include "app_test_doubles.h"
#include "attendance_settings.h"
#include "import_commands.h"
#include "scheme_store.h"
#include "sheet_builder.h"
#include "shown_results.h"
#include "statistics_run.h"
#include "summary_grid.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QFileInfo>

#include <memory>

namespace {

// Three check-ins on 2027-01-04, all of 生产部: two for 张三, and one for 李四 at 05:10.
QList<SheetRow> smallMonth()
{
    // January 2027, the month the first start counts.
    const auto row = [](const QString &name, const QString &date, const QString &time) {
        return SheetRow{name, QStringLiteral("生产部"), date, time};
    };
    return {row(QStringLiteral("张三"), QStringLiteral("2027-01-04"), QStringLiteral("08:30:00")),
            row(QStringLiteral("张三"), QStringLiteral("2027-01-04"), QStringLiteral("18:20:00")),
            row(QStringLiteral("李四"), QStringLiteral("2027-01-04"), QStringLiteral("05:10:00"))};
}

// The import with no main window: the results it shows, the window's
// stand-ins, and the window's part of an import played as the steps it is
// asked for, the run it is handed kept and shown in the grid.
class ImportBench
{
public:
    ImportBench()
    {
        // The grid is a child of window and is deleted with it.
        grid = new SummaryGrid(&window);
        SchemeStore schemes(dir.path(), messages);
        schemes.setFirstStartFromToday(true);
        // Today is fixed at 2027-01-15 both here and in the services below, so the scheme and the
        // results work from the same date.
        schemes.load(settings, QDate(2027, 1, 15));
        WindowServices services{messages, dialogs, shell, dir.path(), {}, -1, {}, QDate(2027, 1, 15)};
        shown = std::make_unique<ShownResults>(window, *grid, settings, services, messages);
        imports = new ImportCommands(*shown);

        ShownResults *s = shown.get();
        QObject::connect(s, &ShownResults::importBeginning, s,
                         [this] { steps.append(QStringLiteral("begin")); });
        QObject::connect(s, &ShownResults::importCancelled, s, [this](bool exportKept) {
            steps.append(exportKept ? QStringLiteral("cancel") : QStringLiteral("cancel, export off"));
        });
        QObject::connect(s, &ShownResults::exportBeforeImportWanted, s,
                         [this] { steps.append(QStringLiteral("export first")); });
        QObject::connect(s, &ShownResults::importStarting, s,
                         [this] { steps.append(QStringLiteral("start")); });
        QObject::connect(s, &ShownResults::importFinishing, s, [this](const ImportEnd &e) {
            steps.append(QStringLiteral("finish"));
            end = e;
            // takeNewRun yields null when the import has no run to hand over; grid and run then
            // stay as they were, which the failure cases check with QVERIFY(!bench.run).
            if (std::unique_ptr<StatisticsRun> handed = shown->takeNewRun()) {
                // The grid is pointed at the new summary before the move below frees the old run,
                // so it never refers to a destroyed table.
                grid->model()->setTable(&handed->summary());
                shown->setLastRun(handed.get());
                run = std::move(handed);
            }
        });
        QObject::connect(s, &ShownResults::runFinished, s, [this](bool succeeded) {
            steps.append(succeeded ? QStringLiteral("succeeded") : QStringLiteral("failed"));
        });
        QObject::connect(s, &ShownResults::statisticsFileRequested, s, [this](const QString &path) {
            steps.append(QStringLiteral("open ") + QFileInfo(path).fileName());
        });
        // What the first load of the settings said is not the import's.
        messages.clear();
    }
    // The destructor body runs before the members are destroyed, so the grid drops its pointer
    // into run's summary before run is freed.
    ~ImportBench() { grid->model()->setTable(nullptr); }

    QTemporaryDir dir;
    WindowMessages messages;
    TestDialogs dialogs;
    TestShell shell;
    AttendanceSettings settings;
    QWidget window;
    SummaryGrid *grid = nullptr;
    // Declared after the window, grid, settings and messages it is given, so it is destroyed
    // before them.
    std::unique_ptr<ShownResults> shown;
    ImportCommands *imports = nullptr;  // a child of the window
    std::unique_ptr<StatisticsRun> run; // the window's part: the run handed over
    // Signal names in the order they were emitted; the cancel step tells whether the export was
    // kept, and a statistics-file request carries the file name.
    QStringList steps;
    // Copy of the last importFinishing argument; it stays default-constructed when no finish was
    // signalled.
    ImportEnd end;
};

} // namespace

// ImportCommands reaches the window only through ShownResults: with that
// and the stand-ins it imports a month on its own, and every way out of an
// import leaves the run state as it found it.
class TestImportCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void importsAMonthWithoutTheWindow();
    void endsWithoutReplacingTheResults_data();
    void endsWithoutReplacingTheResults();

private:
    std::unique_ptr<QTemporaryDir> m_sheets;
};

void TestImportCommands::init()
{
    m_sheets = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sheets->isValid());
}

void TestImportCommands::cleanup()
{
    m_sheets.reset();
}

void TestImportCommands::importsAMonthWithoutTheWindow()
{
    const QString sheet = m_sheets->filePath(QStringLiteral("一月.xlsx"));
    QVERIFY(writeCheckInSheet(sheet, smallMonth()));
    ImportBench bench;
    QVERIFY(bench.dir.isValid());

    // Chosen in the file dialog.
    bench.dialogs.files = {sheet};
    bench.imports->importCheckInSheet();
    // The dialog was asked once, with the import's filter text.
    QCOMPARE(bench.dialogs.prompts, QStringList{ImportCommands::importFilter()});
    QCOMPARE(bench.steps, (QStringList{QStringLiteral("begin"), QStringLiteral("start"),
                                       QStringLiteral("finish"), QStringLiteral("succeeded")}));
    QVERIFY(bench.run);
    QCOMPARE(bench.end.paths, QStringList{sheet});
    QVERIFY(bench.end.succeeded);
    QCOMPARE(bench.shown->runState(), StatisticsRun::finishedState());
    QVERIFY(!bench.shown->runActive());
    QVERIFY(bench.shown->showsRun());
    // Names in the summary are padded: 张三 becomes 张  三.
    QCOMPARE(bench.run->summary().text(SummaryTable::FirstPersonRow, 1), QStringLiteral("张  三"));
    QCOMPARE(bench.run->summary().text(SummaryTable::FirstPersonRow + 1, 1), QStringLiteral("李  四"));
    QVERIFY(bench.messages.texts().contains(QStringLiteral("签到数据导入成功！")));

    // Handed over: read again without the dialog, and it replaces the first run.
    const StatisticsRun *first = bench.run.get();
    bench.steps.clear();
    bench.imports->setPendingFiles({sheet});
    bench.imports->importCheckInSheet();
    // Still one prompt: pending files bypass the dialog, and the import uses them up.
    QCOMPARE(bench.dialogs.prompts.size(), 1);
    QCOMPARE(bench.steps.constLast(), QStringLiteral("succeeded"));
    QVERIFY(bench.run && bench.run.get() != first);
    QVERIFY(!bench.imports->hasPendingFiles());
}

void TestImportCommands::endsWithoutReplacingTheResults_data()
{
    QTest::addColumn<QStringList>("files"); // handed over; none: the dialog is cancelled
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");

    const QString begin = QStringLiteral("begin");
    const QString cancel = QStringLiteral("cancel");
    // The step reads "cancel" rather than "cancel, export off", which shows each cancelled row
    // signalled that the export is kept.
    QTest::newRow("dialog cancelled") << QStringList() << QStringList{begin, cancel} << QStringList();
    QTest::newRow("a statistics file goes to its loader")
        << QStringList{QStringLiteral("2027年01月考勤统计汇总表.vrdq")}
        << QStringList{begin, cancel, QStringLiteral("open 2027年01月考勤统计汇总表.vrdq")} << QStringList();
    // Together with a sheet, a statistics file cancels the whole import with a message, and
    // nothing is opened.
    QTest::newRow("a statistics file among sheets")
        << QStringList{QStringLiteral("一月.xlsx"), QStringLiteral("2027年01月考勤统计汇总表.vrdq")}
        << QStringList{begin, cancel}
        << QStringList{QStringLiteral(
               "“2027年01月考勤统计汇总表.vrdq”是考勤统计汇总文件，只能单独打开，不能与签到表一起导入！")};
    // A missing sheet still starts and finishes, but the run fails and nothing is handed over.
    QTest::newRow("a sheet that is not there")
        << QStringList{QStringLiteral("没有.xlsx")}
        << QStringList{begin, QStringLiteral("start"), QStringLiteral("finish"), QStringLiteral("failed")}
        << QStringList();
}

void TestImportCommands::endsWithoutReplacingTheResults()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QVERIFY(writeCheckInSheet(m_sheets->filePath(QStringLiteral("一月.xlsx")), smallMonth()));
    ImportBench bench;
    // As after an earlier run whose results are shown.
    bench.shown->setRunState(StatisticsRun::finishedState());
    QStringList paths;
    for (const QString &file : files)
        paths.append(m_sheets->filePath(file));
    bench.imports->setPendingFiles(paths);
    bench.imports->importCheckInSheet();

    QCOMPARE(bench.steps, steps);
    QVERIFY(!bench.run);
    // Each way out must leave exportKept true and the finished state set before the import, with
    // no run left active.
    QVERIFY(bench.end.exportKept);
    QCOMPARE(bench.shown->runState(), StatisticsRun::finishedState());
    QVERIFY(!bench.shown->runActive());
    // Messages are compared only for rows that expect some.
    if (!messages.isEmpty())
        QCOMPARE(bench.messages.texts(), messages);
}

QTEST_MAIN(TestImportCommands)
#include "tst_import_commands.moc"
