#include "person_details_popup.h"

#include "remark_texts.h"
#include "summary_table.h"
#include "user_feedback.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSizeGrip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Grid columns 3 to 14 hold the counts of remark categories 1 to 12.
constexpr int kFirstCountColumn = 3;
constexpr int kDayShiftCategory = 12;
const QString kDayShiftNote = QStringLiteral("*白班不包含周末及通宵班*");
constexpr int kPhotoPartRole = Qt::UserRole;

constexpr int kWidth = 256;
constexpr int kHeight = 266;
// Small enough to shrink back to, large enough to keep the title, the text
// and a line of the list.
constexpr int kMinimumWidth = 160;
constexpr int kMinimumHeight = 140;
constexpr int kTitleHeight = 24;
constexpr int kTextColumnWidth = 170;
const QPoint kOffsetFromMouse(3, 46);

// The photo part as a tooltip: one "link@label" item a line.
QString photoToolTip(const QString &photoPart)
{
    QStringList items = photoPart.split(QLatin1Char('*'), Qt::SkipEmptyParts);
    return items.join(QLatin1Char('\n'));
}

} // namespace

QList<DetailEntry> splitDetailList(const QString &detailList)
{
    QList<DetailEntry> entries;
    const QStringList parts = detailList.split(QLatin1Char('#'));
    for (const QString &part : parts) {
        const qsizetype star = part.indexOf(QLatin1Char('*'));
        DetailEntry entry = star < 0 ? DetailEntry{part, QString()} : DetailEntry{part.left(star), part.mid(star)};
        if (!entry.text.isEmpty())
            entries.append(entry);
    }
    return entries;
}

bool buildPersonDetails(const SummaryTable &table, const RemarkTexts &remarks, int row, int column,
                        PersonDetails &details)
{
    const int category = column - kFirstCountColumn + 1;
    const int person = row - SummaryTable::FirstPersonRow + 1;
    if (category < 1 || category > kRemarkCategoryCount || person < 1
        || person > table.lastPersonRow() - SummaryTable::FirstPersonRow + 1)
        return false;

    const RemarkEntry &remark = remarks.entry(RemarkCategory(category), person);
    PersonDetails built;
    built.title = table.text(row, 1);
    if (category == kDayShiftCategory) {
        built.text = QStringLiteral("\r\n") + kDayShiftNote + QStringLiteral("\r\n\r\n") + remark.visible;
        built.entries.append({kDayShiftNote, QString()});
    } else {
        built.text = QStringLiteral("\r\n") + remark.visible;
    }
    built.entries += splitDetailList(remark.detail);
    details = built;
    return true;
}

PersonDetailsPopup::PersonDetailsPopup(UserFeedback &feedback, QWidget *parent)
    // A tool window of the window it belongs to stays above that window, and
    // only above it: every message and dialog of the program opens over it.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_feedback(feedback)
{
    setObjectName(QStringLiteral("personDetailsPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(230.0 / 255.0);
    // It opens at its usual size; the grip in its corner lets the user make
    // it larger, and the one pop-up of the session keeps that size.
    resize(kWidth, kHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setAlignment(Qt::AlignCenter);
    m_close = new QPushButton(QStringLiteral("×"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setFlat(true);
    m_close->setFixedSize(kTitleHeight, kTitleHeight);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    m_textArea = new QPlainTextEdit(this);
    m_textArea->setObjectName(QStringLiteral("textArea"));
    m_textArea->setReadOnly(true);
    m_textArea->setContextMenuPolicy(Qt::NoContextMenu);

    m_entries = new QTreeWidget(this);
    m_entries->setObjectName(QStringLiteral("entryList"));
    m_entries->setColumnCount(2);
    m_entries->setHeaderLabels({QStringLiteral("签到记录"), QStringLiteral("签到照片")});
    m_entries->setRootIsDecorated(false);
    // The entry column can be dragged wider (a double click on its divider
    // fits it to the longest entry); the list then scrolls sideways. The
    // photo column fills the rest, as wide as the pop-up is made.
    m_entries->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_entries->header()->setStretchLastSection(true);
    m_entries->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_entries->setColumnWidth(0, kTextColumnWidth);
    m_entries->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_entries, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { openPhotosOf(item); });

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(titleRow);
    layout->addWidget(m_textArea, 2);
    layout->addWidget(m_entries, 3);

    // In the bottom right corner, on a strip of its own below the list, so it
    // covers none of the list's scroll bars.
    m_grip = new QSizeGrip(this);
    m_grip->setObjectName(QStringLiteral("sizeGrip"));
    m_grip->resize(m_grip->sizeHint());
    layout->setContentsMargins(2, 0, 2, m_grip->height());
    placeGrip();

    // The pop-up never takes the keyboard from its window, so Escape there
    // closes it too, while it is shown.
    if (parent) {
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), parent->window(), this, &QWidget::hide,
                                 Qt::WindowShortcut);
        m_escape->setEnabled(false);
    }
}

void PersonDetailsPopup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_escape)
        m_escape->setEnabled(true);
}

void PersonDetailsPopup::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_escape)
        m_escape->setEnabled(false);
}

void PersonDetailsPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PersonDetailsPopup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeGrip();
}

void PersonDetailsPopup::placeGrip()
{
    if (!m_grip)
        return;
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    m_grip->raise();
}

QPoint PersonDetailsPopup::placeNextTo(const QPoint &mouseGlobalPos, const QSize &size,
                                       const QRect &available)
{
    QPoint at = mouseGlobalPos + kOffsetFromMouse;
    if (available.isEmpty())
        return at;
    // A pop-up made larger may no longer fit below and right of the mouse:
    // it goes above the mouse, and never past the screen's edges.
    if (at.y() + size.height() > available.bottom() + 1)
        at.setY(mouseGlobalPos.y() - size.height() - kOffsetFromMouse.x());
    if (at.x() + size.width() > available.right() + 1)
        at.setX(available.right() + 1 - size.width());
    at.setX(qMax(at.x(), available.left()));
    at.setY(qMax(at.y(), available.top()));
    return at;
}

bool PersonDetailsPopup::showDetails(const SummaryTable &table, const RemarkTexts &remarks, int row, int column,
                                     const QPoint &mouseGlobalPos)
{
    const QScreen *screen = QGuiApplication::screenAt(mouseGlobalPos);
    move(placeNextTo(mouseGlobalPos, size(), screen ? screen->availableGeometry() : QRect()));
    m_entries->clear();
    PersonDetails details;
    if (!buildPersonDetails(table, remarks, row, column, details)) {
        hide();
        return false;
    }
    showContent(details);
    return true;
}

void PersonDetailsPopup::showContent(const PersonDetails &details)
{
    m_title->setText(details.title);
    m_text = details.text;
    QString shown = details.text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_textArea->setPlainText(shown);
    m_entries->clear();
    for (const DetailEntry &entry : details.entries) {
        auto *item = new QTreeWidgetItem(m_entries, {entry.text, entry.photoPart});
        item->setData(1, kPhotoPartRole, entry.photoPart);
        // Whole on hover, however narrow the column.
        item->setToolTip(0, entry.text);
        item->setToolTip(1, photoToolTip(entry.photoPart));
    }
    show();
}

QString PersonDetailsPopup::title() const
{
    return m_title->text();
}

QList<DetailEntry> PersonDetailsPopup::entries() const
{
    QList<DetailEntry> out;
    for (int i = 0; i < m_entries->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_entries->topLevelItem(i);
        out.append({item->text(0), item->data(1, kPhotoPartRole).toString()});
    }
    return out;
}

QString PersonDetailsPopup::clipboardText() const
{
    return title() + QStringLiteral("\r\n") + m_text;
}

bool PersonDetailsPopup::copyContent()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString content = clipboardText();
    if (clipboard)
        clipboard->setText(content);
    // The clipboard may be held by another program; only a read-back proves the copy.
    const bool copied = clipboard && clipboard->text() == content;
    if (copied)
        m_feedback.showMessage(QStringLiteral("已复制"), QStringLiteral("复制签到记录成功！"), MessageIcon::Information);
    else
        m_feedback.showMessage(QStringLiteral("错误"), QStringLiteral("复制失败：请重试！"), MessageIcon::Information);
    return copied;
}

void PersonDetailsPopup::openSelectedPhotos()
{
    openPhotosOf(m_entries->currentItem());
}

void PersonDetailsPopup::openPhotosOf(QTreeWidgetItem *item)
{
    Q_EMIT openPhotosRequested(title(), item ? item->data(1, kPhotoPartRole).toString() : QString());
}

void PersonDetailsPopup::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *open = menu.addAction(QStringLiteral("打开签到照片"));
    // The photos are those of the highlighted entry; without one there is
    // nothing to open.
    open->setEnabled(m_entries->currentItem() != nullptr);
    menu.addSeparator();
    QAction *copy = menu.addAction(QStringLiteral("复制内容"));
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == open)
        openSelectedPhotos();
    else if (chosen == copy)
        copyContent();
}
