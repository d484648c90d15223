// One program per user and data folder: a later start hands its files over,
// a program that does not answer does not keep a new one from starting, and
// another data folder is another program.
#include "single_instance.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void laterStartHandsItsFilesOver();
    void programThatDoesNotAnswerIsNoObstacle();
    void keyBelongsToTheDataFolder();
};

void TestSingleInstance::laterStartHandsItsFilesOver()
{
    const QString key = SingleInstance::keyFor(QStringLiteral("/tmp/pelvanti-test-%1").arg(QCoreApplication::applicationPid()));
    // Nobody runs yet: the first start runs itself.
    SingleInstance first(key);
    QVERIFY(!first.handOver({QStringLiteral("/a.vrdq")}, 500));

    // The running program answers on a thread of its own, as it would in a
    // process of its own.
    QThread thread;
    first.moveToThread(&thread);
    thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(&first, [&] { listening = first.listen(); }, Qt::BlockingQueuedConnection);
    QVERIFY(listening);
    QStringList received{QStringLiteral("nothing yet")};
    connect(&first, &SingleInstance::filesReceived, &first, [&](const QStringList &files) { received = files; },
            Qt::DirectConnection);

    SingleInstance second(key);
    const QStringList files{QStringLiteral("C:/考勤/十一月/2026年11月考勤统计.vrdq"), QStringLiteral("/x/签到表.xls")};
    QVERIFY(second.handOver(files));
    QCOMPARE(received, files);
    // Started again with no file: the running one is told (to come to the front).
    QVERIFY(second.handOver({}));
    QCOMPARE(received, QStringList());

    QMetaObject::invokeMethod(&first, [&] { first.stop(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    QVERIFY(!second.handOver(files, 500));
}

void TestSingleInstance::programThatDoesNotAnswerIsNoObstacle()
{
    const QString key = SingleInstance::keyFor(QStringLiteral("/tmp/pelvanti-hung-%1").arg(QCoreApplication::applicationPid()));
    // A program that hangs: it accepts, never reads, never answers.
    QLocalServer hung;
    QVERIFY(hung.listen(key));
    SingleInstance later(key);
    QVERIFY(!later.handOver({QStringLiteral("/a.vrdq")}, 500));
}

void TestSingleInstance::keyBelongsToTheDataFolder()
{
    const QString one = SingleInstance::keyFor(QStringLiteral("/data/one"));
    QCOMPARE(SingleInstance::keyFor(QStringLiteral("/data/one/")), one);
    QCOMPARE(SingleInstance::keyFor(QStringLiteral("/data/x/../one")), one);
    QVERIFY(SingleInstance::keyFor(QStringLiteral("/data/two")) != one);
#ifdef Q_OS_WIN
    QCOMPARE(SingleInstance::keyFor(QStringLiteral("C:\\Data\\One")), SingleInstance::keyFor(QStringLiteral("c:/data/one")));
#endif
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
