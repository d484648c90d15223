#include "file_io.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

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

namespace {

bool isNameCharacter(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() != 0x7f && !QStringLiteral("<>:\"/\\|?*~").contains(c);
}

} // namespace

QString plainNamePart(const QString &text)
{
    if (!text.isEmpty() && !text.startsWith(QLatin1Char('.')) &&
        std::all_of(text.cbegin(), text.cend(), isNameCharacter))
        return text;
    QString kept;
    for (QChar c : text)
        kept += isNameCharacter(c) && c != QLatin1Char('.') ? c : QLatin1Char('_');
    const QByteArray hash =
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return kept.left(60) + QLatin1Char('~') + QString::fromLatin1(hash);
}

} // namespace FileIo
