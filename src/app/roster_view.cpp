/*
 * Edits the person roster in a QTableWidget with five text columns; the roster is loaded from and
 * saved to the data folder through RosterStore, imported from a file through RosterList::readFile,
 * and can be written out as a template. The table holds the only editing state: fill replaces
 * every row, and m_filling keeps itemChanged quiet while the code writes cells itself, so only the
 * user's edits mark the roster modified. Saving turns the rows back into a RosterList through
 * tableRoster, which checks names and dates, and then refills the table from that list so it shows
 * trimmed text and ISO dates. Each setModified call also rewrites the status label with the row
 * count.
 */
#include "roster_view.h"

#include "roster_template.h"
#include "shell_integration.h"
#include "user_feedback.h"
#include "window_services.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match RosterList::titles(), which is indexed by column both for the headers and
// for the column names in error messages.
enum Column { NumberColumn, NameColumn, DepartmentColumn, JoinedColumn, LeftColumn, ColumnCount };

QString dateText(const QDate &date)
{
    // An invalid date shows as an empty cell, which tableRoster accepts without complaint.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

RosterView::RosterView(const WindowServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_table(new QTableWidget(0, ColumnCount))
    , m_state(new QLabel)
    , m_import(new QPushButton(QStringLiteral("导入…")))
    , m_add(new QPushButton(QStringLiteral("添加")))
    , m_remove(new QPushButton(QStringLiteral("删除")))
    , m_save(new QPushButton(QStringLiteral("保存")))
    , m_template(new QPushButton(QStringLiteral("人员名单模板…")))
{
    setObjectName(QStringLiteral("人员名单"));
    m_table->setObjectName(QStringLiteral("人员名单表"));
    m_import->setObjectName(QStringLiteral("人员名单导入按钮"));
    m_add->setObjectName(QStringLiteral("人员名单添加按钮"));
    m_remove->setObjectName(QStringLiteral("人员名单删除按钮"));
    m_save->setObjectName(QStringLiteral("人员名单保存按钮"));
    m_template->setObjectName(QStringLiteral("人员名单模板按钮"));
    m_state->setObjectName(QStringLiteral("人员名单状态"));

    m_table->setHorizontalHeaderLabels(RosterList::titles());
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The last column gets no width because the stretched last section fills the remaining space.
    m_table->setColumnWidth(NumberColumn, 110);
    m_table->setColumnWidth(NameColumn, 120);
    m_table->setColumnWidth(DepartmentColumn, 160);
    m_table->setColumnWidth(JoinedColumn, 130);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setDefaultSectionSize(24);

    m_import->setToolTip(QStringLiteral("从 Excel 工作簿或 CSV 表格读入人员名单（列标题：工号 姓名 部门 入职日期 离职日期），"
                                        "读入后请保存"));
    m_add->setToolTip(QStringLiteral("在表末添加一人"));
    m_remove->setToolTip(QStringLiteral("删除选中的人员"));
    m_save->setToolTip(QStringLiteral("保存到数据文件夹的 人员名单.csv；下次导入签到表时按名单统计"));
    m_template->setToolTip(QStringLiteral("写出人员名单模板（可交给人事填写）"));

    connect(m_import, &QPushButton::clicked, this, [this] {
        const QString path = m_services.dialogs.chooseImportFile(
            this, QStringLiteral("人员名单 (*.xlsx *.xls *.csv *.txt);;所有文件 (*)"));
        if (!path.isEmpty())
            importFile(path);
    });
    connect(m_add, &QPushButton::clicked, this, &RosterView::addPerson);
    connect(m_remove, &QPushButton::clicked, this, &RosterView::removeSelected);
    connect(m_save, &QPushButton::clicked, this, &RosterView::save);
    connect(m_template, &QPushButton::clicked, this, &RosterView::writeTemplate);
    // itemChanged also fires for cells set by code, which is why m_filling is checked.
    connect(m_table, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            setModified(true);
    });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addWidget(new QLabel(QStringLiteral("人员名单：")));
    buttons->addWidget(m_state, 1);
    for (QPushButton *b : {m_import, m_add, m_remove, m_save, m_template})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(m_table, 1);
}

void RosterView::reload()
{
    // Load problems are reported through messages; any unsaved edits in the table are discarded.
    fill(RosterStore::load(m_services.dataFolder, &m_services.messages));
    setModified(false);
}

void RosterView::fill(const RosterList &list)
{
    m_filling = true;
    // Going to zero rows first drops every item of the old list, so no stale cell survives into
    // the new one.
    m_table->setRowCount(0);
    m_table->setRowCount(int(list.persons.size()));
    for (int r = 0; r < list.persons.size(); ++r) {
        const RosterPerson &p = list.persons.at(r);
        const QStringList texts = {p.number, p.name, p.department, dateText(p.joined), dateText(p.left)};
        for (int c = 0; c < ColumnCount; ++c)
            m_table->setItem(r, c, new QTableWidgetItem(texts.at(c)));
    }
    m_filling = false;
}

void RosterView::setModified(bool modified)
{
    m_modified = modified;
    // Counts table rows, including empty rows that save would skip.
    const int persons = m_table->rowCount();
    m_state->setText(modified ? QStringLiteral("%1 人（未保存）").arg(persons)
                     : persons == 0
                         ? QStringLiteral("无（导入或添加人员后保存；有名单时，本期未签到的人员也会列出，入职前、离职后不计旷工）")
                         : QStringLiteral("%1 人，保存在数据文件夹的 人员名单.csv").arg(persons));
}

// Stops at the first bad row and reports its number from 1, so row index 2 is reported as row 3;
// rows with neither name nor number are skipped, while a number without a name is an error.
std::optional<RosterList> RosterView::tableRoster(QString *problem) const
{
    RosterList list;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const auto text = [this, r](int c) {
            const QTableWidgetItem *item = m_table->item(r, c);
            return item ? item->text().trimmed() : QString();
        };
        RosterPerson p;
        p.number = text(NumberColumn);
        p.name = text(NameColumn);
        p.department = text(DepartmentColumn);
        if (p.name.isEmpty() && p.number.isEmpty())
            continue; // a row added and left empty
        if (p.name.isEmpty()) {
            if (problem)
                *problem = QStringLiteral("第%1行没有姓名").arg(r + 1);
            return std::nullopt;
        }
        for (const int c : {JoinedColumn, LeftColumn}) {
            const QDate date = RosterList::readDate(text(c));
            // Only non-empty text that fails to parse is an error; an empty cell is taken as
            // whatever readDate returns for it.
            if (!text(c).isEmpty() && !date.isValid()) {
                if (problem)
                    *problem = QStringLiteral("第%1行的%2“%3”无法识别（请写成 2026-11-16）")
                                   .arg(r + 1)
                                   .arg(RosterList::titles().at(c), text(c));
                return std::nullopt;
            }
            (c == JoinedColumn ? p.joined : p.left) = date;
        }
        // Equal join and leave dates are allowed; only a leave date before the join date is
        // refused.
        if (p.joined.isValid() && p.left.isValid() && p.left < p.joined) {
            if (problem)
                *problem = QStringLiteral("第%1行的离职日期早于入职日期").arg(r + 1);
            return std::nullopt;
        }
        list.persons.append(p);
    }
    return list;
}

void RosterView::importFile(const QString &path)
{
    QString why;
    const std::optional<RosterList> list = RosterList::readFile(path, &why);
    // On a read failure the table is left as it was.
    if (!list) {
        m_services.messages.showMessage(
            QStringLiteral("错误"),
            QStringLiteral("人员名单读取失败：%1\n%2").arg(QDir::toNativeSeparators(path), why), MessageIcon::Error);
        return;
    }
    fill(*list);
    // The imported list replaces the table but is not saved until the user presses save; any note
    // in why still comes with success, and then the message shows as a warning.
    setModified(true);
    m_services.messages.showMessage(
        QStringLiteral("人员名单"),
        QStringLiteral("已读入 %1 人，请核对后点“保存”。").arg(list->persons.size())
            + (why.isEmpty() ? QString() : QLatin1Char('\n') + why),
        why.isEmpty() ? MessageIcon::Information : MessageIcon::Warning);
}

void RosterView::addPerson()
{
    const int row = m_table->rowCount();
    m_filling = true;
    m_table->insertRow(row);
    // Every column gets an item so that item() finds one and editItem has a cell to open;
    // m_filling keeps these inserts from counting as edits, and setModified is called once
    // afterwards.
    for (int c = 0; c < ColumnCount; ++c)
        m_table->setItem(row, c, new QTableWidgetItem);
    m_filling = false;
    setModified(true);
    m_table->setCurrentCell(row, NumberColumn);
    m_table->editItem(m_table->item(row, NumberColumn));
}

void RosterView::removeSelected()
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // With no whole rows selected, the current row is removed instead.
    if (rows.isEmpty() && m_table->currentRow() >= 0)
        rows.append(m_table->currentRow());
    if (rows.isEmpty())
        return;
    // Rows are removed from the bottom up so the indexes still waiting stay right: with rows 1 and
    // 3, removing 1 first would turn the old row 3 into row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows)
        m_table->removeRow(row);
    setModified(true);
}

bool RosterView::save()
{
    QString problem;
    const std::optional<RosterList> list = tableRoster(&problem);
    // A validation error writes nothing and leaves the table and its modified state as they are.
    if (!list) {
        m_services.messages.showMessage(QStringLiteral("格式错误"),
                                        QStringLiteral("人员名单未保存：%1。").arg(problem), MessageIcon::Error);
        return false;
    }
    // If the store fails, the method returns false and the table stays marked modified.
    if (!RosterStore::save(m_services.dataFolder, *list, m_services.messages))
        return false;
    fill(*list);
    setModified(false);
    return true;
}

void RosterView::writeTemplate()
{
    const QString folder = m_services.dialogs.chooseFolder(this, QStringLiteral("人员名单模板保存在什么地方？"));
    if (folder.isEmpty())
        return;
    // An empty path means the template was not written; on success the folder is opened, not the
    // file.
    const QString path = writeRosterTemplate(folder, m_services.messages);
    if (!path.isEmpty())
        m_services.shell.openPath(folder);
}
