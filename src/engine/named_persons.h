// The named-person list: persons whose check-in windows are widened by one
// shared allowance in minutes and whose workdays without rows count as day
// shifts. A text file: first line the allowance, then one name per line; read
// as UTF-8 when it is valid UTF-8 (byte-order mark or not), else as GB18030.
#pragma once

#include "person_name.h"

#include <QSet>
#include <QString>
#include <QStringList>

class NamedPersons
{
public:
    NamedPersons() = default;
    NamedPersons(int allowance, const QStringList &names);

    // A missing file gives the empty list; `ok` is false only when the file
    // exists but cannot be read or its first line is not a whole number.
    static NamedPersons load(const QString &path, bool *ok = nullptr);
    static QString defaultFileName() { return QStringLiteral("named_persons.txt"); }

    // The allowance of a person (name formatted as the run formats it), 0 when not listed.
    int allowanceFor(const QString &formattedName) const;
    bool contains(const QString &formattedName) const { return m_names.contains(formattedName); }
    bool isEmpty() const { return m_names.isEmpty() || m_allowance == 0; }
    int allowance() const { return m_allowance; }

    // The listed names, as written in the list and in its order, whose
    // formatted form is not among `formattedNames`.
    QStringList namesMissingFrom(const QSet<QString> &formattedNames) const;

private:
    int m_allowance = 0;
    QSet<QString> m_names; // formatted
    QStringList m_written; // as written, one per formatted name
};
