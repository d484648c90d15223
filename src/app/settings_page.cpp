/*
 * Builds a three-tab settings widget whose line and list edits are made from the settings field
 * table and mirror an AttendanceSettings object. Typing writes the text into the settings, and
 * refreshField copies the settings back into a control while m_updating keeps that write from
 * echoing back. Leaving a registered field runs the settings' normalise step through the event
 * filter, and a refused value takes the focus back on the next event-loop turn. The scheme box
 * passes save, add, delete and tick commands to SchemeStore and re-emits any resulting load as
 * schemeLoaded. showLoad repaints the list, the scheme name and every field from a load.
 */
#include "settings_page.h"

#include "attendance_settings.h"
#include "check_in_sheet.h"
#include "check_in_template.h"
#include "holiday_fill.h"
#include "holiday_lists.h"
#include "official_holidays.h"
#include "scheme_store.h"
#include "settings_fields.h"
#include "shell_integration.h"
#include "user_feedback.h"
#include "window_services.h"

#include <QDate>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These group names are layout keys in the times tab plan. kHolidayGroup is also the test
// buildGroup uses to give a group the holiday buttons instead of the weekend ones.
const QString kHolidayGroup = QStringLiteral("签到表包含法定节假日");
const QString kWeekendGroup = QStringLiteral("签到表包含周末");

// The list controls show lines the way the platform breaks them; the
// settings keep "\r\n", as the scheme files store them.
QString toControl(const QString &text)
{
    // Turns each "\r\n" into "\n"; a lone "\r" or "\n" stays as it is.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString fromControl(const QString &text)
{
    // Collapsing "\r\n" first keeps an existing pair from becoming "\r\r\n". For example,
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'),
                                                                                        QStringLiteral("\r\n"));
}

// The text passes through toControl. The dynamic property "hint" sets these labels apart from the
// page's other labels.
QLabel *hintLabel(const QString &text)
{
    auto *label = new QLabel(toControl(text));
    label->setWordWrap(true);
    label->setProperty("hint", true);
    return label;
}

// Rows of a window group read 上班, 中途确认, 下班 whatever order the
// fields are stored in.
int rowRank(const QString &label)
{
    static const QStringList order = {QStringLiteral("上班:"), QStringLiteral("中途确认:"), QStringLiteral("下班:")};
    // Unknown labels rank 0, the same as 上班:, and the stable sort keeps their original order among
    // ties. For example, 下班:, 上班:, X rank 2, 0, 0 and sort to 上班:, X, 下班:.
    const qsizetype at = order.indexOf(label);
    return at < 0 ? 0 : int(at);
}

bool isBlank(const QString &text)
{
    // Only ASCII spaces are removed, so a name made of tabs or full-width spaces does not count as
    // blank here.
    return QString(text).remove(QLatin1Char(' ')).isEmpty();
}

} // namespace

// The tabs are added in the order format, times, pay, so index 1 is the times tab that showLoad
// switches to. Every control is registered in m_fields before the final refreshFields fills them
// all from the settings.
SettingsPage::SettingsPage(AttendanceSettings &settings, SchemeStore &schemes, UserFeedback &feedback,
                           WindowDialogs &dialogs, ShellIntegration &shell, QWidget *parent)
    : QTabWidget(parent)
    , m_settings(settings)
    , m_schemes(schemes)
    , m_feedback(feedback)
    , m_dialogs(dialogs)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("设置页"));

    addTab(buildFormatTab(), formatTabCaption());

    // Each inner list is one column of group boxes, top to bottom. Any group of the tab that is
    // not listed here is appended to the last column by buildFieldTab.
    const QList<QStringList> timesColumns = {
        {QStringLiteral("早班上班签到时间"), QStringLiteral("中班上班签到时间"), QStringLiteral("晚班签到时间")},
        {QStringLiteral("深夜班签到时间(个人)"), QStringLiteral("通宵班签到时间(个人)"),
         QStringLiteral("上午上班签到时间"), QStringLiteral("上午下班签到时间"), QStringLiteral("下午上班签到时间"),
         QStringLiteral("下午下班签到时间")},
        {QStringLiteral("迟到早退允许时长(分钟)"), QStringLiteral("值通宵班部门签到时间(部门)"),
         QStringLiteral("签到表统计时间"), QStringLiteral("二月天数")},
        {kHolidayGroup, kWeekendGroup, QStringLiteral("值通宵班部门1(白天休息)"),
         QStringLiteral("值通宵班部门2(白天无休)")},
    };
    // Only the times tab collects its group boxes into m_timesGroups.
    addTab(buildFieldTab(timesTabCaption(), timesColumns, &m_timesGroups, nullptr), timesTabCaption());

    const QList<QStringList> payColumns = {
        {QStringLiteral("加班费标准1(元)"), QStringLiteral("加班费标准2(元/小时)")},
        {QStringLiteral("未签到或旷工罚扣标准(元)")},
    };
    // The pay tab gets the scheme box as an extra column on its right.
    addTab(buildFieldTab(payTabCaption(), payColumns, nullptr, buildSchemeBox()), payTabCaption());

    refreshFields();
}

QWidget *SettingsPage::buildFormatTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    // The layout the import expects, drawn as a small sheet.
    const QStringList titles = CheckInSheet::requiredTitles();
    // Five rows: two optional header lines, the title row and two sample records, with one column
    // per required title.
    auto *picture = new QTableWidget(5, int(titles.size()));
    picture->setObjectName(QStringLiteral("签到表格式图"));
    picture->setEditTriggers(QAbstractItemView::NoEditTriggers);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setSelectionMode(QAbstractItemView::NoSelection);
    picture->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    picture->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    picture->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                        QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                        QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("I"),
                                        QStringLiteral("J"), QStringLiteral("K")});
    // Each call makes a centred item, bold for the title row, and the table takes ownership of it.
    const auto put = [picture](int row, int column, const QString &text, bool bold = false) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        QFont font = item->font();
        font.setBold(bold);
        item->setFont(font);
        picture->setItem(row, column, item);
    };
    // Rows 0 and 1 become single cells across the whole sheet, like the merged header lines of a
    // real sheet.
    picture->setSpan(0, 0, 1, int(titles.size()));
    picture->setSpan(1, 0, 1, int(titles.size()));
    put(0, 0, QStringLiteral("签到统计时间：2026-11-01 至 2026-11-30（第1行，可留空）"));
    put(1, 0, QStringLiteral("导出时间：2026-12-01 09:00（第2行，可留空）"));
    for (int c = 0; c < titles.size(); ++c)
        put(2, c, titles.at(c), true);
    // The first sample has an empty remark and a picture cell, and the second has a remark. Cells
    // beyond each list's length stay empty.
    const QStringList first = {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-02"),
                               QStringLiteral("08:31:05"), QString(), QStringLiteral("查看图片")};
    const QStringList second = {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-02"),
                                QStringLiteral("18:20:41"), QStringLiteral("外勤")};
    for (int c = 0; c < first.size(); ++c)
        put(3, c, first.at(c));
    for (int c = 0; c < second.size(); ++c)
        put(4, c, second.at(c));
    picture->setMinimumHeight(150);
    // The stretch factors 2 and 3 share the tab's height between the picture and the instructions.
    layout->addWidget(picture, 2);

    auto *instructions = new QLabel(toControl(QStringLiteral(
        "签到表对照修改注意事项：\r\n\r\n    1.签到表第1、2行内容可有可无，但没有内容也需空2行，因为统计从第3行开始，"
        "所以“姓名”“部门”等表头标题须设置在第3行。\r\n\r\n    2.注意“姓名”“部门”“日期”等11个表头标题名称，"
        "请修改与模板一致，否则统计出错。\r\n\r\n    3.请注意日期(xxxx-xx-xx)、时间(xx:xx:xx)的格式，"
        "请修改与模板一致，否则统计出错。\r\n\r\n    4.“部门”“备注”“图1-图6”内容可有可无，如无留空即可，"
        "但表头标题必须要。")));
    instructions->setObjectName(QStringLiteral("签到表说明"));
    instructions->setWordWrap(true);
    instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(instructions, 3);

    auto *button = new QPushButton(QStringLiteral("打开签到表模板"));
    button->setObjectName(QStringLiteral("打开签到表模板按钮"));
    button->setMinimumHeight(32);
    // openTemplate asks for a folder, writes the template there and tries to open it.
    connect(button, &QPushButton::clicked, this, &SettingsPage::openTemplate);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    return page;
}

// Each column list becomes a vertical stack of group boxes, and `extra`, when given, becomes a
// final column. Everything sits in a scroll area, so the tab can be smaller than its content.
QWidget *SettingsPage::buildFieldTab(const QString &tab, const QList<QStringList> &columns,
                                     QList<QGroupBox *> *groups, QWidget *extra)
{
    // Groups of the table that the column plan does not place go into the last column.
    QList<QStringList> plan = columns;
    // A group that no column names is appended once only, because the next field of the same group
    // then finds it in the plan. `columns` must not be empty, as plan.last() receives these
    // groups.
    for (const SettingField &f : settingFields()) {
        if (f.tab != tab)
            continue;
        bool placed = false;
        for (const QStringList &column : plan)
            placed = placed || column.contains(f.group);
        if (!placed)
            plan.last().append(f.group);
    }

    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    for (const QStringList &column : plan) {
        auto *columnLayout = new QVBoxLayout;
        for (const QString &group : column) {
            QGroupBox *box = buildGroup(group);
            // `groups` may be null; only the times tab passes a list.
            if (groups)
                groups->append(box);
            columnLayout->addWidget(box);
        }
        // The trailing stretch keeps the boxes at the top of each column.
        columnLayout->addStretch();
        layout->addLayout(columnLayout, 1);
    }
    if (extra)
        layout->addWidget(extra, 1);

    auto *scroll = new QScrollArea;
    // With widgetResizable the content grows with the scroll area instead of keeping its size
    // hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// The edit is as wide as the field's width in '0' digits plus 16 pixels, or two digits when the
// field is unknown or has no width. For example, width 4 gives the width of "0000" plus 16.
QLineEdit *SettingsPage::makeLineEdit(const QString &name)
{
    const SettingField *field = findSettingField(name);
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignCenter);
    const int digits = field && field->width > 0 ? field->width : 2;
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
    // The page's event filter turns a focus-out of this edit into leaveField.
    edit->installEventFilter(this);
    // textEdited fires only for user typing, not for setText, so refreshField's writes never loop
    // back here. That is why this handler needs no m_updating check, unlike the list edits.
    connect(edit, &QLineEdit::textEdited, this, [this, name](const QString &text) {
        m_settings.setText(name, text);
    });
    // refreshField and eventFilter find the control through this name.
    m_fields.insert(name, edit);
    return edit;
}

// A group box is built in this order: list edits, then the entry row with its buttons, then the
// grid of fixed-width rows, then the hint.
QGroupBox *SettingsPage::buildGroup(const QString &group)
{
    auto *box = new QGroupBox(group);
    box->setObjectName(group);
    auto *layout = new QVBoxLayout(box);

    QList<const SettingField *> fields;
    for (const SettingField &f : settingFields()) {
        if (f.group == group)
            fields.append(&f);
    }
    // The hint comes from the group's first field only.
    const QString hint = fields.isEmpty() ? QString() : fields.constFirst()->hint;

    // The lists come first, with the date entry fields and buttons under them.
    QList<const SettingField *> entries;
    // List fields become plain text edits. Non-list fields that are not stored become entry fields
    // with input and clear buttons. Fixed-width fields go into the rows further down.
    for (const SettingField *f : fields) {
        if (f->isList()) {
            auto *edit = new QPlainTextEdit;
            edit->setObjectName(f->name);
            edit->setTabChangesFocus(true);
            // Date lists get 84 pixels of height and other lists 56.
            edit->setFixedHeight(f->kind == FieldKind::DateList ? 84 : 56);
            edit->installEventFilter(this);
            const QString name = f->name;
            // textChanged also fires for setPlainText, so the m_updating check keeps
            // refreshField's own writes from being stored back.
            connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, name] {
                if (!m_updating)
                    m_settings.setText(name, fromControl(edit->toPlainText()));
            });
            m_fields.insert(name, edit);
            layout->addWidget(edit);
        } else if (!f->stored) {
            entries.append(f);
        }
    }
    // Only groups with unstored entry fields get the input, clear and fill buttons.
    if (!entries.isEmpty()) {
        auto *row = new QHBoxLayout;
        for (const SettingField *f : entries) {
            row->addWidget(makeLineEdit(f->name));
            row->addWidget(new QLabel(f->suffix));
        }
        row->addStretch();
        layout->addLayout(row);
        row = new QHBoxLayout;
        row->addStretch();
        // The holiday group and the weekend groups differ in button captions, object names, fill
        // buttons and the settings functions they call.
        const bool holiday = group == kHolidayGroup;
        auto *enter = new QPushButton(holiday ? QStringLiteral("确定输入") : QStringLiteral("输入"));
        enter->setObjectName(holiday ? QStringLiteral("确定输入按钮") : QStringLiteral("输入按钮"));
        auto *clear = new QPushButton(holiday ? QStringLiteral("全部清空") : QStringLiteral("清空"));
        clear->setObjectName(holiday ? QStringLiteral("全部清空按钮") : QStringLiteral("清空按钮"));
        row->addWidget(enter);
        row->addWidget(clear);
        layout->addLayout(row);
        // The fill buttons on a line of their own: beside the others they
        // would make the column wider than the page at the window's size.
        row = new QHBoxLayout;
        row->addStretch();
        if (!holiday) {
            auto *fill = new QPushButton(QStringLiteral("按月份填入周末"));
            fill->setObjectName(QStringLiteral("按月份填入周末按钮"));
            fill->setToolTip(QStringLiteral("填入统计时间段所在月份的全部周六、周日"));
            row->addWidget(fill);
            // After a successful fill the weekend list and the 二月天数 field are redrawn from the
            // settings.
            connect(fill, &QPushButton::clicked, this, [this] {
                // Make-up workdays are Saturdays and Sundays that are no weekend.
                const OfficialHolidays holidays = OfficialHolidays::forDataFolder(m_schemes.dataFolder());
                // The official holidays are passed so that the make-up workdays among Saturdays
                // and Sundays are left out.
                if (fillWeekendsOfPeriodMonths(m_settings, m_feedback, QDate::currentDate(), &holidays)) {
                    refreshField(QStringLiteral("周末编辑框"));
                    refreshField(QStringLiteral("二月天数框"));
                }
            });
        } else {
            auto *fill = new QPushButton(QStringLiteral("按年份填入节假日"));
            fill->setObjectName(QStringLiteral("按年份填入节假日按钮"));
            fill->setToolTip(QStringLiteral("填入统计时间段内的法定节假日；假期中的其他休息日加入周末，调休上班日移出周末"));
            row->addWidget(fill);
            connect(fill, &QPushButton::clicked, this, [this] {
                const OfficialHolidays holidays = OfficialHolidays::forDataFolder(m_schemes.dataFolder());
                // The fill can change both the holiday list and the weekend list, so both are
                // redrawn.
                if (fillOfficialHolidaysOfPeriod(m_settings, m_feedback, QDate::currentDate(), holidays)) {
                    refreshField(QStringLiteral("节假日编辑框"));
                    refreshField(QStringLiteral("周末编辑框"));
                    // An empty list is an answer too, not a button that did nothing.
                    if (m_settings.text(QStringLiteral("节假日编辑框")).trimmed().isEmpty())
                        m_feedback.showMessage(QStringLiteral("节假日"), QStringLiteral("统计时间段内没有法定节假日。"),
                                               MessageIcon::Information);
                }
            });
            auto *import = new QPushButton(QStringLiteral("导入节假日日历"));
            import->setObjectName(QStringLiteral("导入节假日日历按钮"));
            import->setToolTip(QStringLiteral("内置表没有的年份：导入iCalendar（.ics）节假日文件，以后按它填入"));
            row->addWidget(import);
            connect(import, &QPushButton::clicked, this, [this] {
                // An empty path means the dialog was cancelled.
                const QString path = m_dialogs.chooseImportFile(this, QStringLiteral("iCalendar (*.ics)"));
                if (!path.isEmpty())
                    OfficialHolidays::importICalendar(path, m_schemes.dataFolder(), m_feedback);
            });
        }
        layout->addLayout(row);
        // The list that took the new day and the entry field are both redrawn after input, since
        // the enter functions may change either one.
        const QString list = holiday ? QStringLiteral("节假日编辑框") : QStringLiteral("周末编辑框");
        const QString day = holiday ? QStringLiteral("法日") : QStringLiteral("周天");
        connect(enter, &QPushButton::clicked, this, [this, holiday, list, day] {
            if (holiday)
                enterHoliday(m_settings, m_feedback);
            else
                enterWeekendDay(m_settings, m_feedback);
            refreshField(list);
            refreshField(day);
        });
        connect(clear, &QPushButton::clicked, this, [this, holiday, list] {
            // The list is redrawn only when the clear function returns true.
            if (holiday ? clearHolidays(m_settings, m_feedback) : clearWeekendDays(m_settings, m_feedback))
                refreshField(list);
        });
    }

    // The fixed-width fields, one row per label: "上班: 05 : 00 至 06 : 30".
    struct Row
    {
        QString label;
        QList<const SettingField *> fields;
    };
    // A fixed-width field joins the current row when its label is empty or ":", or when it is "至"
    // right after a Minute field; any other field starts a new row. For example, hour "上班:",
    // minute ":", hour "至", minute ":" make one row.
    QList<Row> rows;
    const SettingField *previous = nullptr;
    for (const SettingField *f : fields) {
        if (!f->isFixedWidth())
            continue;
        // `previous` is the last fixed-width field, because non-fixed fields are skipped before it
        // is set.
        const bool continues = previous
                               && (f->label.isEmpty() || f->label == QStringLiteral(":")
                                   || (f->label == QStringLiteral("至") && previous->kind == FieldKind::Minute));
        if (!continues)
            rows.append({f->label, {}});
        rows.last().fields.append(f);
        previous = f;
    }
    // The stable sort keeps the stored order among rows of equal rank.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return rowRank(a.label) < rowRank(b.label); });

    const bool allMoney = !rows.isEmpty() && std::all_of(rows.cbegin(), rows.cend(), [](const Row &r) {
        return r.fields.size() == 1 && r.fields.constFirst()->kind == FieldKind::Money;
    });
    const int perLine = allMoney && rows.size() > 4 ? 2 : 1;
    // Labels in a column of their own, so the fields line up.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Each row takes two grid columns, one for its label and one for its cells.
        const int line = int(i / perLine);
        const int column = int(i % perLine) * 2;
        const QList<const SettingField *> &rowFields = rows.at(i).fields;
        if (!rows.at(i).label.isEmpty())
            grid->addWidget(new QLabel(rows.at(i).label), line, column, Qt::AlignRight | Qt::AlignVCenter);
        auto *cells = new QHBoxLayout;
        cells->setSpacing(3);
        for (qsizetype k = 0; k < rowFields.size(); ++k) {
            const SettingField *f = rowFields.at(k);
            // The first field's label sits in the grid's label column; later fields show theirs
            // inline, such as ":" or "至".
            if (k > 0 && !f->label.isEmpty())
                cells->addWidget(new QLabel(f->label));
            cells->addWidget(makeLineEdit(f->name));
            if (!f->suffix.isEmpty())
                cells->addWidget(new QLabel(f->suffix));
        }
        cells->addStretch();
        grid->addLayout(cells, line, column + 1);
    }
    // Column 2 holds the labels of the second row pair and gets at least 12 pixels.
    if (perLine > 1)
        grid->setColumnMinimumWidth(2, 12);
    // Groups that hold only lists have no rows; their grid is not used.
    if (rows.isEmpty())
        delete grid;
    else
        layout->addLayout(grid);

    if (!hint.isEmpty())
        layout->addWidget(hintLabel(hint));
    return box;
}

// The scheme list, the selected name with its save and delete buttons, and the new-name row with
// its add button are built here. The restore-defaults box goes below them.
QWidget *SettingsPage::buildSchemeBox()
{
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);

    auto *box = new QGroupBox(QStringLiteral("系统设置方案"));
    box->setObjectName(QStringLiteral("系统设置方案"));
    auto *layout = new QVBoxLayout(box);

    m_schemeList = new QListWidget;
    m_schemeList->setObjectName(QStringLiteral("方案选择列表框"));
    m_schemeList->setMinimumHeight(60);
    m_schemeList->setMaximumHeight(110);
    layout->addWidget(m_schemeList);
    connect(m_schemeList, &QListWidget::itemChanged, this, &SettingsPage::schemeChecked);
    // The store learns the highlighted row only from the user, not while the page itself is
    // writing the list.
    connect(m_schemeList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_updating)
            m_schemes.setHighlightedIndex(row);
    });

    auto *selectedRow = new QHBoxLayout;
    selectedRow->addWidget(new QLabel(QStringLiteral("已选择方案：")));
    m_selectedName = new QLineEdit;
    m_selectedName->setObjectName(QStringLiteral("已选方案编辑框"));
    selectedRow->addWidget(m_selectedName, 1);
    layout->addLayout(selectedRow);
    auto *commandRow = new QHBoxLayout;
    commandRow->addStretch();
    m_saveButton = new QPushButton(QStringLiteral("保存"));
    m_saveButton->setObjectName(QStringLiteral("方案保存按钮"));
    commandRow->addWidget(m_saveButton);
    m_deleteButton = new QPushButton(QStringLiteral("删除"));
    m_deleteButton->setObjectName(QStringLiteral("方案删除按钮"));
    // Deleting acts on the highlighted line: without one there is nothing to delete.
    m_deleteButton->setEnabled(false);
    m_deleteButton->setToolTip(QStringLiteral("请先在上面的列表中点选要删除的方案"));
    commandRow->addWidget(m_deleteButton);
    // The delete button is enabled again whenever a row is highlighted, and disabled when the
    // highlight is cleared (row -1).
    connect(m_schemeList, &QListWidget::currentRowChanged, m_deleteButton,
            [this](int row) { m_deleteButton->setEnabled(row >= 0); });
    layout->addLayout(commandRow);

    auto *newRow = new QHBoxLayout;
    newRow->addWidget(new QLabel(QStringLiteral("新增方案：")));
    m_newName = new QLineEdit;
    m_newName->setObjectName(QStringLiteral("新方案编辑框"));
    newRow->addWidget(m_newName, 1);
    m_addButton = new QPushButton(QStringLiteral("添加新方案"));
    m_addButton->setObjectName(QStringLiteral("新方案按钮"));
    // Add stays disabled until a typed name passes checkNameBox.
    m_addButton->setEnabled(false);
    newRow->addWidget(m_addButton);
    layout->addLayout(newRow);

    layout->addWidget(hintLabel(QStringLiteral("这里可设置冬季、夏季等不同签到方案,只需设置一次,后面选择即可")));

    connect(m_selectedName, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Each keystroke re-checks the name, which enables save again after a stored command
        // greyed it out.
        m_saveButton->setEnabled(SchemeStore::checkNameBox(text, m_feedback));
    });
    connect(m_newName, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_addButton->setEnabled(SchemeStore::checkNameBox(text, m_feedback));
    });
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsPage::saveScheme);
    connect(m_deleteButton, &QPushButton::clicked, this, &SettingsPage::deleteScheme);
    connect(m_addButton, &QPushButton::clicked, this, &SettingsPage::addScheme);
    columnLayout->addWidget(box);

    auto *restoreBox = new QGroupBox(QStringLiteral("一键还原"));
    restoreBox->setObjectName(QStringLiteral("一键还原"));
    auto *restoreLayout = new QHBoxLayout(restoreBox);
    auto *restore = new QPushButton(QStringLiteral("恢复默认设置"));
    restore->setObjectName(QStringLiteral("恢复默认设置按钮"));
    restoreLayout->addWidget(restore);
    connect(restore, &QPushButton::clicked, this, &SettingsPage::restoreDefaults);
    columnLayout->addWidget(restoreBox);
    columnLayout->addStretch();
    return column;
}

void SettingsPage::refreshFields()
{
    // Every registered control is refreshed, whichever tab it is on.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        refreshField(it.key());
}

void SettingsPage::refreshField(const QString &name)
{
    // An unknown name gives a null widget, and neither cast then matches, so nothing happens.
    QWidget *widget = m_fields.value(name);
    // The previous flag is restored rather than cleared, so a caller that already set m_updating
    // keeps it set.
    const bool wasUpdating = m_updating;
    m_updating = true;
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // Comparing first avoids setText resetting the cursor and undo history when the text is
        // unchanged.
        if (edit->text() != m_settings.text(name))
            edit->setText(m_settings.text(name));
    } else if (auto *list = qobject_cast<QPlainTextEdit *>(widget)) {
        const QString text = toControl(m_settings.text(name));
        if (list->toPlainText() != text)
            list->setPlainText(text);
    }
    m_updating = wasUpdating;
}

void SettingsPage::showLoad(const SchemeLoad &load)
{
    m_updating = true;
    // The list is rebuilt only when the load refilled it. Clearing the highlight with row -1
    // disables the delete button, and m_updating keeps the store's highlighted index unchanged.
    if (load.listRefilled) {
        m_schemeList->clear();
        for (const QString &name : load.schemeNames) {
            auto *item = new QListWidgetItem(name, m_schemeList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
        m_schemeList->setCurrentRow(-1);
    }
    m_checkedScheme = load.selectedIndex;
    // Setting the check states fires itemChanged, and schemeChecked ignores it because m_updating
    // is true.
    for (int i = 0; i < m_schemeList->count(); ++i)
        m_schemeList->item(i)->setCheckState(i == load.selectedIndex ? Qt::Checked : Qt::Unchecked);
    // The name field changes only when the fields were loaded under a non-empty name. Save is
    // enabled unless that name is only spaces.
    if (load.fieldsLoaded && !load.selectedName.isEmpty()) {
        m_selectedName->setText(load.selectedName);
        m_saveButton->setEnabled(!isBlank(load.selectedName));
    }
    m_updating = false;
    refreshFields();
    // An unknown month length switches to the times tab, where the 二月天数 group is placed.
    if (!load.monthLengthKnown)
        setCurrentIndex(1);
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only a focus-out of a control registered under its own name leads to leaveField. The event
    // is always passed on to the base class.
    if (event->type() == QEvent::FocusOut) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Losing the focus to a message box, another window or a menu is not
        // leaving the field.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // m_returningFocus keeps the field the user moved to from being checked while a refused
        // field takes the focus back. m_updating skips checks while the page writes its controls.
        if (widget && left && !m_returningFocus && !m_updating) {
            const QString name = widget->objectName();
            if (m_fields.value(name) == widget)
                leaveField(widget, name);
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void SettingsPage::leaveField(QWidget *field, const QString &name)
{
    // Controls with no matching settings field are not checked.
    if (!m_settings.hasField(name))
        return;
    // normalise may rewrite the text, so the control is redrawn whether or not the value was
    // accepted.
    const bool accepted = m_settings.normalise(name, m_feedback);
    refreshField(name);
    if (accepted)
        return;
    // The refused field takes the focus back once the focus change that
    // left it is over; the field the user went to is not being left then.
    // The error box may have left no window active (no window manager, or
    // one that gives the focus elsewhere): then no field would ever lose the
    // focus again, and no rule would run. The page's window is made active
    // again first.
    m_returningFocus = true;
    // With `field` as the context object, the call is dropped if the field is destroyed before the
    // event loop runs it.
    QTimer::singleShot(0, field, [this, field] {
        if (!field->isActiveWindow())
            field->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->selectAll();
        m_returningFocus = false;
    });
}

// What every scheme command does with its result: pass a reload on, and
// leave `button` enabled only when the store failed and may be retried.
void SettingsPage::finishSchemeCommand(const SchemeCommandResult &result, QPushButton *button)
{
    if (result.reloaded)
        Q_EMIT schemeLoaded(result.load);
    // A stored command greys the button out until the name is edited again; any other status
    // leaves the button as it is.
    if (result.status == SchemeCommandResult::Stored)
        button->setEnabled(false);
    else if (result.status == SchemeCommandResult::StoreFailed)
        button->setEnabled(true);
}

void SettingsPage::saveScheme()
{
    // The zoom is 100 when no zoom source was set.
    finishSchemeCommand(m_schemes.save(m_selectedName->text(), m_settings, zoom(), QDate::currentDate()),
                        m_saveButton);
}

void SettingsPage::addScheme()
{
    const SchemeCommandResult result = m_schemes.add(m_newName->text(), m_settings, zoom(), QDate::currentDate());
    finishSchemeCommand(result, m_addButton);
    // The new name is cleared only after the scheme was stored.
    if (result.status == SchemeCommandResult::Stored)
        m_newName->clear();
}

void SettingsPage::deleteScheme()
{
    // The highlighted row is passed on; the delete button is disabled when there is none.
    finishSchemeCommand(m_schemes.remove(m_schemeList->currentRow(), m_settings, zoom(), QDate::currentDate()),
                        m_saveButton);
}

// Ticking a scheme other than the one in use highlights it and loads it through pick, and the load
// is passed on as schemeLoaded.
void SettingsPage::schemeChecked(QListWidgetItem *item)
{
    if (m_updating || !item)
        return;
    const int row = m_schemeList->row(item);
    // The row equals m_checkedScheme only when the user unticked the scheme in use.
    if (row == m_checkedScheme) {
        // Unticking the scheme in use would reload it and drop unsaved edits;
        // it simply stays ticked.
        m_updating = true;
        item->setCheckState(Qt::Checked);
        m_updating = false;
        return;
    }
    m_updating = true;
    // With m_updating set, this highlight is not passed to the store.
    m_schemeList->setCurrentRow(row);
    m_updating = false;
    Q_EMIT schemeLoaded(m_schemes.pick(row, m_settings, QDate::currentDate()));
}

void SettingsPage::restoreDefaults()
{
    // Only the Restart outcome asks for a restart.
    if (m_schemes.restoreDefaults() == RestoreOutcome::Restart)
        Q_EMIT restartRequested();
}

void SettingsPage::openTemplate()
{
    const QString folder = m_dialogs.chooseFolder(this, QStringLiteral("您希望签到表模板保存在什么地方？"));
    // An empty folder means the dialog was cancelled.
    if (folder.isEmpty())
        return;
    const QString path = writeCheckInTemplate(folder, m_feedback);
    // An empty path means no template was written, and no further message is shown here.
    if (!path.isEmpty() && !m_shell.openPath(path)) {
        // Written but not opened (no program to open it with): the clerk
        // must at least learn where it is.
        m_feedback.showMessage(QStringLiteral("提示"),
                               QStringLiteral("签到表模板已保存，但无法自动打开：\n%1").arg(QDir::toNativeSeparators(path)),
                               MessageIcon::Information);
    }
}
