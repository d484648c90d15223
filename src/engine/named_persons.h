// The named-person list: persons whose check-in windows are widened by one
// shared allowance in minutes and whose workdays without rows count as day
// shifts. Kept as a GB18030 text file: first line the allowance, then one
// name per line.
#pragma once

#include <QSet>
#include <QString>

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
    bool isEmpty() const { return m_names.isEmpty() || m_allowance == 0; }
    int allowance() const { return m_allowance; }

private:
    int m_allowance = 0;
    QSet<QString> m_names;
};

// The run's name formatting: names of up to 4 GBK bytes become their first
// character, two spaces and their last character ("张三" → "张  三").
QString formatPersonName(const QString &name);
