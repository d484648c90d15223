// A worker thread's thread_local objects are destroyed while their storage
// is still there. With MinGW-w64's POSIX threads a destructor run after the
// storage was freed may crash as the thread ends, leaving the threads
// library's key lock taken, so the program hangs in its exit after an
// export; the program (through the platform library) orders the clean-ups
// at start. The destructors here read another thread_local of their thread:
// storage already freed is made anew, and the value set in the thread is
// gone. Both ways a destructor is registered are tried: a thread_local
// object of the program's own code (the engine's cached settings) and the
// C++ run time's registration that the libraries call (Qt's regular
// expression stack).
#include <QTest>
#include <QThread>

#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cxxabi.h>
#endif

namespace {

thread_local int probe = 0;
std::atomic<int> seenAtDestruction{-1};

void readProbe(void *)
{
    seenAtDestruction = probe;
}

struct ReadsProbeWhenDestroyed
{
    ~ReadsProbeWhenDestroyed() { readProbe(nullptr); }
    void use() {}
};

using ThreadAtExit = int (*)(void (*destructor)(void *), void *object, void *dso);

// The run time's registration, as a library linked against it calls it.
ThreadAtExit runtimeThreadAtExit()
{
#ifdef Q_OS_WIN
    const HMODULE runtime = GetModuleHandleW(L"libstdc++-6.dll");
    return runtime ? reinterpret_cast<ThreadAtExit>(
                         reinterpret_cast<void *>(GetProcAddress(runtime, "__cxa_thread_atexit")))
                   : nullptr;
#else
    return [](void (*destructor)(void *), void *object, void *dso) {
        return abi::__cxa_thread_atexit(destructor, object, dso);
    };
#endif
}

} // namespace

class TestThreadExitOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void destructorsRunBeforeStorageIsFreed_data();
    void destructorsRunBeforeStorageIsFreed();
};

void TestThreadExitOrder::initTestCase()
{
    // The program's first thread_local is touched on the main thread, by
    // QApplication's constructor, before any worker exists.
    probe = 1;
    QCOMPARE(probe, 1);
}

void TestThreadExitOrder::destructorsRunBeforeStorageIsFreed_data()
{
    QTest::addColumn<bool>("throughRuntime");
    QTest::newRow("thread_local object") << false;
    QTest::newRow("run time registration") << true;
}

void TestThreadExitOrder::destructorsRunBeforeStorageIsFreed()
{
    QFETCH(bool, throughRuntime);
    const ThreadAtExit atExit = runtimeThreadAtExit();
    if (throughRuntime && !atExit)
        QSKIP("the C++ run time is linked in statically");
    for (int round = 1; round <= 3; ++round) {
        seenAtDestruction = -1;
        QThread *worker = QThread::create([round, throughRuntime, atExit] {
            probe = 40 + round;
            if (throughRuntime) {
                atExit(readProbe, nullptr, reinterpret_cast<void *>(&readProbe));
            } else {
                thread_local ReadsProbeWhenDestroyed reader;
                reader.use();
            }
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        // Elsewhere than on Windows the thread itself may end a little later.
        QTRY_VERIFY_WITH_TIMEOUT(seenAtDestruction.load() != -1, 10000);
        QCOMPARE(seenAtDestruction.load(), 40 + round);
    }
}

QTEST_GUILESS_MAIN(TestThreadExitOrder)
#include "tst_thread_exit_order.moc"
