// The summary table as the grid sees it: the table's rows (500 or more) by 50
// columns of text with the title and header rows bold, the notes column
// left-aligned and the fonts of the current zoom. An edit is not applied
// here: it is handed on through editRequested(), whose handler decides what
// the cell keeps. SummaryHeaderModel shows the title and header rows alone,
// for the view that holds them in place.
#pragma once

#include <QAbstractTableModel>

#include <functional>

class SummaryTable;

class SummaryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SummaryTableModel(QObject *parent = nullptr);

    // The table shown; not owned. nullptr shows an empty table.
    void setTable(SummaryTable *table);
    SummaryTable *table() const { return m_table; }

    // Cells the user may open an editor on: rows 3 to `lastRow` of the count
    // columns once a run has finished, and every cell while one is running
    // (so the user is told why the edit cannot be taken).
    void setEditable(int lastRow, bool runFinished, bool runActive);

    void setFontPixelSizes(int cellSize, int titleSize);

    // Where the tooltips of cells other than the notes come from (1-based
    // row and column; an empty text shows none).
    void setToolTipSource(std::function<QString(int row, int column)> source) { m_toolTips = std::move(source); }

    // The table's text changed outside the model.
    void refresh();
    void refreshCell(int row, int column); // 1-based

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // 1-based row and column, the text the user typed.
    void editRequested(int row, int column, const QString &newText);

private:
    SummaryTable *m_table = nullptr;
    int m_editableLastRow = 2;
    bool m_runFinished = false;
    bool m_runActive = false;
    int m_cellPixelSize = 15;
    int m_titlePixelSize = 26;
    std::function<QString(int row, int column)> m_toolTips;
};

// The first two rows of a summary model, read-only; follows its resets and changes.
class SummaryHeaderModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int HeaderRows = 2;

    explicit SummaryHeaderModel(SummaryTableModel *source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    SummaryTableModel *m_source;
};
