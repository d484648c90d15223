/*
 * Adds the hidden attribute to a path and keeps its other attributes.
 */
#include "file_attributes.h"

#include <QDir>

#include <windows.h>

namespace FileAttributes {

void setHidden(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    // A path whose attributes cannot be read is left alone, and a failed set is not reported.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(native.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

} // namespace FileAttributes
