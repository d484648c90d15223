/*
 * Builds the column-mapping dialog for a punch log from the log's first rows. It has a read-only
 * preview, a spin box for the title row, one combo box per punch role, a date-order choice and a
 * name, plus a box that offers the layouts already saved in the data folder. Changing the title
 * row relabels the role boxes with that row's titles and preselects the roles those titles name.
 * Picking a saved layout overwrites the title row, the columns, the date order and the name.
 * Changes to the title row, a role, the name or the saved choice all end in refresh(), which
 * enables OK only for a complete mapping; accept() then stores the mapping through
 * PunchLayoutStore before the dialog closes.
 */
#include "layout_mapping_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Spreadsheet column letters for the first 26 columns.
QString columnLetter(int column)
{
    // Offsets from 'A', so 0 gives A and 25 gives Z; every caller here stays below m_columnCount,
    // which is capped at 26.
    return QString(QChar(u'A' + column));
}

} // namespace

LayoutMappingDialog::LayoutMappingDialog(const QString &dataFolder, const QString &fileName,
                                         const QList<QStringList> &firstRows, QWidget *parent)
    : QDialog(parent)
    , m_dataFolder(dataFolder)
    , m_rows(firstRows)
    , m_saved(PunchLayoutStore(dataFolder).layouts())
{
    setWindowTitle(QStringLiteral("打卡记录格式"));
    setObjectName(QStringLiteral("打卡格式窗口"));
    // The preview and the role boxes get as many columns as the widest first row has, but never
    // more than the 26 that columnLetter() can name: a row of 30 cells counts as 26.
    for (const QStringList &row : m_rows)
        m_columnCount = qMax(m_columnCount, int(qMin<qsizetype>(row.size(), 26)));

    auto *intro = new QLabel(QStringLiteral("“%1”不是本系统的签到表，其标题也不是已知考勤系统导出的格式。"
                                            "请指出各项内容所在的列，保存后同样格式的文件将自动按此读取。")
                                 .arg(fileName),
                             this);
    intro->setWordWrap(true);

    m_preview = new QTableWidget(int(m_rows.size()), m_columnCount, this);
    m_preview->setObjectName(QStringLiteral("打卡格式_预览"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList letters;
    for (int c = 0; c < m_columnCount; ++c)
        letters.append(columnLetter(c));
    m_preview->setHorizontalHeaderLabels(letters);
    // QStringList::value() yields an empty string past the end of a row, so a shorter row shows
    // blank cells instead of reading out of range.
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < m_columnCount; ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(m_rows.at(r).value(c)));
    }
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_preview->setMinimumHeight(180);

    m_savedBox = new QComboBox(this);
    m_savedBox->setObjectName(QStringLiteral("打卡格式_已保存"));
    m_savedBox->addItem(QStringLiteral("（新建格式）"));
    for (const PunchLayout &saved : m_saved)
        m_savedBox->addItem(saved.name);

    m_titleRow = new QSpinBox(this);
    m_titleRow->setObjectName(QStringLiteral("打卡格式_标题行"));
    // Value 0 means "no title row" (the special text) and value n is the 1-based row n, so the
    // range ends at the number of rows shown; layout() subtracts one, giving -1 for none.
    m_titleRow->setRange(0, qMax(0, int(m_rows.size())));
    m_titleRow->setSpecialValueText(QStringLiteral("无标题行"));
    m_titleRow->setSuffix(QStringLiteral(" 行"));

    auto *roles = new QGroupBox(QStringLiteral("各项内容所在的列"), this);
    auto *grid = new QGridLayout(roles);
    for (int role = 0; role < kPunchRoleCount; ++role) {
        auto *box = new QComboBox(roles);
        box->setObjectName(QStringLiteral("打卡格式_") + PunchLayouts::roleLabel(PunchRole(role)));
        // Item 0 carries -1 for "no column", and item c+1 carries column c. Box index and column
        // therefore differ by one in setTitleRow(), applySaved() and layout().
        box->addItem(QStringLiteral("（无）"), -1);
        for (int c = 0; c < m_columnCount; ++c)
            box->addItem(columnLetter(c), c);
        m_roles[role] = box;
        // Roles before Photo1 sit two per grid row, and the photo roles sit three per row starting
        // at grid row 4. Each cell holds a label and its box, hence column * 2. For example, role
        // Photo1+4 lands in row 4+4/3=5, column 4%3=1, which is grid columns 2 and 3.
        const int row = role < int(PunchRole::Photo1) ? role / 2 : 4 + (role - int(PunchRole::Photo1)) / 3;
        const int column = role < int(PunchRole::Photo1) ? role % 2 : (role - int(PunchRole::Photo1)) % 3;
        auto *label = new QLabel(PunchLayouts::roleLabel(PunchRole(role)) + QStringLiteral("："), roles);
        label->setBuddy(box);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
        connect(box, &QComboBox::currentIndexChanged, this, &LayoutMappingDialog::refresh);
    }

    m_dateOrder = new QComboBox(this);
    m_dateOrder->setObjectName(QStringLiteral("打卡格式_日期顺序"));
    // The item data are DateOrder values as ints; layout() reads them back with currentData(), and
    // applySaved() finds them with findData().
    m_dateOrder->addItem(QStringLiteral("按文件中的日期判断"), int(DateOrder::Unknown));
    m_dateOrder->addItem(QStringLiteral("日/月/年"), int(DateOrder::DayFirst));
    m_dateOrder->addItem(QStringLiteral("月/日/年"), int(DateOrder::MonthFirst));

    // The proposed name drops only the last suffix, so "march.punch.csv" gives "march.punch".
    m_name = new QLineEdit(QFileInfo(fileName).completeBaseName(), this);
    m_name->setObjectName(QStringLiteral("打卡格式_名称"));
    connect(m_name, &QLineEdit::textChanged, this, &LayoutMappingDialog::refresh);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("已保存的格式："), m_savedBox);
    form->addRow(QStringLiteral("标题所在行："), m_titleRow);
    form->addRow(QStringLiteral("日期顺序（如 03/11/2026）："), m_dateOrder);
    form->addRow(QStringLiteral("保存为："), m_name);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("打卡格式_提示"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("保存并导入"));
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("打卡格式_确定"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // accepted goes to the overridden accept(), so the layout is saved before the dialog closes.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &LayoutMappingDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &LayoutMappingDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_preview, 1);
    layout->addLayout(form);
    layout->addWidget(roles);
    layout->addWidget(m_problem);
    layout->addWidget(m_buttons);

    // The row with the most cells is most likely the titles.
    int likely = 0;
    // Counts the cells that are not blank after trimming. Only a strictly greater count replaces
    // the choice, so ties keep the earlier row, and with no rows or only empty rows row 0 is
    // chosen.
    qsizetype most = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const qsizetype cells = std::count_if(m_rows.at(r).cbegin(), m_rows.at(r).cend(),
                                              [](const QString &t) { return !t.trimmed().isEmpty(); });
        if (cells > most) {
            most = cells;
            likely = r;
        }
    }
    // The spin box's signal is connected only on the next line, so setTitleRow() is called
    // directly once. After that, every change passes the 1-based value minus one, and 0 becomes
    // -1.
    m_titleRow->setValue(likely + 1);
    setTitleRow(likely);
    connect(m_titleRow, &QSpinBox::valueChanged, this, [this](int value) { setTitleRow(value - 1); });
    connect(m_savedBox, &QComboBox::currentIndexChanged, this, &LayoutMappingDialog::applySaved);
    resize(820, 640);
}

void LayoutMappingDialog::setTitleRow(int row)
{
    // The titles of the row are the columns' names; the known ones are
    // chosen already.
    const QStringList titles = row >= 0 ? m_rows.value(row) : QStringList();
    for (int role = 0; role < kPunchRoleCount; ++role) {
        QComboBox *box = m_roles[role];
        // Blocking the signals keeps the relabelling and the reset to "(none)" from calling
        // refresh() once per box; refresh() runs once at the end instead.
        const QSignalBlocker blocker(box);
        for (int c = 0; c < m_columnCount; ++c) {
            const QString title = titles.value(c).trimmed();
            box->setItemText(c + 1,
                             title.isEmpty() ? columnLetter(c) : columnLetter(c) + QLatin1Char(' ') + title);
        }
        // Every role is reset before the guesses are made, so nothing chosen for the previous
        // title row survives.
        box->setCurrentIndex(0);
    }
    for (int c = 0; c < m_columnCount; ++c) {
        // When two columns carry titles for the same role, the first one wins, because a box that
        // is already set is left alone.
        const std::optional<PunchRole> role = PunchLayouts::roleOfTitle(titles.value(c));
        if (role && m_roles[int(*role)]->currentIndex() == 0) {
            const QSignalBlocker blocker(m_roles[int(*role)]);
            m_roles[int(*role)]->setCurrentIndex(c + 1);
        }
    }
    for (int r = 0; r < m_preview->rowCount(); ++r) {
        for (int c = 0; c < m_columnCount; ++c) {
            if (QTableWidgetItem *item = m_preview->item(r, c)) {
                QFont font = item->font();
                // Only the chosen title row is bold; with row -1 no row is.
                font.setBold(r == row);
                item->setFont(font);
            }
        }
    }
    refresh();
}

void LayoutMappingDialog::applySaved(int index)
{
    // Index 0 is the "new layout" entry and leaves the controls as they are; an index past the
    // saved list is ignored.
    if (index <= 0 || index > m_saved.size())
        return;
    const PunchLayout &saved = m_saved.at(index - 1);
    // setValue() emits valueChanged, which runs setTitleRow() and redoes the guesses unless the
    // value is unchanged. QSpinBox clamps a saved row that lies beyond this file's rows. The saved
    // columns below then overwrite whatever was guessed.
    m_titleRow->setValue(saved.titleRow + 1); // fills in the titles' guesses first
    for (int role = 0; role < kPunchRoleCount; ++role) {
        const QSignalBlocker blocker(m_roles[role]);
        // A saved column that this file does not have falls back to "(none)". For example, saved
        // column 7 on a 5-column file gives index 0.
        m_roles[role]->setCurrentIndex(
            saved.columns[role] >= 0 && saved.columns[role] < m_columnCount ? saved.columns[role] + 1 : 0);
    }
    m_dateOrder->setCurrentIndex(m_dateOrder->findData(int(saved.dateOrder)));
    m_name->setText(saved.name);
    refresh();
}

PunchLayout LayoutMappingDialog::layout() const
{
    PunchLayout layout;
    layout.name = m_name->text().trimmed();
    // A spin value of 0 gives titleRow -1 and an empty titles list.
    layout.titleRow = m_titleRow->value() - 1;
    layout.titles = layout.titleRow >= 0 ? m_rows.value(layout.titleRow) : QStringList();
    for (int role = 0; role < kPunchRoleCount; ++role)
        layout.columns[role] = m_roles[role]->currentData().toInt();
    layout.dateOrder = DateOrder(m_dateOrder->currentData().toInt());
    return layout;
}

void LayoutMappingDialog::refresh()
{
    const PunchLayout l = layout();
    QString problem;
    // Only the first missing piece is reported. The checks require a name or number column, then
    // either a date-time column or both a date and a time column, then a layout name.
    if (l.column(PunchRole::Name) < 0 && l.column(PunchRole::Number) < 0)
        problem = QStringLiteral("请选择姓名或工号所在的列。");
    else if (l.column(PunchRole::DateTime) < 0 &&
             (l.column(PunchRole::Date) < 0 || l.column(PunchRole::Time) < 0))
        problem = QStringLiteral("请选择日期时间所在的列（或日期、时间各一列）。");
    else if (l.name.isEmpty())
        problem = QStringLiteral("请为这个格式起一个名称。");
    m_problem->setText(problem);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

void LayoutMappingDialog::accept()
{
    const PunchLayout l = layout();
    // refresh() already greys OK in these cases; accept() checks again by itself and, when they
    // fail, stays open without a message.
    if (!l.usable() || l.name.isEmpty())
        return;
    // On a failed save the dialog stays open, so the clerk can try again or cancel;
    // QDialog::accept() is reached only after the save succeeds.
    if (!PunchLayoutStore(m_dataFolder).save(l)) {
        QMessageBox::critical(this, QStringLiteral("保存失败"),
                              QStringLiteral("打卡记录格式保存失败，请检查数据文件夹是否可写！"));
        return;
    }
    QDialog::accept();
}
