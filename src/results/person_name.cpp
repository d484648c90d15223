/*
 * Splits names of at most 4 GBK bytes around two spaces; longer names pass unchanged.
 */
#include "person_name.h"

#include "gbk_text.h"

#include <QStringBuilder>

QString formatPersonName(const QString &name)
{
    if (Gbk::byteLength(name) > 4)
        return name;
    return Gbk::leftBytes(name, 2) % QStringLiteral("  ") % Gbk::rightBytes(name, 2);
}
