/*
 * Picks the folder the program keeps its files in and creates it. resolve() calls
 * isSharedProgramFolder() so that a writable install folder is never taken for data; the check
 * differs per platform.
 */
#include "data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {

QString resolve(const QString &explicitFolder)
{
    QString folder = explicitFolder;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("PELVANTI_DATA_DIR");
    if (folder.isEmpty()) {
        const QString own = QCoreApplication::applicationDirPath();
        // Both tests are needed: a run with administrator rights can write into an installed
        // program folder, yet that folder must not become the data folder.
        if (QFileInfo(own).isWritable() && !isSharedProgramFolder(own))
            folder = own;
        else
            folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // The result of mkpath is not checked. The folder is returned as an absolute path even when it
    // was given as a relative one.
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

bool isSharedProgramFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    // The program folders of an installation (an administrator can write
    // there, a clerk cannot; neither keeps data there).
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const char *variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const QString shared = QDir::cleanPath(QDir::fromNativeSeparators(qEnvironmentVariable(variable)));
        // An unset variable gives an empty string and is skipped. The added slash keeps a folder
        // whose name only begins with the shared one from matching.
        if (!shared.isEmpty() && (path.compare(shared, Qt::CaseInsensitive) == 0 ||
                                  path.startsWith(shared + QLatin1Char('/'), Qt::CaseInsensitive)))
            return true;
    }
    return false;
#else
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Only these exact folders count; their subfolders do not.
    for (const char *shared :
         {"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin"}) {
        if (path == QLatin1String(shared))
            return true;
    }
    return false;
#endif
}

} // namespace DataFolder
