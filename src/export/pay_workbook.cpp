/*
 * Builds the pay workbook. PayFormulas turns the settings' rates into spreadsheet formula texts
 * for each row's pay, hourly pay and leave deduction, and can evaluate them through FormulaSheet;
 * PayWorkbookWriter writes them with libxlsxwriter. A writer is used as open(), then one
 * addSheet() per department, then close(). open() starts a workbook on a side file and makes the
 * formats all sheets share; close() renames the side file to the final path, while discard() and
 * the destructor throw an unfinished workbook away. Each sheet is first built in a FormulaSheet so
 * every formula cell is stored with the value it computes, and payWorkbookColumn() maps
 * summary-table columns onto the sheet's letters.
 */
#include "pay_workbook.h"

#include "attendance_settings.h"
#include "file_io.h"
#include "narrow_path.h"
#include "settings_fields.h"
#include "sheet_formulas.h"
#include "user_feedback.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cmath>
#include <filesystem>

namespace {

// These columns are 0-based for libxlsxwriter. FormulaSheet counts columns from 1, so each use
// there adds 1: kPayColumn + 1 = 14 is N.
constexpr int kLastColumn = 16; // Q, 0-based
constexpr int kPayColumn = 13;  // N
constexpr int kHourlyColumn = 16;
constexpr int kCorrectionColumn = 12;     // M, 补扣
constexpr int kFirstLeaveColumn = 17;     // R
constexpr int kLeaveDeductionColumn = 24; // Y
const char *const kMoneyFormat = "0.00";

// cellName('B', 3) gives "B3".
QString cellName(char column, int row)
{
    return QLatin1Char(column) + QString::number(row);
}

// Converts one hour setting and one minute setting into minutes: 8 and 30 give 510.
int minutesOf(const AttendanceSettings &settings, const char *hour, const char *minute)
{
    return settings.value(QString::fromUtf8(hour)) * 60 + settings.value(QString::fromUtf8(minute));
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

const QStringList &headers(bool overnightDepartment)
{
    static const QStringList normal = {
        QStringLiteral("姓  名"), QStringLiteral("早班"),   QStringLiteral("中班"),     QStringLiteral("晚班"),
        QStringLiteral("节日"),   QStringLiteral("深夜班"), QStringLiteral("通宵班"),   QStringLiteral("周末"),
        QStringLiteral("迟到"),   QStringLiteral("早退"),   QStringLiteral("未签到"),   QStringLiteral("半天旷工"),
        QStringLiteral("补扣"),   QStringLiteral("工资"),   QStringLiteral("白班时长"), QStringLiteral("加班时长"),
        QStringLiteral("时长工资"),
    };
    static const QStringList overnight = [] {
        QStringList list = normal;
        // Column F, which sheetOf() fills with attendance days for an overnight department.
        list[5] = QStringLiteral("白 班");
        return list;
    }();
    return overnightDepartment ? overnight : normal;
}

// The titles of the leave columns R to Y.
QStringList leaveHeaders()
{
    QStringList list;
    // Each leave field gives a title made of its first two characters plus "(天)". The deduction
    // title comes last, matching the columns leaveDeduction() writes into.
    for (const QString &field : leaveRateFields())
        list.append(field.left(2) + QStringLiteral("(天)"));
    list.append(QStringLiteral("请假扣款"));
    return list;
}

QString columnName(int zeroBased)
{
    // Single letters only, so it covers A to Z; the widest column used here is Y.
    return QString(QLatin1Char(char('A' + zeroBased)));
}

} // namespace

// --- formulas ---------------------------------------------------------------

PayFormulas::PayFormulas(const AttendanceSettings &settings, int workingDays)
    : m_settings(settings)
    , m_workingDays(workingDays)
    , m_standardDay(standardDayHours(settings))
{
}

int PayFormulas::standardDayHours(const AttendanceSettings &settings)
{
    // Computes (上下 − 上上) + (下下 − 下上) in minutes, rounded to hours. With 08:00, 12:00, 13:30 and
    // 17:30, that is 480 minutes, or 8 hours. 450 minutes give floor(8.0) = 8, and 449 give 7.
    const int minutes = minutesOf(settings, "上下时2", "上下分2") - minutesOf(settings, "上上时2", "上上分2")
                        + minutesOf(settings, "下下时2", "下下分2") - minutesOf(settings, "下上时2", "下上分2");
    // Half an hour over a whole number rounds up.
    return int(std::floor(minutes / 60.0 + 0.5));
}

QString PayFormulas::rateText(const AttendanceSettings &settings, const QString &field)
{
    // Only a text of digits goes into a formula as written. "12.5", an empty text or anything else
    // is replaced by the number settings.value() gives for the field.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString text = settings.text(field);
    // Whatever else a field might hold must not reach a formula as text.
    return digits.match(text).hasMatch() ? text : QString::number(settings.value(field));
}

QString PayFormulas::rate(const char *field) const
{
    return rateText(m_settings, QString::fromUtf8(field));
}

std::optional<double> PayFormulas::number(const QString &text)
{
    // Empty text counts as 0. Only an optional minus, digits and an optional fraction count as a
    // number, so "3" and "-1.5" pass, while " 3" and "1e3" give nullopt.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (text.isEmpty())
        return 0.0;
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// Each term is a count cell times its rate, e.g. "B3*" followed by the 早费 rate. In an overnight
// department with w working days, the F+G days beyond w are paid at 深夜2费 and all of H at 周费. When
// F+G is within w, only the part of F+G+H beyond w is paid at 周费. With w = 22, F 20, G 4 and H 3
// give 2 days plus 3 weekend days, while F 20, G 0 and H 3 give 1 weekend day.
QString PayFormulas::pay(int row, bool overnightDepartment, std::optional<int> workingDays) const
{
    const QString r = QString::number(row);
    const auto term = [&](char column, const char *field) { return cellName(column, row) + QLatin1Char('*') + rate(field); };
    QString sum = term('B', "早费") + QLatin1Char('+') + term('C', "中费") + QLatin1Char('+') + term('D', "晚费")
                  + QLatin1Char('+') + term('E', "节费");
    if (overnightDepartment) {
        // A person's own working days, from an employment window, override the sheet's count.
        const QString w = QString::number(workingDays.value_or(m_workingDays));
        const QString fg = QStringLiteral("F") + r + QStringLiteral("+G") + r;
        const QString fgh = fg + QStringLiteral("+H") + r;
        sum += QStringLiteral("+IF(") + fg + QLatin1Char('-') + w + QStringLiteral(">0,(") + fg + QLatin1Char('-') + w
               + QStringLiteral(")*") + rate("深夜2费") + QLatin1Char('+') + term('H', "周费") + QStringLiteral(",IF(")
               + fgh + QLatin1Char('-') + w + QStringLiteral(">0,(") + fgh + QLatin1Char('-') + w + QStringLiteral(")*")
               + rate("周费") + QStringLiteral(",0))");
    } else {
        sum += QLatin1Char('+') + term('F', "深夜1费") + QLatin1Char('+') + term('G', "深夜2费") + QLatin1Char('+')
               + term('H', "周费");
    }
    sum += QLatin1Char('-') + term('I', "迟扣") + QLatin1Char('-') + term('J', "退扣") + QLatin1Char('-')
           + term('K', "未签扣") + QLatin1Char('-') + term('L', "半旷扣") + QStringLiteral("+M") + r;
    return QStringLiteral("=IF(") + sum + QStringLiteral(">0,") + sum + QLatin1Char(',') + sum + QLatin1Char(')');
}

QString PayFormulas::hourlyPay(int row, std::optional<int> workingDays) const
{
    const QString r = QString::number(row);
    // Hours in O and P beyond standardHours() for the working days are paid at the 时费 rate. The
    // amount is negative when O plus P falls short.
    return QStringLiteral("=(P") + r + QStringLiteral("+O") + r + QLatin1Char('-') +
           QString::number(standardHours(workingDays)) + QStringLiteral(")*") + rate("时费");
}

QString PayFormulas::leaveDeduction(int row) const
{
    const QString r = QString::number(row);
    // Builds one term per leave field, from column R onward: R3*rate + S3*rate and so on.
    QStringList terms;
    for (int k = 0; k < leaveRateFields().size(); ++k)
        terms.append(columnName(kFirstLeaveColumn + k) + r + QLatin1Char('*')
                     + rateText(m_settings, leaveRateFields().at(k)));
    return QLatin1Char('=') + terms.join(QLatin1Char('+'));
}

QString PayFormulas::leaveCorrection(int row)
{
    // M holds the negated leave deduction of column Y, and pay() adds it through +M, so leave
    // lowers the pay.
    return QStringLiteral("=-") + columnName(kLeaveDeductionColumn) + QString::number(row);
}

namespace {

// Puts a cell text into the sheet the way the writer stores it: empty text
// as an empty cell, a plain decimal as a number, anything else as text.
void putValue(FormulaSheet &sheet, int column, int row, const QString &text)
{
    if (text.isEmpty())
        return;
    if (const std::optional<double> n = PayFormulas::number(text))
        sheet.setNumber(column, row, *n);
    else
        sheet.setText(column, row);
}

void putPerson(FormulaSheet &sheet, int row, const PayWorkbookPerson &person)
{
    // counts.value(i) gives empty text for a missing count, so a short list leaves its cells
    // unset. Hours go to O and P (1-based 15 and 16), and leave days to R onward.
    for (int i = 0; i < 11; ++i)
        putValue(sheet, i + 2, row, person.counts.value(i)); // B to L; M starts empty
    putValue(sheet, 15, row, person.dayShiftHours);
    putValue(sheet, 16, row, person.overtimeHours);
    for (int k = 0; k < person.leaveDays.size(); ++k)
        sheet.setNumber(kFirstLeaveColumn + k + 1, row, person.leaveDays.at(k));
}

} // namespace

std::optional<double> PayFormulas::payValue(const PayWorkbookPerson &person, bool overnightDepartment) const
{
    FormulaSheet sheet;
    // A one-person sheet at row 3 evaluates the same formula the workbook would store, giving the
    // pay without writing a file.
    putPerson(sheet, 3, person);
    sheet.setFormula(14, 3, pay(3, overnightDepartment, person.workingDays));
    return sheet.value(14, 3);
}

std::optional<double> PayFormulas::hourlyPayValue(const PayWorkbookPerson &person) const
{
    FormulaSheet sheet;
    putPerson(sheet, 3, person);
    sheet.setFormula(17, 3, hourlyPay(3, person.workingDays));
    return sheet.value(17, 3);
}

// --- writer -----------------------------------------------------------------

PayWorkbookWriter::PayWorkbookWriter(const AttendanceSettings &settings, const QString &monthLabel, int workingDays)
    : m_monthLabel(monthLabel)
    , m_formulas(settings, workingDays)
{
}

PayWorkbookWriter::~PayWorkbookWriter()
{
    // Drops a workbook that is still open, so a writer that never reaches close() leaves no side
    // file behind.
    discard();
}

QString PayWorkbookWriter::fileName(const QString &monthLabel)
{
    return FileIo::plainNamePart(monthLabel) + QStringLiteral("加班补扣表.xlsx");
}

QString PayWorkbookWriter::sheetName(const QString &department, const QStringList &taken)
{
    // Characters the sheet-name rules forbid and control characters below 0x20 become '_', and
    // apostrophes are stripped from both ends.
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString base;
    for (QChar c : department)
        base += forbidden.contains(c) || c.unicode() < 0x20 ? QLatin1Char('_') : c;
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('\'')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    // The format allows 31 characters; never cut a surrogate pair.
    const auto cut = [](const QString &text, int characters) {
        // Counting UCS-4 code points makes a surrogate pair one character.
        const QList<uint> points = text.toUcs4();
        if (points.size() <= characters)
            return text;
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), characters);
    };
    const auto isTaken = [&](const QString &name) {
        for (const QString &t : taken) {
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    // Names compare case-insensitively, so a second 销售部 becomes "销售部 (2)" and a third "销售部 (3)". A
    // long base is shortened so name plus suffix stays within 31.
    QString name = cut(base, 31);
    for (int n = 2; isTaken(name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = cut(base, 31 - int(suffix.size())) + suffix;
    }
    return name;
}

bool PayWorkbookWriter::open(const QString &path, UserFeedback &feedback)
{
    // Any workbook left open by an earlier open() is dropped first.
    discard();
    m_path = path;
    // The workbook is written to the side file, and close() alone renames it to `path`.
    m_partPath = NarrowPath::sideFile(path);
    m_sheetNames.clear();
    lxw_workbook_options options = {};
    const QByteArray name = NarrowPath::encode(m_partPath);
    // A path NarrowPath cannot encode gives an empty name, which is handled like a failed
    // workbook.
    m_workbook = name.isEmpty() ? nullptr : workbook_new_opt(name.constData(), &options);
    if (!m_workbook) {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("程序准备工作化失败：请重试！"), MessageIcon::Error);
        return false;
    }
    // Formats belong to the workbook and are shared by every sheet addSheet() writes.
    m_titleFormat = workbook_add_format(m_workbook);
    format_set_bold(m_titleFormat);
    format_set_font_size(m_titleFormat, 18);
    format_set_align(m_titleFormat, LXW_ALIGN_CENTER);
    format_set_align(m_titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    m_headerFormat = workbook_add_format(m_workbook);
    format_set_bold(m_headerFormat);
    format_set_align(m_headerFormat, LXW_ALIGN_CENTER);
    format_set_align(m_headerFormat, LXW_ALIGN_VERTICAL_CENTER);
    m_cellFormat = workbook_add_format(m_workbook);
    format_set_align(m_cellFormat, LXW_ALIGN_CENTER);
    format_set_align(m_cellFormat, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(m_cellFormat, LXW_BORDER_THIN);
    // Pay shows as money: two decimals, whatever noise the sums carry.
    m_moneyFormat = workbook_add_format(m_workbook);
    format_set_align(m_moneyFormat, LXW_ALIGN_CENTER);
    format_set_align(m_moneyFormat, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(m_moneyFormat, LXW_BORDER_THIN);
    format_set_num_format(m_moneyFormat, kMoneyFormat);
    return true;
}

bool PayWorkbookWriter::addSheet(const PayWorkbookSheet &sheet, UserFeedback &feedback)
{
    const QString name = sheetName(sheet.department, m_sheetNames);
    // Without a successful open() there is no workbook, so the sheet fails with a message.
    lxw_worksheet *ws = m_workbook ? workbook_add_worksheet(m_workbook, utf8(name).constData()) : nullptr;
    if (!ws) {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("加班表格文件写出失败：请重试！"), MessageIcon::Error);
        return false;
    }
    // Recorded so later departments with a clashing name get a suffix.
    m_sheetNames.append(name);

    // Column ranges must not overlap.
    worksheet_set_column(ws, 0, 0, 12, nullptr);
    // Widths are A 12, B–M 9, N 11, O–P 9 and Q 11; with leave, R–X get 9 and Y 11.
    worksheet_set_column(ws, 1, kPayColumn - 1, 9, nullptr);
    worksheet_set_column(ws, kPayColumn, kPayColumn, 11, nullptr);
    worksheet_set_column(ws, kPayColumn + 1, kHourlyColumn - 1, 9, nullptr);
    worksheet_set_column(ws, kHourlyColumn, kHourlyColumn, 11, nullptr);
    if (sheet.withLeave) {
        worksheet_set_column(ws, kFirstLeaveColumn, kLeaveDeductionColumn - 1, 9, nullptr);
        worksheet_set_column(ws, kLeaveDeductionColumn, kLeaveDeductionColumn, 11, nullptr);
    }
    worksheet_set_row(ws, 0, 36, nullptr);

    const QString title = sheet.department + m_monthLabel + QStringLiteral("加班补扣表");
    // The title spans A to Q, or A to Y when leave columns follow.
    worksheet_merge_range(ws, 0, 0, 0, sheet.withLeave ? kLeaveDeductionColumn : kLastColumn,
                          utf8(title).constData(), m_titleFormat);
    QStringList head = headers(sheet.overnightDepartment);
    if (sheet.withLeave)
        head += leaveHeaders();
    // Headers fill sheet row 2 (index 1), and persons start at row 3.
    for (int c = 0; c < head.size(); ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), utf8(head.at(c)).constData(), m_headerFormat);

    // Follows the same rule as putValue(), so the stored cell agrees with the value the formulas
    // were computed from.
    const auto writeValue = [&](lxw_row_t row, lxw_col_t column, const QString &text) {
        // Numbers go in as numbers, the way a spreadsheet takes a typed value;
        // any other text stays text.
        const std::optional<double> n = PayFormulas::number(text);
        if (text.isEmpty())
            worksheet_write_blank(ws, row, column, m_cellFormat);
        else if (n)
            worksheet_write_number(ws, row, column, *n, m_cellFormat);
        else
            worksheet_write_string(ws, row, column, utf8(text).constData(), m_cellFormat);
    };
    const auto writeFormula = [&](lxw_row_t row, lxw_col_t column, const QString &formula,
                                  const std::optional<double> &value) {
        // The formula is stored together with its computed result; without a result, "#VALUE!" is
        // stored as that result.
        if (value)
            worksheet_write_formula_num(ws, row, column, utf8(formula).constData(), m_moneyFormat, *value);
        else
            worksheet_write_formula_str(ws, row, column, utf8(formula).constData(), m_moneyFormat, "#VALUE!");
    };

    // The whole sheet goes into the formula sheet first, so every stored
    // value is worked out the way a correction of the workbook works it out.
    FormulaSheet values;
    const int firstRow = 3; // 1-based sheet row
    // The totals row follows the last person. Five persons fill rows 3 to 7, so the totals go to
    // row 8 and sum N3:N7.
    const int totalRow = firstRow + int(sheet.persons.size());
    for (int i = 0; i < sheet.persons.size(); ++i) {
        const int row = firstRow + i;
        putPerson(values, row, sheet.persons.at(i));
        const std::optional<int> days = sheet.persons.at(i).workingDays;
        values.setFormula(kPayColumn + 1, row, m_formulas.pay(row, sheet.overnightDepartment, days));
        values.setFormula(kHourlyColumn + 1, row, m_formulas.hourlyPay(row, days));
        if (sheet.withLeave) {
            // Y's deduction feeds M through leaveCorrection(), and M feeds N through pay().
            values.setFormula(kLeaveDeductionColumn + 1, row, m_formulas.leaveDeduction(row));
            values.setFormula(kCorrectionColumn + 1, row, PayFormulas::leaveCorrection(row));
        }
    }
    const QString last = QString::number(totalRow - 1);
    const QString payTotal = QStringLiteral("=SUM(N3:N") + last + QLatin1Char(')');
    const QString hourlyTotal = QStringLiteral("=SUM(Q3:Q") + last + QLatin1Char(')');
    values.setFormula(kPayColumn + 1, totalRow, payTotal);
    values.setFormula(kHourlyColumn + 1, totalRow, hourlyTotal);
    const auto columnTotal = [&last](int column) {
        const QString name = columnName(column);
        return QStringLiteral("=SUM(") + name + QStringLiteral("3:") + name + last + QLatin1Char(')');
    };
    if (sheet.withLeave) {
        for (int c = kFirstLeaveColumn; c <= kLeaveDeductionColumn; ++c)
            values.setFormula(c + 1, totalRow, columnTotal(c));
    }

    for (int i = 0; i < sheet.persons.size(); ++i) {
        const PayWorkbookPerson &person = sheet.persons.at(i);
        const int row = firstRow + i;
        // Sheet rows are 1-based in formulas and 0-based for libxlsxwriter.
        const lxw_row_t r = lxw_row_t(row - 1);
        worksheet_write_string(ws, r, 0, utf8(person.name).constData(), m_cellFormat);
        for (int c = 0; c < 11; ++c)
            writeValue(r, lxw_col_t(c + 1), person.counts.value(c));
        // With leave, M holds the correction. Without leave, M is written blank, so the +M in
        // pay() adds nothing.
        if (sheet.withLeave) {
            // Negating no deduction gives -0, which would be stored as "-0".
            const std::optional<double> correction = values.value(kCorrectionColumn + 1, row);
            writeFormula(r, kCorrectionColumn, PayFormulas::leaveCorrection(row),
                         correction ? std::optional<double>(*correction + 0.0) : std::nullopt);
        }
        else
            worksheet_write_blank(ws, r, 12, m_cellFormat);
        writeFormula(r, kPayColumn, m_formulas.pay(row, sheet.overnightDepartment, person.workingDays),
                     values.value(kPayColumn + 1, row));
        writeValue(r, 14, person.dayShiftHours);
        writeValue(r, 15, person.overtimeHours);
        writeFormula(r, kHourlyColumn, m_formulas.hourlyPay(row, person.workingDays),
                     values.value(kHourlyColumn + 1, row));
        if (sheet.withLeave) {
            // A person without leave days gets 0 in each leave column.
            for (int k = 0; k < leaveRateFields().size(); ++k)
                worksheet_write_number(ws, r, lxw_col_t(kFirstLeaveColumn + k), person.leaveDays.value(k),
                                       m_cellFormat);
            writeFormula(r, kLeaveDeductionColumn, m_formulas.leaveDeduction(row),
                         values.value(kLeaveDeductionColumn + 1, row));
        }
    }

    const lxw_row_t total = lxw_row_t(totalRow - 1);
    worksheet_write_string(ws, total, 0, "合  计", m_cellFormat);
    // Only name, N, Q and the leave columns carry totals; B to M and O to P are merged blanks.
    worksheet_merge_range(ws, total, 1, total, 12, "", m_cellFormat);
    worksheet_merge_range(ws, total, 14, total, 15, "", m_cellFormat);
    if (sheet.persons.isEmpty()) {
        // "=SUM(N3:N2)" would take in the total cell itself.
        worksheet_write_number(ws, total, kPayColumn, 0, m_moneyFormat);
        worksheet_write_number(ws, total, kHourlyColumn, 0, m_moneyFormat);
    } else {
        writeFormula(total, kPayColumn, payTotal, values.value(kPayColumn + 1, totalRow));
        writeFormula(total, kHourlyColumn, hourlyTotal, values.value(kHourlyColumn + 1, totalRow));
    }
    if (sheet.withLeave) {
        for (int c = kFirstLeaveColumn; c <= kLeaveDeductionColumn; ++c) {
            if (sheet.persons.isEmpty())
                worksheet_write_number(ws, total, lxw_col_t(c), 0, m_moneyFormat);
            else
                writeFormula(total, lxw_col_t(c), columnTotal(c), values.value(c + 1, totalRow));
        }
    }
    return true;
}

bool PayWorkbookWriter::close(UserFeedback &feedback)
{
    // Without an open workbook there is nothing to write.
    if (!m_workbook)
        return false;
    lxw_workbook *workbook = m_workbook;
    // Cleared before closing, so the destructor's discard() cannot close the same workbook again.
    m_workbook = nullptr;
    std::error_code error;
    const bool written = workbook_close(workbook) == LXW_NO_ERROR;
    // The error_code overload of rename reports a failure instead of throwing. The side file is
    // then removed and the message shown.
    if (written)
        std::filesystem::rename(std::filesystem::path(m_partPath.toStdU16String()),
                                std::filesystem::path(m_path.toStdU16String()), error);
    if (!written || error) {
        QFile::remove(m_partPath);
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("加班表格文件写出失败：请重试！"), MessageIcon::Error);
        return false;
    }
    return true;
}

void PayWorkbookWriter::discard()
{
    // Has nothing to do after close() or a failed open(). Both open() and the destructor call
    // this.
    if (!m_workbook)
        return;
    // libxlsxwriter has no way to drop a workbook unwritten: write the side
    // file and remove it.
    workbook_close(m_workbook);
    m_workbook = nullptr;
    QFile::remove(m_partPath);
}

QString payWorkbookColumn(int summaryColumn, bool overnightDepartment)
{
    switch (summaryColumn) {
    case 7:
        // Column 7 maps to F only in a normal department; in an overnight department, column 14
        // takes F instead.
        return overnightDepartment ? QString() : QStringLiteral("F");
    case 14:
        return overnightDepartment ? QStringLiteral("F") : QString();
    default:
        break;
    }
    // The letter is 'A' + column − 2: 3 gives B, 6 gives E, 8 gives G and 13 gives L. Columns 7
    // and 14 were handled above, and anything outside 3 to 13 gets no column.
    if (summaryColumn < 3 || summaryColumn > 13)
        return QString();
    // Columns 3 to 6 go to B to E, 8 to 13 to G to L.
    return QString(QLatin1Char(char('A' + summaryColumn - 2)));
}
