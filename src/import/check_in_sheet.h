// Reads a check-in sheet (an .xlsx-family or legacy .xls workbook, told apart
// by content) without any spreadsheet application, and hands the statistics
// run its data rows one at a time, streaming, from row 4 to the first row
// whose name cell is empty.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

struct CheckInRow
{
    int sheetRow = 0; // 1-based row number in the sheet
    QString name;
    QString department;
    QString date;
    QString time;
    QString remark;
    std::array<QString, 6> photoLinks; // hyperlink addresses of 图1..图6, empty when none

    // The date and time as numbers, worked out once from the texts above by
    // readDateAndTime(); the reader does it for every row it hands out. The
    // parts convert as setting texts do (anything not a number gives 0).
    int dateNumber = 0;      // YYYYMMDD: characters 1-4, 6-7 and 9-10 of the date
    int minute = 0;          // check-in minute: characters 1-2 × 60 + characters 4-5 of the time
    qint64 second = 0;       // row second: the time split at ":" as H × 3600 + M × 60 + S; a time
                             // without a third part stands for the first second of its minute
    bool hasSeconds = false; // the time splits at ":" into three parts or more
    bool dateAndTimeRead = false;

    // Of several files read as one sheet, the one the row stands in (0-based).
    int sheetFile = 0;

    void readDateAndTime();
};

class QFile;
class SheetSource;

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

    // Finds the eleven titles in row 3, columns A to Z. On failure the
    // message names the first missing title.
    bool checkHeader();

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
    void fillPhotoLinks(int rowIndex, CheckInRow &row);

    std::unique_ptr<QFile> m_file; // mapped while the source reads from it
    std::unique_ptr<SheetSource> m_source;
    std::unique_ptr<Cursor> m_cursor; // read position and hyperlink sweep
    std::array<int, 11> m_columns{};  // 0-based column of each required title
    bool m_headerChecked = false;
    bool m_finished = false;
    bool m_damaged = false;
    QString m_errorTitle;
    QString m_errorMessage;
    QString m_titleRowText;
};
