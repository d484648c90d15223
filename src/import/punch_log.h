// The punches of attendance exports, each made once where its file is read:
// the person (number and/or name), department, date, second of the day,
// remark and photo links, and the file and line it came from; a row that
// does not read as a punch is kept as an unreadable row naming its place.
// The punches of all files of one import are then put in one order (a
// department's persons together, each person's punches in time order), a
// terminal's repeated punches counted once and two persons of one name told
// apart by their numbers, and handed to the run as its check-in rows.
#pragma once

#include "check_in_row.h"
#include "punch_layout.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class UserFeedback;
struct RosterEntry;

// Asked when a file's layout is not recognised: the clerk maps its columns
// (the desktop application shows a dialog). Nothing when the clerk gives up.
class PunchLayoutChooser
{
public:
    virtual ~PunchLayoutChooser() = default;
    // `firstRows`: the texts of the file's first rows by column.
    virtual std::optional<PunchLayout> chooseLayout(const QString &fileName,
                                                    const QList<QStringList> &firstRows) = 0;
};

// How files other than our own check-in sheets are read.
struct PunchOptions
{
    QString dataFolder;                    // saved layouts, date orders and the roster
    UserFeedback *feedback = nullptr;      // asks the date order a file cannot tell
    PunchLayoutChooser *chooser = nullptr; // maps a layout not recognised
    int mergeSeconds = 60;                 // a person's punches this close count once (0: never)
    std::optional<PunchLayout> layout;     // read every file by this one (--layout)
    // Names and departments by number for logs that lack them; unset: the
    // roster kept in the data folder.
    std::shared_ptr<const QHash<QString, RosterEntry>> roster;
    // How dates with their year last are read when the file cannot tell
    // (--date-order); Unknown: the answer kept for the layout, else the
    // clerk is asked, else (nobody to ask) the file is refused.
    DateOrder dateOrder = DateOrder::Unknown;
};

// One data row of an export: the texts of the mapped columns by role,
// trimmed, the photo cells as their link addresses.
struct PunchCells
{
    int sheetRow = 0; // 1-based
    std::array<QString, kPunchRoleCount> cells;
    // Of a row without a person or without any date: the texts of its
    // first columns, where a total line says what it is ("Total Records:").
    QStringList leading;
};

namespace PunchLog {

// One punch as read from its file.
struct Punch
{
    QString number; // as the file writes it, without a leading '
    QString name;   // the number when the file has no name
    QString department;
    int dateNumber = 0; // YYYYMMDD
    int second = 0;     // of the day
    // The day the export counts the punch to when that is another
    // (DingTalk's 考勤日期 beside a full punch date-time: a night shift's
    // clock-out under the day before); 0 when the same.
    int attendanceDate = 0;
    QString remark;
    std::array<QString, 6> photoLinks;
    int file = 0; // of the import's files (0-based)
    int line = 0; // 1-based row or line in the file
};

// A row with a person that does not read as a punch, or a line of a
// terminal log that is no punch.
struct Unreadable
{
    QString file;   // name without folder
    int line = 0;   // 1-based
    QString column; // the title of the column that does not read
    QString text;   // what it holds
};

struct Reading
{
    std::vector<Punch> punches;
    QList<Unreadable> unreadable;
    QStringList footers; // total lines after the last punch ("合计 共547条记录"), skipped
};

// How a file's dates with their year last are read: `layout.dateOrder`, then
// `options.dateOrder`, then the values, then the answer kept for the layout,
// then the clerk is asked once (and the answer kept). `undecided` when the
// order matters, cannot be told and nobody chose it; `example` is a date
// that shows why.
struct DateOrderDecision
{
    DateOrder order = DateOrder::Unknown;
    bool undecided = false;
    QString example;
};
DateOrderDecision settleDateOrder(const std::vector<PunchCells> &cells, const PunchLayout &layout,
                                  const PunchOptions &options);

// The punches of one file's rows; `file` is its place among the import's
// files, `fileName` names it in the unreadable rows.
Reading read(const std::vector<PunchCells> &cells, const PunchLayout &layout, DateOrder order, int file,
             const QString &fileName);

// Whether a row that is no punch is a total line of an export ("合计",
// "Total Records:", "共547条记录").
bool isFooter(const QStringList &texts);

struct Result
{
    std::vector<CheckInRow> rows;
    int merged = 0; // punches counted with an earlier one of their person
};

// The check-in rows of the punches of all files of one import.
Result makeRows(std::vector<Punch> punches, int mergeSeconds);

// Names and departments of numbered punches whose file lacks them, from the
// roster (by number; 42 and 00042 are one); the numbers it does not know are
// appended to `unknownNumbers` once each, in the order met.
void nameFromRoster(std::vector<Punch> &punches, const QHash<QString, RosterEntry> &roster,
                    QStringList &unknownNumbers);

// The question asked when the dates cannot tell their order.
QString dateOrderQuestion(const QString &example);

// "“a.csv”第12行（打卡时间）：2026-11-xx 12:00:00", one per row, at most
// `limit` and then how many more.
QString unreadableList(const QList<Unreadable> &rows, int limit = 20);

} // namespace PunchLog
