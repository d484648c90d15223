/*
 * Lists a month's exceptions with filters and settle buttons, with the approvals table below them
 * in a vertical splitter. ExceptionsModel keeps the full list plus the indexes of the entries that
 * pass the department, kind and person filters, and resets on every change; data() and exception()
 * read through those indexes. ExceptionsView feeds the model from its combo boxes and name field
 * and refreshes the count and button states on each reset or selection change. It turns button
 * presses, row clicks and context-menu requests into signals.
 */
#include "exceptions_view.h"

#include "approvals_table.h"
#include "attendance_calendar.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Index 0 of the department and kind boxes; choosing it passes an empty filter.
const QString kAllDepartments = QStringLiteral("全部部门");
const QString kAllKinds = QStringLiteral("全部类型");

int photoCount(const QString &photoPart)
{
    // Each '*' in the photo part counts as one photo for the Photos column.
    return int(photoPart.count(QLatin1Char('*')));
}

// Late arrivals and early leaves in the colour of their calendar mark,
// absences in theirs.
QColor kindColour(ExceptionKind kind)
{
    switch (kind) {
    case ExceptionKind::Absence:
        return QColor(0xF4, 0xB4, 0xB4);
    case ExceptionKind::UnusedApproval:
        return QColor(0xCF, 0xE2, 0xF7);
    case ExceptionKind::BeforeJoining:
    case ExceptionKind::AfterLeaving:
        return QColor(0xBF, 0xBF, 0xBF);
    // Every kind not named above, including late arrivals, early leaves and missing check-ins,
    // takes this amber.
    default:
        return QColor(0xFC, 0xE0, 0xA4);
    }
}

} // namespace

ExceptionsModel::ExceptionsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ExceptionsModel::setExceptions(const QList<MonthException> &exceptions)
{
    // Filtering inside the reset keeps m_shown in step with the rows the view knows about.
    beginResetModel();
    m_all = exceptions;
    applyFilter();
    endResetModel();
}

void ExceptionsModel::setFilter(const QString &department, const QString &kind, const QString &person)
{
    beginResetModel();
    m_department = department;
    m_kind = kind;
    // Trimmed so that spaces typed around the name do not block a match.
    m_person = person.trimmed();
    applyFilter();
    endResetModel();
}

void ExceptionsModel::applyFilter()
{
    m_shown.clear();
    // Names are shown formatted ("张  三"): a name typed without the spaces matches too.
    QString person = m_person;
    // Spaces are removed from both sides, so "张三" and "张 三" both match "张  三".
    person.remove(QLatin1Char(' '));
    for (int i = 0; i < m_all.size(); ++i) {
        const MonthException &e = m_all.at(i);
        if (!m_department.isEmpty() && e.department != m_department)
            continue;
        // Kinds are compared by display name, the text the kind box shows.
        if (!m_kind.isEmpty() && MonthExceptions::kindName(e.kind) != m_kind)
            continue;
        if (!person.isEmpty() && !QString(e.name).remove(QLatin1Char(' ')).contains(person))
            continue;
        // The indexes keep the order of m_all.
        m_shown.append(i);
    }
}

const MonthException *ExceptionsModel::exception(int row) const
{
    // Maps a view row through m_shown; selections and clicks all come through here.
    return row >= 0 && row < m_shown.size() ? &m_all.at(m_shown.at(row)) : nullptr;
}

int ExceptionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int ExceptionsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ExceptionsModel::data(const QModelIndex &index, int role) const
{
    const MonthException *e = exception(index.row());
    // Rows outside the filtered list return no data for any role.
    if (!e)
        return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Department:
            return e->department;
        case Name:
            return e->name;
        case Date:
            return e->date;
        case Weekday:
            return AttendanceCalendar::weekdayName(e->date);
        case Kind:
            return MonthExceptions::kindName(e->kind);
        case What:
            return MonthExceptions::description(*e);
        case Time:
            return e->time;
        case Minutes:
            // Minutes are shown only for late arrivals and early leaves; other kinds leave the
            // cell empty.
            return e->kind == ExceptionKind::Late || e->kind == ExceptionKind::EarlyLeave ? QVariant(e->minutes)
                                                                                           : QVariant();
        case Photos: {
            const int photos = photoCount(e->photoPart);
            // Shown as a count such as "2 张"; with no photos the cell stays blank.
            return photos > 0 ? QVariant(QStringLiteral("%1 张").arg(photos)) : QVariant();
        }
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole)
        return e->text;
    if (role == Qt::BackgroundRole && index.column() == Kind)
        return kindColour(e->kind);
    if (role == Qt::TextAlignmentRole)
        return index.column() == What ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    return {};
}

QVariant ExceptionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // Titles follow the order of the Column enum; sections past the end get an empty string.
    static const QStringList titles = {QStringLiteral("部门"), QStringLiteral("姓名"), QStringLiteral("日期"),
                                       QStringLiteral("星期"), QStringLiteral("类型"), QStringLiteral("签到时间"),
                                       QStringLiteral("分钟"), QStringLiteral("照片"), QStringLiteral("异常")};
    return titles.value(section);
}

// The child widgets are created without a parent and are reparented by the layouts and the
// splitter below.
ExceptionsView::ExceptionsView(QWidget *parent)
    : QWidget(parent)
    , m_model(new ExceptionsModel(this))
    , m_table(new QTableView)
    , m_department(new QComboBox)
    , m_kind(new QComboBox)
    , m_person(new QLineEdit)
    , m_leaveKind(new QComboBox)
    , m_leave(new QPushButton(QStringLiteral("请假")))
    , m_trip(new QPushButton(QStringLiteral("出差")))
    , m_checkIn(new QPushButton(QStringLiteral("补卡")))
    , m_count(new QLabel)
    , m_approvals(new ApprovalsTable)
{
    setObjectName(QStringLiteral("异常视图"));
    m_table->setObjectName(QStringLiteral("异常表"));
    m_department->setObjectName(QStringLiteral("异常部门"));
    m_kind->setObjectName(QStringLiteral("异常类型"));
    m_person->setObjectName(QStringLiteral("异常姓名"));
    m_leaveKind->setObjectName(QStringLiteral("请假类型"));
    m_leave->setObjectName(QStringLiteral("请假按钮"));
    m_trip->setObjectName(QStringLiteral("出差按钮"));
    m_checkIn->setObjectName(QStringLiteral("补卡按钮"));
    m_count->setObjectName(QStringLiteral("异常条数"));

    m_department->addItem(kAllDepartments);
    m_kind->addItem(kAllKinds);
    // The kinds offered after the all-kinds entry; their texts come from kindName, the same names
    // applyFilter compares.
    for (ExceptionKind kind : {ExceptionKind::Absence, ExceptionKind::MissingCheckIn, ExceptionKind::Late,
                               ExceptionKind::EarlyLeave, ExceptionKind::UnusedApproval,
                               ExceptionKind::BeforeJoining, ExceptionKind::AfterLeaving})
        m_kind->addItem(MonthExceptions::kindName(kind));
    m_person->setPlaceholderText(QStringLiteral("姓名"));
    m_person->setClearButtonEnabled(true);
    m_person->setMaximumWidth(140);
    // 事假 comes first in leaveKinds, so it is the preselected leave kind.
    m_leaveKind->addItems(leaveKinds());
    m_leave->setToolTip(QStringLiteral("为选中的异常登记请假（假别在左边选择），统计随即重算"));
    m_trip->setToolTip(QStringLiteral("为选中的异常登记出差，统计随即重算"));
    m_checkIn->setToolTip(QStringLiteral("为选中的未签到、迟到或早退登记补卡（按时签到），统计随即重算"));

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(6, 4, 6, 4);
    filters->addWidget(new QLabel(QStringLiteral("筛选：")));
    filters->addWidget(m_department);
    filters->addWidget(m_kind);
    filters->addWidget(m_person);
    filters->addSpacing(12);
    filters->addWidget(m_count, 1);
    filters->addWidget(new QLabel(QStringLiteral("登记：")));
    filters->addWidget(m_leaveKind);
    filters->addWidget(m_leave);
    filters->addWidget(m_trip);
    filters->addWidget(m_checkIn);

    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    // Columns as wide as their texts; what the exception is takes the room left.
    m_table->horizontalHeader()->setMinimumSectionSize(64);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *exceptions = new QWidget;
    auto *exceptionsLayout = new QVBoxLayout(exceptions);
    exceptionsLayout->setContentsMargins(0, 0, 0, 0);
    exceptionsLayout->setSpacing(0);
    exceptionsLayout->addLayout(filters);
    exceptionsLayout->addWidget(m_table, 1);
    auto *split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("异常分隔"));
    split->addWidget(exceptions);
    split->addWidget(m_approvals);
    // The exceptions get three parts of the height and the approvals one.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // Any filter edit rebuilds the shown list at once, and the name filter runs on every
    // keystroke.
    connect(m_department, &QComboBox::currentIndexChanged, this, &ExceptionsView::updateFilter);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ExceptionsView::updateFilter);
    connect(m_person, &QLineEdit::textChanged, this, &ExceptionsView::updateFilter);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ExceptionsView::updateButtons);
    // A reset clears the selection, so the buttons and the count are refreshed after each filter
    // or list change.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ExceptionsView::updateButtons);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ExceptionsView::updateCount);
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // The position is where the cursor is when the clicked signal arrives.
        if (const MonthException *e = m_model->exception(index.row()))
            Q_EMIT exceptionClicked(*e, QCursor::pos());
    });
    connect(m_table, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { Q_EMIT contextMenuRequested(m_table->viewport()->mapToGlobal(position)); });
    // Each button emits the selection in row order together with its kind; the view itself changes
    // nothing.
    connect(m_leave, &QPushButton::clicked, this,
            [this] { Q_EMIT settleRequested(selectedExceptions(), leaveKind()); });
    connect(m_trip, &QPushButton::clicked, this,
            [this] { Q_EMIT settleRequested(selectedExceptions(), QStringLiteral("出差")); });
    connect(m_checkIn, &QPushButton::clicked, this,
            [this] { Q_EMIT settleRequested(selectedExceptions(), QStringLiteral("补卡")); });
    // Sets the starting state: no selection, so all settle buttons are disabled, and a count of 0.
    updateButtons();
    updateCount();
}

const QStringList &ExceptionsView::leaveKinds()
{
    // A function-local static, built once on the first call.
    static const QStringList kinds = {QStringLiteral("事假"), QStringLiteral("病假"), QStringLiteral("年假"),
                                      QStringLiteral("婚假"), QStringLiteral("丧假"), QStringLiteral("产假"),
                                      QStringLiteral("调休")};
    return kinds;
}

void ExceptionsView::setExceptions(const QList<MonthException> &exceptions)
{
    QStringList departments;
    // Departments in order of first appearance, each listed once.
    for (const MonthException &e : exceptions) {
        if (!departments.contains(e.department))
            departments.append(e.department);
    }
    // Remembers the chosen department by its text, or an empty string when the all-departments
    // entry is chosen.
    const QString chosen = m_department->currentIndex() > 0 ? m_department->currentText() : QString();
    {
        // Signals are blocked so that clearing and refilling the box does not run updateFilter
        // against a half-built list.
        const QSignalBlocker blocker(m_department);
        m_department->clear();
        m_department->addItem(kAllDepartments);
        m_department->addItems(departments);
        // findText gives -1 for a department that is no longer present, and qMax then falls back
        // to the all-departments entry.
        m_department->setCurrentIndex(qMax(0, m_department->findText(chosen)));
    }
    // The model first filters with the previous filter; updateFilter then applies the department
    // box as restored.
    m_model->setExceptions(exceptions);
    updateFilter();
}

QList<MonthException> ExceptionsView::selectedExceptions() const
{
    QList<int> rows;
    // selectedRows gives no particular order, hence the sort.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<MonthException> list;
    // Copies are taken, so the list stays valid after the model is reset.
    for (int row : rows) {
        if (const MonthException *e = m_model->exception(row))
            list.append(*e);
    }
    return list;
}

QString ExceptionsView::leaveKind() const
{
    return m_leaveKind->currentText();
}

void ExceptionsView::setSettlingEnabled(bool enabled)
{
    m_settlingEnabled = enabled;
    updateButtons();
}

void ExceptionsView::updateFilter()
{
    m_model->setFilter(m_department->currentIndex() > 0 ? m_department->currentText() : QString(),
                       m_kind->currentIndex() > 0 ? m_kind->currentText() : QString(), m_person->text());
}

void ExceptionsView::updateButtons()
{
    const QList<MonthException> selected = selectedExceptions();
    // std::all_of is true for an empty selection, so the empty case is handled by this check.
    const bool any = m_settlingEnabled && !selected.isEmpty();
    // 请假 and 出差 cover day-shift halves; a 补卡 needs a day-shift check-in it can stand for.
    const bool halves = std::all_of(selected.cbegin(), selected.cend(),
                                    [](const MonthException &e) { return e.half != DayHalf::Unknown; });
    const bool checkIns = std::all_of(selected.cbegin(), selected.cend(), [](const MonthException &e) {
        // A 补卡 stands for one check-in, so absences, full days and unknown halves keep the button
        // disabled.
        return e.kind != ExceptionKind::Absence && e.half != DayHalf::Unknown && e.half != DayHalf::FullDay;
    });
    m_leave->setEnabled(any && halves);
    m_trip->setEnabled(any && halves);
    m_checkIn->setEnabled(any && checkIns);
}

void ExceptionsView::updateCount()
{
    const int shown = m_model->rowCount();
    const int all = int(m_model->exceptions().size());
    // With all 5 of 5 shown this reads "共 5 条异常"; with 2 of 5 it reads "显示 2 条，共 5 条异常".
    m_count->setText(shown == all ? QStringLiteral("共 %1 条异常").arg(all)
                                  : QStringLiteral("显示 %1 条，共 %2 条异常").arg(shown).arg(all));
}
