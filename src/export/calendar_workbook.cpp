/*
 * Writes the calendar workbook with libxlsxwriter. write() opens a side file, adds one sheet per
 * department under the pay workbook's sheet name and fills each sheet through writeSheet. It then
 * closes the workbook and renames the side file over the target. writeSheet lays out a title,
 * day-number and weekday header rows, one row per person of that department with each day's marks
 * coloured, optional lateness columns and a legend; Formats caches the cell formats so each colour
 * is added to the workbook once. calendarOfRun and periodOf gather the inputs from a finished
 * run's summary, remarks, record files and settings.
 */
#include "calendar_workbook.h"

#include "attendance_settings.h"
#include "department_records.h"
#include "file_io.h"
#include "gbk_text.h"
#include "narrow_path.h"
#include "pay_workbook.h"
#include "record_files.h"
#include "remark_texts.h"
#include "summary_table.h"
#include "user_feedback.h"

#include <QFile>
#include <QHash>
#include <QMap>

#include <filesystem>
#include <xlsxwriter.h>

namespace {

// Field index of the work-date list in a record split by DepartmentRecords with the attendance
// labels.
constexpr int kAttendanceWorkDates = 10; // "上班日期：" in an attendance record
constexpr lxw_row_t kFirstPersonRow = 3; // 0-based: title, day numbers, weekdays
const QString kFailure = QStringLiteral("考勤日历文件写出失败：请重试！");

// libxlsxwriter takes UTF-8 C strings; each caller passes constData() of this temporary within one
// call, so the bytes live long enough.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// One format per fill colour, made when first needed.
class Formats
{
public:
    explicit Formats(lxw_workbook *workbook)
        : m_workbook(workbook)
    {
    }

    lxw_format *cell(unsigned colour, bool bold = false)
    {
        // The colour fills the low 32 bits and bold sets bit 32, so plain and bold cells of the
        // same colour get separate cached formats.
        const quint64 key = quint64(colour) | (bold ? (quint64(1) << 32) : 0);
        if (lxw_format *f = m_cells.value(key))
            return f;
        // Formats belong to the workbook and are freed when it closes; the cache keeps only
        // pointers, so a Formats must not be used after workbook_close.
        lxw_format *f = workbook_add_format(m_workbook);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_border_color(f, 0xB0B0B0);
        // White gets no fill at all, so such cells keep the sheet's default background.
        if (colour != 0xFFFFFF)
            format_set_bg_color(f, colour);
        if (bold)
            format_set_bold(f);
        m_cells.insert(key, f);
        return f;
    }

    lxw_format *plain(bool left = false)
    {
        // A reference to the member pointer, so the format made here is stored for every later
        // call with the same alignment.
        lxw_format *&f = left ? m_left : m_plain;
        if (!f) {
            f = workbook_add_format(m_workbook);
            format_set_align(f, left ? LXW_ALIGN_LEFT : LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        return f;
    }

    lxw_format *title()
    {
        if (!m_title) {
            m_title = workbook_add_format(m_workbook);
            format_set_bold(m_title);
            format_set_font_size(m_title, 16);
            format_set_align(m_title, LXW_ALIGN_CENTER);
            format_set_align(m_title, LXW_ALIGN_VERTICAL_CENTER);
        }
        return m_title;
    }

private:
    lxw_workbook *m_workbook;
    QHash<quint64, lxw_format *> m_cells;
    lxw_format *m_plain = nullptr;
    lxw_format *m_left = nullptr;
    lxw_format *m_title = nullptr;
};

unsigned shadeOf(const QString &date, const CalendarWorkbook::Content &content)
{
    return AttendanceCalendar::dateShade(date, content.holidayList, content.weekendList);
}

void writeSheet(lxw_worksheet *ws, Formats &formats, const CalendarWorkbook::Content &content,
                const QString &department)
{
    const int dates = int(content.dates.size());
    const bool withMinutes = !content.minutes.isEmpty();
    const lxw_col_t lateColumn = lxw_col_t(dates + 1);
    // Day columns run from 1 to dates, so lateColumn is just past them. The title spans the two
    // lateness columns too, and at least column 4. Example: 30 dates with minutes gives late in
    // 31, early in 32 and a title merged over columns 0 to 32.
    const lxw_col_t lastColumn = lxw_col_t(qMax(dates + (withMinutes ? 2 : 0), 4));
    worksheet_set_column(ws, 0, 0, 12, nullptr);
    if (dates > 0)
        worksheet_set_column(ws, 1, lxw_col_t(dates), 6, nullptr);
    worksheet_set_row(ws, 0, 30, nullptr);

    const QString title = department + content.monthLabel + QStringLiteral("考勤日历");
    worksheet_merge_range(ws, 0, 0, 0, lastColumn, utf8(title).constData(), formats.title());
    worksheet_merge_range(ws, 1, 0, 2, 0, "姓  名", formats.cell(0xFFFFFF, true));
    for (int d = 0; d < dates; ++d) {
        const QString &date = content.dates.at(d);
        lxw_format *head = formats.cell(shadeOf(date, content), true);
        // For a date written as yyyy-MM-dd, mid(5) keeps MM-dd, e.g. "2026-11-05" shows as
        // "11-05".
        worksheet_write_string(ws, 1, lxw_col_t(d + 1), utf8(date.mid(5)).constData(), head);
        worksheet_write_string(ws, 2, lxw_col_t(d + 1),
                               utf8(AttendanceCalendar::weekdayName(date)).constData(), head);
    }

    if (withMinutes) {
        worksheet_set_column(ws, lateColumn, lateColumn + 1, 7, nullptr);
        worksheet_write_string(ws, 1, lateColumn, "迟到", formats.cell(0xFFFFFF, true));
        worksheet_write_string(ws, 2, lateColumn, "分钟", formats.cell(0xFFFFFF, true));
        worksheet_write_string(ws, 1, lateColumn + 1, "早退", formats.cell(0xFFFFFF, true));
        worksheet_write_string(ws, 2, lateColumn + 1, "分钟", formats.cell(0xFFFFFF, true));
    }

    lxw_row_t row = kFirstPersonRow;
    // p counts over all persons, not just this department's, because `minutes` is indexed in the
    // order of content.persons; value(p) gives a default entry when the list is shorter.
    for (int p = 0; p < content.persons.size(); ++p) {
        const PersonCalendar &person = content.persons.at(p);
        // Persons of other departments are skipped without advancing `row`, so each sheet's person
        // rows stay contiguous.
        if (person.department != department)
            continue;
        if (withMinutes) {
            const LatenessMinutes minutes = content.minutes.value(p);
            worksheet_write_number(ws, row, lateColumn, minutes.late, formats.cell(0xFFFFFF));
            worksheet_write_number(ws, row, lateColumn + 1, minutes.early, formats.cell(0xFFFFFF));
        }
        worksheet_write_string(ws, row, 0, utf8(person.name).constData(), formats.cell(0xFFFFFF));
        for (int d = 0; d < dates; ++d) {
            const QString &date = content.dates.at(d);
            const auto day = person.days.constFind(date);
            const lxw_col_t column = lxw_col_t(d + 1);
            // A day with no marks still gets the date's weekend or holiday shading, so the shaded
            // columns run unbroken down the sheet.
            if (day == person.days.cend() || day->isEmpty()) {
                worksheet_write_blank(ws, row, column, formats.cell(shadeOf(date, content)));
                continue;
            }
            worksheet_write_string(ws, row, column, utf8(AttendanceCalendar::marks(*day)).constData(),
                                   formats.cell(AttendanceCalendar::colour(*day)));
        }
        ++row;
    }

    // The legend under the persons, one mark a line.
    row += 1;
    // `row` was moved one past the last person, leaving an empty row before the legend heading.
    worksheet_write_string(ws, row++, 0, "图  例", formats.plain());
    for (const CalendarMark &mark : AttendanceCalendar::legend()) {
        worksheet_write_string(ws, row, 0, utf8(mark.mark).constData(), formats.cell(mark.colour));
        worksheet_write_string(ws, row, 1, utf8(mark.meaning).constData(), formats.plain(true));
        ++row;
    }
    // The two shade swatches are blank cells in the shading colour, after the mark lines.
    worksheet_write_blank(ws, row, 0, formats.cell(AttendanceCalendar::weekendShade()));
    worksheet_write_string(ws, row++, 1, "周末", formats.plain(true));
    worksheet_write_blank(ws, row, 0, formats.cell(AttendanceCalendar::holidayShade()));
    worksheet_write_string(ws, row++, 1, "节假日", formats.plain(true));

    // Rows 0 to 2 (title, day numbers, weekdays) and the name column stay in view while scrolling.
    worksheet_freeze_panes(ws, kFirstPersonRow, 1);
    worksheet_set_landscape(ws);
    // One page wide; a height of 0 leaves the number of pages tall unlimited.
    worksheet_fit_to_pages(ws, 1, 0);
    // The day-number and weekday rows print on every page; the title row 0 does not repeat.
    worksheet_repeat_rows(ws, 1, 2);
    worksheet_repeat_columns(ws, 0, 0);
}

} // namespace

namespace CalendarWorkbook {

QString fileName(const QString &monthLabel)
{
    return FileIo::plainNamePart(monthLabel) + QStringLiteral("考勤日历.xlsx");
}

QList<PersonCalendar> calendarOfRun(const SummaryTable &summary, const RemarkTexts &remarks,
                                    const RecordFiles &records)
{
    // The attendance records of a department follow its summary rows in order.
    QMap<QString, QList<QStringList>> attendance;
    QMap<QString, int> seen;
    QStringList workDates;
    // Each department's attendance file is read and split only once, when its first summary row is
    // met.
    for (int row = SummaryTable::FirstPersonRow; row <= summary.lastPersonRow(); ++row) {
        const QString department = summary.text(row, 2);
        if (!attendance.contains(department))
            attendance.insert(
                department, DepartmentRecords::split(Gbk::readFile(records.attendanceFilePath(department)),
                                                     DepartmentRecords::attendanceLabels()));
        // k is how many earlier rows belonged to this department, pairing the k-th summary row
        // with the k-th record; a missing record or field yields empty work dates.
        const int k = seen[department]++;
        const QList<QStringList> &list = attendance[department];
        workDates.append(k < list.size() ? list.at(k).value(kAttendanceWorkDates) : QString());
    }
    return AttendanceCalendar::ofTable(
        summary,
        [&remarks](int p) {
            QStringList lists;
            for (int c = 1; c <= kRemarkCategoryCount; ++c)
                lists.append(remarks.entry(RemarkCategory(c), p).detail);
            return lists;
        },
        [&workDates](int p) { return workDates.value(p - 1); });
}

CalendarPeriod periodOf(const AttendanceSettings &settings)
{
    // The four settings give the start month and day and the end month and day, in that order.
    return {settings.value(QStringLiteral("签月1")), settings.value(QStringLiteral("签日1")),
            settings.value(QStringLiteral("签月2")), settings.value(QStringLiteral("签日2"))};
}

CalendarPeriod periodOf(const AttendanceSettings &settings, const RecordFiles &records)
{
    CalendarPeriod period = periodOf(settings);
    // The first and last dates the run fixed replace those the settings alone give.
    period.firstDate = records.periodFirst();
    period.lastDate = records.periodLast();
    return period;
}

bool write(const QString &path, const Content &content, const QStringList &departments,
           UserFeedback &feedback)
{
    // Writing to a side file and renaming it only after a successful close keeps a half-written
    // workbook from ever standing at `path`.
    const QString partPath = NarrowPath::sideFile(path);
    const QByteArray name = NarrowPath::encode(partPath);
    lxw_workbook_options options = {};
    // An empty encoded name means the side file's path cannot be handed to libxlsxwriter, which is
    // treated like a failed open.
    lxw_workbook *workbook = name.isEmpty() ? nullptr : workbook_new_opt(name.constData(), &options);
    if (!workbook) {
        feedback.showMessage(QStringLiteral("错误"), kFailure, MessageIcon::Error);
        return false;
    }
    Formats formats(workbook);
    QStringList taken;
    bool added = true;
    for (const QString &department : departments) {
        // The pay workbook's sheet names, so both workbooks line up.
        const QString sheet = PayWorkbookWriter::sheetName(department, taken);
        lxw_worksheet *ws = workbook_add_worksheet(workbook, utf8(sheet).constData());
        // The loop stops at the first sheet that cannot be added, but the workbook is still closed
        // below so its memory is released.
        if (!ws) {
            added = false;
            break;
        }
        taken.append(sheet);
        writeSheet(ws, formats, content, department);
    }
    // workbook_close runs in every case, since it both writes and frees the workbook; a sheet that
    // failed makes the whole write fail.
    const bool written = workbook_close(workbook) == LXW_NO_ERROR && added;
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing; on success the
    // side file replaces any file already at `path`.
    if (written)
        std::filesystem::rename(std::filesystem::path(partPath.toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), error);
    if (!written || error) {
        // On any failure the side file is removed, so no partial file stays beside the target.
        QFile::remove(partPath);
        feedback.showMessage(QStringLiteral("错误"), kFailure, MessageIcon::Error);
        return false;
    }
    return true;
}

} // namespace CalendarWorkbook
