// Which column of an attendance export holds what: the person, the number, the
// department, the date and time (two columns or one), the remark, the
// address and the photos. Recognised from the usual titles of the exports of
// check-in devices and services, or made once by the clerk and kept by name in
// the data folder, with the date order of the files that cannot tell it.
#pragma once

#include "punch_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class UserFeedback;

enum class PunchRole : int {
    Name,
    Number,
    Department,
    Date,
    Time,
    DateTime,
    Remark,
    Address,
    Photo1,
    Photo2,
    Photo3,
    Photo4,
    Photo5,
    Photo6,
};
inline constexpr int kPunchRoleCount = 14;
inline constexpr int kPunchPhotoCount = 6;

// Rows searched for the title row.
inline constexpr int kTitleSearchRows = 20;

struct PunchLayout
{
    QString name;      // of a mapping the clerk saved; empty for a recognised layout
    int titleRow = -1; // 0-based; -1 when the file has no titles (its data starts at row 1)
    std::array<int, kPunchRoleCount> columns{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    DateOrder dateOrder = DateOrder::Unknown;
    QStringList titles; // the title row's texts by column (what a saved mapping is matched on)

    int column(PunchRole role) const { return columns[int(role)]; }
    void setColumn(PunchRole role, int column) { columns[int(role)] = column; }

    // A person (name or number) and a date with a time, one way or the other.
    bool usable() const;
    // What the date order is remembered by: the titles of the mapped columns.
    QString key() const;
    // The titles of the mapped columns that a file must show to be read by
    // this (saved) layout.
    bool matchesTitles(const QStringList &rowTexts) const;
};

namespace PunchLayouts {

// The role of a column title ("打卡时间" → Time, "Person ID" → Number), or
// nothing. Spaces and letter case do not matter.
std::optional<PunchRole> roleOfTitle(const QString &title);

// The first of `rows` (texts by column, 0-based row numbers as the list's
// positions) that reads as a title row of a known export.
std::optional<PunchLayout> recognise(const QList<QStringList> &rows);

// The texts of the row most likely to be the titles (the first with the most
// cells), for a message naming what the file has.
QStringList likelyTitles(const QList<QStringList> &rows);

// The role names shown to the clerk (姓名, 工号, ...).
QString roleLabel(PunchRole role);

} // namespace PunchLayouts

// The layouts the clerk made and the date orders answered, kept in one file
// of the data folder (GB18030 JSON, written atomically).
class PunchLayoutStore
{
public:
    explicit PunchLayoutStore(const QString &dataFolder);

    QList<PunchLayout> layouts() const;
    std::optional<PunchLayout> find(const QString &name) const;
    // Replaces a layout of the same name. false when the file could not be written.
    bool save(const PunchLayout &layout);
    // A layout kept in a file of its own (what save() stores of one layout).
    static std::optional<PunchLayout> readFile(const QString &path);
    static bool writeFile(const QString &path, const PunchLayout &layout);

    DateOrder dateOrder(const QString &layoutKey) const;
    bool rememberDateOrder(const QString &layoutKey, DateOrder order);

    static QString fileName() { return QStringLiteral("dkgs.dll"); }

private:
    QString m_path;
};
