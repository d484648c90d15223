/*
 * Keeps the summary as a sparse grid of texts: only rows that were written to are held, each as
 * long as its last written column, and any cell outside them reads as an empty string. The
 * constructor and reset() put the title in cell (1, 1) and the headers in row 2. rowCount()
 * combines the held rows, the minimum and the last person row.
 */
#include "summary_table.h"

SummaryTable::SummaryTable()
{
    reset();
}

void SummaryTable::reset()
{
    m_rows.clear();
    // Row 2 is the header row, so a last person row of 2 means the table holds no person yet.
    m_lastPersonRow = 2;
    m_framedRows = 0;
    setText(1, 1, title());
    for (int c = 0; c < headers().size(); ++c)
        setText(2, c + 1, headers().at(c));
}

QString SummaryTable::text(int row, int column) const
{
    if (row < 1 || row > m_rows.size() || column < 1)
        return QString();
    const QList<QString> &cells = m_rows.at(row - 1);
    // A column past the end of a held row reads as empty, just like a row that was never written.
    return column <= cells.size() ? cells.at(column - 1) : QString();
}

void SummaryTable::setText(int row, int column, const QString &text)
{
    if (row < 1 || row > MaxRowCount || column < 1 || column > ColumnCount)
        return;
    if (row > m_rows.size()) {
        // An empty text in a row never written reads the same without it.
        if (text.isEmpty())
            return;
        // Growing the list to `row` also adds empty rows for any gap below it; those rows read as
        // empty everywhere.
        m_rows.resize(row);
    }
    QList<QString> &cells = m_rows[row - 1];
    if (column > cells.size()) {
        if (text.isEmpty())
            return;
        // Room for the summary columns at once: a person row fills them all.
        cells.resize(qMax(column, int(SummaryColumns)));
    }
    cells[column - 1] = text;
}

int SummaryTable::rowCount() const
{
    // The held rows can never exceed MaxRowCount, because setText() ignores such writes. After
    // reset() with no persons this gives 500; with the last person in row 1200 it gives 1200; a
    // last person row past 20002 is capped at 20002.
    return qMax(qMax(int(MinimumRowCount), int(m_rows.size())), qMin(m_lastPersonRow, int(MaxRowCount)));
}

QStringList SummaryTable::personRow(int row) const
{
    QStringList out;
    for (int c = 1; c <= SummaryColumns; ++c)
        out.append(text(row, c));
    return out;
}

QString SummaryTable::title()
{
    return QStringLiteral("Pelvanti汇总表");
}

const QStringList &SummaryTable::headers()
{
    static const QStringList list = {
        QStringLiteral("姓  名"), QStringLiteral("部  门"),   QStringLiteral("早班"),     QStringLiteral("中班"),
        QStringLiteral("晚班"),   QStringLiteral("节日"),     QStringLiteral("深夜班"),   QStringLiteral("通宵班"),
        QStringLiteral("周末"),   QStringLiteral("迟到"),     QStringLiteral("早退"),     QStringLiteral("未签到"),
        QStringLiteral("半天旷工"), QStringLiteral("白班"),   QStringLiteral("白班时长"), QStringLiteral("加班时长"),
        QStringLiteral("签到备注"),
    };
    return list;
}
