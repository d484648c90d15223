// Reads the attendance log a fingerprint or face terminal writes to a USB
// stick (1_attlog.dat, <serial>_attlog.dat): no titles, one punch per line,
// "PIN<TAB>YYYY-MM-DD HH:MM[:SS]<TAB>device<TAB>status<TAB>verify<TAB>workcode".
// Each line is read once into a punch (the number, the date and the second
// of the day), or kept as an unreadable line. The terminal knows no names;
// a roster gives each number its name and department. The sheet face hands
// the punches out under the titles 工号, 姓名, 部门, 日期时间.
#pragma once

#include "table_rows_source.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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
    bool readRow(SheetRow &row) override;
    int usedRowCount() const override { return int(m_lines.size()) + 1; }

    // Whether the first lines of the bytes are punches of that form.
    static bool looksLikeAttlog(const QByteArray &data);
    // A number the roster does not know keeps its number as its name.
    static RosterEntry lookUp(const Roster &roster, const QString &number);
    // The roster's entry of a number; nothing when it has none.
    static std::optional<RosterEntry> find(const Roster &roster, const QString &number);
    // A number as a terminal compares it: 42 and 00042 are one person.
    static QString bareNumber(const QString &number);

    // One line of the log.
    struct Line
    {
        int line = 0; // 1-based
        QString number;
        int dateNumber = 0;  // YYYYMMDD; 0 when the line is no punch
        int second = 0;      // of the day
        QString text;        // the line, for a line that is no punch
        bool shaped = false; // starts with a number, a tab and a year: a line of the log, readable or not
    };
    // After open(): every line that is not blank, in file order.
    const std::vector<Line> &lines() const { return m_lines; }
    const Roster &roster() const { return m_roster; }

    // One line: a punch, or dateNumber 0.
    static Line readLine(QStringView line);

private:
    Roster m_roster;
    std::vector<Line> m_lines;
    bool m_rowsMade = false;
};
