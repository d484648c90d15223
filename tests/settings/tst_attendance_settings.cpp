// The settings model: the field table, the focus-out rules, the month length
// and the scheme settings text.
#include "attendance_settings.h"
#include "recording_feedback.h"
#include "settings_fields.h"

#include <QTest>

namespace {

// Every message as "title: text", in the order shown.
QStringList said(const RecordingFeedback &feedback)
{
    // Only the first line of each message text is kept, so rows compare a title and headline and
    // ignore any detail lines after it.
    QStringList out;
    for (const RecordingFeedback::Entry &e : feedback.entries())
        out.append(e.title + QStringLiteral(": ") + e.text.section(QLatin1Char('\n'), 0, 0)); // the specified line
    return out;
}

// The expected messages are written in said() form, title then ": " then the first line of text,
// so they compare directly with its output.
const QString inputError = QStringLiteral("错误: 输入格式错误：请检查后重新输入！");
const QString periodError = QStringLiteral("设置错误: 签到表统计时间段设置不正确：请检查修改！");
const QString weekendError = QStringLiteral("设置错误: 周末输入不正确：请检查修改 时间及节日设置！");

// The stored fields with their place in a scheme file and their defaults, as
// the settings page and the scheme file format define them.
struct ExpectedField
{
    const char16_t *name;
    int position; // 1-based; 0 for fields that are not at a fixed position
    // Width counts characters in the scheme text; list rows use 0, while the unstored rows give a
    // width but no position.
    int width;
    const char16_t *defaultText;
    FieldKind kind;
    // False for the five entry fields; everyField checks that changing one of them leaves the
    // scheme text at its defaults.
    bool stored;
};

// The positioned rows tile the text without gaps: each position is the previous position plus the
// previous width, e.g. 早费 at 77 with width 3 is followed by 中费 at 80.
const ExpectedField expectedFields[] = {
    {u"早时1", 1, 2, u"05", FieldKind::Hour, true},
    {u"早分1", 3, 2, u"00", FieldKind::Minute, true},
    {u"早时2", 5, 2, u"06", FieldKind::Hour, true},
    {u"早分2", 7, 2, u"30", FieldKind::Minute, true},
    {u"中时1", 9, 2, u"12", FieldKind::Hour, true},
    {u"中分1", 11, 2, u"00", FieldKind::Minute, true},
    {u"中时2", 13, 2, u"12", FieldKind::Hour, true},
    {u"中分2", 15, 2, u"30", FieldKind::Minute, true},
    {u"晚时1", 17, 2, u"21", FieldKind::Hour, true},
    {u"晚分1", 19, 2, u"45", FieldKind::Minute, true},
    {u"晚时2", 21, 2, u"23", FieldKind::Hour, true},
    {u"晚分2", 23, 2, u"59", FieldKind::Minute, true},
    {u"深时1", 25, 2, u"00", FieldKind::Hour, true},
    {u"深分1", 27, 2, u"00", FieldKind::Minute, true},
    {u"深时2", 29, 2, u"02", FieldKind::Hour, true},
    {u"深分2", 31, 2, u"00", FieldKind::Minute, true},
    {u"深深时1", 33, 2, u"03", FieldKind::Hour, true},
    {u"深深分1", 35, 2, u"00", FieldKind::Minute, true},
    {u"深深时2", 37, 2, u"04", FieldKind::Hour, true},
    {u"深深分2", 39, 2, u"00", FieldKind::Minute, true},
    {u"上上时1", 41, 2, u"08", FieldKind::Hour, true},
    {u"上上分1", 43, 2, u"00", FieldKind::Minute, true},
    {u"上上时2", 45, 2, u"08", FieldKind::Hour, true},
    {u"上上分2", 47, 2, u"45", FieldKind::Minute, true},
    {u"上下时1", 49, 2, u"11", FieldKind::Hour, true},
    {u"上下分1", 51, 2, u"45", FieldKind::Minute, true},
    {u"上下时2", 53, 2, u"12", FieldKind::Hour, true},
    {u"上下分2", 55, 2, u"15", FieldKind::Minute, true},
    {u"下上时1", 57, 2, u"14", FieldKind::Hour, true},
    {u"下上分1", 59, 2, u"45", FieldKind::Minute, true},
    {u"下上时2", 61, 2, u"15", FieldKind::Hour, true},
    {u"下上分2", 63, 2, u"15", FieldKind::Minute, true},
    {u"下下时1", 65, 2, u"18", FieldKind::Hour, true},
    {u"下下分1", 67, 2, u"15", FieldKind::Minute, true},
    {u"下下时2", 69, 2, u"18", FieldKind::Hour, true},
    {u"下下分2", 71, 2, u"45", FieldKind::Minute, true},
    {u"迟范围", 73, 2, u"15", FieldKind::Offset, true},
    {u"早范围", 75, 2, u"40", FieldKind::Offset, true},
    {u"早费", 77, 3, u"025", FieldKind::Money, true},
    {u"中费", 80, 3, u"020", FieldKind::Money, true},
    {u"晚费", 83, 3, u"030", FieldKind::Money, true},
    {u"深夜1费", 86, 3, u"050", FieldKind::Money, true},
    {u"深夜2费", 89, 3, u"080", FieldKind::Money, true},
    {u"节费", 92, 3, u"100", FieldKind::Money, true},
    {u"周费", 95, 3, u"050", FieldKind::Money, true},
    {u"早扣", 98, 3, u"050", FieldKind::Money, true},
    {u"中扣", 101, 3, u"040", FieldKind::Money, true},
    {u"晚扣", 104, 3, u"060", FieldKind::Money, true},
    {u"深夜1扣", 107, 3, u"000", FieldKind::Money, true},
    {u"深夜2扣", 110, 3, u"000", FieldKind::Money, true},
    {u"节扣", 113, 3, u"200", FieldKind::Money, true},
    {u"周扣", 116, 3, u"100", FieldKind::Money, true},
    {u"迟扣", 119, 3, u"010", FieldKind::Money, true},
    {u"退扣", 122, 3, u"010", FieldKind::Money, true},
    {u"未签扣", 125, 3, u"025", FieldKind::Money, true},
    {u"半旷扣", 128, 3, u"050", FieldKind::Money, true},
    {u"全旷扣", 131, 3, u"000", FieldKind::Money, true},
    {u"二月天数框", 134, 2, u"28", FieldKind::February, true},
    {u"白费", 136, 3, u"050", FieldKind::Money, true},
    {u"签月1", 139, 2, u"01", FieldKind::Month, true},
    {u"签日1", 141, 2, u"01", FieldKind::Day, true},
    {u"签月2", 143, 2, u"01", FieldKind::Month, true},
    {u"签日2", 145, 2, u"31", FieldKind::PeriodEndDay, true},
    {u"通上", 147, 2, u"80", FieldKind::Offset, true},
    {u"通中", 149, 2, u"95", FieldKind::Offset, true},
    {u"通下", 151, 2, u"00", FieldKind::Offset, true},
    {u"早时中1", 153, 2, u"07", FieldKind::Hour, true},
    {u"早分中1", 155, 2, u"00", FieldKind::Minute, true},
    {u"早时中2", 157, 2, u"07", FieldKind::Hour, true},
    {u"早分中2", 159, 2, u"30", FieldKind::Minute, true},
    {u"中时中1", 161, 2, u"13", FieldKind::Hour, true},
    {u"中分中1", 163, 2, u"00", FieldKind::Minute, true},
    {u"中时中2", 165, 2, u"14", FieldKind::Hour, true},
    {u"中分中2", 167, 2, u"00", FieldKind::Minute, true},
    {u"晚时上1", 169, 2, u"18", FieldKind::Hour, true},
    {u"晚分上1", 171, 2, u"15", FieldKind::Minute, true},
    {u"晚时上2", 173, 2, u"19", FieldKind::Hour, true},
    {u"晚分上2", 175, 2, u"15", FieldKind::Minute, true},
    {u"晚时中1", 177, 2, u"20", FieldKind::Hour, true},
    {u"晚分中1", 179, 2, u"00", FieldKind::Minute, true},
    {u"晚时中2", 181, 2, u"21", FieldKind::Hour, true},
    {u"晚分中2", 183, 2, u"00", FieldKind::Minute, true},
    {u"时费", 185, 3, u"010", FieldKind::Money, true},
    {u"节假日编辑框", 0, 0, u"", FieldKind::DateList, true},
    {u"周末编辑框", 0, 0, u"", FieldKind::DateList, true},
    {u"通宵班编辑框", 0, 0, u"", FieldKind::DepartmentList, true},
    {u"通宵班编辑框1", 0, 0, u"", FieldKind::DepartmentList, true},
    {u"法年", 0, 4, u"", FieldKind::YearEntry, false},
    {u"法月", 0, 2, u"", FieldKind::MonthEntry, false},
    {u"法日", 0, 2, u"", FieldKind::DayEntry, false},
    {u"周月", 0, 2, u"", FieldKind::MonthEntry, false},
    {u"周天", 0, 2, u"", FieldKind::DayEntry, false},
};

// The scheme settings text of a fresh settings object, written out by hand.
const QString defaultSchemeText = QStringLiteral("05000630"
                                                 "12001230"
                                                 "21452359"
                                                 "00000200"
                                                 "03000400"
                                                 "08000845"
                                                 "11451215"
                                                 "14451515"
                                                 "18151845"
                                                 "1540"
                                                 "025020030050080100050"
                                                 "050040060000000200100"
                                                 "010010025050000"
                                                 "28"
                                                 "050"
                                                 "01010131"
                                                 "809500"
                                                 "07000730"
                                                 "13001400"
                                                 "18151915"
                                                 "20002100"
                                                 "010"
                                                 "jr:zm:tx:tx1:");

// Called only for the four list fields; any name other than the first three falls through to the
// last marker.
QString markerOf(const QString &name)
{
    if (name == QStringLiteral("节假日编辑框"))
        return QStringLiteral("jr:");
    if (name == QStringLiteral("周末编辑框"))
        return QStringLiteral("zm:");
    if (name == QStringLiteral("通宵班编辑框"))
        return QStringLiteral("tx:");
    return QStringLiteral("tx1:");
}

// A value of the field's width that differs from its default.
QString otherValue(int width, const QString &defaultText)
{
    // Width-3 fields get three digits and the others two; if the candidate equals the default, the
    // test would see no change, so the fallback is used instead.
    const QString candidate = width == 3 ? QStringLiteral("987") : QStringLiteral("09");
    return candidate == defaultText ? QStringLiteral("08") : candidate;
}

} // namespace

// No state is kept in the class: each slot builds its own settings and feedback objects, and each
// slot with a _data twin runs once for every row the twin adds.
class TestAttendanceSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableOrderAndSize();
    void everyField_data();
    void everyField();
    void formTexts();
    void normalise_data();
    void normalise();
    void periodCheck_data();
    void periodCheck();
    void integerConversion_data();
    void integerConversion();
    void monthLength_data();
    void monthLength();
    void defaultsAsSchemeText();
    void schemeTextRoundTrip();
    void addedBlocksEachOptional();
    void applySchemeText_data();
    void applySchemeText();
    void checkStorable_data();
    void checkStorable();
    void finishLoad();
};

void TestAttendanceSettings::tableOrderAndSize()
{
    QStringList expected;
    for (const ExpectedField &e : expectedFields)
        expected.append(QString::fromUtf16(e.name));
    // The leave rates came later and sit in a block of their own (tst_approvals).
    expected += leaveRateFields();
    // So did the merge of repeated punches, in a block after them.
    expected += mergeSecondsField();
    QStringList actual;
    for (const SettingField &f : settingFields())
        actual.append(f.name);
    // The expected order is the table above followed by the two later blocks, so a field inserted
    // anywhere else in the table shifts this comparison.
    QCOMPARE(actual, expected);
    // 187 is where the last fixed row ends: 时费 starts at position 185 and is 3 wide, and 185 - 1 +
    // 3 = 187.
    QCOMPARE(schemeFixedLength(), 187);

    // 83 is the number of table rows with a nonzero position; fields of the later blocks are left
    // out by the inBlock() test, so adding a block field does not change this count.
    int fixed = 0;
    for (const SettingField &f : settingFields())
        fixed += f.isFixedWidth() && !f.inBlock() ? 1 : 0;
    QCOMPARE(fixed, 83);
    // An unknown name gives nullptr, so callers must check the result before using it.
    QCOMPARE(findSettingField(QStringLiteral("没有这个")), nullptr);
}

void TestAttendanceSettings::everyField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("defaultText");
    // The kind is passed as a plain int so the column can use a built-in type rather than
    // FieldKind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("stored");
    for (const ExpectedField &e : expectedFields) {
        const QString name = QString::fromUtf16(e.name);
        // One row per table entry, named after the field, so a failing row names the field it
        // concerns.
        QTest::newRow(qPrintable(name))
            << name << e.position << e.width << QString::fromUtf16(e.defaultText) << int(e.kind) << e.stored;
    }
}

// Walks the whole table: default, the focus rule on the default, the place in
// a scheme text, and reading it back without disturbing any other field.
void TestAttendanceSettings::everyField()
{
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(int, width);
    QFETCH(QString, defaultText);
    QFETCH(int, kind);
    QFETCH(bool, stored);

    const SettingField *field = findSettingField(name);
    QVERIFY(field);
    QCOMPARE(int(field->kind), kind);
    QCOMPARE(field->width, width);
    QCOMPARE(field->defaultText, defaultText);
    QCOMPARE(field->stored, stored);
    // Every field, including the unstored entry fields, must name a non-empty tab and group.
    QVERIFY(!field->tab.isEmpty());
    QVERIFY(!field->group.isEmpty());

    // A fresh object must know every table field and hold its table default.
    const AttendanceSettings defaults;
    QVERIFY(defaults.hasField(name));
    QCOMPARE(defaults.text(name), defaultText);

    // A default passes its own rule untouched and silently.
    if (stored) {
        AttendanceSettings s;
        RecordingFeedback feedback;
        // Only stored fields are checked here: a fresh object holds the default, and normalising
        // it must leave it as it is and say nothing.
        QVERIFY(s.normalise(name, feedback));
        QCOMPARE(s.text(name), defaultText);
        QCOMPARE(said(feedback), QStringList());
    }

    AttendanceSettings changed;
    QString value;
    // List fields get a value with an inner line break and a trailing comma to show both survive
    // the scheme text; stored fixed fields get a same-width value that differs from the default;
    // unstored fields get any two digits.
    if (field->isList())
        value = QStringLiteral("甲-01,乙-02,\r\n丙,");
    else if (stored)
        value = otherValue(width, defaultText);
    else
        value = QStringLiteral("12");
    changed.setText(name, value);
    const QString text = changed.schemeText();

    if (!stored) {
        // An unstored field never reaches the scheme text, which stays equal to the defaults.
        QCOMPARE(text, defaultSchemeText);
        AttendanceSettings loaded;
        loaded.setText(name, QStringLiteral("07"));
        // Applying a text does not overwrite an unstored field, so the 07 set beforehand survives.
        loaded.applySchemeText(text);
        QCOMPARE(loaded.text(name), QStringLiteral("07"));
        return;
    }

    if (field->isList()) {
        const QString marker = markerOf(name);
        // A list value sits right after its marker, and since every other list is empty by default
        // the text grows by exactly the value's length.
        QVERIFY(text.contains(marker + value));
        QCOMPARE(text.size(), defaultSchemeText.size() + value.size());
    } else {
        QCOMPARE(text.size(), defaultSchemeText.size());
        // Worked case: 早费 sits at position 77 with width 3 and becomes 987, so text.mid(76, 3) is
        // 987, and the parts before and after it still match the defaults.
        QCOMPARE(text.mid(position - 1, width), value);
        QCOMPARE(text.left(position - 1), defaultSchemeText.left(position - 1));
        QCOMPARE(text.mid(position - 1 + width), defaultSchemeText.mid(position - 1 + width));
    }

    // Reading the text back into a fresh object must restore exactly the changed field and leave
    // every other field, including the later blocks, at its default.
    AttendanceSettings loaded;
    loaded.applySchemeText(text);
    for (const SettingField &f : settingFields())
        QCOMPARE(loaded.text(f.name), f.name == name ? value : f.defaultText);
}

void TestAttendanceSettings::formTexts()
{
    // Spot checks of the texts the settings form is built from.
    const SettingField *late = findSettingField(QStringLiteral("迟扣"));
    QCOMPARE(late->tab, QStringLiteral("工资及其他设置"));
    QCOMPARE(late->group, QStringLiteral("未签到或旷工罚扣标准(元)"));
    QCOMPARE(late->label, QStringLiteral("迟到："));

    const SettingField *hourly = findSettingField(QStringLiteral("时费"));
    QCOMPARE(hourly->group, QStringLiteral("加班费标准2(元/小时)"));
    QCOMPARE(hourly->hint, QStringLiteral("按加班时长计费"));

    const SettingField *midway = findSettingField(QStringLiteral("早时中1"));
    QCOMPARE(midway->tab, QStringLiteral("时间及节日设置"));
    QCOMPARE(midway->group, QStringLiteral("早班上班签到时间"));
    QCOMPARE(midway->label, QStringLiteral("中途确认:"));

    const SettingField *overnightIn = findSettingField(QStringLiteral("通上"));
    QCOMPARE(overnightIn->label, QStringLiteral("签到 下午下班加"));
    QCOMPARE(overnightIn->suffix, QStringLiteral("分之前"));

    const SettingField *list2 = findSettingField(QStringLiteral("通宵班编辑框1"));
    QCOMPARE(list2->group, QStringLiteral("值通宵班部门2(白天无休)"));
    QCOMPARE(list2->hint,
             QStringLiteral("该部门的人员需签到与签退才计入通宵班,并与\"通宵班签到时间(个人)\"互斥"));
}

void TestAttendanceSettings::normalise_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("focusStays");
    QTest::addColumn<QStringList>("messages");

    // Rows that raise an error expect exactly one inputError message and a false return; all other
    // rows expect silence and true.
    const QStringList none;
    const QStringList error{inputError};
    const QString hour = QStringLiteral("早时1");
    const QString minute = QStringLiteral("下下分2");
    const QString money = QStringLiteral("节费");
    const QString offset = QStringLiteral("通下");

    QTest::newRow("hour 7") << hour << QStringLiteral("7") << QStringLiteral("07") << true << none;
    QTest::newRow("hour 23") << hour << QStringLiteral("23") << QStringLiteral("23") << true << none;
    // An out-of-range hour is left as typed, not clamped: the text stays 24 and the error is
    // shown.
    QTest::newRow("hour 24 stays") << hour << QStringLiteral("24") << QStringLiteral("24") << false << error;
    // Three characters get one leading zero, giving 0123, which is still out of range;
    // checkStorable later refuses four digits in a two-wide field.
    QTest::newRow("hour 123 padded, kept")
        << hour << QStringLiteral("123") << QStringLiteral("0123") << false << error;
    // Text that is not a number becomes 00 silently, as do an empty or negative entry, unlike the
    // out-of-range numbers above.
    QTest::newRow("hour letters") << hour << QStringLiteral("ab") << QStringLiteral("00") << true << none;
    QTest::newRow("hour empty") << hour << QString() << QStringLiteral("00") << true << none;
    QTest::newRow("hour negative") << hour << QStringLiteral("-3") << QStringLiteral("00") << true << none;
    // A Chinese character is two bytes long, so it is not padded; it is no number.
    QTest::newRow("hour chinese") << hour << QStringLiteral("时") << QStringLiteral("00") << true << none;
    QTest::newRow("minute 59") << minute << QStringLiteral("59") << QStringLiteral("59") << true << none;
    QTest::newRow("minute 60") << minute << QStringLiteral("60") << QStringLiteral("60") << false << error;
    QTest::newRow("minute 5") << minute << QStringLiteral("5") << QStringLiteral("05") << true << none;
    QTest::newRow("offset 7") << offset << QStringLiteral("7") << QStringLiteral("07") << true << none;
    // Offsets have no upper bound, so 150 is padded like the hour 123 but accepted without a
    // message.
    QTest::newRow("offset 150, no bound")
        << offset << QStringLiteral("150") << QStringLiteral("0150") << true << none;
    QTest::newRow("offset letters") << offset << QStringLiteral("x") << QStringLiteral("00") << true << none;
    // Money pads to three digits, so 5 gives 005; four digits pass here unchanged, and letters are
    // kept as typed, unlike hours and minutes.
    QTest::newRow("money 5") << money << QStringLiteral("5") << QStringLiteral("005") << true << none;
    QTest::newRow("money 50") << money << QStringLiteral("50") << QStringLiteral("050") << true << none;
    QTest::newRow("money empty") << money << QString() << QStringLiteral("000") << true << none;
    QTest::newRow("money 1000") << money << QStringLiteral("1000") << QStringLiteral("1000") << true << none;
    QTest::newRow("money letters kept")
        << money << QStringLiteral("abc") << QStringLiteral("abc") << true << none;
    // Period days outside 1..31 fall back to 01 silently, as 40 and 0 show; a valid single digit
    // is padded.
    QTest::newRow("day 40") << QStringLiteral("签日1") << QStringLiteral("40") << QStringLiteral("01") << true
                            << none;
    QTest::newRow("day 0") << QStringLiteral("签日1") << QStringLiteral("0") << QStringLiteral("01") << true
                           << none;
    QTest::newRow("day 9") << QStringLiteral("签日1") << QStringLiteral("9") << QStringLiteral("09") << true
                           << none;
    // Period month 0 becomes 01 silently, but 13 is kept and reported, so months and days treat
    // out-of-range values differently.
    QTest::newRow("month 0") << QStringLiteral("签月1") << QStringLiteral("0") << QStringLiteral("01") << true
                             << none;
    QTest::newRow("month 13") << QStringLiteral("签月1") << QStringLiteral("13") << QStringLiteral("13")
                              << false << error;
    QTest::newRow("month 12") << QStringLiteral("签月2") << QStringLiteral("12") << QStringLiteral("12")
                              << true << none;
    // The February field accepts only 28 or 29; 27, 30 and an empty entry, which pads to 00, are
    // reported.
    QTest::newRow("february 29") << QStringLiteral("二月天数框") << QStringLiteral("29")
                                 << QStringLiteral("29") << true << none;
    QTest::newRow("february 30") << QStringLiteral("二月天数框") << QStringLiteral("30")
                                 << QStringLiteral("30") << false << error;
    QTest::newRow("february 27") << QStringLiteral("二月天数框") << QStringLiteral("27")
                                 << QStringLiteral("27") << false << error;
    QTest::newRow("february empty") << QStringLiteral("二月天数框") << QString() << QStringLiteral("00")
                                    << false << error;
    // The entry months, unlike the period months, report 0 as well as 13 and keep 00 rather than
    // replacing it.
    QTest::newRow("entry month 0") << QStringLiteral("法月") << QStringLiteral("0") << QStringLiteral("00")
                                   << false << error;
    QTest::newRow("entry month 13") << QStringLiteral("周月") << QStringLiteral("13") << QStringLiteral("13")
                                    << false << error;
    QTest::newRow("entry month 3") << QStringLiteral("周月") << QStringLiteral("3") << QStringLiteral("03")
                                   << true << none;
    // Entry days follow the period days: 32 falls back to 01 without a message.
    QTest::newRow("entry day 32") << QStringLiteral("法日") << QStringLiteral("32") << QStringLiteral("01")
                                  << true << none;
    QTest::newRow("entry day 6") << QStringLiteral("周天") << QStringLiteral("6") << QStringLiteral("06")
                                 << true << none;
    // The year entry is left untouched, even with only two digits.
    QTest::newRow("entry year untouched")
        << QStringLiteral("法年") << QStringLiteral("20") << QStringLiteral("20") << true << none;
    // A department list gets a trailing comma when it lacks one, while an empty list stays empty
    // and a list already ending in a comma is unchanged.
    QTest::newRow("department gets comma") << QStringLiteral("通宵班编辑框") << QStringLiteral("保卫部")
                                           << QStringLiteral("保卫部,") << true << none;
    QTest::newRow("department empty stays")
        << QStringLiteral("通宵班编辑框1") << QString() << QString() << true << none;
    QTest::newRow("department with comma") << QStringLiteral("通宵班编辑框1") << QStringLiteral("甲,乙,")
                                           << QStringLiteral("甲,乙,") << true << none;
    // Date lists are not normalised at all.
    QTest::newRow("holiday list untouched") << QStringLiteral("节假日编辑框") << QStringLiteral("2020-10-01")
                                            << QStringLiteral("2020-10-01") << true << none;
}

void TestAttendanceSettings::normalise()
{
    QFETCH(QString, name);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(bool, focusStays);
    QFETCH(QStringList, messages);

    AttendanceSettings s;
    RecordingFeedback feedback;
    s.setText(name, input);
    QCOMPARE(s.normalise(name, feedback), focusStays);
    QCOMPARE(s.text(name), expected);
    QCOMPARE(said(feedback), messages);
    // Every message raised by a focus rule must carry the error icon.
    for (const RecordingFeedback::Entry &e : feedback.entries())
        QCOMPARE(e.icon, MessageIcon::Error);
}

void TestAttendanceSettings::periodCheck_data()
{
    QTest::addColumn<QStringList>("period"); // 签月1 签日1 签月2 签日2 as typed
    QTest::addColumn<QString>("endDay");
    QTest::addColumn<bool>("warned");

    // A period whose start and end month and day are equal covers a single day and is warned
    // about.
    QTest::newRow("single day") << QStringList{"03", "05", "03", "05"} << QStringLiteral("05") << true;
    // The end day 5 is padded to 05 before the comparison, so it still equals the start.
    QTest::newRow("single day once padded")
        << QStringList{"03", "05", "03", "5"} << QStringLiteral("05") << true;
    QTest::newRow("two days") << QStringList{"03", "05", "03", "06"} << QStringLiteral("06") << false;
    QTest::newRow("same day, next month")
        << QStringList{"03", "05", "04", "05"} << QStringLiteral("05") << false;
    // Day 40 first falls back to 01, which then equals the start day in the same month, so the
    // warning follows.
    QTest::newRow("day out of range") << QStringList{"03", "01", "03", "40"} << QStringLiteral("01") << true;
}

void TestAttendanceSettings::periodCheck()
{
    QFETCH(QStringList, period);
    QFETCH(QString, endDay);
    QFETCH(bool, warned);

    AttendanceSettings s;
    s.setText(QStringLiteral("签月1"), period.at(0));
    s.setText(QStringLiteral("签日1"), period.at(1));
    s.setText(QStringLiteral("签月2"), period.at(2));
    s.setText(QStringLiteral("签日2"), period.at(3));
    RecordingFeedback feedback;
    // The field keeps its value and the focus is free to move on.
    QVERIFY(s.normalise(QStringLiteral("签日2"), feedback));
    QCOMPARE(s.text(QStringLiteral("签日2")), endDay);
    // The period warning is not an input error: normalise still returns true, and the message uses
    // the settings-error title.
    QCOMPARE(said(feedback), warned ? QStringList{periodError} : QStringList());
    if (warned)
        QCOMPARE(feedback.entries().first().icon, MessageIcon::Error);
}

void TestAttendanceSettings::integerConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << QStringLiteral("08") << 8;
    QTest::newRow("three digits") << QStringLiteral("123") << 123;
    // Surrounding spaces are trimmed, but an inner space, a trailing letter or a lone sign gives
    // 0.
    QTest::newRow("spaces around") << QStringLiteral(" 15 ") << 15;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("letters") << QStringLiteral("ab") << 0;
    QTest::newRow("digits then letters") << QStringLiteral("1a") << 0;
    QTest::newRow("negative") << QStringLiteral("-5") << -5;
    QTest::newRow("plus sign") << QStringLiteral("+7") << 7;
    QTest::newRow("sign alone") << QStringLiteral("-") << 0;
    QTest::newRow("inner space") << QStringLiteral("1 2") << 0;
    // Only ASCII digits count; full-width digits give 0.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << 0;
    // The whole int range is accepted at both ends; one past the largest value, or anything
    // longer, gives 0 rather than wrapping.
    QTest::newRow("largest int") << QStringLiteral("2147483647") << 2147483647;
    // The value is written as a long long and cast, since 2147483648 does not fit an int before
    // the minus sign is applied.
    QTest::newRow("smallest int") << QStringLiteral("-2147483648") << int(-2147483648LL);
    QTest::newRow("past int") << QStringLiteral("2147483648") << 0;
    QTest::newRow("far past int") << QStringLiteral("99999999999999999999") << 0;
}

void TestAttendanceSettings::integerConversion()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    // The free function and value() on a stored field must give the same result for every row.
    QCOMPARE(settingTextToInt(text), value);
    AttendanceSettings s;
    s.setText(QStringLiteral("迟扣"), text);
    QCOMPARE(s.value(QStringLiteral("迟扣")), value);
}

void TestAttendanceSettings::monthLength_data()
{
    QTest::addColumn<QString>("weekend");
    QTest::addColumn<QString>("february");
    QTest::addColumn<int>("length"); // -1: the list gives no month
    // The month is read from the first two characters of the weekend list; February takes the
    // 二月天数框 value, and other months have their calendar length, e.g. 04 gives 30 and 12 gives 31.
    QTest::newRow("january") << QStringLiteral("01-04,01-05,\r\n") << QStringLiteral("28") << 31;
    QTest::newRow("february 28") << QStringLiteral("02-01,") << QStringLiteral("28") << 28;
    QTest::newRow("february 29") << QStringLiteral("02-01,") << QStringLiteral("29") << 29;
    QTest::newRow("april") << QStringLiteral("04-04,04-05,") << QStringLiteral("28") << 30;
    QTest::newRow("november") << QStringLiteral("11-02,") << QStringLiteral("28") << 30;
    QTest::newRow("december") << QStringLiteral("12-07,") << QStringLiteral("28") << 31;
    // An empty list, a month outside 01..12, a one-digit month or a leading line break all fail.
    QTest::newRow("empty") << QString() << QStringLiteral("28") << -1;
    QTest::newRow("month 13") << QStringLiteral("13-01,") << QStringLiteral("28") << -1;
    QTest::newRow("single digit month") << QStringLiteral("3-07,") << QStringLiteral("28") << -1;
    QTest::newRow("leading line break") << QStringLiteral("\r\n03-07,") << QStringLiteral("28") << -1;
}

void TestAttendanceSettings::monthLength()
{
    QFETCH(QString, weekend);
    QFETCH(QString, february);
    QFETCH(int, length);

    AttendanceSettings s;
    RecordingFeedback feedback;
    // Start from a known length other than any expected one, to see it kept.
    s.setText(QStringLiteral("周末编辑框"), QStringLiteral("02-01,"));
    // February with 00 gives length 0, which no row expects, so a failing row can be seen to keep
    // the previous length.
    s.setText(QStringLiteral("二月天数框"), QStringLiteral("00"));
    QVERIFY(s.updateMonthLength(feedback));
    QCOMPARE(s.monthLength(), 0);

    s.setText(QStringLiteral("周末编辑框"), weekend);
    s.setText(QStringLiteral("二月天数框"), february);
    // On failure updateMonthLength returns false, keeps the old length and shows the weekend
    // error; the setup call above must have been silent, since its messages are compared too.
    QCOMPARE(s.updateMonthLength(feedback), length >= 0);
    QCOMPARE(s.monthLength(), length >= 0 ? length : 0);
    QCOMPARE(said(feedback), length >= 0 ? QStringList() : QStringList{weekendError});
}

void TestAttendanceSettings::defaultsAsSchemeText()
{
    // With every list empty, the four markers follow the fixed part directly, so the first marker
    // starts at the fixed length 187.
    QCOMPARE(defaultSchemeText.indexOf(QStringLiteral("jr:")), 187);
    QCOMPARE(AttendanceSettings().schemeText(), defaultSchemeText);
}

void TestAttendanceSettings::schemeTextRoundTrip()
{
    // Every stored field changed at once, the lists with line breaks.
    AttendanceSettings s;
    // n counts only stored fields in table order, so the 87th is the last list 通宵班编辑框1: 83 fixed
    // fields, then the four lists.
    int n = 0;
    for (const SettingField &f : settingFields()) {
        if (!f.stored)
            continue;
        if (f.isList())
            s.setText(f.name, QStringLiteral("第%1项,\r\n2020-10-0%1,").arg(++n));
        else
            s.setText(f.name, QStringLiteral("%1").arg(++n % (f.width == 3 ? 1000 : 100), f.width, 10,
                                                       QLatin1Char('0')));
    }
    const QString text = s.schemeText();
    // The changed leave rates are stored in their block ("qj:" and 7 × 3
    // digits) between the fixed part and the lists, the merge seconds in
    // theirs ("dk:" and 3 digits) after it.
    QCOMPARE(text.indexOf(QStringLiteral("jr:")), 187 + 24 + 6);
    // 187 + 24 + 6 = 217: the leave-rate block comes first, and the merge block starts where it
    // ends.
    QCOMPARE(text.mid(187 + 24, 3), QStringLiteral("dk:"));
    // The last list runs to the end of the text, so its line break and trailing comma come through
    // intact.
    QVERIFY(text.endsWith(QStringLiteral("tx1:第87项,\r\n2020-10-087,")));

    AttendanceSettings loaded;
    loaded.applySchemeText(text);
    for (const SettingField &f : settingFields()) {
        if (f.stored)
            QCOMPARE(loaded.text(f.name), s.text(f.name));
    }
    // Writing the loaded object again must reproduce the text character for character.
    QCOMPARE(loaded.schemeText(), text);
}

// Each block of added fields is stored only when it differs from the
// defaults, so a scheme may hold the later block without the earlier one.
void TestAttendanceSettings::addedBlocksEachOptional()
{
    AttendanceSettings s;
    s.setText(mergeSecondsField(), QStringLiteral("030"));
    const QString text = s.schemeText();
    // Changing only the merge seconds writes that block right at 187, with no leave-rate block
    // before it.
    QCOMPARE(text.mid(187, 6), QStringLiteral("dk:030"));
    QVERIFY(!text.contains(QStringLiteral("qj:")));

    AttendanceSettings loaded;
    // A leave rate set before loading is reset by a text without the leave-rate block, so an
    // absent block means defaults rather than keeping the old value.
    loaded.setText(QStringLiteral("事假扣"), QStringLiteral("120"));
    loaded.applySchemeText(text);
    QCOMPARE(loaded.text(mergeSecondsField()), QStringLiteral("030"));
    QCOMPARE(loaded.text(QStringLiteral("事假扣")), QStringLiteral("000"));

    // A scheme stored before the field existed merges within a minute.
    loaded.applySchemeText(defaultSchemeText);
    // defaultSchemeText has no dk: block, so the value falls back to 60 seconds.
    QCOMPARE(loaded.value(mergeSecondsField()), 60);
}

void TestAttendanceSettings::applySchemeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lists"); // 节假日编辑框 周末编辑框 通宵班编辑框 通宵班编辑框1
    QTest::addColumn<QString>("firstHour");

    // The first 187 characters are the fixed defaults; each row appends its own marker sections.
    const QString digits = defaultSchemeText.left(187);
    QTest::newRow("plain") << digits + QStringLiteral("jr:a,zm:b,tx:c,tx1:d,")
                           << QStringList{"a,", "b,", "c,", "d,"} << QStringLiteral("05");
    QTest::newRow("empty lists") << digits + QStringLiteral("jr:zm:tx:tx1:") << QStringList{"", "", "", ""}
                                 << QStringLiteral("05");
    // The last list runs to the end of the text, line breaks included.
    QTest::newRow("last list keeps its line breaks")
        << digits + QStringLiteral("jr:zm:tx:tx1:甲,\r\n乙,\r\n") << QStringList{"", "", "", "甲,\r\n乙,\r\n"}
        << QStringLiteral("05");
    // A text written elsewhere with a marker inside a list: the lists after it
    // split differently, but the fixed fields and the lists before it are intact.
    QTest::newRow("tx1: inside list 1")
        << digits + QStringLiteral("jr:h,zm:w,tx:部tx1:门,tx1:末,")
        << QStringList{"h,", "w,", "部", "门,tx1:末,"} << QStringLiteral("05");
    // jr: is found first and zm: after it, so a tx1: between them belongs to the holidays; the
    // leading 12 shows the fixed part is read from the same text.
    QTest::newRow("tx1: inside the holidays")
        << QStringLiteral("12") + digits.mid(2) + QStringLiteral("jr:tx1:zm:w,tx:t,tx1:d,")
        << QStringList{"tx1:", "w,", "t,", "d,"} << QStringLiteral("12");
    // A missing marker leaves its list empty, and the list before it runs up to the next marker
    // that is found.
    QTest::newRow("markers missing") << digits + QStringLiteral("jr:h,tx1:d,")
                                     << QStringList{"h,", "", "", "d,"} << QStringLiteral("05");
    // Without any marker, every list is empty while the fixed part still applies.
    QTest::newRow("no markers at all")
        << QStringLiteral("12") + digits.mid(2) << QStringList{"", "", "", ""} << QStringLiteral("12");
    // A one-character text is too short even for 早时1, which keeps its default 05.
    QTest::newRow("short text") << QStringLiteral("1") << QStringList{"", "", "", ""} << QStringLiteral("05");
}

void TestAttendanceSettings::applySchemeText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lists);
    QFETCH(QString, firstHour);

    AttendanceSettings s;
    // 时费 is preset to 777 to show whether the text reached the last fixed field.
    s.setText(QStringLiteral("时费"), QStringLiteral("777"));
    s.applySchemeText(text);
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), lists.at(0));
    QCOMPARE(s.text(QStringLiteral("周末编辑框")), lists.at(1));
    QCOMPARE(s.text(QStringLiteral("通宵班编辑框")), lists.at(2));
    QCOMPARE(s.text(QStringLiteral("通宵班编辑框1")), lists.at(3));
    QCOMPARE(s.text(QStringLiteral("早时1")), firstHour);
    // Only a text long enough to hold the last field sets it.
    QCOMPARE(s.text(QStringLiteral("时费")),
             text.size() >= 187 ? QStringLiteral("010") : QStringLiteral("777"));
}

void TestAttendanceSettings::checkStorable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: storable

    // A value is refused only when it is not exactly its field's width in digits; the range rules
    // of the focus check do not apply here, so hour 24 is storable.
    QTest::newRow("defaults") << QStringLiteral("早时1") << QStringLiteral("05") << QString();
    QTest::newRow("hour kept at 24") << QStringLiteral("早时1") << QStringLiteral("24") << QString();
    // The message names the field by group and label in full-width quotes, quotes the value and
    // states the required digit count.
    QTest::newRow("money of four digits")
        << QStringLiteral("节费") << QStringLiteral("1000")
        << QStringLiteral(
               "设置错误: 保存设置失败：“加班费标准1(元) 节日”中的“1000”不是3位数字，请检查修改！");
    QTest::newRow("hour of four digits")
        << QStringLiteral("晚时上1") << QStringLiteral("0123")
        << QStringLiteral("设置错误: 保存设置失败：“晚班签到时间 上班”中的“0123”不是2位数字，请检查修改！");
    QTest::newRow("minute not a number")
        << QStringLiteral("深分2") << QStringLiteral("ab")
        << QStringLiteral("设置错误: 保存设置失败：“深夜班签到时间(个人)”中的“ab”不是2位数字，请检查修改！");
    QTest::newRow("one digit")
        << QStringLiteral("签日1") << QStringLiteral("7")
        << QStringLiteral("设置错误: 保存设置失败：“签到表统计时间”中的“7”不是2位数字，请检查修改！");
    // A list may not contain the marker of any list after it, since reading back would split
    // there, as the applySchemeText rows show.
    QTest::newRow("zm: in the holidays")
        << QStringLiteral("节假日编辑框") << QStringLiteral("2020-10-01,zm:")
        << QStringLiteral("设置错误: 保存设置失败：“签到表包含法定节假日”中不能含有“zm:”，请检查修改！");
    QTest::newRow("tx: in the weekend days")
        << QStringLiteral("周末编辑框") << QStringLiteral("tx:")
        << QStringLiteral("设置错误: 保存设置失败：“签到表包含周末”中不能含有“tx:”，请检查修改！");
    QTest::newRow("tx1: in departments 1")
        << QStringLiteral("通宵班编辑框") << QStringLiteral("保卫tx1:部,")
        << QStringLiteral("设置错误: 保存设置失败：“值通宵班部门1(白天休息)”中不能含有“tx1:”，请检查修改！");
    // Markers that come before a list are never searched for inside it.
    QTest::newRow("jr: in the weekend days")
        << QStringLiteral("周末编辑框") << QStringLiteral("jr:") << QString();
    // The last list has no list after it, so every marker is allowed in it.
    QTest::newRow("every marker in departments 2")
        << QStringLiteral("通宵班编辑框1") << QStringLiteral("jr:zm:tx:tx1:,") << QString();
}

void TestAttendanceSettings::checkStorable()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, message);

    AttendanceSettings s;
    s.setText(name, value);
    RecordingFeedback feedback;
    // checkStorable returns false exactly when a message is expected, and it raises only that one
    // message.
    QCOMPARE(s.checkStorable(feedback), message.isEmpty());
    QCOMPARE(said(feedback), message.isEmpty() ? QStringList() : QStringList{message});

    // Whatever the fields hold, a scheme text keeps every position.
    const QString text = s.schemeText();
    // Even refused values, such as four digits in a three-wide field, leave the first marker at
    // 187.
    QCOMPARE(text.indexOf(QStringLiteral("jr:")), 187);
    // Only storable values are read back, since those are the ones the text must preserve.
    if (message.isEmpty()) {
        AttendanceSettings loaded;
        loaded.applySchemeText(text);
        QCOMPARE(loaded.text(name), value);
    }
}

void TestAttendanceSettings::finishLoad()
{
    AttendanceSettings s;
    // Unpadded period parts are set here to see finishLoad pad them, and the equal start and end
    // make a single-day period.
    s.setText(QStringLiteral("签月1"), QStringLiteral("3"));
    s.setText(QStringLiteral("签日1"), QStringLiteral("05"));
    s.setText(QStringLiteral("签月2"), QStringLiteral("03"));
    s.setText(QStringLiteral("签日2"), QStringLiteral("5"));
    RecordingFeedback feedback;
    // finishLoad fills the unstored entry fields from the given date and pads the period; it
    // returns false here, where both the weekend and the period checks complain.
    QVERIFY(!s.finishLoad(QDate(2024, 3, 7), feedback));
    QCOMPARE(s.text(QStringLiteral("法年")), QStringLiteral("2024"));
    QCOMPARE(s.text(QStringLiteral("法月")), QStringLiteral("03"));
    QCOMPARE(s.text(QStringLiteral("法日")), QStringLiteral("07"));
    QCOMPARE(s.text(QStringLiteral("周月")), QStringLiteral("03"));
    QCOMPARE(s.text(QStringLiteral("周天")), QStringLiteral("07"));
    QCOMPARE(s.text(QStringLiteral("签月1")), QStringLiteral("03"));
    QCOMPARE(s.text(QStringLiteral("签日2")), QStringLiteral("05"));
    // The empty weekend list first, then the single-day period.
    QCOMPARE(said(feedback), (QStringList{weekendError, periodError}));

    AttendanceSettings good;
    // A November weekend list with the default February gives a month length of 30, and the given
    // date supplies 法日 30.
    good.setText(QStringLiteral("周末编辑框"), QStringLiteral("11-02,11-03,\r\n"));
    RecordingFeedback quiet;
    QVERIFY(good.finishLoad(QDate(2021, 11, 30), quiet));
    QCOMPARE(good.monthLength(), 30);
    QCOMPARE(good.text(QStringLiteral("法日")), QStringLiteral("30"));
    QCOMPARE(said(quiet), QStringList());
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAttendanceSettings)
#include "tst_attendance_settings.moc"
