#include "summary_grid.h"

#include "summary_table.h"
#include "summary_table_model.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The header rows and the person rows are two views over one model; only the
// person rows scroll vertically, both scroll together sideways.
void setUpView(QTableView *view)
{
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setWordWrap(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// The cell editor writes in the cell's own font, which the zoom sets, not in
// the window's (far smaller at the usual zoom on Windows).
class CellEditorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (const QVariant font = index.data(Qt::FontRole); editor && font.isValid())
            editor->setFont(font.value<QFont>());
        return editor;
    }
};

} // namespace

SummaryGrid::SummaryGrid(QWidget *parent)
    : QWidget(parent)
    , m_model(new SummaryTableModel(this))
    , m_header(new QTableView(this))
    , m_body(new QTableView(this))
{
    m_header->setObjectName(QStringLiteral("汇总表表头"));
    m_body->setObjectName(QStringLiteral("汇总表"));
    // The header view has a model of its own holding rows 1 and 2 only: the
    // person rows, however many, never pass through it.
    m_header->setModel(new SummaryHeaderModel(m_model, this));
    m_body->setModel(m_model);
    setUpView(m_header);
    setUpView(m_body);

    m_header->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_header->setFocusPolicy(Qt::NoFocus);
    m_header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An idle scroll bar beside the header rows keeps both viewports equally
    // wide, so the columns stay in line when scrolled to the far right.
    m_header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_header->setSpan(0, 0, 1, SummaryTable::SummaryColumns);
    m_body->setRowHidden(0, true);
    m_body->setRowHidden(1, true);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->setItemDelegate(new CellEditorDelegate(m_body));

    connect(m_body->horizontalScrollBar(), &QScrollBar::valueChanged, m_header->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(m_body->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    Q_EMIT currentCellChanged(current.row() + 1, current.column() + 1);
            });
    for (QTableView *view : {m_header, m_body}) {
        view->viewport()->installEventFilter(this);
        view->viewport()->setMouseTracking(true);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &position) {
            Q_EMIT contextMenuRequested(view->viewport()->mapToGlobal(position));
        });
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body, 1);

    applyLayout();
}

int SummaryGrid::columnWidthUnits(int column)
{
    switch (column) {
    case 2:
    case 13:
    case 15:
    case 16:
        return 220;
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 14:
        return 130;
    case 17:
        return 1100;
    default:
        return 180;
    }
}

int SummaryGrid::rowHeightUnits(int row)
{
    return row == 1 ? 160 : 130;
}

int SummaryGrid::pixels(int units) const
{
    // Tenths of a millimetre on this screen.
    const qreal dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    return qMax(1, qRound(units * dpi / 254.0 * m_zoom / 100.0));
}

void SummaryGrid::setZoom(int zoom)
{
    const int bounded = qBound(MinimumZoom, zoom, MaximumZoom);
    if (bounded == m_zoom)
        return;
    m_zoom = bounded;
    applyLayout();
    Q_EMIT zoomChanged(m_zoom);
}

void SummaryGrid::applyLayout()
{
    for (int c = 1; c <= SummaryTable::ColumnCount; ++c) {
        m_header->setColumnWidth(c - 1, pixels(columnWidthUnits(c)));
        m_body->setColumnWidth(c - 1, pixels(columnWidthUnits(c)));
    }
    m_header->setRowHeight(0, pixels(rowHeightUnits(1)));
    m_header->setRowHeight(1, pixels(rowHeightUnits(2)));
    m_body->verticalHeader()->setDefaultSectionSize(pixels(rowHeightUnits(3)));
    m_header->setFixedHeight(m_header->rowHeight(0) + m_header->rowHeight(1) + 2 * m_header->frameWidth());
    // A text size is the height of the character cell; the glyphs take about
    // 85 % of it.
    m_model->setFontPixelSizes(qRound(pixels(CellTextUnits) * 0.85), qRound(pixels(TitleTextUnits) * 0.85));
}

bool SummaryGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body->viewport() || watched == m_header->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            Q_EMIT wheelTurned();
            if (wheel->modifiers() & Qt::ControlModifier) {
                // One notch (120 eighths of a degree) is ten zoom points.
                const int distance = wheel->angleDelta().y() / 12;
                if (distance != 0)
                    setZoom(m_zoom + distance);
                return true;
            }
        } else if (event->type() == QEvent::MouseMove) {
            Q_EMIT mouseMoved(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}
