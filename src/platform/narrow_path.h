// Paths for the C libraries that open files by a char name (libxlsxwriter
// writes through fopen()): the bytes such a library passes to the system and
// a side file to write before taking the real name. On Windows those bytes are
// in the ANSI code page (UTF-8 where the manifest makes it so), so a name it
// cannot spell is written under an ASCII side name and renamed with the wide
// functions afterwards.
#pragma once

#include <QByteArray>
#include <QString>

namespace NarrowPath {

// The side file to write before renaming it to `path`: beside it, named
// `path` + ".part" where the platform passes names as they are; on Windows
// an ASCII name, so only the folder's name has to be spelt.
QString sideFile(const QString &path);

// `path` as fopen() takes it here; empty when it has no such form (on Windows,
// a folder neither the code page nor its short name can spell).
QByteArray encode(const QString &path);

// `path` as libzip's zip_open() takes it: UTF-8 on Windows (libzip converts
// it to the wide form itself), the local encoding elsewhere.
QByteArray zipName(const QString &path);

} // namespace NarrowPath
