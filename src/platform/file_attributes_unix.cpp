/*
 * Leaves the folder unchanged: hiding here is a naming rule, not an attribute.
 */
#include "file_attributes.h"

namespace FileAttributes {

void setHidden(const QString &path)
{
    Q_UNUSED(path)
}

} // namespace FileAttributes
