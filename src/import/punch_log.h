// The rows of an attendance export read through a PunchLayout, made into the
// check-in rows the run expects: dates and times in their usual form, the
// rows of a person together and in time order, a terminal's repeated punches
// counted once, and two persons of one name told apart by their numbers.
#pragma once

#include "check_in_sheet.h"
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
};

// One data row of an export: the texts of the mapped columns by role, the
// photo cells as their link addresses.
struct PunchCells
{
    int sheetRow = 0; // 1-based
    std::array<QString, kPunchRoleCount> cells;
};

namespace PunchLog {

struct Result
{
    std::vector<CheckInRow> rows;
    int merged = 0; // punches counted with an earlier one of their person
    QStringList unknownNumbers; // numbers a given roster does not know, once each
};

// `layout.dateOrder` decides dates written with their year last; when it is
// Unknown the values decide, then the answer kept for the layout, then the
// clerk is asked once (and the answer kept).
Result makeRows(const std::vector<PunchCells> &cells, PunchLayout layout, const PunchOptions &options);

// The question asked when the dates cannot tell their order.
QString dateOrderQuestion(const QString &example);

} // namespace PunchLog
