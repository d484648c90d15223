// Reads the attendance log a fingerprint or face terminal writes to a USB
// stick (1_attlog.dat, <serial>_attlog.dat): no titles, one punch per line,
// "PIN<TAB>YYYY-MM-DD HH:MM:SS<TAB>device<TAB>status<TAB>verify<TAB>workcode".
// The terminal knows no names; a roster gives each number its name and
// department. Handed out as a sheet with the titles 工号, 姓名, 部门, 日期时间.
#pragma once

#include "table_rows_source.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct RosterEntry
{
    QString name;
    QString department;
};
using Roster = QHash<QString, RosterEntry>; // by number as the roster writes it

class AttlogSource : public TableRowsSource
{
public:
    explicit AttlogSource(Roster roster = Roster())
        : m_roster(std::move(roster))
    {
    }

    bool open(QByteArray fileData) override;

    // Whether the first lines of the bytes are punches of that form.
    static bool looksLikeAttlog(const QByteArray &data);
    // A number the roster does not know keeps its number as its name.
    static RosterEntry lookUp(const Roster &roster, const QString &number);

private:
    Roster m_roster;
};
