// Reads the attendance log a fingerprint or face terminal writes to a USB
// stick (1_attlog.dat, <serial>_attlog.dat): no titles, one punch per line,
// "PIN<TAB>YYYY-MM-DD HH:MM[:SS]<TAB>device<TAB>status<TAB>verify<TAB>workcode".
// Each line is read once into a punch (the number, the date and the second
// of the day), or kept as an unreadable line. The log is no table: its
// punches are lines(), and the terminal knows no names (a roster gives them).
#pragma once

#include "sheet_source.h"

#include <QString>
#include <QStringView>

#include <vector>

class AttlogSource : public SheetSource
{
public:
    bool open(QByteArray fileData) override;
    int usedRowCount() const override { return int(m_lines.size()); }
    // No rows: a reader that takes any file as rows finds no titles here.
    bool readRow(SheetRow &) override { return false; }
    bool damaged() const override { return false; }

    // Whether the first lines of a file's decoded start are punches of that form.
    static bool looksLikeAttlog(QStringView head);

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

    // One line: a punch, or dateNumber 0.
    static Line readLine(QStringView line);

private:
    std::vector<Line> m_lines;
};
