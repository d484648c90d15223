// The end of the program after its window has closed: on Windows the process
// ends with the program's exit code even when what follows main() (static
// destructors, the unloading of the libraries) or the rest of the teardown
// would wait for ever. Each case runs in a process of its own: this test
// starting itself with PELVANTI_PROCESS_END_CHILD set to the case.
#include "process_end.h"

#include <QProcess>
#include <QTest>
#include <QThread>

namespace {

constexpr char kChild[] = "PELVANTI_PROCESS_END_CHILD";

// Waits for ever when destroyed, as the unloading waits for a lock that an
// ended thread held.
struct BlocksWhenDestroyed
{
    ~BlocksWhenDestroyed()
    {
        for (;;)
            QThread::sleep(1);
    }
};

} // namespace

class TestProcessEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWithItsCode_data();
    void endsWithItsCode();
    void child();
};

void TestProcessEnd::endsWithItsCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("a static destructor waits for ever") << QStringLiteral("finish") << 7;
    QTest::newRow("the teardown waits for ever") << QStringLiteral("deadline") << 5;
}

void TestProcessEnd::endsWithItsCode()
{
    if (qEnvironmentVariableIsSet(kChild))
        QSKIP("the child runs child() only");
#ifndef Q_OS_WIN
    QSKIP("only on Windows does the program end its process itself");
#endif
    QFETCH(QString, kind);
    QFETCH(int, code);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChild), kind);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child")});
    QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
    const bool ended = child.waitForFinished(30000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    QVERIFY2(ended, qPrintable(QStringLiteral("the process was still running after 30 s\n") + output));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), code);
}

void TestProcessEnd::child()
{
    const QString kind = qEnvironmentVariable(kChild);
    if (kind.isEmpty())
        QSKIP("a case of endsWithItsCode");
    static BlocksWhenDestroyed blocks;
    if (kind == QStringLiteral("finish")) {
        ProcessEnd::finish(7);
    } else {
        // Everything written; the teardown never returns.
        ProcessEnd::armDeadline(5, 2);
        for (;;)
            QThread::sleep(1);
    }
    QFAIL("the process went on");
}

QTEST_GUILESS_MAIN(TestProcessEnd)
#include "tst_process_end.moc"
