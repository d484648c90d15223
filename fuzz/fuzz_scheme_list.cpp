// The scheme list "fasz.dll" with the files it names, and the zoom file
// "rjsz.dll": a settings load from a data folder filled by the input, then
// the scheme commands on top of what was loaded.
//
// The input is a list of files (see fuzz_support.h); names holding a path
// separator or starting with "." are dropped. Besides not crashing, nothing
// may be written outside the data folder.
#include "fuzz_targets.h"
#include "attendance_settings.h"
#include "fuzz_support.h"
#include "scheme_store.h"
#include "silent_feedback.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Created once per process and removed at its end; kept on the heap so that
// it outlives every static the end-of-process cleanup could meet.
const QString *g_workFolder = nullptr;

QString workFolder()
{
    if (!g_workFolder) {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        g_workFolder = new QString(QStringLiteral("%1/pelvanti-fuzz-schemes-%2").arg(base).arg(getpid()));
        QDir(*g_workFolder).removeRecursively();
        QDir().mkpath(*g_workFolder + QStringLiteral("/data"));
        std::atexit([] { QDir(*g_workFolder).removeRecursively(); });
    }
    return *g_workFolder;
}

} // namespace

int FuzzTargets::schemeList(const uint8_t *data, size_t size)
{
    const QString work = workFolder();
    const QString folder = work + QStringLiteral("/data");
    QDir dataDir(folder);
    for (const QString &name : dataDir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        QFile::remove(dataDir.filePath(name)) || QDir(dataDir.filePath(name)).removeRecursively();

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const Fuzz::Part &part : Fuzz::splitParts(input)) {
        const QString name = QString::fromUtf8(part.name);
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
            name.contains(QChar(0)))
            continue;
        QFile file(dataDir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(part.content);
    }

    SilentFeedback feedback;
    const QDate today(2026, 11, 15);
    {
        AttendanceSettings settings;
        SchemeStore store(folder, feedback);
        const SchemeLoad load = store.load(settings, today);
        const int count = int(load.schemeNames.size());
        store.pick(count > 1 ? 1 : 0, settings, today);
        store.save(QStringLiteral("冬季"), settings, 120, today);
        store.add(QStringLiteral("夏季"), settings, 100, today);
        store.remove(0, settings, 100, today);
        store.setHighlightedIndex(-1);
        store.load(settings, today);
    }

    const QStringList outside = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (outside != QStringList{QStringLiteral("data")}) {
        std::fprintf(stderr, "written outside the data folder: %s\n", qUtf8Printable(outside.join(u' ')));
        std::abort();
    }
    return 0;
}

#ifndef PELVANTI_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzTargets::schemeList(data, size);
}
#endif
