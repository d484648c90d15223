// Every close ends the program: the window imports a month, exports it
// through its worker thread, the shell opens the export folder (the real
// shell on Windows), the window is closed, and the process must end within
// seconds of that, cycle after cycle. Each cycle is a process of its own:
// this test starting itself with PELVANTI_EXIT_CHILD=1 for exportThenClose.
// PELVANTI_EXIT_CYCLES sets how many (default 10 on Windows, 5 elsewhere).
// Under Wine without a display each folder opened stays open in a file
// manager process of Wine's own (about 25 MB) until the Wine server ends.
#include "app_test_doubles.h"
#include "example_month.h"
#include "result_commands.h"
#include "shell_integration.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

constexpr char kClosed[] = "window closed";

// The test shell, but folders open the way the program opens them: through
// the system's shell on Windows (on Linux a file manager is left alone).
class OpeningShell : public TestShell
{
public:
    bool openPath(const QString &path) override
    {
        TestShell::openPath(path);
#ifdef Q_OS_WIN
        return m_system->openPath(path);
#else
        return true;
#endif
    }

private:
    std::unique_ptr<ShellIntegration> m_system = ShellIntegration::create();
};

// Every department is chosen for the export.
class AllDepartments : public TestDialogs
{
public:
    QStringList chooseDepartments(QWidget *, const QStringList &departments) override { return departments; }
};

} // namespace

class TestWindowExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCloseEndsTheProcess();
    void exportThenClose();
};

void TestWindowExit::everyCloseEndsTheProcess()
{
    if (qEnvironmentVariableIntValue("PELVANTI_EXIT_CHILD"))
        QSKIP("the child runs exportThenClose only");
#ifdef Q_OS_WIN
    int cycles = 10;
#else
    int cycles = 5;
#endif
    if (const int set = qEnvironmentVariableIntValue("PELVANTI_EXIT_CYCLES"); set > 0)
        cycles = set;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELVANTI_EXIT_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("exportThenClose")});
        QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
        QByteArray output;
        QDeadlineTimer closing(180000);
        while (!output.contains(kClosed) && child.state() == QProcess::Running && !closing.hasExpired()) {
            child.waitForReadyRead(500);
            output += child.readAll();
        }
        const bool closed = output.contains(kClosed);
        const bool ended = child.state() == QProcess::NotRunning || child.waitForFinished(20000);
        output += child.readAll();
        if (!ended) {
            child.kill();
            child.waitForFinished(10000);
        }
        QVERIFY2(closed, qPrintable(QStringLiteral("cycle %1: the window never closed\n").arg(cycle) +
                                    QString::fromLocal8Bit(output)));
        QVERIFY2(ended, qPrintable(QStringLiteral("cycle %1: the process was still running 20 s after its "
                                                  "window closed\n")
                                       .arg(cycle) +
                                   QString::fromLocal8Bit(output)));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(output)));
    }
}

void TestWindowExit::exportThenClose()
{
    if (!qEnvironmentVariableIntValue("PELVANTI_EXIT_CHILD"))
        QSKIP("a cycle of everyCloseEndsTheProcess");
    WindowFixture fixture;
    QVERIFY(fixture.dir.isValid());
    OpeningShell shell;
    AllDepartments dialogs;
    const QString sheet = ExampleMonth::writeSheet(fixture);
    QVERIFY(!sheet.isEmpty());
    {
        WindowServices services{fixture.messages, dialogs, shell, fixture.dir.path(), {sheet}, -1, [] {},
                                QDate(2026, 11, 15)};
        MainWindow w(services);
        w.show();
        w.initialise();
        AttendanceSettings &s = w.settings();
        s.setText(QStringLiteral("签月1"), QStringLiteral("11"));
        s.setText(QStringLiteral("签日1"), QStringLiteral("01"));
        s.setText(QStringLiteral("签月2"), QStringLiteral("11"));
        s.setText(QStringLiteral("签日2"), QStringLiteral("30"));
        s.setText(QStringLiteral("周末编辑框"), ExampleMonth::kWeekends);
        s.updateMonthLength(fixture.messages);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("设置按钮")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.runState(), QStringLiteral("导入完成"), 60000);

        const QString destination = fixture.dir.filePath(QStringLiteral("导出"));
        QVERIFY(QDir().mkpath(destination));
        dialogs.folders = {destination};
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("按钮_导出")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w.resultCommands()->workerRunning(), 120000);
        QVERIFY2(fixture.messages.firstLines().contains(QStringLiteral("导出考勤表成功！")),
                 qPrintable(fixture.messages.texts().join(QLatin1Char('|'))));
        QCOMPARE(shell.opened.size(), 1);

        // The clerk closes the window and confirms.
        QVERIFY(w.close());
    }
    std::fputs(kClosed, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

QTEST_MAIN(TestWindowExit)
#include "tst_window_exit.moc"
