#include "file_io.h"

#include "gbk_text.h"

#include <QFile>
#include <QSaveFile>

namespace FileIo {

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The explicit flush matters: commit() flushes the buffered tail itself
    // but does not notice when that fails (a full disk), and would then put
    // the cut-off file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString readText(const QString &path)
{
    return Gbk::decode(readAll(path).value_or(QByteArray()));
}

bool writeText(const QString &path, const QString &text)
{
    return writeAtomically(path, Gbk::encode(text));
}

} // namespace FileIo
