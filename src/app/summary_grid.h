// The grid view's table: the summary table with its title and header rows
// held above the scrolling person rows, laid out in the grid's own units
// (tenths of a millimetre at the screen's resolution) times the zoom, which
// Ctrl and the mouse wheel change.
#pragma once

#include <QWidget>

class QTableView;
class SummaryTableModel;

class SummaryGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultZoom = 100;
    static constexpr int MinimumZoom = 10;
    static constexpr int MaximumZoom = 500;

    explicit SummaryGrid(QWidget *parent = nullptr);

    SummaryTableModel *model() const { return m_model; }
    // The scrolling person rows (rows 1 and 2 hidden) and the fixed title and header rows.
    QTableView *bodyView() const { return m_body; }
    QTableView *headerView() const { return m_header; }

    int zoom() const { return m_zoom; }
    void setZoom(int zoom);

    // Layout widths and heights in the grid's units, 1-based columns.
    static int columnWidthUnits(int column);
    static int rowHeightUnits(int row);
    static constexpr int CellTextUnits = 40;
    static constexpr int TitleTextUnits = 70;

    // Units to pixels at the current zoom.
    int pixels(int units) const;

Q_SIGNALS:
    void zoomChanged(int zoom);
    // The cursor cell (1-based); the person details follow it.
    void currentCellChanged(int row, int column);
    void mouseMoved(const QPoint &globalPosition);
    // Any turn of the wheel over the grid (the details pop-up hides then).
    void wheelTurned();
    void contextMenuRequested(const QPoint &globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout();

    SummaryTableModel *m_model;
    QTableView *m_header;
    QTableView *m_body;
    int m_zoom = DefaultZoom;
};
