/*
 * Reads, keeps and reports leave, trip and make-up check-in approvals. fromTable finds a table's
 * title row by its column titles and turns each named row into an Approval holding the cell texts
 * as written. ApprovalKinds and ApprovalTime interpret kind and time texts, and ApprovalStore
 * keeps one CSV per month in the data folder's 审批 folder. ApprovalOutcome holds the entries with
 * their verdicts and per-person half-day counts, and storedForm and fromStoredForm write and read
 * it. Positions in leaveKinds() index the leave half-day counts throughout.
 */
#include "approvals.h"

#include "file_io.h"
#include "csv.h"
#include "gbk_text.h"
#include "text_decoding.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

struct KindName
{
    ApprovalKind kind;
    const char *name;
};

// Canonical name of each kind; name() and names() read it, so its order is the order names()
// lists.
constexpr KindName kKindNames[] = {
    {ApprovalKind::PersonalLeave, "事假"},     {ApprovalKind::SickLeave, "病假"},
    {ApprovalKind::AnnualLeave, "年假"},       {ApprovalKind::MarriageLeave, "婚假"},
    {ApprovalKind::BereavementLeave, "丧假"},  {ApprovalKind::MaternityLeave, "产假"},
    {ApprovalKind::CompensatoryLeave, "调休"}, {ApprovalKind::BusinessTrip, "出差"},
    {ApprovalKind::Outing, "外出"},            {ApprovalKind::MakeUpCheckIn, "补卡"},
};

// HR systems write the same kind in several ways; the first pattern a text
// contains decides. 外出 comes before 出差 so that "公务外出" stays an outing.
struct KindPattern
{
    const char *pattern;
    ApprovalKind kind;
};

// Matched as substrings of the squeezed text, so several wordings per kind are accepted, such as
// 年休 for annual leave; a text containing none of them gives no kind.
constexpr KindPattern kKindPatterns[] = {
    {"事假", ApprovalKind::PersonalLeave},    {"病假", ApprovalKind::SickLeave},
    {"年假", ApprovalKind::AnnualLeave},      {"年休", ApprovalKind::AnnualLeave},
    {"婚假", ApprovalKind::MarriageLeave},    {"丧假", ApprovalKind::BereavementLeave},
    {"产假", ApprovalKind::MaternityLeave},   {"调休", ApprovalKind::CompensatoryLeave},
    {"外出", ApprovalKind::Outing},           {"外勤", ApprovalKind::Outing},
    {"出差", ApprovalKind::BusinessTrip},     {"公出", ApprovalKind::BusinessTrip},
    {"补卡", ApprovalKind::MakeUpCheckIn},    {"补签", ApprovalKind::MakeUpCheckIn},
    {"补打卡", ApprovalKind::MakeUpCheckIn},  {"忘打卡", ApprovalKind::MakeUpCheckIn},
};

// Spaces of either width and surrounding blanks removed.
QString squeezed(const QString &text)
{
    // Removes every whitespace character, inner ones too: " 事 假 " becomes "事假", so titles, names
    // and kinds match however they were spaced.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (!ch.isSpace() && ch != QChar(0x3000))
            out += ch;
    }
    return out;
}

// First line of the stored outcome form; fromStoredForm rejects bytes that do not begin with it
// followed by CRLF.
const QString kMarker = QStringLiteral("PELVANTI-APPROVALS 1");

// The six stored fields in the order of ApprovalList::titles(); toCsvText and storedForm both
// write entries through it, and fromStoredForm reads them back in this order.
QStringList entryFields(const Approval &a)
{
    return {a.name, a.department, a.kind, a.from, a.to, a.note};
}

// The title variants of each stored column, compared squeezed and without a
// bracketed addition ("开始时间(必填)").
enum Column { NameColumn, DepartmentColumn, KindColumn, FromColumn, ToColumn, NoteColumn, ColumnCount };

// Indexed by Column. The variants contain no spaces, because titleKey's squeezed result is
// compared against them exactly; bare 时间 and 日期 also count as the start column.
const QList<QStringList> &titleVariants()
{
    static const QList<QStringList> variants = {
        {QStringLiteral("姓名"), QStringLiteral("员工姓名"), QStringLiteral("申请人"), QStringLiteral("人员"),
         QStringLiteral("名字"), QStringLiteral("员工")},
        {QStringLiteral("部门"), QStringLiteral("所属部门"), QStringLiteral("部门名称"), QStringLiteral("申请人部门")},
        {QStringLiteral("类型"), QStringLiteral("假别"), QStringLiteral("审批类型"), QStringLiteral("请假类型"),
         QStringLiteral("假期类型"), QStringLiteral("类别"), QStringLiteral("申请类型"), QStringLiteral("种类")},
        {QStringLiteral("开始时间"), QStringLiteral("起始时间"), QStringLiteral("开始日期"), QStringLiteral("开始"),
         QStringLiteral("补卡时间"), QStringLiteral("起始日期"), QStringLiteral("时间"), QStringLiteral("日期")},
        {QStringLiteral("结束时间"), QStringLiteral("结束日期"), QStringLiteral("截止时间"), QStringLiteral("结束"),
         QStringLiteral("终止时间"), QStringLiteral("截止日期")},
        {QStringLiteral("备注"), QStringLiteral("事由"), QStringLiteral("说明"), QStringLiteral("原因"),
         QStringLiteral("请假事由"), QStringLiteral("出差事由")},
    };
    return variants;
}

// Reduces a title cell to its lookup key: squeezed, cut from the first opening bracket of either
// width to the end, and stripped of asterisks, so "*开始时间(必填)" becomes "开始时间".
QString titleKey(const QString &cell)
{
    static const QRegularExpression bracket(QStringLiteral("[（(【\\[].*$"));
    QString key = squeezed(cell);
    key.remove(bracket);
    key.remove(QLatin1Char('*'));
    return key;
}

// Maps each Column to the index of its cell, or -1 when there is none. A cell fills at most one
// column: the first column in Column order that is still unassigned and lists the cell's key. A
// title that repeats keeps its first cell.
std::array<int, ColumnCount> findColumns(const QStringList &row)
{
    std::array<int, ColumnCount> columns;
    columns.fill(-1);
    for (int c = 0; c < row.size(); ++c) {
        const QString key = titleKey(row.at(c));
        if (key.isEmpty())
            continue;
        for (int k = 0; k < ColumnCount; ++k) {
            if (columns[k] < 0 && titleVariants().at(k).contains(key)) {
                columns[k] = c;
                break;
            }
        }
    }
    return columns;
}

} // namespace

namespace ApprovalKinds {

// Linear lookup in kKindNames; a kind with no entry gives an empty string.
QString name(ApprovalKind kind)
{
    for (const KindName &k : kKindNames) {
        if (k.kind == kind)
            return QString::fromUtf8(k.name);
    }
    return {};
}

// Empty or blank text gives no kind. Otherwise patterns are tried in table order: "病假 (半天)"
// squeezes to "病假(半天)", which contains 病假 and gives SickLeave.
std::optional<ApprovalKind> find(const QString &text)
{
    const QString key = squeezed(text);
    if (key.isEmpty())
        return std::nullopt;
    for (const KindPattern &p : kKindPatterns) {
        if (key.contains(QString::fromUtf8(p.pattern)))
            return p.kind;
    }
    return std::nullopt;
}

// A kind is leave exactly when it has a position in leaveKinds(); trips and make-up check-ins have
// none.
bool isLeave(ApprovalKind kind)
{
    return leaveIndex(kind) >= 0;
}

// Business trips and outings only; MakeUpCheckIn is neither a trip nor leave.
bool isTrip(ApprovalKind kind)
{
    return kind == ApprovalKind::BusinessTrip || kind == ApprovalKind::Outing;
}

// Fixed order of the leave kinds. Positions in it index PersonApprovals::leaveHalfDays, and
// storedForm titles the persons' leave columns in this order.
const std::array<ApprovalKind, LeaveKindCount> &leaveKinds()
{
    static const std::array<ApprovalKind, LeaveKindCount> kinds = {
        ApprovalKind::PersonalLeave,    ApprovalKind::SickLeave,      ApprovalKind::AnnualLeave,
        ApprovalKind::MarriageLeave,    ApprovalKind::BereavementLeave, ApprovalKind::MaternityLeave,
        ApprovalKind::CompensatoryLeave};
    return kinds;
}

// Gives -1 for a kind outside leaveKinds(), which is what isLeave tests.
int leaveIndex(ApprovalKind kind)
{
    const auto &kinds = leaveKinds();
    for (int i = 0; i < LeaveKindCount; ++i) {
        if (kinds[i] == kind)
            return i;
    }
    return -1;
}

// Canonical names in kKindNames order, each listed once.
QStringList names()
{
    QStringList out;
    for (const KindName &k : kKindNames)
        out.append(QString::fromUtf8(k.name));
    return out;
}

} // namespace ApprovalKinds

// Accepts a date as year, month and day separated by -, /, . or 年月日, or as eight compact digits.
// The date may be followed by nothing or 全天 (whole day), 上午 or AM (morning), 下午 or PM (afternoon),
// or a clock time H:MM or H:MM:SS. Anything else, or an impossible date such as month 13, gives
// nothing.
std::optional<ApprovalTime> ApprovalTime::parse(const QString &written)
{
    QString text = written.trimmed();
    // Full-width spaces and colons become ASCII, and an ISO "T" between date and time becomes a
    // space, so "…T08:30" reads as a date followed by 08:30.
    text.replace(QChar(0x3000), QLatin1Char(' '));
    text.replace(QStringLiteral("："), QStringLiteral(":"));
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    static const QRegularExpression dateForm(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?\\s*(.*)$"));
    static const QRegularExpression compactForm(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:\\s+(.*))?$"));
    QRegularExpressionMatch m = dateForm.match(text);
    // The compact form needs whitespace before any time part ("yyyyMMdd 08:30"); when there is
    // none, its fourth capture is empty and reads as the whole day.
    if (!m.hasMatch())
        m = compactForm.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    ApprovalTime t;
    t.date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!t.date.isValid())
        return std::nullopt;
    // Squeezing lets "14 : 00" and "上 午" match as "14:00" and "上午".
    const QString rest = squeezed(m.captured(4));
    if (rest.isEmpty() || rest == QStringLiteral("全天")) {
        t.part = Part::WholeDay;
        return t;
    }
    if (rest == QStringLiteral("上午") || rest.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0) {
        t.part = Part::Morning;
        return t;
    }
    if (rest == QStringLiteral("下午") || rest.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0) {
        t.part = Part::Afternoon;
        return t;
    }
    static const QRegularExpression timeForm(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch tm = timeForm.match(rest);
    if (!tm.hasMatch())
        return std::nullopt;
    const int hour = tm.captured(1).toInt();
    const int minute = tm.captured(2).toInt();
    const int second = tm.captured(3).isEmpty() ? 0 : tm.captured(3).toInt();
    // 24:00 is the end of the day, as HR systems write a leave to midnight.
    if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second)))
        return std::nullopt;
    t.part = Part::Time;
    // Seconds from midnight: 08:30 gives 8*3600 + 30*60 = 30600, and 24:00 gives 86400.
    t.second = hour * 3600 + minute * 60 + second;
    return t;
}

QString ApprovalTime::text() const
{
    // Writes a form that parse reads back: the date as yyyy-MM-dd, then 上午, 下午 or a zero-padded
    // time. For 30600 the hour is 30600/3600 = 8 and the minute 30600/60 % 60 = 30, giving
    // "08:30". Seconds are appended only when they are not zero, and 86400 prints as 24:00.
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    switch (part) {
    case Part::WholeDay:
        return day;
    case Part::Morning:
        return day + QStringLiteral(" 上午");
    case Part::Afternoon:
        return day + QStringLiteral(" 下午");
    case Part::Time:
        break;
    }
    QString out = day + QStringLiteral(" %1:%2").arg(second / 3600, 2, 10, QLatin1Char('0')).arg(second / 60 % 60, 2, 10, QLatin1Char('0'));
    if (second % 60)
        out += QStringLiteral(":%1").arg(second % 60, 2, 10, QLatin1Char('0'));
    return out;
}

// Titles written by toCsvText. Each is also the first variant of its column in titleVariants, so a
// saved list reads back through fromTable.
const QStringList &ApprovalList::titles()
{
    static const QStringList t = {QStringLiteral("姓名"),     QStringLiteral("部门"),     QStringLiteral("类型"),
                                  QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("备注")};
    return t;
}

// Title line first, then one line per entry; the entries' line numbers are not written.
QString ApprovalList::toCsvText() const
{
    QString out = Csv::line(titles());
    for (const Approval &a : entries)
        out += Csv::line(entryFields(a));
    return out;
}

std::optional<ApprovalList> ApprovalList::fromTable(const QList<QStringList> &rows, const QList<int> &lines,
                                                    QString *missing)
{
    // Only the first ten rows are searched for titles. A title row must name the name, kind and
    // start columns; department, end and note may be missing and then read as empty.
    constexpr int kTitleRowsSearched = 10;
    int titleRow = -1;
    std::array<int, ColumnCount> columns;
    columns.fill(-1);
    for (int r = 0; r < rows.size() && r < kTitleRowsSearched; ++r) {
        const std::array<int, ColumnCount> found = findColumns(rows.at(r));
        if (found[NameColumn] >= 0 && found[KindColumn] >= 0 && found[FromColumn] >= 0) {
            titleRow = r;
            columns = found;
            break;
        }
    }
    if (titleRow < 0) {
        if (missing)
            *missing = QStringLiteral("未找到标题行（需要“姓名”“类型”“开始时间”等列）");
        return std::nullopt;
    }
    ApprovalList list;
    // Gives an empty string for a missing column or for a row shorter than that column; cells are
    // trimmed.
    const auto cell = [&columns](const QStringList &row, Column column) {
        const int c = columns[column];
        return c >= 0 && c < row.size() ? row.at(c).trimmed() : QString();
    };
    for (int r = titleRow + 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        Approval a;
        // A row without a name, such as a blank line or a note below the table, is skipped rather
        // than rejected.
        a.name = squeezed(cell(row, NameColumn));
        if (a.name.isEmpty())
            continue;
        a.department = cell(row, DepartmentColumn);
        a.kind = cell(row, KindColumn);
        a.from = cell(row, FromColumn);
        a.to = cell(row, ToColumn);
        a.note = cell(row, NoteColumn);
        // Uses the parser's line for this row when it has one, otherwise the 1-based row number.
        a.line = r < lines.size() ? lines.at(r) : r + 1;
        list.entries.append(a);
    }
    return list;
}

QString ApprovalVerdict::statusName(Status status)
{
    // Any status other than Used and Unused is written as refused; fromStoredForm maps any unknown
    // text back to Refused in the same way.
    switch (status) {
    case Status::Used:
        return QStringLiteral("used");
    case Status::Unused:
        return QStringLiteral("unused");
    case Status::Refused:
        break;
    }
    return QStringLiteral("refused");
}

// Sum over the leave kinds only; trip half-days are not included.
int PersonApprovals::leaveHalfDaysTotal() const
{
    int total = 0;
    for (int n : leaveHalfDays)
        total += n;
    return total;
}

// Exact match on department and already formatted name; gives the first such person, or nullptr.
const PersonApprovals *ApprovalOutcome::person(const QString &department, const QString &formattedName) const
{
    for (const PersonApprovals &p : persons) {
        if (p.department == department && p.name == formattedName)
            return &p;
    }
    return nullptr;
}

QString ApprovalOutcome::refusedText() const
{
    // One line per refusal, in entry order, skipping not-in-sheet refusals, which notInSheetCount
    // counts instead. Only entries that have a verdict are read. An entry is located as 第N行 by its
    // line, or as 第N条 by its 1-based position when the line is 0 or less; empty name, kind or
    // start fields are left out.
    QStringList lines;
    for (qsizetype i = 0; i < list.entries.size() && i < verdicts.size(); ++i) {
        if (verdicts.at(i).status != ApprovalVerdict::Status::Refused
            || verdicts.at(i).reason == ApprovalVerdict::notInSheetReason())
            continue;
        const Approval &a = list.entries.at(i);
        const QString where = a.line > 0 ? QStringLiteral("第%1行").arg(a.line) : QStringLiteral("第%1条").arg(i + 1);
        QStringList what = {a.name, a.kind, a.from};
        what.removeAll(QString());
        lines.append(where + QLatin1Char(' ') + what.join(QLatin1Char(' ')) + QStringLiteral("：")
                     + verdicts.at(i).reason);
    }
    return lines.join(QLatin1Char('\n'));
}

int ApprovalOutcome::notInSheetCount() const
{
    int count = 0;
    for (const ApprovalVerdict &v : verdicts) {
        if (v.status == ApprovalVerdict::Status::Refused && v.reason == ApprovalVerdict::notInSheetReason())
            ++count;
    }
    return count;
}

// The stored form: a marker line, the entries with their line and verdict,
// an empty line, then the persons' half-days; CSV throughout.
QByteArray ApprovalOutcome::storedForm() const
{
    QString text = kMarker + QStringLiteral("\r\n");
    // Nine columns: the six entry titles plus line, result and reason; fromStoredForm requires
    // exactly nine.
    text += Csv::line(ApprovalList::titles()
                    + QStringList{QStringLiteral("行"), QStringLiteral("结果"), QStringLiteral("原因")});
    for (qsizetype i = 0; i < list.entries.size(); ++i) {
        const Approval &a = list.entries.at(i);
        // An entry without a verdict is stored with a default-constructed one.
        const ApprovalVerdict v = verdicts.value(i);
        text += Csv::line(entryFields(a)
                        + QStringList{QString::number(a.line), ApprovalVerdict::statusName(v.status), v.reason});
    }
    // The empty line separates the entries from the persons; parsed back, it is a row with one
    // empty field.
    text += QStringLiteral("\r\n");
    QStringList personTitles = {QStringLiteral("部门"), QStringLiteral("姓名")};
    // Person columns: department, name, one column per leaveKinds() entry in that order, then
    // trips, making 3 + LeaveKindCount fields.
    for (ApprovalKind kind : ApprovalKinds::leaveKinds())
        personTitles.append(ApprovalKinds::name(kind));
    personTitles.append(QStringLiteral("出差外出"));
    text += Csv::line(personTitles);
    for (const PersonApprovals &p : persons) {
        QStringList fields = {p.department, p.name};
        for (int n : p.leaveHalfDays)
            fields.append(QString::number(n));
        fields.append(QString::number(p.tripHalfDays));
        text += Csv::line(fields);
    }
    return Gbk::encode(text);
}

std::optional<ApprovalOutcome> ApprovalOutcome::fromStoredForm(const QByteArray &bytes)
{
    const QString text = Gbk::decode(bytes);
    // Bytes without the marker line are rejected; the CSV parse starts after the marker and its
    // CRLF.
    if (!text.startsWith(kMarker + QStringLiteral("\r\n")))
        return std::nullopt;
    const QList<QStringList> rows = Csv::parse(QStringView(text).mid(kMarker.size() + 2));
    if (rows.isEmpty() || rows.first().size() != 9)
        return std::nullopt;
    ApprovalOutcome out;
    // Row 0 is the entries' title row, so entries start at row 1 and run up to the empty separator
    // row. A row of any other width rejects the whole form. After the loop, r + 2 skips the
    // separator and the persons' title row; if the rows ran out without a separator, no persons
    // are read.
    qsizetype r = 1;
    for (; r < rows.size(); ++r) {
        const QStringList &f = rows.at(r);
        if (f.size() == 1 && f.first().isEmpty())
            break;
        if (f.size() != 9)
            return std::nullopt;
        // Fields in entryFields order, then the line; a non-numeric line reads as 0.
        out.list.entries.append({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6).toInt()});
        ApprovalVerdict v;
        v.status = f.at(7) == QLatin1String("used")     ? ApprovalVerdict::Status::Used
                   : f.at(7) == QLatin1String("unused") ? ApprovalVerdict::Status::Unused
                                                        : ApprovalVerdict::Status::Refused;
        v.reason = f.at(8);
        out.verdicts.append(v);
    }
    // The persons' title line, then one line each.
    for (r += 2; r < rows.size(); ++r) {
        const QStringList &f = rows.at(r);
        // Each person row must hold department, name, one count per leave kind and the trip count,
        // or the whole form is rejected.
        if (f.size() != 3 + ApprovalKinds::LeaveKindCount)
            return std::nullopt;
        PersonApprovals p;
        p.department = f.at(0);
        p.name = f.at(1);
        for (int k = 0; k < ApprovalKinds::LeaveKindCount; ++k)
            p.leaveHalfDays[k] = f.at(2 + k).toInt();
        p.tripHalfDays = f.at(2 + ApprovalKinds::LeaveKindCount).toInt();
        out.persons.append(p);
    }
    return out;
}

namespace ApprovalStore {

namespace {

const QString kFolder = QStringLiteral("审批");

} // namespace

QString path(const QString &dataFolder, const QString &monthLabel)
{
    // One file per month in the data folder's 审批 folder, named from FileIo::plainNamePart of the
    // month label plus ".csv".
    return QDir(dataFolder)
        .filePath(kFolder + QLatin1Char('/') + FileIo::plainNamePart(monthLabel) + QStringLiteral(".csv"));
}

bool anyKept(const QString &dataFolder)
{
    // True only when that folder exists and holds at least one entry of any kind, hidden and
    // system files included.
    const QDir folder(QDir(dataFolder).filePath(kFolder));
    return folder.exists() && !folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

std::optional<ApprovalList> load(const QString &dataFolder, const QString &monthLabel, UserFeedback &feedback)
{
    // A month with no file gives an empty list, which is not a failure. A read error or a table
    // without a title row shows an error message and gives nothing.
    const QString file = path(dataFolder, monthLabel);
    if (!QFileInfo::exists(file))
        return ApprovalList();
    const std::optional<QByteArray> bytes = FileIo::readAll(file);
    QList<int> lines;
    // Decoded through TextDecoding::decode and parsed with a comma separator; a failed read leaves
    // no rows and no list.
    const QList<QStringList> rows = bytes ? Csv::parse(TextDecoding::decode(*bytes), QLatin1Char(','), &lines)
                                          : QList<QStringList>();
    QString missing;
    std::optional<ApprovalList> list = bytes ? ApprovalList::fromTable(rows, lines, &missing) : std::nullopt;
    if (list) {
        // The clerk sees the list in the approvals table, not as a file.
        for (qsizetype i = 0; i < list->entries.size(); ++i)
            list->entries[i].line = int(i) + 1;
    }
    if (!list) {
        feedback.showMessage(QStringLiteral("错误"),
                             QStringLiteral("审批记录读取失败：%1").arg(QDir::toNativeSeparators(file)),
                             MessageIcon::Error);
    }
    return list;
}

bool save(const QString &dataFolder, const QString &monthLabel, const ApprovalList &list, UserFeedback &feedback)
{
    const QString file = path(dataFolder, monthLabel);
    bool ok = true;
    // An empty list removes the month's file, and a file already missing counts as success.
    // Otherwise the folder is created and the CSV is written GBK-encoded through
    // FileIo::writeAtomically.
    if (list.isEmpty())
        ok = !QFileInfo::exists(file) || QFile::remove(file);
    else
        ok = QDir().mkpath(QFileInfo(file).path()) && FileIo::writeAtomically(file, Gbk::encode(list.toCsvText()));
    // A failure is shown to the user once, with the native path, and returned as false.
    if (!ok) {
        feedback.showMessage(QStringLiteral("错误"),
                             QStringLiteral("审批记录保存失败：%1").arg(QDir::toNativeSeparators(file)),
                             MessageIcon::Error);
    }
    return ok;
}

} // namespace ApprovalStore
