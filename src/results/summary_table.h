// The per-person summary of a run as a table of texts: row 1 the title, row 2
// the headers, one row per person from row 3, 50 columns of which the first
// 17 carry the summary. The table shows at least 500 rows and grows with the
// persons, up to 20,000 of them. The grid view shows it, the statistics file
// stores it, the command-line tool prints it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SummaryTable
{
public:
    // The rows a table shows however few persons it holds.
    static constexpr int MinimumRowCount = 500;
    static constexpr int ColumnCount = 50;
    static constexpr int FirstPersonRow = 3;
    static constexpr int SummaryColumns = 17;
    // The most persons one run may hold, and the rows they take.
    static constexpr int MaxPersons = 20000;
    static constexpr int MaxRowCount = FirstPersonRow - 1 + MaxPersons;

    SummaryTable();

    // Empty table with the title and the header row.
    void reset();

    // Rows and columns are 1-based; cells outside the table read as empty,
    // and writes beyond MaxRowCount or ColumnCount are ignored.
    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);

    // The rows shown: at least MinimumRowCount, and every row that holds a
    // text or a person.
    int rowCount() const;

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
    // Only rows that were written to are held, each as long as its last
    // written column.
    QList<QList<QString>> m_rows;
    int m_lastPersonRow = 2;
    int m_framedRows = 0;
};
