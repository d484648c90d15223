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
        if (QFileInfo(own).isWritable())
            folder = own;
        else
            folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    }
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

} // namespace DataFolder
