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
        if (QFileInfo(own).isWritable() && !isSharedProgramFolder(own))
            folder = own;
        else
            folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    }
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

bool isSharedProgramFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
    return false;
#else
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const char *shared :
         {"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin"}) {
        if (path == QLatin1String(shared))
            return true;
    }
    return false;
#endif
}

} // namespace DataFolder
