// Runs a program of the machine the tests run on, such as the spreadsheet
// program or poppler's PDF tools, on files the tests wrote. On Linux that is
// a plain child process. The Windows build's tests run under Wine, where no
// such program exists as a Windows one: there the host's own program is run
// through Wine, which starts a Unix program but cannot wait for it, so a shell
// runs it and leaves its output and exit code in files that are waited for.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace HostTool {

// The program `name` of the host, empty when it has none.
QString find(const QString &name);

// `path` (a file or folder of ours) as the host's programs name it.
QString hostPath(const QString &path);

struct Result
{
    bool finished = false; // false: did not start, or ran out of time
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` (as `find` gives it) with `arguments`, which name files as
// `hostPath` gives them, for at most `timeoutMs`.
Result run(const QString &program, const QStringList &arguments, int timeoutMs = 240000);

} // namespace HostTool
