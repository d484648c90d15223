/*
 * A modal dialog that lists the given departments as checkable lines and returns the ticked ones
 * when confirmed. The "全选" box ticks or unticks every line through setAllTicked. Each line change
 * reaches lineChanged, which unticks the box unless setAllTicked made the change, as m_tickingAll
 * shows. The confirm button stores tickedDepartments() before accept(), and choose wraps
 * construction and exec().
 */
#include "department_selection_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

DepartmentSelectionWindow::DepartmentSelectionWindow(const QStringList &departments, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("departmentSelectionWindow"));
    setModal(true);
    setWindowTitle(QStringLiteral("Pelvanti系统 v") + QStringLiteral(PELVANTI_VERSION));

    auto *label = new QLabel(QStringLiteral("请选择需要导出保存的部门："), this);
    label->setObjectName(QStringLiteral("promptLabel"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("departmentList"));
    for (const QString &department : departments) {
        auto *item = new QListWidgetItem(department, m_list);
        // Lines can be ticked and selected but not edited.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_selectAll = new QCheckBox(QStringLiteral("全选"), this);
    m_selectAll->setObjectName(QStringLiteral("selectAllBox"));
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));

    connect(m_selectAll, &QCheckBox::toggled, this, &DepartmentSelectionWindow::setAllTicked);
    connect(m_list, &QListWidget::itemChanged, this, &DepartmentSelectionWindow::lineChanged);
    // The choice is stored before accept(), so selectedDepartments() can read it after exec()
    // returns.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        m_selected = tickedDepartments();
        accept();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

QStringList DepartmentSelectionWindow::choose(const QStringList &departments, QWidget *parent)
{
    DepartmentSelectionWindow window(departments, parent);
    // Closing the window any way other than the confirm button, such as Escape or the close box,
    // returns an empty list.
    if (window.exec() != QDialog::Accepted)
        return QStringList();
    return window.selectedDepartments();
}

QStringList DepartmentSelectionWindow::tickedDepartments() const
{
    QStringList ticked;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            ticked.append(m_list->item(i)->text());
    }
    return ticked;
}

void DepartmentSelectionWindow::setAllTicked(bool ticked)
{
    // Each setCheckState below emits itemChanged; the flag stops lineChanged from unticking "全选"
    // partway through the loop.
    m_tickingAll = true;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    m_tickingAll = false;
}

void DepartmentSelectionWindow::lineChanged(QListWidgetItem *item)
{
    Q_UNUSED(item)
    if (m_tickingAll)
        return;
    // Unticking "全选" here must not untick every line.
    const QSignalBlocker blocker(m_selectAll);
    // Runs on any change to a line, not only a tick; when "全选" is already unticked this changes
    // nothing.
    m_selectAll->setChecked(false);
}
