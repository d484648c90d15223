/*
 * Reads a roster of persons from table rows, keeps it as a CSV file in a data folder, and finds
 * persons by their number. readFile turns a workbook or text table into rows through a
 * SheetSource. fromRows then finds the title row among the first ten rows by matching cleaned cell
 * titles against known titles, and builds one RosterPerson for each later row that has a name or a
 * number. RosterStore loads the kept 人员名单.csv, or else a 花名册 placed in the folder, and saves
 * through an atomic write of the Gbk-encoded text. Number lookups compare exactly first and then
 * with leading zeros stripped, so 42 and 00042 meet.
 */
#include "roster.h"

#include "csv.h"
#include "file_io.h"
#include "gbk_text.h"
#include "punch_time.h"
#include "table_file.h"
#include "user_feedback.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <memory>

namespace {

// Indices into columnTitles() and into the found-column arrays; ColumnCount sizes both.
enum Column { NumberColumn, NameColumn, DepartmentColumn, JoinedColumn, LeftColumn, ColumnCount };

// The titles that name each column, as rosters and attendance exports write them.
const std::array<QStringList, ColumnCount> &columnTitles()
{
    // Built once, on the first call. Cells are compared after bare(), so the titles here are
    // written lower-case and without '*' or colons; "user id" can match because bare() keeps inner
    // spaces.
    static const std::array<QStringList, ColumnCount> titles = {
        QStringList{QStringLiteral("工号"), QStringLiteral("考勤号码"), QStringLiteral("编号"),
                    QStringLiteral("人员编号"), QStringLiteral("员工编号"), QStringLiteral("员工工号"),
                    QStringLiteral("userid"), QStringLiteral("user id")},
        QStringList{QStringLiteral("姓名"), QStringLiteral("名字"), QStringLiteral("员工姓名"),
                    QStringLiteral("人员姓名"), QStringLiteral("name")},
        QStringList{QStringLiteral("部门"), QStringLiteral("所属部门"), QStringLiteral("部门名称"),
                    QStringLiteral("department")},
        QStringList{QStringLiteral("入职日期"), QStringLiteral("入职时间")},
        QStringList{QStringLiteral("离职日期"), QStringLiteral("离职时间")},
    };
    return titles;
}

// The form a title is compared in. It is trimmed, lower-cased, and stripped of '*' and of half-
// and full-width colons, then trimmed again, so "*姓名：" compares as "姓名" and "UserID" as "userid".
QString bare(const QString &title)
{
    QString t = title.trimmed().toLower();
    t.remove(QLatin1Char('*'));
    t.remove(QStringLiteral("："));
    t.remove(QLatin1Char(':'));
    return t.trimmed();
}

// Each column takes the first cell whose bare title is in its list, and is -1 when no cell
// matches. The break makes one cell fill at most one column, and a later cell with the same title
// never replaces the first.
std::array<int, ColumnCount> findColumns(const QStringList &row)
{
    std::array<int, ColumnCount> columns;
    columns.fill(-1);
    for (int c = 0; c < row.size(); ++c) {
        const QString title = bare(row.at(c));
        for (int k = 0; k < ColumnCount; ++k) {
            if (columns[k] < 0 && columnTitles()[k].contains(title)) {
                columns[k] = c;
                break;
            }
        }
    }
    return columns;
}

// The number with a leading apostrophe and a trailing ".0" removed: "'1024.0" gives "1024". The
// size check keeps a bare ".0" as it is.
QString cleanNumber(QString number)
{
    number = number.trimmed();
    if (number.startsWith(QLatin1Char('\'')))
        number.remove(0, 1);
    // A number a spreadsheet kept as a number may come back as "1024.0".
    if (number.endsWith(QStringLiteral(".0")) && number.size() > 2)
        number.chop(2);
    return number.trimmed();
}

// An empty text gives an invalid date. When the reading with no order yields nothing, the text is
// read again day-first, so a year-last date that needs an order is taken as day, month, year.
QDate dateOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDate date = PunchTime::parseDate(t, DateOrder::Unknown);
    if (!date.isValid())
        date = PunchTime::parseDate(t, DateOrder::DayFirst);
    return date;
}

// An invalid date becomes an empty cell, so an open side of the employment is stored as nothing
// rather than as a date.
QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

const QStringList &RosterList::titles()
{
    static const QStringList t = {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                                  QStringLiteral("入职日期"), QStringLiteral("离职日期")};
    return t;
}

// One line per person, in the column order of titles(). The dates go through dateText, so a date
// that was never set stays empty.
QString RosterList::toCsvText() const
{
    QString out = Csv::line(titles());
    for (const RosterPerson &p : persons)
        out += Csv::line({p.number, p.name, p.department, dateText(p.joined), dateText(p.left)});
    return out;
}

std::optional<RosterList> RosterList::fromRows(const QList<QStringList> &rows, QString *why)
{
    // A row counts as the title row once it has a 姓名 title; the other columns may still be -1 and
    // then read as empty cells.
    constexpr int kTitleRowsSearched = 10;
    int titleRow = -1;
    std::array<int, ColumnCount> columns;
    for (int r = 0; r < rows.size() && r < kTitleRowsSearched; ++r) {
        // After the loop, `columns` holds the last row tried, which on success is the title row.
        columns = findColumns(rows.at(r));
        if (columns[NameColumn] >= 0) {
            titleRow = r;
            break;
        }
    }
    if (titleRow < 0) {
        if (why)
            *why = QStringLiteral(
                       "前%1行中没有找到“姓名”列（人员名单需有 工号、姓名、部门、入职日期、离职日期 列）")
                       .arg(kTitleRowsSearched);
        return std::nullopt;
    }
    // The trimmed cell of a column, or empty when the column was not found or the row is shorter
    // than it.
    const auto cellOf = [&columns](const QStringList &row, Column c) {
        return columns[c] >= 0 && columns[c] < row.size() ? row.at(columns[c]).trimmed() : QString();
    };
    RosterList list;
    QStringList unreadable;
    for (qsizetype r = titleRow + 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        RosterPerson p;
        p.number = cleanNumber(cellOf(row, NumberColumn));
        p.name = cellOf(row, NameColumn);
        p.department = cellOf(row, DepartmentColumn);
        // Rows with neither name nor number, such as blank lines or totals without either, are
        // skipped.
        if (p.name.isEmpty() && p.number.isEmpty())
            continue;
        if (p.name.isEmpty())
            p.name = p.number;
        // A date cell with text that cannot be read is noted with its 1-based row number (r + 1)
        // and left invalid, so the person is still kept.
        for (const Column c : {JoinedColumn, LeftColumn}) {
            const QString text = cellOf(row, c);
            const QDate date = dateOf(text);
            if (!text.isEmpty() && !date.isValid())
                unreadable.append(QStringLiteral("第%1行“%2”").arg(r + 1).arg(text));
            (c == JoinedColumn ? p.joined : p.left) = date;
        }
        list.persons.append(p);
    }
    // `why` is set while the list is still returned, and only the first ten unreadable dates are
    // named. When every date reads, `why` is left untouched.
    if (why && !unreadable.isEmpty())
        *why = QStringLiteral("以下日期无法识别，已按未填处理：") +
               unreadable.mid(0, 10).join(QStringLiteral("、"));
    return list;
}

std::optional<RosterList> RosterList::readFile(const QString &path, QString *why)
{
    const std::optional<QByteArray> data = FileIo::readAll(path);
    if (!data) {
        if (why)
            *why = QStringLiteral("无法读取该文件（不存在或没有读取权限）");
        return std::nullopt;
    }
    // The reader is chosen by TableFile::open, and its own open() must also succeed before any row
    // is read.
    std::unique_ptr<SheetSource> source = TableFile::open(*data, path).source;
    if (!source || !source->open(*data)) {
        if (why)
            *why = QStringLiteral("不是可读的 Excel 工作簿或 CSV 表格（.xlsx、.xls、.csv）");
        return std::nullopt;
    }
    // Asks for every column up to kSheetColumnLimit, because the titles can stand in any of them.
    source->setWantedColumns((1u << kSheetColumnLimit) - 1);
    QList<QStringList> rows;
    SheetRow row;
    while (source->readRow(row)) {
        // Empty rows are inserted until the list size equals row.index, so each row sits at its
        // sheet index and r + 1 in fromRows messages is the sheet's row number.
        while (rows.size() < row.index)
            rows.append(QStringList());
        QStringList texts;
        // `used` is one past the last non-empty cell, so trailing empty cells are dropped while
        // inner ones keep their places.
        int used = 0;
        for (int c = 0; c < kSheetColumnLimit; ++c) {
            if (!row.texts[c].isEmpty())
                used = c + 1;
        }
        for (int c = 0; c < used; ++c)
            texts.append(row.texts[c]);
        rows.append(texts);
    }
    return fromRows(rows, why);
}

QDate RosterList::readDate(const QString &text)
{
    return dateOf(text);
}

// The number is cleaned as the stored numbers were. An exact match wins over a zero-stripped one,
// and among several matches the earliest person in the list is returned.
const RosterPerson *RosterList::byNumber(const QString &number) const
{
    const QString wanted = cleanNumber(number);
    if (wanted.isEmpty())
        return nullptr;
    for (const RosterPerson &p : persons) {
        if (p.number == wanted)
            return &p;
    }
    const QString bareNumber = RosterNumbers::bareNumber(wanted);
    for (const RosterPerson &p : persons) {
        if (!p.number.isEmpty() && RosterNumbers::bareNumber(p.number) == bareNumber)
            return &p;
    }
    return nullptr;
}

// Persons without a number are left out. QHash::insert replaces an existing key, so of two persons
// with one number the later one is kept.
Roster RosterList::numbers() const
{
    Roster roster;
    for (const RosterPerson &p : persons) {
        if (!p.number.isEmpty())
            roster.insert(p.number, {p.name, p.department});
    }
    return roster;
}

// Each date becomes a YYYYMMDD integer, so 2026-11-16 gives 20261116 and comparisons follow the
// calendar. An invalid date gives 0, which EmploymentSpan takes as an open side.
EmploymentSpan RosterList::spanOf(const RosterPerson &person)
{
    const auto number = [](const QDate &d) {
        return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
    };
    return {number(person.joined), number(person.left)};
}

namespace RosterStore {

QString path(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("人员名单.csv"));
}

QString placedPath(const QString &dataFolder)
{
    // Checked in this order; the first file that exists is used.
    for (const char *name : {"花名册.xlsx", "花名册.xls", "花名册.csv"}) {
        const QString file = QDir(dataFolder).filePath(QString::fromUtf8(name));
        if (QFileInfo::exists(file))
            return file;
    }
    return QString();
}

// An empty folder name or a folder without either file gives the empty list without a message. A
// kept 人员名单.csv is preferred over a placed 花名册.
RosterList load(const QString &dataFolder, UserFeedback *feedback)
{
    if (dataFolder.isEmpty())
        return RosterList();
    QString file = path(dataFolder);
    if (!QFileInfo::exists(file))
        file = placedPath(dataFolder);
    if (file.isEmpty())
        return RosterList();
    QString why;
    std::optional<RosterList> list = RosterList::readFile(file, &why);
    if (!list) {
        if (feedback)
            feedback->showMessage(
                QStringLiteral("错误"),
                QStringLiteral("人员名单读取失败：%1\n%2").arg(QDir::toNativeSeparators(file), why),
                MessageIcon::Error);
        return RosterList();
    }
    return *list;
}

bool save(const QString &dataFolder, const RosterList &list, UserFeedback &feedback)
{
    // Always writes 人员名单.csv, even for an empty list, so that load() then finds it before any 花名册.
    const QString file = path(dataFolder);
    // An emptied roster is kept as such (the title line alone): a 花名册
    // placed in the folder earlier must not come back in its place.
    const bool ok = QDir().mkpath(dataFolder) && FileIo::writeAtomically(file, Gbk::encode(list.toCsvText()));
    if (!ok) {
        feedback.showMessage(QStringLiteral("错误"),
                             QStringLiteral("人员名单保存失败：%1").arg(QDir::toNativeSeparators(file)),
                             MessageIcon::Error);
    }
    return ok;
}

} // namespace RosterStore

namespace RosterNumbers {

// Leading zeros are dropped, but the last character is always kept: "00042" gives "42", "000"
// gives "0", and "" stays "".
QString bareNumber(const QString &number)
{
    qsizetype i = 0;
    while (i + 1 < number.size() && number.at(i) == QLatin1Char('0'))
        ++i;
    return number.mid(i);
}

// An exact key is looked up by hash first. Otherwise every key is compared by its bare form, and
// when several keys match, the first in QHash iteration order is returned, an order the hash does
// not fix.
std::optional<RosterEntry> find(const Roster &roster, const QString &number)
{
    if (const auto it = roster.constFind(number); it != roster.constEnd())
        return *it;
    const QString bare = bareNumber(number);
    for (auto it = roster.constBegin(); it != roster.constEnd(); ++it) {
        if (bareNumber(it.key()) == bare)
            return *it;
    }
    return std::nullopt;
}

// An unknown number gives an entry named by the number itself, with an empty department.
RosterEntry lookUp(const Roster &roster, const QString &number)
{
    return find(roster, number).value_or(RosterEntry{number, QString()});
}

} // namespace RosterNumbers
