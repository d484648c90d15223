// Whole-file reads and crash-safe whole-file writes for the program's own files.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace FileIo {

// Writes to a temporary file beside `path`, then renames it over `path`, so a
// crash leaves either the old or the new content, never half of one.
bool writeAtomically(const QString &path, const QByteArray &bytes);

// The whole file, or nothing when it cannot be read (missing included).
std::optional<QByteArray> readAll(const QString &path);

// A part of a file name taken from a sheet (a month's label): returned as it
// is when it is a plain name part; otherwise path separators, dots and the
// characters file systems refuse become "_" and a hash of the whole keeps
// such parts apart, so the name cannot point into another folder.
QString plainNamePart(const QString &text);

} // namespace FileIo
