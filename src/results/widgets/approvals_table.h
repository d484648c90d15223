// The month's approvals as the clerk edits them under the exceptions: one
// row per entry (姓名, 部门, 类型, 开始时间, 结束时间, 备注) with what the
// last run made of it (used, unused, or why it was refused). Rows are added,
// changed and deleted in place; "保存并重算" hands the edited list on, so a
// half-typed row never starts a run. The template button asks for the
// approvals template.
#pragma once

#include "approvals.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

class ApprovalsTable : public QWidget
{
    Q_OBJECT

public:
    enum Column { Name, Department, Kind, From, To, Note, Result, ColumnCount };

    explicit ApprovalsTable(QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }

    // Shows `list` with the verdicts of the last run (one per entry, or none
    // when the list was not run yet); unsaved edits are dropped.
    void setList(const ApprovalList &list, const QList<ApprovalVerdict> &verdicts = {});
    // The entries as the table holds them now; rows without a name are left out.
    ApprovalList list() const;
    // There are edits not yet handed on.
    bool hasEdits() const { return m_edited; }
    // Whether there is a month to keep approvals for.
    void setEditingEnabled(bool enabled);

    // Adds an empty row and starts editing its name.
    void addRow();
    // Deletes the selected rows.
    void deleteSelectedRows();

    // The text of a verdict as the result column shows it.
    static QString resultText(const ApprovalVerdict &verdict);

Q_SIGNALS:
    // "保存并重算": the edited list.
    void listEdited(const ApprovalList &list);
    void templateRequested();

private:
    void markEdited();
    void updateButtons();

    QTableWidget *m_table;
    QLabel *m_title;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_apply;
    QPushButton *m_template;
    bool m_edited = false;
    bool m_filling = false;
    bool m_enabled = true;
};
