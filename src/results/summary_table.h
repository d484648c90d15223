// The per-person summary of a run as a table of texts: 500 rows by 50 columns,
// row 1 the title, row 2 the headers, persons from row 3. The grid view shows
// it, the statistics file stores it, the command-line tool prints it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SummaryTable
{
public:
    static constexpr int RowCount = 500;
    static constexpr int ColumnCount = 50;
    static constexpr int FirstPersonRow = 3;
    static constexpr int SummaryColumns = 17;
    static constexpr int MaxPersons = RowCount - FirstPersonRow + 1;

    SummaryTable();

    // Empty table with the title and the header row.
    void reset();

    // Rows and columns are 1-based; out-of-range cells read as empty and
    // ignore writes.
    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);

    // The last row that holds a person (2 when there is none).
    int lastPersonRow() const { return m_lastPersonRow; }
    void setLastPersonRow(int row) { m_lastPersonRow = row; }

    // Person rows with the same cell lines as the header row.
    int framedRows() const { return m_framedRows; }
    void setFramedRows(int rows) { m_framedRows = rows; }

    // The 17 texts of one person row.
    QStringList personRow(int row) const;

    static QString title();
    static const QStringList &headers();

private:
    QList<QString> m_cells;
    int m_lastPersonRow = 2;
    int m_framedRows = 0;
};
