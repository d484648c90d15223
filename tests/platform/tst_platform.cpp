/*
 * Tests the platform helpers as Qt data-driven tests: each slot ending in _data adds named rows,
 * and the slot of the same name without it runs once per row. The GBK helpers are checked for byte
 * counts, cuts that never split a two-byte character, and a lossless round trip. File writes are
 * checked for whole replacement and failure. The data-folder check is run against shared install
 * folders, plain name parts against labels taken from sheets, and thread_local destruction on both
 * kinds of thread. Each test makes its own temporary folder, so no state passes between them.
 */
#include "data_folder.h"
#include "file_io.h"
#include "gbk_text.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void byteCuts_data();
    void byteCuts();
    void encodingIsLosslessGb18030();
    void atomicWriteReplacesWhole();
    void sharedProgramFoldersHoldNoData_data();
    void sharedProgramFoldersHoldNoData();
    void namePartsFromSheetsStayInTheirFolder_data();
    void namePartsFromSheetsStayInTheirFolder();
    void threadLocalsAreDestroyedBeforeTheirStorage_data();
    void threadLocalsAreDestroyedBeforeTheirStorage();
};

// Length counts GBK bytes: one per ASCII letter, two per Chinese character. A 2-byte cut returns
// whole characters only. For "a张" (3 bytes) the left cut stops after "a", because taking 张 would
// need byte 3, while the right cut takes 张 whole.
void TestPlatform::byteCuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("left2");
    QTest::addColumn<QString>("right2");
    QTest::newRow("ascii") << QStringLiteral("abc") << 3 << QStringLiteral("ab") << QStringLiteral("bc");
    QTest::newRow("one chinese") << QStringLiteral("张") << 2 << QStringLiteral("张") << QStringLiteral("张");
    QTest::newRow("mixed, cut would split")
        << QStringLiteral("a张") << 3 << QStringLiteral("a") << QStringLiteral("张");
    QTest::newRow("mixed, other way")
        << QStringLiteral("张a") << 3 << QStringLiteral("张") << QStringLiteral("a");
    QTest::newRow("three chinese") << QStringLiteral("欧阳明") << 6 << QStringLiteral("欧")
                                   << QStringLiteral("明");
    QTest::newRow("empty") << QString() << 0 << QString() << QString();
}

void TestPlatform::byteCuts()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, left2);
    QFETCH(QString, right2);
    QCOMPARE(Gbk::byteLength(text), length);
    QCOMPARE(Gbk::leftBytes(text, 2), left2);
    QCOMPARE(Gbk::rightBytes(text, 2), right2);
}

void TestPlatform::encodingIsLosslessGb18030()
{
    // Mixes a full-width colon, an ampersand, CR LF, a euro sign and a character beyond the Basic
    // Multilingual Plane, which QString holds as a surrogate pair; decoding must give back every
    // one of them.
    const QString text = QStringLiteral("姓名：张三&\r\n€𠀀");
    const QByteArray bytes = Gbk::encode(text);
    // Only the leading bytes are fixed here; the round trip below covers the rest of the text.
    QCOMPARE(bytes.left(6), QByteArray("\xd0\xd5\xc3\xfb\xa3\xba"));
    QCOMPARE(Gbk::decode(bytes), text);
}

void TestPlatform::atomicWriteReplacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dll"));
    // The long text goes first, so a write that only overwrote in place would leave its tail
    // behind the shorter text.
    QVERIFY(Gbk::writeFile(path, QStringLiteral("旧的内容很长很长")));
    QVERIFY(Gbk::writeFile(path, QStringLiteral("新")));
    QCOMPARE(Gbk::readFile(path), QStringLiteral("新"));
    // A missing file reads as an empty QString.
    QCOMPARE(Gbk::readFile(dir.filePath(QStringLiteral("missing"))), QString());
    QVERIFY(!Gbk::writeFile(dir.filePath(QStringLiteral("no/such/dir/f")), QStringLiteral("x")));
    // The folder holds only the target file afterwards, so no temporary file stays beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.dll")});
}

void TestPlatform::sharedProgramFoldersHoldNoData_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("shared");
#ifdef Q_OS_WIN
    // The shared folder comes from the ProgramFiles variable. The check must ignore letter case,
    // separator style and a trailing separator, yet refuse a folder whose name merely begins with
    // the same text.
    const QString programFiles = QDir::fromNativeSeparators(qEnvironmentVariable("ProgramFiles"));
    QTest::newRow("installed by the setup program") << programFiles + QStringLiteral("/Pelvanti") << true;
    QTest::newRow("spelled another way")
        << QDir::toNativeSeparators(programFiles.toUpper()) + QStringLiteral("\\pelvanti\\") << true;
    QTest::newRow("a portable copy") << QStringLiteral("D:/考勤/Pelvanti") << false;
    QTest::newRow("a name that only starts alike")
        << programFiles + QStringLiteral(" Extra/Pelvanti") << false;
#else
    QTest::newRow("installed by the package") << QStringLiteral("/usr/bin") << true;
    QTest::newRow("installed by hand") << QStringLiteral("/usr/local/bin") << true;
    QTest::newRow("spelled with a trailing slash") << QStringLiteral("/usr/bin/") << true;
    QTest::newRow("a build folder") << QStringLiteral("/home/clerk/pelvanti/build/src/app") << false;
    QTest::newRow("a portable copy") << QStringLiteral("/opt/pelvanti") << false;
    // A folder below a shared one is not shared itself.
    QTest::newRow("below a shared folder") << QStringLiteral("/usr/bin/pelvanti") << false;
#endif
}

void TestPlatform::sharedProgramFoldersHoldNoData()
{
    QFETCH(QString, folder);
    QFETCH(bool, shared);
    QCOMPARE(DataFolder::isSharedProgramFolder(folder), shared);
}

void TestPlatform::namePartsFromSheetsStayInTheirFolder_data()
{
    QTest::addColumn<QString>("label");
    // keptAsIs says whether plainNamePart must return the label unchanged. Labels with a
    // parent-folder part, separators, a leading dot, a control character or no text at all must
    // come back altered.
    QTest::addColumn<bool>("keptAsIs");
    QTest::newRow("month") << QStringLiteral("2026年11月") << true;
    QTest::newRow("odd but plain") << QStringLiteral("11-2年6 月") << true;
    QTest::newRow("parent folder") << QStringLiteral("../.年..月") << false;
    QTest::newRow("separators") << QStringLiteral("a/b\\年c:月") << false;
    QTest::newRow("hidden") << QStringLiteral(".年1月") << false;
    QTest::newRow("control") << QStringLiteral("2026\n年11月") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPlatform::namePartsFromSheetsStayInTheirFolder()
{
    QFETCH(QString, label);
    QFETCH(bool, keptAsIs);
    const QString part = FileIo::plainNamePart(label);
    QCOMPARE(part == label, keptAsIs);
    // Every label, the empty one included, must give a non-empty part.
    QVERIFY(!part.isEmpty());
    QVERIFY(!part.startsWith(QLatin1Char('.')));
    QVERIFY(!part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\')));
    // The file lands in the folder it was meant for.
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(part + QStringLiteral(".csv"));
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder.path()).absolutePath());
    // Different labels keep different names.
    QVERIFY(FileIo::plainNamePart(label + QLatin1Char('/')) != part);
}

// A thread's thread_local objects are destroyed while their storage is still
// there (on Windows the order of two run-time clean-ups decides it): the
// destructor finds what the object holds. Qt's threads end through the
// loader on Windows, the standard ones through the threads library.
void TestPlatform::threadLocalsAreDestroyedBeforeTheirStorage_data()
{
    QTest::addColumn<bool>("qtThread");
    QTest::newRow("QThread") << true;
    QTest::newRow("std::thread") << false;
}

void TestPlatform::threadLocalsAreDestroyedBeforeTheirStorage()
{
    QFETCH(bool, qtThread);
    // Held fills its eight words with this canary, and its destructor counts how many still hold
    // it. If the thread's storage were freed or reused before the destructor ran, the count would
    // fall below 8.
    static constexpr quint64 kCanary = 0x5eedf00d5eedf00dULL;
    // Static, so the worker's destructor and the test thread see one counter; atomic because they
    // run on different threads.
    static std::atomic<int> intactWords{-1};
    struct Held
    {
        quint64 words[8];
        Held() { std::fill(std::begin(words), std::end(words), kCanary); }
        ~Held() { intactWords = int(std::count(std::begin(words), std::end(words), kCanary)); }
    };
    const auto work = [] {
        thread_local Held held;
        // The first use on a thread constructs held, so its destructor runs when that thread ends.
        held.words[0] = kCanary;
    };
    for (int round = 0; round < 3; ++round) {
        // Reset each round, so a round whose destructor never ran cannot pass on the previous
        // round's 8; the wait below then times out at -1.
        intactWords = -1;
        if (qtThread) {
            std::unique_ptr<QThread> worker(QThread::create(work));
            worker->start();
            // The round fails if the thread has not finished within 30 seconds.
            QVERIFY(worker->wait(30000));
        } else {
            std::thread(work).join();
        }
        // On Linux a QThread counts as finished just before its thread_local
        // objects go.
        QTRY_COMPARE(intactWords.load(), 8);
    }
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
