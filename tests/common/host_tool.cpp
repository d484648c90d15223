#include "host_tool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace HostTool {

namespace {

#ifdef Q_OS_WIN
// Wine's own conversion of a Windows path to the Unix one, null elsewhere.
using UnixFileName = char *(CDECL *)(const wchar_t *);

UnixFileName wineUnixFileName()
{
    static const auto function = reinterpret_cast<UnixFileName>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    return function;
}

// A host path as Windows programs reach it: through Wine's drive for the
// root.
QString throughRootDrive(const QString &unixPath)
{
    return QStringLiteral("Z:") + unixPath;
}

// Quotes `text` for the POSIX shell.
QByteArray shellQuoted(const QString &text)
{
    QByteArray quoted = text.toUtf8();
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}
#endif

} // namespace

QString find(const QString &name)
{
#ifdef Q_OS_WIN
    if (!wineUnixFileName())
        return QString();
    for (const char *folder : {"/usr/local/bin/", "/usr/bin/", "/bin/"}) {
        const QString candidate = QString::fromLatin1(folder) + name;
        if (QFile::exists(throughRootDrive(candidate)))
            return candidate;
    }
    return QString();
#else
    return QStandardPaths::findExecutable(name);
#endif
}

QString hostPath(const QString &path)
{
#ifdef Q_OS_WIN
    const UnixFileName convert = wineUnixFileName();
    if (!convert)
        return path;
    const std::wstring native = QDir::toNativeSeparators(QDir(path).absolutePath()).toStdWString();
    char *unixName = convert(native.c_str());
    if (!unixName)
        return path;
    const QString converted = QString::fromUtf8(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    return converted;
#else
    return path;
#endif
}

Result run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    Result result;
#ifdef Q_OS_WIN
    if (!wineUnixFileName())
        return result;
    QTemporaryDir work;
    if (!work.isValid())
        return result;
    const QString folder = hostPath(work.path());
    // The shell gets the test's output and more of Wine's descriptors; it
    // closes them first, or whatever outlives it (a spreadsheet program's
    // helper) would hold the test's output open after the test. The exit
    // code is written under another name and renamed, so that it is read only
    // once whole.
    QByteArray script = "for fd in /proc/$$/fd/*; do fd=${fd##*/}; ((fd > 2)) && eval \"exec $fd>&-\"; done "
                        "2>/dev/null\n"
                        "exec </dev/null >/dev/null 2>&1\n"
                        "PATH=/usr/local/bin:/usr/bin:/bin; export PATH\n"
                        "HOME=" +
                        shellQuoted(folder) +
                        "; export HOME\n"
                        "cd " +
                        shellQuoted(folder) +
                        " || exit 1\n"
                        "timeout " +
                        QByteArray::number(qMax(1, timeoutMs / 1000)) + ' ' + shellQuoted(program);
    for (const QString &argument : arguments)
        script += ' ' + shellQuoted(argument);
    script += " >out 2>err\necho $? >code.part && mv code.part code\n";
    QFile file(work.filePath(QStringLiteral("run.sh")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return result;
    file.close();
    if (!QProcess::startDetached(throughRootDrive(QStringLiteral("/bin/bash")),
                                 {folder + QStringLiteral("/run.sh")}))
        return result;
    const QString code = work.filePath(QStringLiteral("code"));
    // A little longer than the shell's own limit, which ends the program.
    QDeadlineTimer deadline(timeoutMs + 10000);
    while (!QFile::exists(code)) {
        if (deadline.hasExpired())
            return result;
        QThread::msleep(50);
    }
    const auto read = [&](const QString &name) {
        QFile part(work.filePath(name));
        return part.open(QIODevice::ReadOnly) ? part.readAll() : QByteArray();
    };
    bool ok = false;
    result.exitCode = read(QStringLiteral("code")).trimmed().toInt(&ok);
    result.finished = ok && result.exitCode != 124; // 124: the limit ended it
    result.out = read(QStringLiteral("out"));
    result.err = read(QStringLiteral("err"));
#else
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
#endif
    return result;
}

} // namespace HostTool
