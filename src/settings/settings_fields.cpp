/*
 * Builds, once, the table of every settings field: name, kind, width, default text, tab, group,
 * labels, hint, list marker, whether it is stored, and block marker. The order in which buildTable
 * appends fields is the table's order; the file layout and the backward walk in settingFieldPlace
 * both depend on it. A function-local static Table holds the list, a hash from name to position
 * for findSettingField, and the summed widths of the fixed-width fields outside any block.
 * settingFieldPlace turns a field into a readable place for messages from its group and labels;
 * for the time windows it walks back through the neighbouring fields to find the row.
 */
#include "settings_fields.h"

#include <QHash>

namespace {

// Each helper appends to `fields`, so the order of the calls in buildTable is the order of the
// table.
class TableBuilder
{
public:
    QList<SettingField> fields;

    // One time window as the form shows it, "hh:mm 至 hh:mm"; `from` and `to`
    // are the default times as four digits each.
    void window(const QString &group, const QString &hint, const QString &rowLabel, const QStringList &names,
                const QString &from, const QString &to)
    {
        // Q_ASSERT does nothing in release builds, so a wrong call there slices the strings
        // silently.
        Q_ASSERT(names.size() == 4 && from.size() == 4 && to.size() == 4);
        // With from "0500", the hour field gets "05" and the minute field "00". The labels "",
        // ":", "至", ":" are what settingFieldPlace reads to tell start from end.
        add(names.at(0), FieldKind::Hour, 2, from.left(2), m_timesTab, group, rowLabel, {}, hint);
        add(names.at(1), FieldKind::Minute, 2, from.mid(2), m_timesTab, group, QStringLiteral(":"), {}, hint);
        add(names.at(2), FieldKind::Hour, 2, to.left(2), m_timesTab, group, QStringLiteral("至"), {}, hint);
        add(names.at(3), FieldKind::Minute, 2, to.mid(2), m_timesTab, group, QStringLiteral(":"), {}, hint);
    }

    void times(const QString &name, FieldKind kind, const QString &defaultText, const QString &group,
               const QString &label, const QString &suffix, const QString &hint)
    {
        // Every fixed time field is two characters wide and sits on the times tab.
        add(name, kind, 2, defaultText, m_timesTab, group, label, suffix, hint);
    }

    void money(const QString &name, const QString &defaultText, const QString &group, const QString &label,
               const QString &hint)
    {
        // Money fields are three characters wide; their defaults are written with leading zeros,
        // e.g. "025".
        add(name, FieldKind::Money, 3, defaultText, m_payTab, group, label, {}, hint);
    }

    void list(const QString &name, FieldKind kind, const QString &marker, const QString &group,
              const QString &hint)
    {
        // Lists have width 0 and no default; the marker, e.g. "jr:", is set on the entry just
        // appended.
        add(name, kind, 0, {}, m_timesTab, group, {}, {}, hint);
        fields.last().marker = marker;
    }

    // Date entry fields start empty; every settings load sets them to today.
    void entry(const QString &name, FieldKind kind, int width, const QString &group, const QString &suffix)
    {
        add(name, kind, width, {}, m_timesTab, group, {}, suffix, {});
        // These fields are marked as not stored. settingFieldPlace also uses this flag to name
        // them by group and suffix.
        fields.last().stored = false;
    }

private:
    void add(const QString &name, FieldKind kind, int width, const QString &defaultText, const QString &tab,
             const QString &group, const QString &label, const QString &suffix, const QString &hint)
    {
        // The last three values are the list marker, the stored flag and the block marker, which
        // list(), entry() and the blocks in buildTable set afterwards.
        fields.append({name, kind, width, defaultText, tab, group, label, suffix, hint, {}, true, {}});
    }

    // The two tabs of the settings form; every field names one of them.
    const QString m_timesTab = QStringLiteral("时间及节日设置");
    const QString m_payTab = QStringLiteral("工资及其他设置");
};

QList<SettingField> buildTable()
{
    TableBuilder t;

    // Group, hint and row labels shared by several windows, so that a shift's later windows,
    // further down the table, show in the same group.
    const QString earlyGroup = QStringLiteral("早班上班签到时间");
    const QString earlyHint = QStringLiteral("早班上班签到后上午上班依然需要签到,如不需要中途打卡确认,"
                                             "可将中途确认时间设置成与早班上班签到时间一致");
    const QString middleGroup = QStringLiteral("中班上班签到时间");
    const QString middleHint = QStringLiteral("中班上班签到后下午上班依然需要签到,如不需要中途打卡确认,"
                                              "可将中途确认时间设置成与中班上班签到时间一致");
    const QString eveningGroup = QStringLiteral("晚班签到时间");
    const QString eveningHint =
        QStringLiteral("如不需要中途打卡确认,可将中途确认时间设置成与晚班下班时间一致\r\n"
                       "晚班最后下班时间至23:59自动判定为深夜班,"
                       "如不需要可将最后下班时间设置至23:59");
    const QString lateNightGroup = QStringLiteral("深夜班签到时间(个人)");
    const QString lateNightHint = QStringLiteral("这个时间段内签到即算深夜班,不用中途确认及签退");
    const QString overnightGroup = QStringLiteral("通宵班签到时间(个人)");
    const QString overnightHint = QStringLiteral("这个时间段内签到即算通宵班,不用中途确认及签退\r\n"
                                                 "不含\"值通宵班部门\"里的人员");
    const QString start = QStringLiteral("上班:");
    const QString midway = QStringLiteral("中途确认:");
    const QString end = QStringLiteral("下班:");
    const QString checkIn = QStringLiteral("签到:");

    // The fixed-width fields, in the order of a scheme file.
    t.window(
        earlyGroup, earlyHint, start,
        {QStringLiteral("早时1"), QStringLiteral("早分1"), QStringLiteral("早时2"), QStringLiteral("早分2")},
        QStringLiteral("0500"), QStringLiteral("0630"));
    t.window(
        middleGroup, middleHint, start,
        {QStringLiteral("中时1"), QStringLiteral("中分1"), QStringLiteral("中时2"), QStringLiteral("中分2")},
        QStringLiteral("1200"), QStringLiteral("1230"));
    t.window(
        eveningGroup, eveningHint, end,
        {QStringLiteral("晚时1"), QStringLiteral("晚分1"), QStringLiteral("晚时2"), QStringLiteral("晚分2")},
        QStringLiteral("2145"), QStringLiteral("2359"));
    t.window(
        lateNightGroup, lateNightHint, checkIn,
        {QStringLiteral("深时1"), QStringLiteral("深分1"), QStringLiteral("深时2"), QStringLiteral("深分2")},
        QStringLiteral("0000"), QStringLiteral("0200"));
    t.window(overnightGroup, overnightHint, checkIn,
             {QStringLiteral("深深时1"), QStringLiteral("深深分1"), QStringLiteral("深深时2"),
              QStringLiteral("深深分2")},
             QStringLiteral("0300"), QStringLiteral("0400"));
    // The windows below have no hint; {} gives an empty one.
    t.window(QStringLiteral("上午上班签到时间"), {}, checkIn,
             {QStringLiteral("上上时1"), QStringLiteral("上上分1"), QStringLiteral("上上时2"),
              QStringLiteral("上上分2")},
             QStringLiteral("0800"), QStringLiteral("0845"));
    t.window(QStringLiteral("上午下班签到时间"), {}, checkIn,
             {QStringLiteral("上下时1"), QStringLiteral("上下分1"), QStringLiteral("上下时2"),
              QStringLiteral("上下分2")},
             QStringLiteral("1145"), QStringLiteral("1215"));
    t.window(QStringLiteral("下午上班签到时间"), {}, checkIn,
             {QStringLiteral("下上时1"), QStringLiteral("下上分1"), QStringLiteral("下上时2"),
              QStringLiteral("下上分2")},
             QStringLiteral("1445"), QStringLiteral("1515"));
    t.window(QStringLiteral("下午下班签到时间"), {}, checkIn,
             {QStringLiteral("下下时1"), QStringLiteral("下下分1"), QStringLiteral("下下时2"),
              QStringLiteral("下下分2")},
             QStringLiteral("1815"), QStringLiteral("1845"));

    const QString toleranceGroup = QStringLiteral("迟到早退允许时长(分钟)");
    const QString toleranceHint =
        QStringLiteral("允许在设置的分钟数内迟到或早退,但在统计表中会有记录并扣减工资");
    // Both are Offset fields in minutes, defaulting to 15 late and 40 early.
    t.times(QStringLiteral("迟范围"), FieldKind::Offset, QStringLiteral("15"), toleranceGroup,
            QStringLiteral("迟到："), {}, toleranceHint);
    t.times(QStringLiteral("早范围"), FieldKind::Offset, QStringLiteral("40"), toleranceGroup,
            QStringLiteral("早退："), {}, toleranceHint);

    const QString pay1Group = QStringLiteral("加班费标准1(元)");
    const QString pay1Hint = QStringLiteral("按加班个数计费(个数与时长计费会分开统计,互不影响)");
    // Standard 1 rates are per shift counted, not per hour; 时费 further down is the hourly rate.
    t.money(QStringLiteral("早费"), QStringLiteral("025"), pay1Group, QStringLiteral("早班："), pay1Hint);
    t.money(QStringLiteral("中费"), QStringLiteral("020"), pay1Group, QStringLiteral("中班："), pay1Hint);
    t.money(QStringLiteral("晚费"), QStringLiteral("030"), pay1Group, QStringLiteral("晚班："), pay1Hint);
    t.money(QStringLiteral("深夜1费"), QStringLiteral("050"), pay1Group, QStringLiteral("深夜班1："),
            pay1Hint);
    t.money(QStringLiteral("深夜2费"), QStringLiteral("080"), pay1Group, QStringLiteral("通宵班："),
            pay1Hint);
    t.money(QStringLiteral("节费"), QStringLiteral("100"), pay1Group, QStringLiteral("节日："), pay1Hint);
    t.money(QStringLiteral("周费"), QStringLiteral("050"), pay1Group, QStringLiteral("周末："), pay1Hint);

    const QString deductGroup = QStringLiteral("未签到或旷工罚扣标准(元)");
    t.money(QStringLiteral("早扣"), QStringLiteral("050"), deductGroup, QStringLiteral("早班："), {});
    t.money(QStringLiteral("中扣"), QStringLiteral("040"), deductGroup, QStringLiteral("中班："), {});
    t.money(QStringLiteral("晚扣"), QStringLiteral("060"), deductGroup, QStringLiteral("晚班："), {});
    t.money(QStringLiteral("深夜1扣"), QStringLiteral("000"), deductGroup, QStringLiteral("深夜班1："), {});
    t.money(QStringLiteral("深夜2扣"), QStringLiteral("000"), deductGroup, QStringLiteral("通宵班："), {});
    t.money(QStringLiteral("节扣"), QStringLiteral("200"), deductGroup, QStringLiteral("节日："), {});
    t.money(QStringLiteral("周扣"), QStringLiteral("100"), deductGroup, QStringLiteral("周末："), {});
    t.money(QStringLiteral("迟扣"), QStringLiteral("010"), deductGroup, QStringLiteral("迟到："), {});
    t.money(QStringLiteral("退扣"), QStringLiteral("010"), deductGroup, QStringLiteral("早退："), {});
    t.money(QStringLiteral("未签扣"), QStringLiteral("025"), deductGroup, QStringLiteral("未签到："), {});
    t.money(QStringLiteral("半旷扣"), QStringLiteral("050"), deductGroup, QStringLiteral("半天旷工："), {});
    t.money(QStringLiteral("全旷扣"), QStringLiteral("000"), deductGroup, QStringLiteral("全天旷工："), {});

    // February's day count, default 28, has no label, so settingFieldPlace names it by its group
    // alone.
    t.times(QStringLiteral("二月天数框"), FieldKind::February, QStringLiteral("28"),
            QStringLiteral("二月天数"), {}, QStringLiteral("天"), {});

    // Its place after 二月天数框 fixes its position in the fixed part, though the form shows it in the
    // same group as the other standard 1 rates.
    t.money(QStringLiteral("白费"), QStringLiteral("050"), pay1Group, QStringLiteral("白班："), pay1Hint);

    const QString periodGroup = QStringLiteral("签到表统计时间");
    const QString periodHint = QStringLiteral("请注意设置统计时间,否则影响结果");
    // The counting period. countMonthOf in the scheme store sets these four fields to a whole
    // month.
    t.times(QStringLiteral("签月1"), FieldKind::Month, QStringLiteral("01"), periodGroup,
            QStringLiteral("从"), QStringLiteral("月"), periodHint);
    t.times(QStringLiteral("签日1"), FieldKind::Day, QStringLiteral("01"), periodGroup, {},
            QStringLiteral("日 起"), periodHint);
    t.times(QStringLiteral("签月2"), FieldKind::Month, QStringLiteral("01"), periodGroup,
            QStringLiteral("至"), QStringLiteral("月"), periodHint);
    // The end day has a kind of its own, PeriodEndDay, with default "31".
    t.times(QStringLiteral("签日2"), FieldKind::PeriodEndDay, QStringLiteral("31"), periodGroup, {},
            QStringLiteral("日 止"), periodHint);

    const QString departmentGroup = QStringLiteral("值通宵班部门签到时间(部门)");
    const QString departmentHint = QStringLiteral("如不需中途打卡确认,可将中途时间设成与签到或签退时间一致");
    // Offsets in minutes from the day's times, as the labels say: 80 and 95 added to the afternoon
    // end, 0 taken from the morning start.
    t.times(QStringLiteral("通上"), FieldKind::Offset, QStringLiteral("80"), departmentGroup,
            QStringLiteral("签到 下午下班加"), QStringLiteral("分之前"), departmentHint);
    t.times(QStringLiteral("通中"), FieldKind::Offset, QStringLiteral("95"), departmentGroup,
            QStringLiteral("中途 下午下班加"), QStringLiteral("分之后"), departmentHint);
    t.times(QStringLiteral("通下"), FieldKind::Offset, QStringLiteral("00"), departmentGroup,
            QStringLiteral("签退 上午上班减"), QStringLiteral("分之前"), departmentHint);

    // The midway windows of the early and middle shifts and the evening shift's start window come
    // after the fields above in file order, yet share the first windows' groups, so the form shows
    // them together.
    t.window(earlyGroup, earlyHint, midway,
             {QStringLiteral("早时中1"), QStringLiteral("早分中1"), QStringLiteral("早时中2"),
              QStringLiteral("早分中2")},
             QStringLiteral("0700"), QStringLiteral("0730"));
    t.window(middleGroup, middleHint, midway,
             {QStringLiteral("中时中1"), QStringLiteral("中分中1"), QStringLiteral("中时中2"),
              QStringLiteral("中分中2")},
             QStringLiteral("1300"), QStringLiteral("1400"));
    t.window(eveningGroup, eveningHint, start,
             {QStringLiteral("晚时上1"), QStringLiteral("晚分上1"), QStringLiteral("晚时上2"),
              QStringLiteral("晚分上2")},
             QStringLiteral("1815"), QStringLiteral("1915"));
    t.window(eveningGroup, eveningHint, midway,
             {QStringLiteral("晚时中1"), QStringLiteral("晚分中1"), QStringLiteral("晚时中2"),
              QStringLiteral("晚分中2")},
             QStringLiteral("2000"), QStringLiteral("2100"));

    // A group of its own, with an hourly rate of default "010".
    t.money(QStringLiteral("时费"), QStringLiteral("010"), QStringLiteral("加班费标准2(元/小时)"),
            QStringLiteral("每小时："), QStringLiteral("按加班时长计费"));

    // The lists follow the fixed part of a scheme file in this order.
    const QString departmentListHint = QStringLiteral("该部门的人员需签到与签退才计入通宵班,"
                                                      "并与\"通宵班签到时间(个人)\"互斥");
    // The markers "jr:", "zm:", "tx:" and "tx1:" set the lists apart.
    t.list(QStringLiteral("节假日编辑框"), FieldKind::DateList, QStringLiteral("jr:"),
           QStringLiteral("签到表包含法定节假日"), {});
    t.list(QStringLiteral("周末编辑框"), FieldKind::DateList, QStringLiteral("zm:"),
           QStringLiteral("签到表包含周末"), {});
    t.list(QStringLiteral("通宵班编辑框"), FieldKind::DepartmentList, QStringLiteral("tx:"),
           QStringLiteral("值通宵班部门1(白天休息)"), departmentListHint);
    t.list(QStringLiteral("通宵班编辑框1"), FieldKind::DepartmentList, QStringLiteral("tx1:"),
           QStringLiteral("值通宵班部门2(白天无休)"), departmentListHint);

    const QString holidayGroup = QStringLiteral("签到表包含法定节假日");
    const QString weekendGroup = QStringLiteral("签到表包含周末");
    // The year entry is 4 wide, the month and day entries 2.
    t.entry(QStringLiteral("法年"), FieldKind::YearEntry, 4, holidayGroup, QStringLiteral("年"));
    t.entry(QStringLiteral("法月"), FieldKind::MonthEntry, 2, holidayGroup, QStringLiteral("月"));
    t.entry(QStringLiteral("法日"), FieldKind::DayEntry, 2, holidayGroup, QStringLiteral("日"));
    t.entry(QStringLiteral("周月"), FieldKind::MonthEntry, 2, weekendGroup, QStringLiteral("月"));
    t.entry(QStringLiteral("周天"), FieldKind::DayEntry, 2, weekendGroup, QStringLiteral("日"));

    // Added later, so last: the rates of approved leave per kind, stored in a
    // block of their own between the fixed part and the lists, which older
    // releases never read.
    const QString leaveGroup = QStringLiteral("请假扣款标准(元/天)");
    const QString leaveHint = QStringLiteral("按审批记录中的请假天数扣款,事假一般为一天的工资");
    // leaveRateFields sets both the names and their order. The label is the name's first two
    // characters, e.g. "事假扣" gives "事假：".
    for (const QString &rate : leaveRateFields()) {
        t.money(rate, QStringLiteral("000"), leaveGroup, rate.left(2) + QStringLiteral("："), leaveHint);
        // Each rate carries the block marker "qj:"; inBlock then keeps it out of
        // schemeFixedLength.
        t.fields.last().blockMarker = QStringLiteral("qj:");
    }

    // Added with the reading of other systems' punch logs: a block of its own.
    t.fields.append(
        {mergeSecondsField(),
         FieldKind::Seconds,
         3,
         QStringLiteral("060"),
         QStringLiteral("工资及其他设置"),
         QStringLiteral("打卡记录导入"),
         QStringLiteral("重复打卡合并："),
         QStringLiteral("秒内"),
         QStringLiteral("考勤机等导出的打卡记录中，同一人在这个秒数内的多次打卡只算一次（000为不合并）"),
         {},
         true,
         QStringLiteral("dk:")});

    // Returned by value into Table::fields, which then holds the only table.
    return t.fields;
}

struct Table
{
    // Built while the members are initialised, so the constructor body can already index it.
    QList<SettingField> fields = buildTable();
    QHash<QString, qsizetype> index;
    int fixedLength = 0;

    Table()
    {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // A duplicate name would overwrite the earlier entry in the hash, so findSettingField
            // would return the later field.
            index.insert(fields.at(i).name, i);
            // E.g. each time window adds 4 × 2 = 8 characters and each money field 3; list, block
            // and other fields add nothing.
            if (fields.at(i).isFixedWidth() && !fields.at(i).inBlock())
                fixedLength += fields.at(i).width;
        }
    }
};

const Table &table()
{
    // Built on the first call; C++ makes the initialisation of a function-local static happen
    // once, even with several threads.
    static const Table t;
    return t;
}

} // namespace

const QList<SettingField> &settingFields()
{
    // The reference points into the static table and stays valid for the rest of the run.
    return table().fields;
}

const SettingField *findSettingField(const QString &name)
{
    const Table &t = table();
    const auto it = t.index.constFind(name);
    // nullptr for an unknown name, otherwise a pointer into the static table.
    return it == t.index.constEnd() ? nullptr : &t.fields.at(*it);
}

const QStringList &leaveRateFields()
{
    // buildTable reads this list too, so adding a name here adds a leave rate field.
    static const QStringList names = {QStringLiteral("事假扣"), QStringLiteral("病假扣"), QStringLiteral("年假扣"),
                                      QStringLiteral("婚假扣"), QStringLiteral("丧假扣"), QStringLiteral("产假扣"),
                                      QStringLiteral("调休扣")};
    return names;
}

int schemeFixedLength()
{
    return table().fixedLength;
}

QString settingFieldPlace(const SettingField &field)
{
    // Strips trailing ASCII and full-width colons, then surrounding spaces; e.g. "早班：" gives "早班"
    // and "上班:" gives "上班".
    const auto bare = [](QString label) {
        while (label.endsWith(QLatin1Char(':')) || label.endsWith(QChar(0xff1a)))
            label.chop(1);
        return label.trimmed();
    };
    switch (field.kind) {
    case FieldKind::Hour:
    case FieldKind::Minute: {
        // A window's four fields follow each other in the table; the first
        // carries the row's label, the third "至".
        const QList<SettingField> &fields = settingFields();
        // Stays at fields.size() when the name is not found; the loop below then does not run, and
        // the result has an empty row and reads as a start field.
        qsizetype at = fields.size();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name == field.name)
                at = i;
        }
        bool end = false;
        QString row;
        // Walks back from the field: it skips ":" labels, notes "至" as the end half, and takes the
        // first other label as the row. For 早分2: ":" is skipped, "至" at 早时2 sets end, ":" at 早分1
        // is skipped, and "上班:" at 早时1 gives "早班上班签到时间 上班 结束分钟".
        for (qsizetype i = at; i >= 0 && i < fields.size(); --i) {
            const QString label = fields.at(i).label;
            if (label == QStringLiteral(":"))
                continue;
            if (label == QStringLiteral("至")) {
                end = true;
                continue;
            }
            row = bare(label);
            break;
        }
        return QStringLiteral("%1 %2 %3%4")
            .arg(field.group, row, end ? QStringLiteral("结束") : QStringLiteral("开始"),
                 field.kind == FieldKind::Hour ? QStringLiteral("小时") : QStringLiteral("分钟"));
    }
    case FieldKind::Month:
    case FieldKind::Day:
    case FieldKind::PeriodEndDay:
        // Only the counting-period fields get this form; a name ending in "2" is the end, e.g. 签日2
        // gives "签到表统计时间 结束日期".
        if (field.name.startsWith(QStringLiteral("签"))) {
            const bool end = field.name.endsWith(QLatin1Char('2'));
            return QStringLiteral("%1 %2%3").arg(field.group, end ? QStringLiteral("结束") : QStringLiteral("开始"),
                                                 field.kind == FieldKind::Month ? QStringLiteral("月份")
                                                                                : QStringLiteral("日期"));
        }
        break;
    default:
        break;
    }
    // Fields without a label: stored ones, such as 二月天数框 or the lists, give the group alone; entry
    // fields add their suffix, e.g. 周天 gives "签到表包含周末 日".
    const QString label = bare(field.label);
    if (label.isEmpty())
        return field.stored ? field.group : field.group + QLatin1Char(' ') + field.suffix; // 法月: "… 月"
    // E.g. 早费 gives "加班费标准1(元) 早班".
    return field.group + QLatin1Char(' ') + label;
}
