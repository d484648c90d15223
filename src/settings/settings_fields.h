// The table of every attendance setting: its kind, width, default and place on
// the settings form. Defaults, the focus-out rules, the stored order of a scheme
// and the settings form are all driven from this one table.
#pragma once

#include <QList>
#include <QString>

enum class FieldKind {
    Hour,           // "00" to "23"
    Minute,         // "00" to "59"
    Offset,         // minutes added to or taken from a window, no upper bound
    Month,          // 签月1, 签月2
    Day,            // 签日1 and the day entry fields
    PeriodEndDay,   // 签日2: a day, then the check that the period is not a single day
    February,       // 二月天数框, "28" or "29"
    Money,          // whole yuan, three digits
    Seconds,        // a number of seconds, three digits
    MonthEntry,     // 法月, 周月: month of the next holiday or weekend day to enter
    DayEntry,       // 法日, 周天: follows the Day rule
    YearEntry,      // 法年: no rule
    DepartmentList, // overnight department names, each closed by ","
    DateList,       // holiday and weekend lists, changed through their buttons
};

struct SettingField
{
    QString name; // the field's name on the form, used as its key everywhere
    FieldKind kind;
    int width; // digits in a scheme file; 0 for the free text lists
    QString defaultText;
    QString tab;        // caption of the settings page that holds the field
    QString group;      // caption of the group box around it
    QString label;      // text shown before the field
    QString suffix;     // text shown after the field (units, "日 起")
    QString hint;       // the hint text of its group, the same on every field of the group
    QString marker;     // lists only: the text that opens the list in a scheme file
    bool stored = true; // false for the date entry fields, which are never saved
    // Fixed-width fields added after the first release of the scheme file:
    // stored behind this marker between the fixed part and the lists, where
    // releases without them never look (empty for the original fields).
    QString blockMarker;

    bool isList() const { return kind == FieldKind::DepartmentList || kind == FieldKind::DateList; }
    bool isFixedWidth() const { return stored && !isList(); }
    bool inBlock() const { return !blockMarker.isEmpty(); }
};

// Every field: first the fixed-width fields in the order a scheme file stores
// them, then the four lists in their stored order, then the date entry fields,
// then the fields stored in blocks, block by block (leave rates, the merge of
// repeated punches).
const QList<SettingField> &settingFields();

// nullptr for a name that is not a setting.
const SettingField *findSettingField(const QString &name);

// The leave rates (yuan per day of approved leave), one per leave kind in
// its fixed order: 事假扣, 病假扣, 年假扣, 婚假扣, 丧假扣, 产假扣, 调休扣.
const QStringList &leaveRateFields();

// Seconds within which a person's repeated punches count once.
inline QString mergeSecondsField()
{
    return QStringLiteral("合并秒");
}

// Characters taken by the fixed-width fields at the head of a scheme file.
int schemeFixedLength();

// Where the clerk finds a field on the form, in words: its group and, for a
// time window, the row and which end ("早班上班签到时间 上班 开始小时").
QString settingFieldPlace(const SettingField &field);
