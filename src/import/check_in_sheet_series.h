// Several check-in sheets read one after another as if they were one sheet:
// a company too large for one file comes as several (per department, or cut
// at the format's last row), and the rows of the next file simply continue
// those of the one before. Only one file is open at a time. The punch logs
// of other systems are one month however they come (two terminals, a month
// exported in halves): all their files are read at the header check, their
// punches put in one order and merged as those of one file.
#pragma once

#include "check_in_sheet.h"
#include "punch_log.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CheckInSheetSeries
{
public:
    explicit CheckInSheetSeries(const QStringList &paths);

    // How files other than our own check-in sheets are read (before open()).
    void setPunchOptions(const PunchOptions &options);

    // Before anything is counted, makes sure every file is there, readable
    // and a workbook; then opens the first. On failure errorTitle() and
    // errorMessage() say what to show, naming the file when there are several.
    bool open();

    // The header check of the first file; the others are checked when the
    // reading reaches them.
    bool checkHeader();

    // Row 1 of the first file.
    QString titleRowText() const { return m_punchLogs ? m_titleRowText : m_sheet.titleRowText(); }

    // The used-range rows of the files opened so far and, for the others,
    // as many as their size suggests; exact once the last file is open.
    qint64 expectedRowCount() const;

    // The next data row, from the next file once one file's rows have ended
    // (its sheetFile tells which). false after the last row of the last file,
    // at damage (damaged()), or when a later file could not be opened or
    // lacks a title (failed()).
    bool nextRow(CheckInRow &row);

    bool damaged() const { return m_damaged; }
    bool failed() const { return m_failed; }

    // Punches of the files read so far counted with an earlier one.
    int mergedPunches() const { return m_mergedPunches; }
    // The numbers of the files' punch logs that the roster does not know.
    QStringList unknownNumbers() const { return m_unknownNumbers; }

    // After the header check: the files are punch logs, read whole.
    bool readByLayout() const { return m_punchLogs; }
    // Before the first nextRow(): the number of punches on each date
    // (YYYYMMDD); of those from `first` to `last`, or counted by the export to
    // a day of those (DingTalk's 考勤日期); and keeping only those (the number
    // left out).
    QMap<int, int> punchesByDate() const;
    int punchesWithin(int first, int last) const;
    int keepPunchesWithin(int first, int last);
    // The rows of the punch logs that did not read as punches, and the
    // total lines skipped after the last punch.
    const QList<PunchLog::Unreadable> &unreadableRows() const { return m_reading.unreadable; }
    const QStringList &footers() const { return m_reading.footers; }
    // After a failed header check: the dates could be read either way.
    bool dateOrderUnknown() const { return m_dateOrderUnknown; }
    // After a failed header check: the file's layout was not recognised, and
    // the titles its first rows show.
    bool layoutUnknown() const { return m_layoutUnknown; }
    QStringList foundTitles() const { return m_foundTitles; }

    int fileCount() const { return int(m_paths.size()); }
    // The file read last (0-based).
    int currentFile() const { return m_current; }
    // Names without their folders, for messages and the status line.
    QStringList fileNames() const;

    QString errorTitle() const { return m_errorTitle; }
    QString errorMessage() const { return m_errorMessage; }

private:
    bool openCurrent();
    // Reads the other files of an import whose first file is a punch log.
    bool readOtherPunchLogs();
    void failOn(int file, const QString &title, const QString &message);

    QStringList m_paths;
    QList<qint64> m_sizes;
    CheckInSheet m_sheet;
    int m_current = 0;
    qint64 m_openedRows = 0;  // used-range rows of the files opened
    qint64 m_openedBytes = 0; // and their sizes
    bool m_damaged = false;
    bool m_failed = false;
    int m_mergedPunches = 0;
    QStringList m_unknownNumbers;
    bool m_layoutUnknown = false;
    bool m_dateOrderUnknown = false;
    QStringList m_foundTitles;
    int m_mergeSeconds = 60;
    bool m_punchLogs = false;
    QString m_titleRowText;      // of the first punch log
    PunchLog::Reading m_reading; // of all files
    bool m_rowsMade = false;
    std::vector<CheckInRow> m_rows;
    size_t m_nextRow = 0;
    QString m_errorTitle;
    QString m_errorMessage;
};
