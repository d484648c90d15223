/*
 * Builds the approvals editor: a QTableWidget whose kind column is edited through a combo box and
 * whose result column is read-only, above a row of buttons. m_filling is set while the code fills
 * rows itself, so that only the clerk's changes set m_edited. m_edited enables the save button and
 * is cleared by setList() and by the save click, which emits listEdited() with list(). Every
 * change of state ends in updateButtons(), which refreshes the row count in the title and which
 * buttons are enabled.
 */
#include "approvals_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The kind column offers the kinds by name; a kind HR wrote another way
// stays as written until it is changed.
class KindDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The combo box is editable, so any text can be typed as well as picked from the kind names.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(ApprovalKinds::names());
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentText(index.data().toString());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The chosen or typed kind is trimmed before it goes back into the cell.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText().trimmed());
    }
};

QTableWidgetItem *resultItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Clearing the editable flag keeps the clerk from typing into a result cell. The tooltip shows
    // a long refusal reason in full.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setToolTip(text);
    return item;
}

} // namespace

ApprovalsTable::ApprovalsTable(QWidget *parent)
    : QWidget(parent)
    , m_table(new QTableWidget(0, ColumnCount))
    , m_title(new QLabel(QStringLiteral("本月审批记录")))
    , m_add(new QPushButton(QStringLiteral("添加")))
    , m_delete(new QPushButton(QStringLiteral("删除")))
    , m_apply(new QPushButton(QStringLiteral("保存并重算")))
    , m_template(new QPushButton(QStringLiteral("审批模板")))
{
    setObjectName(QStringLiteral("审批记录"));
    m_table->setObjectName(QStringLiteral("审批表"));
    m_add->setObjectName(QStringLiteral("审批添加"));
    m_delete->setObjectName(QStringLiteral("审批删除"));
    m_apply->setObjectName(QStringLiteral("审批保存"));
    m_template->setObjectName(QStringLiteral("审批模板按钮"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("类型"),
                                        QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("备注"),
                                        QStringLiteral("结果")});
    m_table->setItemDelegateForColumn(Kind, new KindDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setColumnWidth(From, 130);
    m_table->setColumnWidth(To, 130);
    m_table->horizontalHeaderItem(From)->setToolTip(
        QStringLiteral("日期加“上午”或“下午”（如 2026-11-05 上午），只写日期为全天，或日期加时间（补卡：2026-11-05 12:01）"));
    m_add->setToolTip(QStringLiteral("添加一行审批（请假、出差、外出或补卡）"));
    m_apply->setToolTip(QStringLiteral("保存本月审批记录并重新统计"));
    m_template->setToolTip(QStringLiteral("写出审批记录模板（可交给人事系统导出或手工填写）"));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 2, 6, 2);
    buttons->addWidget(m_title, 1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_template);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(m_table, 1);

    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Changes made while filling, and any change to the result column, do not count as edits.
        if (!m_filling && item->column() != Result)
            markEdited();
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &ApprovalsTable::updateButtons);
    connect(m_add, &QPushButton::clicked, this, &ApprovalsTable::addRow);
    connect(m_delete, &QPushButton::clicked, this, &ApprovalsTable::deleteSelectedRows);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // m_edited is cleared and the buttons are updated before the list goes out, so the save
        // button is already disabled while receivers handle the signal.
        m_edited = false;
        updateButtons();
        Q_EMIT listEdited(list());
    });
    connect(m_template, &QPushButton::clicked, this, &ApprovalsTable::templateRequested);
    updateButtons();
}

void ApprovalsTable::setList(const ApprovalList &list, const QList<ApprovalVerdict> &verdicts)
{
    m_filling = true;
    // Dropping every row first discards the old items, so no text from the previous list stays in
    // a reused row.
    m_table->setRowCount(0);
    m_table->setRowCount(int(list.entries.size()));
    for (int row = 0; row < list.entries.size(); ++row) {
        const Approval &a = list.entries.at(row);
        const QStringList texts{a.name, a.department, a.kind, a.from, a.to, a.note};
        for (int c = 0; c < texts.size(); ++c)
            m_table->setItem(row, c, new QTableWidgetItem(texts.at(c)));
        // Verdicts are matched to entries by index. An entry without a verdict gets an empty,
        // read-only result cell.
        m_table->setItem(row, Result,
                         resultItem(row < verdicts.size() ? resultText(verdicts.at(row)) : QString()));
    }
    m_filling = false;
    m_edited = false;
    updateButtons();
}

ApprovalList ApprovalsTable::list() const
{
    ApprovalList list;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const auto text = [this, row](int column) {
            const QTableWidgetItem *item = m_table->item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        Approval a;
        a.name = text(Name);
        if (a.name.isEmpty())
            continue;
        a.department = text(Department);
        a.kind = text(Kind);
        a.from = text(From);
        a.to = text(To);
        a.note = text(Note);
        // Messages name the row the clerk sees.
        a.line = row + 1;
        list.entries.append(a);
    }
    return list;
}

void ApprovalsTable::setEditingEnabled(bool enabled)
{
    m_enabled = enabled;
    // Disabling the table blocks all editing in it. updateButtons() then turns off add, delete and
    // save.
    m_table->setEnabled(enabled);
    updateButtons();
}

void ApprovalsTable::addRow()
{
    const int row = m_table->rowCount();
    // Filling the new row's items raises itemChanged, so m_filling hides those calls from
    // markEdited(). The new row is then marked as an edit on purpose.
    m_filling = true;
    m_table->insertRow(row);
    for (int c = 0; c < ColumnCount; ++c)
        m_table->setItem(row, c, c == Result ? resultItem(QString()) : new QTableWidgetItem);
    m_filling = false;
    markEdited();
    m_table->setCurrentCell(row, Name);
    m_table->editItem(m_table->item(row, Name));
}

void ApprovalsTable::deleteSelectedRows()
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    // Rows are removed from the highest index down, so each removal leaves the indices still to be
    // removed unchanged. With rows 2 and 5 selected, removing 2 first would move row 5 to index 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_table->removeRow(row);
    markEdited();
}

QString ApprovalsTable::resultText(const ApprovalVerdict &verdict)
{
    switch (verdict.status) {
    case ApprovalVerdict::Status::Used:
        return QStringLiteral("已使用");
    case ApprovalVerdict::Status::Unused:
        return QStringLiteral("未使用（当天已出勤或为休息日）");
    case ApprovalVerdict::Status::Refused:
        return QStringLiteral("不能使用：") + verdict.reason;
    }
    // Reached only when the status matches none of the cases above, and gives an empty result
    // text.
    return QString();
}

void ApprovalsTable::markEdited()
{
    m_edited = true;
    updateButtons();
}

void ApprovalsTable::updateButtons()
{
    // The rows as they stand now, saved or not.
    const int rows = m_table->rowCount();
    m_title->setText(rows == 0 ? QStringLiteral("本月审批记录（无）") : QStringLiteral("本月审批记录（%1 条）").arg(rows));
    m_add->setEnabled(m_enabled);
    m_delete->setEnabled(m_enabled && !m_table->selectionModel()->selectedRows().isEmpty());
    // Save needs both a month to keep approvals for and edits not yet handed on.
    m_apply->setEnabled(m_enabled && m_edited);
    // The template button stays enabled even when editing is disabled.
    m_template->setEnabled(true);
}
