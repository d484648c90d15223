#include "summary_table.h"

SummaryTable::SummaryTable()
{
    reset();
}

void SummaryTable::reset()
{
    m_cells = QList<QString>(RowCount * ColumnCount);
    m_lastPersonRow = 2;
    m_framedRows = 0;
    setText(1, 1, title());
    for (int c = 0; c < headers().size(); ++c)
        setText(2, c + 1, headers().at(c));
}

QString SummaryTable::text(int row, int column) const
{
    if (row < 1 || row > RowCount || column < 1 || column > ColumnCount)
        return QString();
    return m_cells.at((row - 1) * ColumnCount + column - 1);
}

void SummaryTable::setText(int row, int column, const QString &text)
{
    if (row < 1 || row > RowCount || column < 1 || column > ColumnCount)
        return;
    m_cells[(row - 1) * ColumnCount + column - 1] = text;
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
