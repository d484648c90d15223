// Writes that fail: a data folder that cannot be written, a full disk, a
// folder where a file should be. The right message must appear, and every
// file under its final name must hold either its old content or the whole
// new content, never a part; no temporary file may stay behind. Once the
// fault is gone, the same action succeeds.
//
// A full disk is simulated with the file-size limit of the process, which
// needs no special rights: a write past the limit fails as on a full disk.
// Read-only folders do not stop root, so those rows are skipped for root.
#include "attendance_settings.h"
#include "export_run.h"
#include "file_io.h"
#include "recording_feedback.h"
#include "scheme_store.h"
#include "sheet_builder.h"
#include "statistics_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const QDate kToday(2026, 11, 15);
const QString kNovemberWeekends =
    QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,");
const QString kDone = QStringLiteral("签到数据导入成功！");

// While it lives, no file of this process may grow past `bytes`. Windows has
// no such limit for a process: there it is never active and the faults that
// need it are skipped.
#ifdef Q_OS_WIN
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64) {}
    bool active() const { return false; }
};
#else
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN); // fail the write instead of ending the process
        getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit limit{bytes, m_old.rlim_max};
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_old);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};
#endif

// Every file below `folder` (relative path → content).
QHash<QString, QByteArray> filesBelow(const QString &folder)
{
    QHash<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), FileIo::readAll(path).value_or(QByteArray()));
    }
    return files;
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QHash<QString, QByteArray> files = filesBelow(from);
    for (auto it = files.begin(); it != files.end(); ++it) {
        QDir().mkpath(QFileInfo(QDir(to).filePath(it.key())).path());
        FileIo::writeAtomically(QDir(to).filePath(it.key()), it.value());
    }
}

// Scheme settings files get random names, so the two runs of an action name
// its new file differently; contents are compared with the names masked.
QHash<QString, QByteArray> masked(const QHash<QString, QByteArray> &files)
{
    static const QRegularExpression schemeFile(QStringLiteral("[0-9a-fA-F]{32}\\.dll"));
    QHash<QString, QByteArray> out;
    for (auto it = files.begin(); it != files.end(); ++it)
        out.insert(it.key(), QString::fromLatin1(it.value()).replace(schemeFile, QStringLiteral("<scheme>.dll")).toLatin1());
    return out;
}

// Each file after the faulty action is either as it was before, or as the
// same action without the fault left it; a file that did not exist before
// may only be one the fault-free action created (its name may differ when it
// is chosen at random).
void verifyOldOrNew(const QHash<QString, QByteArray> &rawBefore, const QHash<QString, QByteArray> &rawAfter,
                    const QHash<QString, QByteArray> &rawReference)
{
    const QHash<QString, QByteArray> before = masked(rawBefore);
    const QHash<QString, QByteArray> after = masked(rawAfter);
    const QHash<QString, QByteArray> reference = masked(rawReference);
    QList<QByteArray> created;
    for (auto it = reference.begin(); it != reference.end(); ++it) {
        if (!before.contains(it.key()))
            created.append(it.value());
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QString &name = it.key();
        const bool old = before.contains(name) && before.value(name) == it.value();
        const bool whole = reference.contains(name) && reference.value(name) == it.value();
        const bool newFile = !before.contains(name) && created.contains(it.value());
        QVERIFY2(old || whole || newFile, qPrintable(QStringLiteral("half-written or stray file: ") + name));
    }
}

// Two schemes: the default one (in use) and "夏季".
void makeSchemes(const QString &folder)
{
    RecordingFeedback feedback;
    SchemeStore store(folder, feedback);
    AttendanceSettings settings;
    store.load(settings, kToday);
    settings.setText(QStringLiteral("周末编辑框"), kNovemberWeekends);
    QVERIFY(store.store(settings, 100));
    settings.setText(QStringLiteral("早时1"), QStringLiteral("07"));
    QVERIFY(store.add(QStringLiteral("夏季"), settings, 100, kToday).stored());
}

// Loads the schemes, changes a field and performs `action`; returns the
// messages of the action alone.
QStringList schemeAction(const QString &folder, const QString &action, bool *ok = nullptr)
{
    RecordingFeedback feedback;
    SchemeStore store(folder, feedback);
    AttendanceSettings settings;
    store.load(settings, kToday);
    feedback.clear();
    settings.setText(QStringLiteral("早分1"), QStringLiteral("15"));
    bool done = false;
    if (action == QLatin1String("store"))
        done = store.store(settings, 150);
    else if (action == QLatin1String("save"))
        done = store.save(QStringLiteral("冬季"), settings, 100, kToday).stored();
    else if (action == QLatin1String("add"))
        done = store.add(QStringLiteral("秋季"), settings, 100, kToday).stored();
    else if (action == QLatin1String("delete"))
        done = store.remove(1, settings, 100, kToday).stored();
    if (ok)
        *ok = done;
    return feedback.firstLines();
}

QString writeRunSheet(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("sheet.xlsx"));
    const bool written = writeCheckInSheet(
        path, {{QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-05"), QStringLiteral("08:30:00")},
               {QStringLiteral("李四"), QStringLiteral("销售部"), QStringLiteral("2026-11-05"), QStringLiteral("08:30:00")}});
    return written ? path : QString();
}

AttendanceSettings novemberSettings()
{
    AttendanceSettings settings;
    settings.setText(QStringLiteral("周末编辑框"), kNovemberWeekends);
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), QStringLiteral("01"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    RecordingFeedback feedback;
    settings.updateMonthLength(feedback);
    return settings;
}

QStringList runSheet(const QString &sheet, const QString &data)
{
    AttendanceSettings settings = novemberSettings();
    RecordingFeedback feedback;
    StatisticsRun run(settings, feedback, data);
    run.run(sheet);
    return feedback.firstLines();
}

// Runs the sheet, then exports every department into `destination` under
// `fault`; returns the export's messages.
QStringList exportSheet(const QString &sheet, const QString &data, const QString &destination,
                        const std::function<QStringList(const std::function<QStringList()> &)> &underFault)
{
    AttendanceSettings settings = novemberSettings();
    RecordingFeedback feedback;
    StatisticsRun run(settings, feedback, data);
    if (!run.run(sheet))
        return {QStringLiteral("run failed")};
    feedback.clear();
    ExportRun exporter(settings, run.records(), run.summary(), run.remarks(), feedback);
    return underFault([&] {
        exporter.run(destination, [](const QStringList &departments) { return departments; });
        return feedback.firstLines();
    });
}

// A fault set up on a folder; undone when it goes out of scope.
class Fault
{
public:
    // `kind`: "read-only", "disk full:<bytes>", "folder in place of:<file>".
    Fault(const QString &kind, const QString &folder, qint64 measuredLimit)
        : m_kind(kind)
        , m_folder(folder)
    {
        if (kind == QLatin1String("read-only")) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else if (kind.startsWith(QLatin1String("folder in place of:"))) {
            const QString path = QDir(folder).filePath(kind.section(QLatin1Char(':'), 1));
            QFile::remove(path);
            QDir().mkpath(path);
        }
        m_limitBytes = kind.startsWith(QLatin1String("disk full:")) ? kind.section(QLatin1Char(':'), 1).toLongLong() : -1;
        if (m_limitBytes == 0)
            m_limitBytes = measuredLimit;
    }
    ~Fault() { undo(); }

    // Applies the size limit only around the action itself.
    template<typename F>
    auto during(F action)
    {
        if (m_limitBytes < 0)
            return action();
        const FileSizeLimit limit(m_limitBytes);
        return action();
    }

    void undo()
    {
        if (m_kind == QLatin1String("read-only"))
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (m_kind.startsWith(QLatin1String("folder in place of:")))
            QDir(QDir(m_folder).filePath(m_kind.section(QLatin1Char(':'), 1))).removeRecursively();
        m_kind.clear();
    }

private:
    QString m_kind;
    QString m_folder;
    qint64 m_limitBytes = -1;
};

} // namespace

class TestWriteFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeFault_data();
    void writeFault();
};

void TestWriteFaults::writeFault_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("messagesWithoutFault");

    const QString listFailed = QStringLiteral("保存软件方案失败：请重试！");
    const QString schemeFailed = QStringLiteral("保存签到时间段失败：请重试！");
    const QString zoomFailed = QStringLiteral("保存设置失败：请重试！");
    const QString saved = QStringLiteral("新方案保存成功！");
    const QString deleted = QStringLiteral("删除方案存成功！");

    // Settings and schemes in the data folder. A full disk of 16 bytes stops
    // the scheme list; one of 160 bytes takes the list and the zoom but not
    // the settings of a scheme.
    QTest::newRow("store, data folder read-only") << "store" << "read-only" << QStringList{listFailed} << QStringList();
    QTest::newRow("store, disk full") << "store" << "disk full:16" << QStringList{listFailed} << QStringList();
    QTest::newRow("store, disk full after the scheme list")
        << "store" << "disk full:160" << QStringList{schemeFailed} << QStringList();
    QTest::newRow("store, folder in place of the zoom file")
        << "store" << "folder in place of:rjsz.dll" << QStringList{zoomFailed} << QStringList();
    QTest::newRow("save, data folder read-only") << "save" << "read-only" << QStringList{listFailed}
                                                 << QStringList{saved};
    QTest::newRow("save, disk full") << "save" << "disk full:16" << QStringList{listFailed} << QStringList{saved};
    QTest::newRow("add, data folder read-only") << "add" << "read-only" << QStringList{listFailed} << QStringList{saved};
    QTest::newRow("add, disk full") << "add" << "disk full:16" << QStringList{listFailed} << QStringList{saved};
    QTest::newRow("add, disk full after the scheme list")
        << "add" << "disk full:160" << QStringList{schemeFailed} << QStringList{saved};
    QTest::newRow("delete, data folder read-only") << "delete" << "read-only" << QStringList{listFailed}
                                                   << QStringList{deleted};
    QTest::newRow("delete, disk full") << "delete" << "disk full:16" << QStringList{listFailed}
                                       << QStringList{deleted};

    // The run's record folder. "disk full:0" stands for a disk that takes the
    // first department's statistics file but not its attendance file.
    QTest::newRow("run, data folder read-only")
        << "run" << "read-only" << QStringList{QStringLiteral("部门输出失败：请关闭软件后重试！"), kDone}
        << QStringList{kDone};
    QTest::newRow("run, disk full")
        << "run" << "disk full:4" << QStringList{QStringLiteral("部门输出失败：请关闭软件后重试！"), kDone}
        << QStringList{kDone};
    QTest::newRow("run, disk full after the department list")
        << "run" << "disk full:40" << QStringList{QStringLiteral("签到输出失败：请关闭软件后重试！"), kDone}
        << QStringList{kDone};
    // The export folder: recreated by every export, so a fault can only sit
    // around it. Its workbook is written beside its final name first.
    const QString exported = QStringLiteral("导出考勤表成功！");
    QTest::newRow("export, destination read-only")
        << "export" << "read-only" << QStringList{QStringLiteral("创建导出文件夹失败：请重试！")} << QStringList{exported};
    QTest::newRow("export, destination is a file")
        << "export" << "file in place of the destination"
        << QStringList{QStringLiteral("创建导出文件夹失败：请重试！")} << QStringList{exported};
    QTest::newRow("export, disk full")
        << "export" << "disk full:2000" << QStringList{QStringLiteral("加班表格文件写出失败：请重试！")}
        << QStringList{exported};

    QTest::newRow("run, disk full after the statistics file")
        << "run" << "disk full:0" << QStringList{QStringLiteral("出勤输出失败：请关闭软件后重试！"), kDone}
        << QStringList{kDone};
}

void TestWriteFaults::writeFault()
{
    QFETCH(QString, action);
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, messagesWithoutFault);

#ifndef Q_OS_WIN
    if (fault == QLatin1String("read-only") && geteuid() == 0)
        QSKIP("read-only folders do not stop root");
#endif
    {
        FileSizeLimit probe(1 << 30);
        if (!probe.active())
            QSKIP("the file-size limit cannot be set here");
    }

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString data = root.filePath(QStringLiteral("data"));
    const QString reference = root.filePath(QStringLiteral("reference"));
    QVERIFY(QDir().mkpath(data));

    if (action == QLatin1String("run")) {
        const QString sheet = writeRunSheet(root.path());
        QVERIFY(!sheet.isEmpty());
        QCOMPARE(runSheet(sheet, reference), messagesWithoutFault);
        const QHash<QString, QByteArray> whole = filesBelow(reference);
        const QString firstStatistics = QStringLiteral("2026年11月考勤统计/生产部.dll");
        QVERIFY(whole.contains(firstStatistics));
        QVERIFY(whole.value(QStringLiteral("2026年11月考勤统计/生产部出勤统计.dll")).size() >
                whole.value(firstStatistics).size());

        {
            Fault f(fault, data, whole.value(firstStatistics).size());
            QCOMPARE(f.during([&] { return runSheet(sheet, data); }), messages);
            f.undo();
            verifyOldOrNew({}, filesBelow(data), whole);
        }
        QCOMPARE(runSheet(sheet, data), messagesWithoutFault);
        QCOMPARE(filesBelow(data), whole);
        return;
    }

    if (action == QLatin1String("export")) {
        const QString sheet = writeRunSheet(root.path());
        QVERIFY(!sheet.isEmpty());
        const QString records = root.filePath(QStringLiteral("records"));
        const QString destination = root.filePath(QStringLiteral("destination"));
        if (fault == QLatin1String("file in place of the destination"))
            QVERIFY(FileIo::writeAtomically(destination, "x"));
        else
            QVERIFY(QDir().mkpath(destination));
        {
            Fault f(fault, destination, 0);
            QCOMPARE(exportSheet(sheet, records, destination, [&](const auto &action) { return f.during(action); }),
                     messages);
        }
        // Nothing half-written: no workbook, no statistics file, no side file.
        QStringList left;
        QDirIterator it(destination, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            left.append(it.next());
        QCOMPARE(left, QStringList());

        QFile::remove(destination);
        QVERIFY(QDir().mkpath(destination));
        QCOMPARE(exportSheet(sheet, records, destination, [](const auto &action) { return action(); }),
                 messagesWithoutFault);
        const QStringList written =
            QDir(QDir(destination).filePath(QStringLiteral("2026年11月考勤统计"))).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written.size(), 3);
        QVERIFY(written.at(0).startsWith(QStringLiteral("2026年11月加班补扣表.xls")));
        QCOMPARE(written.at(1), QStringLiteral("2026年11月考勤日历.xlsx"));
        QCOMPARE(written.at(2), QStringLiteral("2026年11月考勤统计汇总表.vrdq"));
        return;
    }

    makeSchemes(data);
    {
        // The fault's own preparation (a folder in place of a file) is part of
        // the state before the action.
        Fault f(fault, data, 0);
        const QHash<QString, QByteArray> before = filesBelow(data);
        copyFolder(data, reference);
        if (fault.startsWith(QLatin1String("folder in place of:")))
            QDir().mkpath(QDir(reference).filePath(fault.section(QLatin1Char(':'), 1)));
        schemeAction(reference, action);
        const QHash<QString, QByteArray> whole = filesBelow(reference);

        bool ok = true;
        QCOMPARE(f.during([&] { return schemeAction(data, action, &ok); }), messages);
        QCOMPARE(ok, fault.startsWith(QLatin1String("folder in place of:")));
        f.undo();
        verifyOldOrNew(before, filesBelow(data), whole);
    }
    bool ok = false;
    QCOMPARE(schemeAction(data, action, &ok), messagesWithoutFault);
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TestWriteFaults)
#include "tst_write_faults.moc"
