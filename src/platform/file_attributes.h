// File-system attributes that only some platforms have.
#pragma once

#include <QString>

namespace FileAttributes {

// Marks a folder hidden in the file manager where the platform keeps that as
// an attribute; elsewhere (a leading dot is a naming rule there) does nothing.
void setHidden(const QString &path);

} // namespace FileAttributes
