#include "named_persons.h"

#include "file_io.h"
#include "gbk_text.h"

#include <QFileInfo>

QString formatPersonName(const QString &name)
{
    if (Gbk::byteLength(name) > 4)
        return name;
    return Gbk::leftBytes(name, 2) + QStringLiteral("  ") + Gbk::rightBytes(name, 2);
}

NamedPersons::NamedPersons(int allowance, const QStringList &names)
    : m_allowance(allowance)
{
    for (const QString &name : names) {
        if (!name.isEmpty())
            m_names.insert(formatPersonName(name));
    }
}

NamedPersons NamedPersons::load(const QString &path, bool *ok)
{
    if (ok)
        *ok = true;
    if (!QFileInfo::exists(path))
        return NamedPersons();
    const std::optional<QByteArray> bytes = FileIo::readAll(path);
    QStringList lines = Gbk::decode(bytes.value_or(QByteArray())).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    bool numeric = false;
    const int allowance = lines.isEmpty() ? 0 : lines.first().toInt(&numeric);
    if (!bytes || !numeric || allowance < 0) {
        if (ok)
            *ok = false;
        return NamedPersons();
    }
    lines.removeFirst();
    return NamedPersons(allowance, lines);
}

int NamedPersons::allowanceFor(const QString &formattedName) const
{
    return m_names.contains(formattedName) ? m_allowance : 0;
}
