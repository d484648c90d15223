/*
 * Turns paths into the narrow forms that Windows C libraries pass to the system. It uses the ANSI
 * code page when every character fits, otherwise a short-named folder. It also gives an ASCII
 * side-file name and UTF-8 for libzip.
 */
#include "narrow_path.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <string>
#include <windows.h>

namespace NarrowPath {

QString sideFile(const QString &path)
{
    const QFileInfo info(path);
    // Named by the file name's hash, in hex padded with zeros to 16 digits, so the name is ASCII
    // and only the folder must be spelt.
    const QString name = QStringLiteral("~%1.part").arg(qHash(info.fileName()), 16, 16, QLatin1Char('0'));
    return QDir(info.path()).filePath(name);
}

namespace {

// `native` in the ANSI code page; empty when a character has no form there.
QByteArray toCodePage(const std::wstring &native)
{
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8)
        return QString::fromStdWString(native).toUtf8();
    BOOL lossy = FALSE;
    // A first call with no buffer asks for the size. WC_NO_BEST_FIT_CHARS makes unmappable
    // characters set lossy instead of becoming look-alikes.
    const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, native.c_str(), int(native.size()),
                                         nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, native.c_str(), int(native.size()), bytes.data(),
                        size, nullptr, &lossy);
    return lossy ? QByteArray() : bytes;
}

} // namespace

QByteArray encode(const QString &path)
{
    const QByteArray whole = toCodePage(QDir::toNativeSeparators(path).toStdWString());
    if (!whole.isEmpty() || path.isEmpty())
        return whole;
    // The folder by its short (8.3) name, which is ASCII where the volume
    // keeps such names.
    const QFileInfo info(path);
    const std::wstring folder = QDir::toNativeSeparators(info.absolutePath()).toStdWString();
    const DWORD size = GetShortPathNameW(folder.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring shortFolder(size, L'\0');
    const DWORD written = GetShortPathNameW(folder.c_str(), shortFolder.data(), size);
    // The size counts the terminator and written does not, so written at or above size means the
    // buffer fell short. The file name itself must still fit the code page.
    if (written == 0 || written >= size)
        return {};
    shortFolder.resize(written);
    return toCodePage(shortFolder + L'\\' + info.fileName().toStdWString());
}

QByteArray zipName(const QString &path)
{
    return path.toUtf8();
}

} // namespace NarrowPath
