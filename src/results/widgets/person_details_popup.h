// The small borderless pop-up next to the mouse that shows the details behind
// a count of the summary grid: the person's name, the summary text and the
// dated entries with their check-in photos. Copies its content to the
// clipboard and asks for the photos of an entry to be opened. It opens small;
// the user may resize it (its corner grip) and widen the list's columns, and
// every entry shows whole in its tooltip. It stays above its window, never
// above the program's messages and dialogs; Escape closes it.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QSizeGrip;
class QTreeWidget;
class QTreeWidgetItem;
class RemarkTexts;
class SummaryTable;
class UserFeedback;

// One line of the entry list: its text, and the photo part ("*link@label…"),
// empty for a plain line.
struct DetailEntry
{
    QString text;
    QString photoPart;

    bool operator==(const DetailEntry &other) const = default;
};

// What the pop-up shows for one grid cell.
struct PersonDetails
{
    QString title;
    QString text;
    QList<DetailEntry> entries;
};

// The details of grid cell (`row`, `column`) (1-based grid coordinates:
// persons from row 3, counts in columns 3 to 14). false, leaving `details`
// untouched, for any cell that is not a count of a person row.
bool buildPersonDetails(const SummaryTable &table, const RemarkTexts &remarks, int row, int column,
                        PersonDetails &details);

// The entries of a detail list: split at "#", each entry at its first "*"
// into text and photo part; entries whose text is empty are left out.
QList<DetailEntry> splitDetailList(const QString &detailList);

class PersonDetailsPopup : public QWidget
{
    Q_OBJECT

public:
    // Messages go through `feedback`, which must outlive the pop-up.
    explicit PersonDetailsPopup(UserFeedback &feedback, QWidget *parent = nullptr);

    // Shows the details of the cell, placed 3 pixels right of and 46 below the
    // mouse at `mouseGlobalPos` (moved to stay on the screen); hides the pop-up (and returns false) for a
    // name, department, duration or note cell, or a row without a person.
    bool showDetails(const SummaryTable &table, const RemarkTexts &remarks, int row, int column,
                     const QPoint &mouseGlobalPos);
    void showContent(const PersonDetails &details);

    QString title() const;
    // The text area's text as built (line breaks "\r\n").
    QString text() const { return m_text; }
    QList<DetailEntry> entries() const;
    QTreeWidget *entryList() const { return m_entries; }

    // The content as copied: title, "\r\n" and the text area's text.
    QString clipboardText() const;
    // Copies clipboardText() to the clipboard and reports the outcome.
    bool copyContent();
    // Asks for the photos of the selected entry (an empty photo part when none
    // is selected or the entry has no photos; the viewer reports that).
    void openSelectedPhotos();

    // Where a pop-up of `size` goes for the mouse at `mouseGlobalPos`: 3 right
    // of and 46 below it, unless that leaves `available` (the screen's free
    // area; empty for no limit): then above the mouse, and pushed inside.
    static QPoint placeNextTo(const QPoint &mouseGlobalPos, const QSize &size, const QRect &available);

Q_SIGNALS:
    // Connect to PhotoViewer::open.
    void openPhotosRequested(const QString &personName, const QString &photoPart);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Escape closes the pop-up.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openPhotosOf(QTreeWidgetItem *item);
    void placeGrip();

    UserFeedback &m_feedback;
    QLabel *m_title = nullptr;
    QPushButton *m_close = nullptr;
    QPlainTextEdit *m_textArea = nullptr;
    QTreeWidget *m_entries = nullptr;
    QSizeGrip *m_grip = nullptr;
    QShortcut *m_escape = nullptr; // Escape in the window the pop-up belongs to
    QString m_text;
};
