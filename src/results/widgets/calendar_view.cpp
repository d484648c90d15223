/*
 * Shows a persons-by-days attendance grid. CalendarModel holds a CalendarContent and answers Qt's
 * item roles for it, working out the column shades and the widest marks text once in setContent.
 * CalendarView puts the model in a fixed-section QTableView between a title label and a colour
 * legend. Zoom drives all sizes: setZoom and setContent call applyLayout, which derives the font
 * and measured widths and passes the font to the model, then fitDaysToWidth turns them into column
 * width and row height. Viewport resizes rerun fitDaysToWidth, and the viewport's event filter
 * records press positions and turns Ctrl+wheel into zoom steps.
 */
#include "calendar_view.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Cell and header font size at zoom 100; applyLayout scales it by the zoom percent.
constexpr int kBaseFontPixels = 13;

// Turns a 0xRRGGBB value into an opaque colour by setting the alpha byte, so 0xFFFFFF becomes
// opaque white.
QColor rgb(unsigned colour)
{
    return QColor::fromRgb(QRgb(0xFF000000u | colour));
}

QString colourName(unsigned colour)
{
    // The name form used in the legend's style sheets, such as "#ffffff".
    return rgb(colour).name();
}

} // namespace

CalendarModel::CalendarModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void CalendarModel::setContent(const CalendarContent &content)
{
    // Shades are computed once per date here so that data() and headerData() only look them up;
    // the reset tells the view that every row and column may have changed.
    beginResetModel();
    m_content = content;
    m_shades.clear();
    for (const QString &date : m_content.dates)
        m_shades.append(AttendanceCalendar::dateShade(date, m_content.holidayList, m_content.weekendList));
    // Starts at 1 so that an empty calendar still gives applyLayout a usable width.
    m_widestMarks = 1;
    // The length in characters of the longest marks text over all persons and days; fitDaysToWidth
    // wraps cells by this count.
    for (const PersonCalendar &person : m_content.persons) {
        for (const CalendarDay &day : person.days)
            m_widestMarks = qMax(m_widestMarks, int(AttendanceCalendar::marks(day).size()));
    }
    endResetModel();
}

void CalendarModel::setFontPixelSize(int size)
{
    // An unchanged size emits nothing, so repeated applyLayout calls at the same zoom cause no
    // repaint.
    if (size == m_fontPixelSize)
        return;
    m_fontPixelSize = size;
    // dataChanged is skipped on an empty table, where index(0, 0) would be invalid.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
    // qMax keeps the last section at 0 when there are no columns or rows.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, 0, qMax(0, rowCount() - 1));
}

const PersonCalendar *CalendarModel::person(int row) const
{
    // Returns nullptr outside the rows, which day() and headerData() rely on.
    return row >= 0 && row < m_content.persons.size() ? &m_content.persons.at(row) : nullptr;
}

QString CalendarModel::date(int column) const
{
    // An empty string for a column outside the dates.
    return m_content.dates.value(column);
}

CalendarDay CalendarModel::day(int row, int column) const
{
    const PersonCalendar *p = person(row);
    if (!p)
        return CalendarDay();
    // A date missing from the person's days gives a default, empty CalendarDay.
    return p->days.value(date(column));
}

unsigned CalendarModel::shade(int column) const
{
    // Columns outside the dates count as unshaded white.
    return m_shades.value(column, 0xFFFFFF);
}

int CalendarModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: valid parents have no children.
    return parent.isValid() ? 0 : int(m_content.persons.size());
}

int CalendarModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_content.dates.size());
}

QVariant CalendarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The day's marks text, empty when the day has no entries.
        return AttendanceCalendar::marks(day(index.row(), index.column()));
    case Qt::BackgroundRole: {
        const CalendarDay d = day(index.row(), index.column());
        // An empty cell takes its column's weekend or holiday shade; a cell with entries takes the
        // colour AttendanceCalendar picks for the day instead.
        return rgb(d.isEmpty() ? shade(index.column()) : AttendanceCalendar::colour(d));
    }
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::ToolTipRole: {
        const CalendarDay d = day(index.row(), index.column());
        // One line per entry, so the tooltip lists all of the day's entries and is empty for a day
        // without any.
        QStringList lines;
        for (const CalendarEntry &entry : d.entries)
            lines.append(entry.text);
        return lines.join(QLatin1Char('\n'));
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole: {
        // A fresh font at the zoomed pixel size; setFontPixelSize signals FontRole so that the
        // view asks again.
        QFont font;
        font.setPixelSize(m_fontPixelSize);
        return font;
    }
    default:
        return QVariant();
    }
}

QVariant CalendarModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Answered before the orientation check, so both headers follow the zoom.
    if (role == Qt::FontRole) {
        QFont font;
        font.setPixelSize(m_fontPixelSize);
        return font;
    }
    if (orientation == Qt::Horizontal) {
        const QString d = date(section);
        switch (role) {
        case Qt::DisplayRole:
            // Two lines: the text from index 8 on (the day number, for a yyyy-MM-dd date) and the
            // weekday name; applyLayout makes the header three font sizes tall to hold them.
            return d.mid(8) + QLatin1Char('\n') + AttendanceCalendar::weekdayName(d);
        case Qt::ToolTipRole:
            return d;
        case Qt::BackgroundRole:
            return rgb(shade(section));
        case Qt::ForegroundRole:
            // Shaded columns get dark red header text and unshaded ones black.
            return shade(section) == 0xFFFFFF ? QColor(Qt::black) : QColor(0xB0, 0x30, 0x30);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            return QVariant();
        }
    }
    // Vertical header: one section per person, showing that row's name.
    const PersonCalendar *p = person(section);
    if (!p)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return p->name;
    case Qt::ToolTipRole:
        // The name followed by the department in full-width brackets.
        return p->name + QStringLiteral("（") + p->department + QStringLiteral("）");
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

CalendarView::CalendarView(QWidget *parent)
    : QWidget(parent)
    , m_model(new CalendarModel(this))
    , m_table(new QTableView(this))
    , m_legend(new QWidget(this))
    , m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("月历"));
    m_table->setObjectName(QStringLiteral("月历表"));
    m_legend->setObjectName(QStringLiteral("月历图例"));
    m_title->setObjectName(QStringLiteral("月历标题"));
    m_title->setAlignment(Qt::AlignCenter);

    // Read-only with single-cell selection; the Fixed resize modes let fitDaysToWidth size every
    // section through the default section size.
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The filter sits on the viewport, so it sees the presses, resizes and wheel turns over the
    // cells themselves.
    m_table->viewport()->installEventFilter(this);
    // clicked arrives after the press, so m_lastClick already holds this click's global position.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT dayClicked(index.row(), m_model->date(index.column()), m_lastClick);
    });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // The request gives viewport coordinates, which are mapped to the screen for the signal.
        Q_EMIT contextMenuRequested(m_table->viewport()->mapToGlobal(position));
    });

    auto *legendLayout = new QHBoxLayout(m_legend);
    legendLayout->setContentsMargins(8, 4, 8, 4);
    legendLayout->setSpacing(4);
    // Adds one coloured box showing the mark, followed by a text label; the layout reparents both
    // into the legend.
    const auto swatch = [legendLayout](const QString &mark, unsigned colour, const QString &meaning) {
        auto *box = new QLabel(mark);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(22, 20);
        box->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid #a0a0a0;").arg(colourName(colour)));
        legendLayout->addWidget(box);
        auto *text = new QLabel(meaning);
        text->setContentsMargins(0, 0, 8, 0);
        legendLayout->addWidget(text);
    };
    for (const CalendarMark &mark : AttendanceCalendar::legend())
        swatch(mark.mark, mark.colour, mark.meaning);
    // Weekend and holiday shades have no mark, so their boxes stay blank.
    swatch(QString(), AttendanceCalendar::weekendShade(), QStringLiteral("周末"));
    swatch(QString(), AttendanceCalendar::holidayShade(), QStringLiteral("节假日"));
    legendLayout->addStretch(1);
    // A narrow window cuts the legend off instead of growing to hold it.
    m_legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_legend);
    // Sizes the empty table once, so it is laid out before any content arrives.
    applyLayout();
}

void CalendarView::setContent(const CalendarContent &content)
{
    m_model->setContent(content);
    m_title->setText(content.title);
    // Relayout is needed because the widest marks and the names set the column and name widths.
    applyLayout();
}

void CalendarView::setZoom(int zoom)
{
    // Out-of-range values are clamped, so 600 becomes 500 and 0 becomes 10; zoomChanged fires only
    // when the clamped value differs from the current zoom.
    const int bounded = qBound(MinimumZoom, zoom, MaximumZoom);
    if (bounded == m_zoom)
        return;
    m_zoom = bounded;
    applyLayout();
    Q_EMIT zoomChanged(m_zoom);
}

void CalendarView::applyLayout()
{
    // Integer scaling with a floor of 4 pixels: zoom 150 gives 19, while zoom 10 gives 1 and so 4.
    const int font = qMax(4, kBaseFontPixels * m_zoom / 100);
    m_model->setFontPixelSize(font);
    QFont f;
    f.setPixelSize(font);
    const QFontMetrics metrics(f);
    m_fontPixels = font;
    // The advance of one CJK character is the width allowed for each mark.
    m_markWidth = metrics.horizontalAdvance(QStringLiteral("白"));
    // Room for the widest marks on one line plus one font size of padding, never less than two
    // marks wide; with font 13, mark width 13 and three marks this is 3 × 13 + 13 = 52.
    m_fullColumnWidth = qMax(2, m_model->widestMarks()) * m_markWidth + font;
    // Allows sections narrower than the header's usual minimum, which small zooms need.
    m_table->horizontalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setMinimumSectionSize(1);
    // Three font sizes tall, to hold the two-line day header.
    m_table->horizontalHeader()->setFixedHeight(qRound(font * 3.0));
    // The name column fits the longest name; measured here so thousands of
    // rows are not asked for their size hints.
    int nameWidth = metrics.horizontalAdvance(QStringLiteral("欧阳明月"));
    for (const PersonCalendar &person : m_model->content().persons)
        nameWidth = qMax(nameWidth, metrics.horizontalAdvance(person.name));
    // Fixed, so the name column keeps its width while the days scroll or shrink.
    m_table->verticalHeader()->setFixedWidth(nameWidth + font);
    QFont titleFont = f;
    titleFont.setPixelSize(qRound(font * 1.3));
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setFixedHeight(qRound(font * 2.4));
    // Runs last because it reads the font size and widths set above.
    fitDaysToWidth();
}

void CalendarView::fitDaysToWidth()
{
    const int days = m_model->columnCount();
    const int available = m_table->viewport()->width();
    const int padding = m_fontPixels;
    int width = m_fullColumnWidth;
    // Columns shrink to fit only at or below the default zoom. With the full width of 52 and 31
    // days in a 900-pixel viewport, 52 × 31 = 1612 ≥ 900, so width = max(13 + 6, 899 / 31) = 29.
    if (m_zoom <= DefaultZoom && days > 0 && width * days >= available) {
        // One mark a line at the least, and room for the day's number.
        width = qMax(qMax(m_markWidth, m_fontPixels) + padding / 2, (available - 1) / days);
    }
    // Marks per line in the chosen width, (29 - 6) / 13 = 1 in the example; the qMax guards keep
    // it at least 1 and avoid dividing by zero before anything is measured.
    const int perLine = qMax(1, (width - padding / 2) / qMax(1, m_markWidth));
    const int widest = qMax(1, m_model->widestMarks());
    // Lines needed for the widest day, rounded up: three marks at one per line need 3.
    const int lines = width >= m_fullColumnWidth ? 1 : (widest + perLine - 1) / perLine;
    m_table->horizontalHeader()->setDefaultSectionSize(width);
    // The first line is 1.9 font sizes tall and each further line adds 1.5, so 3 lines at font 13
    // give round(13 × 4.9) = 64.
    m_table->verticalHeader()->setDefaultSectionSize(qRound(m_fontPixels * (1.9 + 1.5 * (lines - 1))));
    // Word wrap is turned on only when a cell needs more than one line.
    m_table->setWordWrap(lines > 1);
}

bool CalendarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport()) {
        // A resize reruns only the width fit, not the font measuring done in applyLayout.
        if (event->type() == QEvent::Resize) {
            fitDaysToWidth();
        } else if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Emitted for every wheel turn, with or without Ctrl.
            Q_EMIT wheelTurned();
            if (wheel->modifiers() & Qt::ControlModifier) {
                // One notch (120 eighths of a degree) is ten zoom points, as in the grid.
                const int distance = wheel->angleDelta().y() / 12;
                if (distance != 0)
                    setZoom(m_zoom + distance);
                // The event is consumed even when the distance is 0, so the table does not scroll
                // while Ctrl is held.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            // Stored for dayClicked, which reads it once the click completes.
            m_lastClick = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        }
    }
    return QWidget::eventFilter(watched, event);
}
