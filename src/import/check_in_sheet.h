// Reads a check-in sheet (an .xlsx-family or legacy .xls workbook, told apart
// by content) without any spreadsheet application, and hands the statistics
// run its data rows one at a time, streaming, from row 4 to the first row
// whose name cell is empty. The punch logs of other attendance systems (their
// workbooks, text tables, HTML tables and terminal logs) are read through a
// layout instead: whole, then handed out person by person in time order.
#pragma once

#include "check_in_row.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QFile;
class SheetSource;
struct PunchLayout;
struct PunchOptions;
struct RosterEntry;
enum class TableKind;
namespace PunchLog {
struct Reading;
}

class CheckInSheet
{
public:
    CheckInSheet();
    ~CheckInSheet();
    CheckInSheet(const CheckInSheet &) = delete;
    CheckInSheet &operator=(const CheckInSheet &) = delete;

    // Opens the workbook and its active sheet. On failure errorTitle() and
    // errorMessage() hold what to show the user.
    bool open(const QString &path);

    // Row count of the active sheet's used range (the run's progress maximum).
    int usedRowCount() const;

    // How a file that is no check-in sheet of ours is read (before open()).
    void setPunchOptions(const PunchOptions &options);

    // Finds the eleven titles in row 3, columns A to Z. On failure the
    // message names the first missing title. A sheet without them whose
    // first rows show the titles of a known punch log (or of a layout the
    // clerk saved or maps now) is read by that layout.
    bool checkHeader();

    // After checkHeader(): the file is read through a layout, and which.
    bool readByLayout() const { return m_byLayout; }
    const PunchLayout &layout() const;
    // Punches counted with an earlier one of their person.
    int mergedPunches() const { return m_mergedPunches; }
    // Numbers of a punch log that the roster does not know (with a roster).
    QStringList unknownNumbers() const { return m_unknownNumbers; }
    // After a header check by layout, before the first nextRow(): the
    // file's punches, unreadable rows and skipped total lines. Whoever reads
    // several files as one takes the punches out and makes the rows itself.
    PunchLog::Reading &punchReading();
    // Which of an import's files this is (before checkHeader(); the punches carry it).
    void setFileIndex(int index) { m_fileIndex = index; }
    // The header check failed because the dates could be read day first or
    // month first and nobody chose.
    bool dateOrderUnknown() const { return m_dateOrderUnknown; }
    // The reading of a file through a layout stopped at damage.
    bool punchFileDamaged() const { return m_layoutDamaged; }
    // The header check failed on a file whose layout is not known; the
    // titles its first rows show (the row with the most cells).
    bool layoutUnknown() const { return m_layoutUnknown; }
    QStringList foundTitles() const { return m_foundTitles; }

    // The texts of row 1 (a title, often the period the sheet covers), the
    // cells of columns A to Z joined by spaces; read by checkHeader().
    QString titleRowText() const { return m_titleRowText; }

    // The next data row (row 4 on). false after the last one: at the first
    // empty name cell, or at the end of the sheet.
    bool nextRow(CheckInRow &row);

    // After nextRow() returned false: whether the rows ended at damage in
    // the file rather than at their end. errorMessage() then says after which
    // row the reading stopped.
    bool damaged() const { return m_damaged; }

    void close();

    QString errorTitle() const { return m_errorTitle; }
    QString errorMessage() const { return m_errorMessage; }

    // The eleven required titles in the order they are checked.
    static const QStringList &requiredTitles();

private:
    struct Cursor;

    void fail(const QString &title, const QString &message);
    // The roster of the punch options, read from the data folder the first time.
    const QHash<QString, RosterEntry> &punchRoster();
    void fillPhotoLinks(int rowIndex, CheckInRow &row);
    void failOnMissingTitle();
    struct SeenRows; // the first rows, read before the layout was known
    // Reads the whole file through `layout`.
    bool readThroughLayout(const PunchLayout &layout, const SeenRows &seen);
    // Reads a terminal log's punches.
    bool readTerminalLog();
    // After the punches are read: refuses a file without any.
    bool finishPunchReading(const PunchLayout &layout);

    std::unique_ptr<QFile> m_file; // mapped while the source reads from it
    std::unique_ptr<SheetSource> m_source;
    TableKind m_kind{}; // TableKind::None
    std::unique_ptr<Cursor> m_cursor; // read position and hyperlink sweep
    std::array<int, 11> m_columns{};  // 0-based column of each required title
    bool m_headerChecked = false;
    bool m_finished = false;
    bool m_damaged = false;
    QString m_errorTitle;
    QString m_errorMessage;
    QString m_titleRowText;
    QString m_fileName;

    std::unique_ptr<PunchOptions> m_punchOptions;
    std::unique_ptr<PunchLayout> m_layout;
    bool m_byLayout = false;
    bool m_layoutUnknown = false;
    QStringList m_foundTitles;
    int m_mergedPunches = 0;
    QStringList m_unknownNumbers;
    int m_fileIndex = 0;
    bool m_dateOrderUnknown = false;
    std::unique_ptr<PunchLog::Reading> m_reading;
    bool m_layoutRowsMade = false;
    std::vector<CheckInRow> m_layoutRows;
    size_t m_layoutNext = 0;
    bool m_layoutDamaged = false;
};
