// A worker thread's thread_local objects are destroyed while their storage
// is still there. With MinGW-w64's POSIX threads a destructor run after the
// storage was freed may crash as the thread ends, leaving the threads
// library's key lock taken, so the program hangs in its exit after an
// export; the program (through the platform library) orders the clean-ups
// at start. The destructor here reads another thread_local of its thread:
// storage already freed is made anew, and the value set in the thread is gone.
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

thread_local int probe = 0;
std::atomic<int> seenAtDestruction{-1};

struct ReadsProbeWhenDestroyed
{
    ~ReadsProbeWhenDestroyed() { seenAtDestruction = probe; }
    void use() {}
};

} // namespace

class TestThreadExitOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void destructorsRunBeforeStorageIsFreed();
};

void TestThreadExitOrder::initTestCase()
{
    // The program's first thread_local is touched on the main thread, by
    // QApplication's constructor, before any worker exists.
    probe = 1;
    QCOMPARE(probe, 1);
}

void TestThreadExitOrder::destructorsRunBeforeStorageIsFreed()
{
    for (int round = 1; round <= 3; ++round) {
        seenAtDestruction = -1;
        QThread *worker = QThread::create([round] {
            probe = 40 + round;
            thread_local ReadsProbeWhenDestroyed reader;
            reader.use();
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        QCOMPARE(seenAtDestruction.load(), 40 + round);
    }
}

QTEST_GUILESS_MAIN(TestThreadExitOrder)
#include "tst_thread_exit_order.moc"
