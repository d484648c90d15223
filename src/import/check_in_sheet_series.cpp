/*
 * Reads a list of sheet files through one CheckInSheet, with only one file open at a time. open()
 * first screens every file when there are several, then opens the first one. checkHeader() checks
 * the current file's titles, and nextRow() hands out its rows, moving on to the next file when one
 * runs out. When the first file reads as a punch log, checkHeader() instead reads every file at
 * once and gathers their punches into m_reading, which nextRow() turns into rows in one go. Errors
 * go to m_errorTitle and m_errorMessage, and when there are several files the message names the
 * file and its position.
 */
#include "check_in_sheet_series.h"

#include "punch_log.h"
#include "table_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kOpenFailedTitle = QStringLiteral("错误");
const QString kOpenFailedText = QStringLiteral("表格打开失败1：请重试！");

// Reads at most the first 64 KiB and reports whether TableFile::open finds a source for those
// bytes; a file that cannot be opened gives false.
bool looksLikeWorkbook(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Enough of the file for CheckInSheet to tell its kind.
    const QByteArray start = file.read(65536);
    return TableFile::open(start, path).source != nullptr;
}

} // namespace

// m_sizes follows the order of m_paths and feeds the estimate in expectedRowCount(); QFileInfo
// gives size 0 for a file that does not exist.
CheckInSheetSeries::CheckInSheetSeries(const QStringList &paths)
    : m_paths(paths)
{
    for (const QString &path : m_paths)
        m_sizes.append(QFileInfo(path).size());
}

QStringList CheckInSheetSeries::fileNames() const
{
    QStringList names;
    for (const QString &path : m_paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

// With a single file the message is kept as given. With several, it is wrapped to name the file
// and its 1-based position: index 1 of 3 shows as 第2个，共3个, and the original message follows on its
// own line.
void CheckInSheetSeries::failOn(int file, const QString &title, const QString &message)
{
    m_errorTitle = title;
    if (m_paths.size() < 2) {
        m_errorMessage = message;
        return;
    }
    m_errorMessage = QStringLiteral("签到表“%1”（第%2个，共%3个）读取失败，本次导入未统计任何数据。\n%4")
                         .arg(QFileInfo(m_paths[file]).fileName(), QString::number(file + 1),
                              QString::number(m_paths.size()), message);
}

bool CheckInSheetSeries::open()
{
    // An empty list fails with the generic open-failure texts directly, since there is no file for
    // failOn to name.
    if (m_paths.isEmpty()) {
        m_errorTitle = kOpenFailedTitle;
        m_errorMessage = kOpenFailedText;
        return false;
    }
    // A wrong file among several is found before the first row is counted;
    // only what needs the whole workbook (a damaged package, a missing
    // title) waits until the reading reaches the file.
    if (m_paths.size() > 1) {
        // Holds canonical paths, so the same file reached by a different relative path or through
        // a link is still caught.
        QStringList seen;
        for (int file = 0; file < m_paths.size(); ++file) {
            if (!looksLikeWorkbook(m_paths[file])) {
                failOn(file, kOpenFailedTitle, kOpenFailedText);
                return false;
            }
            // The same file twice would count its persons twice.
            const QString canonical = QFileInfo(m_paths[file]).canonicalFilePath();
            if (seen.contains(canonical)) {
                failOn(file, kOpenFailedTitle, QStringLiteral("同一个签到表不能在一次导入中出现两次！"));
                return false;
            }
            seen.append(canonical);
        }
    }
    // With a single file the screening is skipped, and a bad file is reported by
    // CheckInSheet::open through openCurrent().
    m_current = 0;
    return openCurrent();
}

// mergeSeconds is kept because nextRow() passes it to PunchLog::makeRows once, for the punches of
// all files together.
void CheckInSheetSeries::setPunchOptions(const PunchOptions &options)
{
    m_sheet.setPunchOptions(options);
    m_mergeSeconds = options.mergeSeconds;
}

// Adds the opened file's used rows and byte size to the running totals that expectedRowCount()
// extrapolates from; on failure the sheet's own error is wrapped by failOn.
bool CheckInSheetSeries::openCurrent()
{
    if (!m_sheet.open(m_paths[m_current])) {
        failOn(m_current, m_sheet.errorTitle(), m_sheet.errorMessage());
        return false;
    }
    m_openedRows += m_sheet.usedRowCount();
    m_openedBytes += m_sizes[m_current];
    return true;
}

// On failure the sheet's layout diagnostics are copied into this object, so they are readable
// through its own accessors.
bool CheckInSheetSeries::checkHeader()
{
    m_sheet.setFileIndex(m_current);
    if (!m_sheet.checkHeader()) {
        m_layoutUnknown = m_sheet.layoutUnknown();
        m_dateOrderUnknown = m_sheet.dateOrderUnknown();
        m_foundTitles = m_sheet.foundTitles();
        failOn(m_current, m_sheet.errorTitle(), m_sheet.errorMessage());
        return false;
    }
    const bool punchLog = m_sheet.readByLayout();
    // Every file must read the same way as file 0, which sets m_punchLogs. A later file of the
    // other kind fails in either direction.
    if (m_current > 0 && punchLog != m_punchLogs) {
        failOn(m_current, kOpenFailedTitle,
               QStringLiteral("其他考勤系统的打卡记录不能与本系统的签到表在一次导入中混用，请分别导入！"));
        return false;
    }
    // Unknown numbers are collected across files without duplicates, in the order they are first
    // seen.
    for (const QString &number : m_sheet.unknownNumbers()) {
        if (!m_unknownNumbers.contains(number))
            m_unknownNumbers.append(number);
    }
    // For ordinary sheets only the merge count is added; their rows are read later through
    // nextRow().
    if (!punchLog) {
        m_mergedPunches += m_sheet.mergedPunches();
        return true;
    }
    if (m_current == 0)
        m_titleRowText = m_sheet.titleRowText();
    m_punchLogs = true;
    // The sheet's punches are moved to the end of m_reading, and its Reading is then reset so that
    // no moved-from data stays in the sheet.
    PunchLog::Reading &read = m_sheet.punchReading();
    m_reading.punches.insert(m_reading.punches.end(), std::make_move_iterator(read.punches.begin()),
                             std::make_move_iterator(read.punches.end()));
    m_reading.unreadable += read.unreadable;
    m_reading.footers += read.footers;
    read = PunchLog::Reading();
    if (m_sheet.punchFileDamaged()) {
        m_damaged = true;
        failOn(m_current, kOpenFailedTitle,
               QStringLiteral("打卡记录数据损坏：文件中有无法读取的内容。请检查文件或重新导出后再导入！"));
        return false;
    }
    // Only the call for file 0 goes on to read the remaining files. Calls for later files, made
    // from readOtherPunchLogs, return true, so the recursion is one level deep.
    return m_current > 0 || readOtherPunchLogs();
}

// Opens and header-checks each later file in turn, each check appending that file's punches. The
// last file is closed as well, because its punches are already held here.
bool CheckInSheetSeries::readOtherPunchLogs()
{
    while (m_current + 1 < m_paths.size()) {
        m_sheet.close();
        ++m_current;
        if (!openCurrent() || !checkHeader())
            return false;
    }
    m_sheet.close();
    return true;
}

// Keyed by each punch's dateNumber, so the map lists dates in ascending order. The counts only
// mean something before nextRow() moves the punches into rows.
QMap<int, int> CheckInSheetSeries::punchesByDate() const
{
    QMap<int, int> counts;
    for (const PunchLog::Punch &p : m_reading.punches)
        ++counts[p.dateNumber];
    return counts;
}

// A punch the export counts to a day of the period belongs to it (a night
// shift's clock-out the morning after the period's last day).
static bool withinPeriod(const PunchLog::Punch &p, int first, int last)
{
    // Both bounds are inclusive, and an attendanceDate of 0 counts as absent. For example, a punch
    // dated the day after `last` whose attendanceDate equals `last` is kept.
    const auto inside = [first, last](int date) { return date >= first && date <= last; };
    return inside(p.dateNumber) || (p.attendanceDate && inside(p.attendanceDate));
}

int CheckInSheetSeries::punchesWithin(int first, int last) const
{
    return int(
        std::count_if(m_reading.punches.cbegin(), m_reading.punches.cend(),
                      [first, last](const PunchLog::Punch &p) { return withinPeriod(p, first, last); }));
}

// Returns the number removed, taken as the difference between the sizes before and after erase_if.
int CheckInSheetSeries::keepPunchesWithin(int first, int last)
{
    const size_t before = m_reading.punches.size();
    std::erase_if(m_reading.punches,
                  [first, last](const PunchLog::Punch &p) { return !withinPeriod(p, first, last); });
    return int(before - m_reading.punches.size());
}

// For punch logs the count is exact: the rows once made, or the punches before that. For sheets,
// the opened rows are scaled by bytes, so 1000 rows from 2 MB with 3 MB unopened gives 1000 + 1500
// = 2500.
qint64 CheckInSheetSeries::expectedRowCount() const
{
    if (m_punchLogs)
        return qint64(m_rowsMade ? m_rows.size() : m_reading.punches.size());
    qint64 unopenedBytes = 0;
    for (int file = m_current + 1; file < m_sizes.size(); ++file)
        unopenedBytes += m_sizes[file];
    // With nothing left unopened, or no opened bytes to scale by, the opened rows are returned
    // unchanged.
    if (unopenedBytes == 0 || m_openedBytes <= 0)
        return m_openedRows;
    return m_openedRows + qint64(double(m_openedRows) * double(unopenedBytes) / double(m_openedBytes));
}

bool CheckInSheetSeries::nextRow(CheckInRow &row)
{
    if (m_damaged || m_failed)
        return false;
    if (m_punchLogs) {
        // The first call builds every row from the punches of all files at once; later calls hand
        // the rows out by m_nextRow, moving each one out.
        if (!m_rowsMade) {
            m_rowsMade = true;
            PunchLog::Result result = PunchLog::makeRows(std::move(m_reading.punches), m_mergeSeconds);
            // Leaves the moved-from vector in a known empty state, so punchesByDate and
            // punchesWithin see no punches after this point.
            m_reading.punches.clear();
            m_rows = std::move(result.rows);
            m_mergedPunches = result.merged;
        }
        if (m_nextRow >= m_rows.size())
            return false;
        row = std::move(m_rows[m_nextRow++]);
        return true;
    }
    // Loops because a file may have no data rows left. Each file that ends cleanly is closed, and
    // the next one is opened and header-checked.
    for (;;) {
        if (m_sheet.nextRow(row)) {
            row.sheetFile = m_current;
            return true;
        }
        if (m_sheet.damaged()) {
            // Reading on after a gap would count the persons around it with
            // days missing; the rows up to it stand, the rest is named.
            m_damaged = true;
            m_errorTitle = m_sheet.errorTitle();
            m_errorMessage = m_sheet.errorMessage();
            if (m_paths.size() > 1) {
                m_errorMessage = QStringLiteral("签到表“%1”（第%2个，共%3个）：")
                                     .arg(QFileInfo(m_paths[m_current]).fileName(),
                                          QString::number(m_current + 1), QString::number(m_paths.size()))
                                 + m_errorMessage;
                // Files after the damaged one are listed as unread, each name in quotes.
                const QStringList unread = fileNames().mid(m_current + 1);
                if (!unread.isEmpty())
                    m_errorMessage += QStringLiteral("\n其后的签到表“%1”也未读取。").arg(unread.join(QStringLiteral("”、“")));
            }
            m_sheet.close();
            return false;
        }
        m_sheet.close();
        // The end of the last file is a normal end, with m_damaged and m_failed left false.
        if (m_current + 1 >= m_paths.size())
            return false;
        ++m_current;
        if (!openCurrent() || !checkHeader()) {
            // failOn has already stored the later file's message; m_failed lets callers tell this
            // case apart from the normal end.
            m_failed = true;
            m_sheet.close();
            return false;
        }
    }
}
