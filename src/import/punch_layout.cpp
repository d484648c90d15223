/*
 * Maps the column titles of attendance exports to punch roles, and keeps clerk-made mappings and
 * answered date orders in one JSON store file. Titles are always compared in the form bareTitle
 * gives them, both when recognising a file and when matching a saved mapping. recognise() looks
 * through the first kTitleSearchRows rows for a title row that gives a usable layout.
 * PunchLayoutStore reads the whole store file on every query and rewrites it whole on every save,
 * so each call sees the file as it is on disk.
 */
#include "punch_layout.h"

#include "file_io.h"
#include "gbk_text.h"
#include "text_decoding.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Key names in PunchRole order: index i names role i in the JSON and in key(), so this array must
// follow the enum.
const std::array<const char *, kPunchRoleCount> kRoleKeys{
    "name",    "number", "department", "date",   "time",   "datetime", "remark",
    "address", "photo1", "photo2",     "photo3", "photo4", "photo5",   "photo6",
};

// For example, "User ID :" becomes "userid". Spaces are removed first, then any number of ASCII or
// full-width colons are stripped, but only at the end.
QString bareTitle(const QString &title)
{
    QString t = title.toCaseFolded();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x3000));
    t.remove(QLatin1Char('\t'));
    while (t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0xff1a)))
        t.chop(1);
    return t;
}

const QHash<QString, PunchRole> &titleRoles()
{
    // Built once, on first use. Titles are stored in bare form, so lookups match regardless of
    // case and spacing. QHash::insert replaces an existing key, so a title listed under two roles
    // would keep the later one. Note that "Time" alone maps to DateTime, while 时间 maps to Time.
    static const QHash<QString, PunchRole> roles = [] {
        QHash<QString, PunchRole> r;
        const auto add = [&r](PunchRole role, std::initializer_list<const char *> titles) {
            for (const char *title : titles)
                r.insert(bareTitle(QString::fromUtf8(title)), role);
        };
        add(PunchRole::Name, {"姓名", "Name", "人员姓名", "员工姓名", "用户名", "名字", "First Name"});
        add(PunchRole::Number,
            {"工号", "考勤号码", "UserId", "User ID", "Person ID", "No.", "No", "人员编号", "员工编号",
             "员工工号", "编号", "人员ID", "登记号码", "AC-No.", "用户ID", "考勤号"});
        add(PunchRole::Department, {"部门", "Department", "所属部门", "部门名称", "Dept", "Dept."});
        add(PunchRole::Date, {"日期", "考勤日期", "打卡日期", "刷卡日期", "Date"});
        add(PunchRole::Time, {"时间", "打卡时间", "刷卡时间", "签到时间"});
        add(PunchRole::DateTime, {"日期时间", "Time", "Date/Time", "DateTime", "Date Time", "打卡日期时间",
                                  "刷卡日期时间", "CheckTime", "Check Time"});
        add(PunchRole::Remark, {"备注", "打卡备注", "Remark", "Remarks", "Note"});
        add(PunchRole::Address, {"打卡地址", "地址", "打卡位置", "Address"});
        // Only Photo1 has plain titles; Photo2 to Photo6 come only from numberedPhoto.
        add(PunchRole::Photo1, {"打卡图片", "打卡照片", "照片", "图片", "Photo", "抓拍图片", "抓拍照片"});
        return r;
    }();
    return roles;
}

// 打卡图片2, 图3, 照片 4, Photo5
std::optional<PunchRole> numberedPhoto(const QString &bare)
{
    // Runs on the bare form, so "Photo 3" has already become "photo3". A digit outside 1–6, or a
    // second digit, gives nothing. For 图片2 the role is Photo1 + 2 − 1 = Photo2.
    static const QRegularExpression re(
        QStringLiteral("^(?:打卡图片|打卡照片|图片|照片|图|photo|抓拍图片|抓拍照片)([1-6])$"));
    const QRegularExpressionMatch m = re.match(bare);
    if (!m.hasMatch())
        return std::nullopt;
    return PunchRole(int(PunchRole::Photo1) + m.captured(1).toInt() - 1);
}

// Unknown, or any other order, is written as an empty string, which orderFrom reads back as
// Unknown.
QString orderText(DateOrder order)
{
    switch (order) {
    case DateOrder::DayFirst:
        return QStringLiteral("DMY");
    case DateOrder::MonthFirst:
        return QStringLiteral("MDY");
    default:
        return QString();
    }
}

DateOrder orderFrom(const QString &text)
{
    if (text == QLatin1String("DMY"))
        return DateOrder::DayFirst;
    if (text == QLatin1String("MDY"))
        return DateOrder::MonthFirst;
    return DateOrder::Unknown;
}

// Only mapped columns are written, and a key that is absent reads back as -1 in fromJson.
QJsonObject toJson(const PunchLayout &layout)
{
    QJsonObject columns;
    for (int role = 0; role < kPunchRoleCount; ++role) {
        if (layout.columns[role] >= 0)
            columns.insert(QLatin1String(kRoleKeys[role]), layout.columns[role]);
    }
    QJsonObject o;
    o.insert(QStringLiteral("name"), layout.name);
    o.insert(QStringLiteral("title_row"), layout.titleRow);
    o.insert(QStringLiteral("date_order"), orderText(layout.dateOrder));
    o.insert(QStringLiteral("columns"), columns);
    o.insert(QStringLiteral("titles"), QJsonArray::fromStringList(layout.titles));
    return o;
}

// Missing or wrongly typed values fall back to -1, and columns outside 0–25 are dropped, matching
// the 26 columns recognise() looks at. A titleRow below -1 or at or past kTitleSearchRows is
// rejected, as is a layout without a person and a date with a time.
std::optional<PunchLayout> fromJson(const QJsonObject &o)
{
    PunchLayout layout;
    layout.name = o.value(QStringLiteral("name")).toString();
    layout.titleRow = o.value(QStringLiteral("title_row")).toInt(-1);
    layout.dateOrder = orderFrom(o.value(QStringLiteral("date_order")).toString());
    const QJsonObject columns = o.value(QStringLiteral("columns")).toObject();
    for (int role = 0; role < kPunchRoleCount; ++role) {
        const int column = columns.value(QLatin1String(kRoleKeys[role])).toInt(-1);
        layout.columns[role] = column >= 0 && column < 26 ? column : -1;
    }
    for (const QJsonValue &title : o.value(QStringLiteral("titles")).toArray())
        layout.titles.append(title.toString());
    if (layout.titleRow < -1 || layout.titleRow >= kTitleSearchRows || !layout.usable())
        return std::nullopt;
    return layout;
}

// Our own file is GB18030; a mapping file written by hand may well be UTF-8.
QJsonObject readStore(const QString &path)
{
    // A file that cannot be read, or text that is not a JSON object, gives an empty object, which
    // callers treat as an empty store.
    const std::optional<QByteArray> bytes = FileIo::readAll(path);
    if (!bytes)
        return QJsonObject();
    return QJsonDocument::fromJson(TextDecoding::decode(*bytes).toUtf8()).object();
}

bool writeStore(const QString &path, const QJsonObject &o)
{
    return Gbk::writeFile(path, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
}

} // namespace

bool PunchLayout::usable() const
{
    // For example, Number with Date and Time is usable, while Name with only Date is not.
    const bool person = column(PunchRole::Name) >= 0 || column(PunchRole::Number) >= 0;
    const bool when =
        column(PunchRole::DateTime) >= 0 || (column(PunchRole::Date) >= 0 && column(PunchRole::Time) >= 0);
    return person && when;
}

// Joins role=bare title for each mapped column in role order, e.g. "name=姓名|datetime=time". A
// column past the end of titles contributes an empty title.
QString PunchLayout::key() const
{
    QStringList parts;
    for (int role = 0; role < kPunchRoleCount; ++role) {
        const int c = columns[role];
        if (c >= 0)
            parts.append(QLatin1String(kRoleKeys[role]) + QLatin1Char('=') + bareTitle(titles.value(c)));
    }
    return parts.join(QLatin1Char('|'));
}

// Unmapped columns are not compared, so extra or renamed unmapped columns still match; a missing
// cell compares as empty.
bool PunchLayout::matchesTitles(const QStringList &rowTexts) const
{
    for (int role = 0; role < kPunchRoleCount; ++role) {
        const int c = columns[role];
        if (c >= 0 && bareTitle(rowTexts.value(c)) != bareTitle(titles.value(c)))
            return false;
    }
    return true;
}

namespace PunchLayouts {

// An empty or all-space title has no role. Numbered photo titles are tried before the table.
std::optional<PunchRole> roleOfTitle(const QString &title)
{
    const QString bare = bareTitle(title);
    if (bare.isEmpty())
        return std::nullopt;
    if (const std::optional<PunchRole> photo = numberedPhoto(bare))
        return photo;
    const auto it = titleRoles().constFind(bare);
    if (it == titleRoles().constEnd())
        return std::nullopt;
    return *it;
}

// For each of the first 20 rows, the first 26 cells are mapped, and the leftmost column wins when
// a role appears twice. The first row that gives a usable layout is returned, with titleRow and
// titles taken from that row and an empty name.
std::optional<PunchLayout> recognise(const QList<QStringList> &rows)
{
    for (int r = 0; r < rows.size() && r < kTitleSearchRows; ++r) {
        PunchLayout layout;
        layout.titleRow = r;
        layout.titles = rows.at(r);
        for (int c = 0; c < rows.at(r).size() && c < 26; ++c) {
            const std::optional<PunchRole> role = roleOfTitle(rows.at(r).at(c));
            if (role && layout.column(*role) < 0)
                layout.setColumn(*role, c);
        }
        if (layout.usable())
            return layout;
    }
    return std::nullopt;
}

// Cells are trimmed and empty ones dropped. Only a strictly larger count replaces the best row, so
// ties keep the earlier row, and no rows at all gives an empty list.
QStringList likelyTitles(const QList<QStringList> &rows)
{
    QStringList best;
    qsizetype bestCount = 0;
    for (int r = 0; r < rows.size() && r < kTitleSearchRows; ++r) {
        QStringList texts;
        for (const QString &text : rows.at(r)) {
            if (!text.trimmed().isEmpty())
                texts.append(text.trimmed());
        }
        if (texts.size() > bestCount) {
            best = texts;
            bestCount = texts.size();
        }
    }
    return best;
}

QString roleLabel(PunchRole role)
{
    switch (role) {
    case PunchRole::Name:
        return QStringLiteral("姓名");
    case PunchRole::Number:
        return QStringLiteral("工号");
    case PunchRole::Department:
        return QStringLiteral("部门");
    case PunchRole::Date:
        return QStringLiteral("日期");
    case PunchRole::Time:
        return QStringLiteral("时间");
    case PunchRole::DateTime:
        return QStringLiteral("日期时间");
    case PunchRole::Remark:
        return QStringLiteral("备注");
    case PunchRole::Address:
        return QStringLiteral("打卡地址");
    default:
        // Photo roles are labelled by number: Photo3 gives 图3.
        return QStringLiteral("图%1").arg(int(role) - int(PunchRole::Photo1) + 1);
    }
}

} // namespace PunchLayouts

// An empty data folder leaves m_path empty. The instance methods then return empty results or
// false without touching the disk.
PunchLayoutStore::PunchLayoutStore(const QString &dataFolder)
    : m_path(dataFolder.isEmpty() ? QString() : QDir(dataFolder).filePath(fileName()))
{
}

QList<PunchLayout> PunchLayoutStore::layouts() const
{
    QList<PunchLayout> list;
    if (m_path.isEmpty())
        return list;
    // Entries that fail fromJson, or that have no name, are skipped.
    for (const QJsonValue &value : readStore(m_path).value(QStringLiteral("layouts")).toArray()) {
        if (std::optional<PunchLayout> layout = fromJson(value.toObject()); layout && !layout->name.isEmpty())
            list.append(*layout);
    }
    return list;
}

std::optional<PunchLayout> PunchLayoutStore::find(const QString &name) const
{
    // Reads the whole store on each call, and the first layout with exactly this name wins.
    for (const PunchLayout &layout : layouts()) {
        if (layout.name == name)
            return layout;
    }
    return std::nullopt;
}

bool PunchLayoutStore::save(const PunchLayout &layout)
{
    if (m_path.isEmpty() || layout.name.isEmpty())
        return false;
    // Every entry with the same name is dropped and the new one is appended last, so a replaced
    // layout moves to the end. Other top-level keys such as date_orders are kept.
    QJsonObject store = readStore(m_path);
    QJsonArray kept;
    for (const QJsonValue &value : store.value(QStringLiteral("layouts")).toArray()) {
        if (value.toObject().value(QStringLiteral("name")).toString() != layout.name)
            kept.append(value);
    }
    kept.append(toJson(layout));
    store.insert(QStringLiteral("layouts"), kept);
    return writeStore(m_path, store);
}

// An empty object gives nothing; otherwise fromJson's checks apply, and no name is required.
std::optional<PunchLayout> PunchLayoutStore::readFile(const QString &path)
{
    const QJsonObject o = readStore(path);
    if (o.isEmpty())
        return std::nullopt;
    return fromJson(o);
}

bool PunchLayoutStore::writeFile(const QString &path, const PunchLayout &layout)
{
    return writeStore(path, toJson(layout));
}

// A key that is not stored, or text other than DMY or MDY, gives Unknown.
DateOrder PunchLayoutStore::dateOrder(const QString &layoutKey) const
{
    if (m_path.isEmpty())
        return DateOrder::Unknown;
    return orderFrom(
        readStore(m_path).value(QStringLiteral("date_orders")).toObject().value(layoutKey).toString());
}

// Overwrites any earlier answer for the key. Storing Unknown writes an empty string, which reads
// back as Unknown.
bool PunchLayoutStore::rememberDateOrder(const QString &layoutKey, DateOrder order)
{
    if (m_path.isEmpty())
        return false;
    QJsonObject store = readStore(m_path);
    QJsonObject orders = store.value(QStringLiteral("date_orders")).toObject();
    orders.insert(layoutKey, orderText(order));
    store.insert(QStringLiteral("date_orders"), orders);
    return writeStore(m_path, store);
}
