// Finding a person's row in the summary table by name: the small modal search
// window, and the search that turns a typed two-character name into the form
// the run writes ("张三" → "张  三") and reports a hit or a miss.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

class QLineEdit;
class QPushButton;
class SummaryTable;
class UserFeedback;

class SearchWindow : public QDialog
{
    Q_OBJECT

public:
    explicit SearchWindow(QWidget *parent = nullptr);

    // The text of the field when "搜索" was pressed.
    QString typedName() const;

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_button = nullptr;
};

class NameSearch : public QObject
{
    Q_OBJECT

public:
    // Messages go through `feedback`, which must outlive the search.
    explicit NameSearch(UserFeedback &feedback, QObject *parent = nullptr);

    // Shows the search window over `parent` and searches `table` for the name
    // pressed with "搜索". Closing the window without pressing it does nothing.
    void start(const SummaryTable &table, QWidget *parent);

    // Searches `table` for `typedName`: emits personFound() with the first row
    // whose name matches, or reports why nothing was found. The found row, or 0.
    int search(const SummaryTable &table, const QString &typedName);

    // The name compared with the grid: a name of 1 to 4 bytes becomes its first
    // 2 bytes, two spaces and its last 2 bytes.
    static QString searchName(const QString &typedName);
    // The first row from 3 on whose column 1 equals `name`, or 0.
    static int findRow(const SummaryTable &table, const QString &name);

Q_SIGNALS:
    // The grid moves its cursor to (row, 1), which shows the person's details.
    void personFound(int row);

private:
    UserFeedback &m_feedback;
};
