// The overtime and deduction workbook ("加班补扣表"): one sheet per exported
// department with the counts of the run and two formulas per person, the pay
// by shift counts less deductions (column N) and the pay by overtime hours
// (column Q). Rates go into the formulas as the texts of their settings
// fields, so the sheet keeps working without the program. Every formula cell
// also stores the value it computes (sheet_formulas.h), for viewers that do
// not recalculate; the pay cells show two decimals.
// With approved leave (PayWorkbookSheet::withLeave) the sheet goes on after
// column Q: the leave days per kind used in the month (R to X, in the order
// of the leave kinds) and the leave deduction (Y, days times the kind's rate
// from the settings), and 补扣 (M) holds "=-Y<row>" instead of being empty,
// so the deduction reaches the pay and the clerk can still overwrite it.
// Written as Office Open XML (.xlsx).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AttendanceSettings;
class UserFeedback;
struct lxw_workbook;
struct lxw_format;

struct PayWorkbookPerson
{
    QString name;
    // Columns B to L: early, middle, evening, holiday, late-night (day-shift
    // days for overnight departments 1), overnight, weekend, late, early
    // leave, missing check-in, absence half-days.
    QStringList counts;
    QString dayShiftHours; // column O
    QString overtimeHours; // column P
    // With leave: the days of each leave kind (half-days / 2), in leave-kind order.
    QList<double> leaveDays;
    // The working days of the person's employment in the period, for one
    // who joined or left in it (a roster's dates); unset: the period's.
    std::optional<int> workingDays;
};

struct PayWorkbookSheet
{
    QString department;
    bool overnightDepartment = false; // in overnight list 1: "白 班" in column F
    bool withLeave = false;           // the leave columns R to Y and the 补扣 formula
    QList<PayWorkbookPerson> persons;
};

// Formula texts and the values they compute.
class PayFormulas
{
public:
    PayFormulas(const AttendanceSettings &settings, int workingDays);

    // Column N of row `row`; `workingDays` of the person, when not the period's.
    QString pay(int row, bool overnightDepartment, std::optional<int> workingDays = std::nullopt) const;
    // Column Q of row `row`: the hours beyond the standard hours of the
    // person's working days (the period's unless given).
    QString hourlyPay(int row, std::optional<int> workingDays = std::nullopt) const;
    // Column Y of row `row` (leave days times the leave rates), and column M's
    // formula taking it.
    QString leaveDeduction(int row) const;
    static QString leaveCorrection(int row);

    // What the formulas compute for a person; nothing when a count is not a
    // number (the spreadsheet then shows an error value).
    std::optional<double> payValue(const PayWorkbookPerson &person, bool overnightDepartment) const;
    std::optional<double> hourlyPayValue(const PayWorkbookPerson &person) const;

    // The standard day in whole hours: the morning and afternoon spans
    // between the "to" times of the day-shift windows, rounded half up.
    static int standardDayHours(const AttendanceSettings &settings);
    int standardHours(std::optional<int> workingDays = std::nullopt) const
    {
        return workingDays.value_or(m_workingDays) * m_standardDay;
    }

    // The text of a rate field as it goes into a formula: the field's text
    // when it is all digits, otherwise its integer value.
    static QString rateText(const AttendanceSettings &settings, const QString &field);

    // A cell text as a number: empty text is 0 (an empty cell), a plain
    // decimal its value, anything else nothing.
    static std::optional<double> number(const QString &text);

private:
    QString rate(const char *field) const;

    const AttendanceSettings &m_settings;
    int m_workingDays;
    int m_standardDay;
};

// Writes the workbook one department sheet at a time.
class PayWorkbookWriter
{
public:
    PayWorkbookWriter(const AttendanceSettings &settings, const QString &monthLabel, int workingDays);
    ~PayWorkbookWriter();
    PayWorkbookWriter(const PayWorkbookWriter &) = delete;
    PayWorkbookWriter &operator=(const PayWorkbookWriter &) = delete;

    // The workbook's file name: month label + "加班补扣表.xlsx".
    static QString fileName(const QString &monthLabel);
    // The sheet name for a department: the name itself when the spreadsheet
    // format allows it, else with the forbidden characters replaced and cut to
    // 31 characters. `taken` holds the names already used (compared without
    // case); a clash gets " (2)", " (3)", ...
    static QString sheetName(const QString &department, const QStringList &taken = QStringList());

    // Starts the workbook that close() writes to `path`. false with the
    // message shown when it cannot be set up.
    bool open(const QString &path, UserFeedback &feedback);
    bool addSheet(const PayWorkbookSheet &sheet, UserFeedback &feedback);
    // Writes the file (to a side file first, then renamed over `path`).
    bool close(UserFeedback &feedback);

private:
    void discard();

    QString m_monthLabel;
    PayFormulas m_formulas;
    QString m_path;
    QString m_partPath;
    lxw_workbook *m_workbook = nullptr;
    lxw_format *m_titleFormat = nullptr;
    lxw_format *m_headerFormat = nullptr;
    lxw_format *m_cellFormat = nullptr;
    lxw_format *m_moneyFormat = nullptr; // pay cells: two decimals
    QStringList m_sheetNames;
};

// The pay workbook column that an editable summary column (3 to 14) maps to,
// empty when it has none.
QString payWorkbookColumn(int summaryColumn, bool overnightDepartment);
