#include "narrow_path.h"

#include <QFile>

// Here names pass to the C library as the local encoding gives them.
namespace NarrowPath {

QString sideFile(const QString &path)
{
    return path + QStringLiteral(".part");
}

QByteArray encode(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray zipName(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace NarrowPath
