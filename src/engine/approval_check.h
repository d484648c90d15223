// How a statistics run uses the month's approvals. Before the first row the
// entries are checked against the sheet's persons and the statistics period
// (checkApprovals); the good ones become per person a set of covered
// half-days (leave, trip) and extra check-in rows (补卡). The day flush asks
// ApprovalCoverage what covers a half; what settled it is recorded for the
// outcome (used / unused, leave and trip half-days per person).
//
// Covering: a date with 上午/下午 covers that half, a date alone the whole
// day. A date-time start covers the half whose start check-in window it does
// not pass (start at or before the window's "to" time); a date-time end the
// half whose end check-in window it reaches (end at or after the window's
// "from" time). Only workdays are covered: rest days inside a leave or trip
// are neither leave nor trip days.
#pragma once

#include "approvals.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class AttendanceSettings;
struct CheckInRow;
struct TimeWindows;

// A person of the sheet: department as the run has it (an empty one is
// "其他部门") and the name as the sheet writes it.
struct ApprovalPerson
{
    QString department;
    QString name;
};

// The checked entries of one run.
class ApprovalCoverage
{
public:
    enum class Cover { None, Leave, Trip };

    // Checks every entry (unknown person, a name in two departments without a
    // department, unknown kind, unreadable date, end before start, outside
    // the statistics period, overlapping another entry of the person) and
    // keeps the good ones. The verdicts of the refused entries are final; the
    // others start as Unused and become Used as the run uses them.
    ApprovalCoverage(const ApprovalList &list, const QList<ApprovalPerson> &persons,
                     const AttendanceSettings &settings);
    ApprovalCoverage() = default;

    bool isEmpty() const { return m_list.isEmpty(); }

    // What covers a half ("YYYY-MM-DD" date) of a person (formatted name).
    // `kind` receives the kind when covered.
    Cover cover(const QString &department, const QString &formattedName, const QString &date, bool morning,
                ApprovalKind *kind = nullptr) const;

    // The run settled the half by the covering entry: its verdict becomes
    // Used and the person's count grows.
    void settle(const QString &department, const QString &formattedName, const QString &date, bool morning);

    // An approval excused the missing check-in of a half: its verdict becomes
    // Used, nothing is counted.
    void use(const QString &department, const QString &formattedName, const QString &date, bool morning);

    // The 补卡 rows of a person, in date and time order, as check-in rows
    // (remark "补卡", the name as the sheet writes it).
    QList<CheckInRow> makeUpRows(const QString &department, const QString &formattedName) const;
    // Marks the person's 补卡 entries Used (their rows were added).
    void useMakeUps(const QString &department, const QString &formattedName);

    ApprovalOutcome outcome() const;

private:
    struct HalfCover
    {
        int entry = -1; // index in m_list.entries
        ApprovalKind kind = ApprovalKind::PersonalLeave;
    };
    static QString key(const QString &department, const QString &formattedName);
    static QString halfKey(const QString &date, bool morning);

    ApprovalList m_list;
    QList<ApprovalVerdict> m_verdicts;
    QHash<QString, QHash<QString, HalfCover>> m_halves; // person key -> half key -> cover
    QHash<QString, QList<int>> m_makeUps;               // person key -> entries
    QHash<QString, QString> m_sheetNames;               // person key -> name as the sheet writes it
    QList<QString> m_personOrder;                       // person keys in the order counts began
    QHash<QString, PersonApprovals> m_counts;
};

// The persons of a sheet (department and name of every row, in first-seen
// order, each once); for the window's check before a run.
QList<ApprovalPerson> sheetPersons(const QList<CheckInRow> &rows);
