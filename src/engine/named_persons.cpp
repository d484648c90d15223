/*
 * Builds the named-person list from a text file whose first trimmed line is the allowance and
 * whose later lines are names. Names are deduplicated by their formatted form, and the first
 * spelling of each is kept, in file order, for reporting listed names that a run never saw.
 */
#include "named_persons.h"

#include "file_io.h"
#include "text_decoding.h"

#include <QFileInfo>

NamedPersons::NamedPersons(int allowance, const QStringList &names)
    : m_allowance(allowance)
{
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        const QString formatted = formatPersonName(name);
        // Duplicates are judged on the formatted form, so two spellings that format alike keep
        // only the first, and m_written stays one entry per member of m_names.
        if (!m_names.contains(formatted)) {
            m_names.insert(formatted);
            m_written.append(name);
        }
    }
}

NamedPersons NamedPersons::load(const QString &path, bool *ok)
{
    if (ok)
        *ok = true;
    if (!QFileInfo::exists(path))
        return NamedPersons();
    const std::optional<QByteArray> bytes = FileIo::readAll(path);
    QStringList lines = TextDecoding::decode(bytes.value_or(QByteArray())).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    bool numeric = false;
    const int allowance = lines.isEmpty() ? 0 : lines.first().toInt(&numeric);
    // A failed read leaves bytes empty, so the decoded text is one empty line whose toInt fails;
    // the same test also rejects a non-numeric first line and a negative allowance.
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

QStringList NamedPersons::namesMissingFrom(const QSet<QString> &formattedNames) const
{
    QStringList missing;
    for (const QString &name : m_written) {
        if (!formattedNames.contains(formatPersonName(name)))
            missing.append(name);
    }
    return missing;
}
