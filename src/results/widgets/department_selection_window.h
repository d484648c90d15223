// The modal window in which the user ticks the departments to export. All
// lines start unticked; "全选" ticks or unticks them all, and any change of a
// single line unticks "全选".
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class DepartmentSelectionWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DepartmentSelectionWindow(const QStringList &departments, QWidget *parent = nullptr);

    // Shows the window and returns the ticked departments in list order when
    // "确定" is pressed; empty when the window is closed any other way.
    static QStringList choose(const QStringList &departments, QWidget *parent = nullptr);

    // The departments ticked at the moment, in list order.
    QStringList tickedDepartments() const;
    // What "确定" chose; empty until it is pressed.
    QStringList selectedDepartments() const { return m_selected; }

    QListWidget *list() const { return m_list; }
    QCheckBox *selectAllBox() const { return m_selectAll; }

private:
    void setAllTicked(bool ticked);
    void lineChanged(QListWidgetItem *item);

    QListWidget *m_list = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QPushButton *m_confirm = nullptr;
    QStringList m_selected;
    bool m_tickingAll = false;
};
