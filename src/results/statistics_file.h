// The statistics file (".vrdq"): a finished summary table with the detail
// texts behind every count, kept so it can be reopened without the check-in
// sheet. Three parts back to back:
//
//   grid part     the summary table in our own serialised form (see
//                 statistics_file.cpp for its layout and versioning)
//   detail block  GB18030 text: last person row, "&*", then the cells
//                 "summary&zdetails" joined by "&y", column by column
//                 (12 columns), person by person: 500 persons a column, or
//                 every person when there are more (see detailBlock())
//                 The cells may be followed by "&y" and the month's
//                 approvals (ApprovalOutcome::storedForm()): releases that
//                 know no approvals ignore items past the cells, and keep
//                 them when they write the block back. Last, after "&y",
//                 may come the days with check-ins that no detail entry
//                 names (see workDatesForm() in statistics_file.cpp), so the
//                 calendar of the reopened file is the run's.
//   trailer       21 ASCII bytes: block offset, "*", block length, padded on
//                 the left with "0"
//
// Every offset and length taken from a file is checked against the file's
// size before it is used; a file that does not hold together is refused as a
// whole and the caller's state stays as it was.
#pragma once

#include "approvals.h"
#include "summary_table.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

class UserFeedback;

struct DetailCell
{
    QString summary; // the text shown above the entry list
    QString details; // "#"-separated entries, photo parts starting at "*"

    bool operator==(const DetailCell &other) const = default;
};

// The detail texts of the twelve count columns (summary columns 3 to 14) per
// person (person p sits in summary row p + 2). Holds the persons that have a
// text; the others read as empty.
class StatisticsDetails
{
public:
    static constexpr int Columns = 12;

    // 1-based; out-of-range cells read as empty, and writes beyond
    // SummaryTable::MaxPersons or Columns are ignored.
    const DetailCell &cell(int person, int column) const;
    void setCell(int person, int column, const DetailCell &cell);

    // The persons held: every person up to the last one with a text.
    int persons() const { return int(m_persons.size()); }

    // Equal when every cell reads the same (persons without texts count as
    // empty on both sides).
    bool operator==(const StatisticsDetails &other) const;

private:
    QList<std::array<DetailCell, Columns>> m_persons;
};

struct StatisticsFileContents
{
    SummaryTable table;
    StatisticsDetails details;
    int lastPersonRow = 2;
    // The detail block exactly as read, written back unchanged after edits.
    QByteArray detailBlock;
    // The approvals kept in the block; empty when it holds none.
    ApprovalOutcome approvals;
    // Per person (1-based): the work dates with check-ins that no detail
    // entry names, as a work-date list ("2026-11-07，2026-11-14，"); empty
    // for a file written before they were kept.
    QMap<int, QString> workDates;
};

namespace StatisticsFile {

inline constexpr int TrailerLength = 21;

// The grid part of a table, and its reading: `end` receives the byte where
// the grid part stops. std::nullopt for anything that is not a grid part
// this program wrote (or a newer version of it). A table of up to 500 rows
// is written in version 1, which every release reads; a longer one in
// version 2.
QByteArray gridPart(const SummaryTable &table);
int gridVersion(const SummaryTable &table);
std::optional<SummaryTable> readGridPart(const QByteArray &bytes, qsizetype &end);

// Persons per column of the detail block: 500, or every person of a longer
// table, so that a table that fits in 500 rows has the block it always had.
int blockPersons(int lastPersonRow);
QByteArray detailBlock(int lastPersonRow, const StatisticsDetails &details,
                       const ApprovalOutcome &approvals = ApprovalOutcome(),
                       const QMap<int, QString> &workDates = {});
// A block as read with its approvals replaced by `approvals` (removed when
// empty); the cells and the work dates stay byte for byte.
QByteArray withApprovals(const QByteArray &detailBlock, const ApprovalOutcome &approvals);
// The trailer for a block at `offset` of `length` bytes.
QByteArray trailer(qint64 offset, qint64 length);

// The whole file in memory: grid part, block, trailer.
QByteArray compose(const SummaryTable &table, const QByteArray &detailBlock);

// Parses a file's bytes; std::nullopt when it is damaged or foreign.
std::optional<StatisticsFileContents> parse(const QByteArray &bytes);

// Read for the import: on failure shows "考勤统计数据导入失败！" and returns
// nothing; on success shows "导入考勤统计数据成功！".
std::optional<StatisticsFileContents> read(const QString &path, UserFeedback &feedback);

// Write for the export (new file from a run's table and details). Failures
// are reported and the caller goes on.
bool write(const QString &path, const SummaryTable &table, const StatisticsDetails &details,
           UserFeedback &feedback, const ApprovalOutcome &approvals = ApprovalOutcome(),
           const QMap<int, QString> &workDates = {});

// Write back after edits: the edited table with the block kept from the
// read. The old file is copied to path + ".tmp" first; the new content then
// replaces the file in one atomic step, so a failure leaves the old file as
// it was. The copy is removed afterwards.
bool writeBack(const QString &path, const SummaryTable &table, const QByteArray &detailBlock,
               UserFeedback &feedback);

} // namespace StatisticsFile
