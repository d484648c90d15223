/*
 * Adapts a SummaryTable to Qt's item model, mapping the view's 0-based indexes to the table's
 * 1-based rows and columns. Text comes straight from the table, while fonts, alignment, tooltips
 * and editability are decided here from the state set by setEditable, setFontPixelSizes and
 * setToolTipSource. An edit is never written to the table: setData emits editRequested and then
 * signals the cell again, so the view rereads whatever the handler left there. SummaryHeaderModel
 * wraps a SummaryTableModel and shows at most its first two rows, following its resets and passing
 * on only the changes that fall within those rows.
 */
#include "summary_table_model.h"

#include "summary_table.h"

#include <QFont>

SummaryTableModel::SummaryTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void SummaryTableModel::setTable(SummaryTable *table)
{
    // A reset is used rather than a change signal because the new table may have a different row
    // count.
    beginResetModel();
    m_table = table;
    endResetModel();
}

void SummaryTableModel::setEditable(int lastRow, bool runFinished, bool runActive)
{
    m_editableLastRow = lastRow;
    m_runFinished = runFinished;
    m_runActive = runActive;
}

void SummaryTableModel::setFontPixelSizes(int cellSize, int titleSize)
{
    // Sizes below 1 are raised to 1, so every font this model returns has a positive pixel size.
    m_cellPixelSize = qMax(1, cellSize);
    m_titlePixelSize = qMax(1, titleSize);
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
}

void SummaryTableModel::refresh()
{
    // An empty begin/end pair makes views reread everything, including the row count from the
    // table.
    beginResetModel();
    endResetModel();
}

void SummaryTableModel::refreshCell(int row, int column)
{
    // Converts to the model's 0-based index; for example, refreshCell(3, 1) signals index (2, 0).
    // With no role list given, every role of the cell is reread.
    const QModelIndex cell = index(row - 1, column - 1);
    Q_EMIT dataChanged(cell, cell);
}

int SummaryTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Without a table, the grid still shows MinimumRowCount empty rows.
    return m_table ? m_table->rowCount() : int(SummaryTable::MinimumRowCount);
}

int SummaryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SummaryTable::ColumnCount;
}

QVariant SummaryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Model row 0 is table row 1, the title row.
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_table ? m_table->text(row, column) : QString();
    case Qt::ToolTipRole: {
        // The notes column rarely fits its cell.
        const QString text = m_table ? m_table->text(row, column) : QString();
        // In person rows, the notes column's own text is its tooltip and takes precedence over the
        // tooltip source. Other cells ask the source only for rows up to lastPersonRow, and only
        // when both a source and a table exist. An empty answer becomes an invalid QVariant, so no
        // tooltip is shown.
        if (column == SummaryTable::SummaryColumns && row >= SummaryTable::FirstPersonRow && !text.isEmpty())
            return text;
        const QString tip = m_toolTips && m_table && row <= m_table->lastPersonRow() ? m_toolTips(row, column)
                                                                                   : QString();
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::TextAlignmentRole:
        // Columns 17 and 18 of person rows are left-aligned; every other cell, including the title
        // and header rows, is centred.
        if (row >= SummaryTable::FirstPersonRow && (column == 17 || column == 18))
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont font;
        // Row 1 is the title and uses the larger size; rows 1 and 2 are bold.
        font.setPixelSize(row == 1 ? m_titlePixelSize : m_cellPixelSize);
        font.setBold(row <= 2);
        return font;
    }
    default:
        return {};
    }
}

bool SummaryTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Returns true for any EditRole value, whether or not the handler keeps the text; the refresh
    // makes the view show what the cell now holds.
    Q_EMIT editRequested(index.row() + 1, index.column() + 1, value.toString());
    refreshCell(index.row() + 1, index.column() + 1);
    return true;
}

Qt::ItemFlags SummaryTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    // Count cells are person rows up to m_editableLastRow in columns 3 to 14. While a run is
    // active, the flag is set on every cell regardless of this test.
    const bool countCell = row >= SummaryTable::FirstPersonRow && row <= m_editableLastRow && column >= 3
                           && column <= 14;
    if (m_runActive || (m_runFinished && countCell))
        f |= Qt::ItemIsEditable;
    return f;
}

SummaryHeaderModel::SummaryHeaderModel(SummaryTableModel *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    // Resets are forwarded as a begin/end pair, so the header view resets in step with the source.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // Clips the changed range to the header rows. A source change of 0-based rows 0 to
                // 499 becomes rows 0 to 1, and a change starting at row 2 or later is dropped.
                const int last = qMin(bottomRight.row(), rowCount() - 1);
                if (topLeft.row() <= last)
                    Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()),
                                       index(last, bottomRight.column()), roles);
            });
}

int SummaryHeaderModel::rowCount(const QModelIndex &parent) const
{
    // At most two rows, and fewer if the source has fewer.
    return parent.isValid() ? 0 : qMin(HeaderRows, m_source->rowCount());
}

int SummaryHeaderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source->columnCount();
}

QVariant SummaryHeaderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The same row and column are read from the source, because the header rows are the source's
    // first rows.
    return m_source->data(m_source->index(index.row(), index.column()), role);
}
