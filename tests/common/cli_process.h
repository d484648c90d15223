// Runs the built pelvanti-cli (PELVANTI_CLI, set per test target) as a
// separate process and hands back what it printed, as a clerk's script sees it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

struct CliResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliResult runCli(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral(PELVANTI_CLI), arguments);
    if (!process.waitForFinished(120000))
        return {};
    const auto text = [](QByteArray bytes) {
#ifdef Q_OS_WIN
        // The console's line ends, as a script on Windows reads them.
        bytes.replace("\r\n", "\n");
#endif
        return QString::fromUtf8(bytes);
    };
    return {process.exitCode(), text(process.readAllStandardOutput()), text(process.readAllStandardError())};
}
