// The company's people: the roster of persons with their numbers, names,
// departments and the dates they joined and left. Read from a workbook or
// CSV table whose titles are found by name, kept in the data folder as
// "人员名单.csv" (GB18030, written atomically), and used by the readers to
// name the persons of punch logs that only carry numbers and by the run to
// list everybody employed in the period.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class UserFeedback;

// A person as the roster names a number.
struct RosterEntry
{
    QString name;
    QString department;
};
using Roster = QHash<QString, RosterEntry>; // by number as the roster writes it

// Numbers as terminals compare them: 42 and 00042 are one person.
namespace RosterNumbers {

QString bareNumber(const QString &number);
// The roster's entry of a number; nothing when it has none.
std::optional<RosterEntry> find(const Roster &roster, const QString &number);
// A number the roster does not know keeps its number as its name.
RosterEntry lookUp(const Roster &roster, const QString &number);

} // namespace RosterNumbers

struct RosterPerson
{
    QString number;
    QString name;
    QString department;
    QDate joined; // invalid: employed since before any period
    QDate left;   // invalid: still employed

    bool operator==(const RosterPerson &other) const = default;
};

// The days a person is employed, as YYYYMMDD numbers; 0 leaves a side open.
struct EmploymentSpan
{
    int first = 0;
    int last = 0;

    bool isOpen() const { return first == 0 && last == 0; }
    bool covers(int date) const { return (first == 0 || date >= first) && (last == 0 || date <= last); }
    // Employed on some day of the period at all.
    bool meets(int periodFirst, int periodLast) const
    {
        return (first == 0 || first <= periodLast) && (last == 0 || last >= periodFirst);
    }
    bool operator==(const EmploymentSpan &other) const = default;
};

class RosterList
{
public:
    QList<RosterPerson> persons;

    bool isEmpty() const { return persons.isEmpty(); }
    bool operator==(const RosterList &other) const = default;

    // The titles of the stored form, in its column order: 工号, 姓名, 部门, 入职日期, 离职日期.
    static const QStringList &titles();
    // The stored form: the title line, then one line per person; dates YYYY-MM-DD.
    QString toCsvText() const;

    // Persons from a table whose title row (at least 姓名, or 工号 with
    // 姓名) is among its first rows; the columns are found by their titles
    // (工号/考勤号码/编号/UserId, 姓名, 部门, 入职日期/入职时间,
    // 离职日期/离职时间). Rows without name and number are skipped. Nothing
    // when no title row is found; `why` then says what is missing. A date
    // that cannot be read is named in `why` as well, and the person kept
    // without it.
    static std::optional<RosterList> fromRows(const QList<QStringList> &rows, QString *why = nullptr);
    // The same from a file: .xlsx, .xls, .csv (UTF-8 or GB18030), .txt.
    static std::optional<RosterList> readFile(const QString &path, QString *why = nullptr);

    // A date as rosters write it (2026-11-16, 2026/11/16, 2026年11月16日,
    // a spreadsheet serial); invalid when the text is none.
    static QDate readDate(const QString &text);

    // The person of a number; 42 and 00042 are the same. Null when none.
    const RosterPerson *byNumber(const QString &number) const;
    // The names and departments by number, as the punch-log readers take them.
    QHash<QString, RosterEntry> numbers() const;
    // The employment of a person.
    static EmploymentSpan spanOf(const RosterPerson &person);
};

namespace RosterStore {

// "人员名单.csv" in the data folder.
QString path(const QString &dataFolder);
// The roster placed in the data folder by hand ("花名册.xlsx", ".xls" or
// ".csv"), read when no 人员名单.csv is kept; empty when there is none.
QString placedPath(const QString &dataFolder);
// The kept roster: 人员名单.csv, else a placed 花名册, else the empty list.
// A file that cannot be read is reported ("人员名单读取失败：...") when a
// feedback is given, and gives the empty list.
RosterList load(const QString &dataFolder, UserFeedback *feedback = nullptr);
// Written atomically, an empty list as the title line alone (no roster, and
// no 花名册 read in its place). Failures are reported.
bool save(const QString &dataFolder, const RosterList &list, UserFeedback &feedback);

} // namespace RosterStore
