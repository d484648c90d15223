/*
 * Turns a finished run into an export folder that holds a pay workbook, a calendar workbook and a
 * statistics file for the departments a chooser picks. ExportRules holds the pieces run()
 * combines: the period of a month label, the working days of a period, the department list split
 * by ordinals, and the folder and file names. run() checks the settings and asks for departments
 * before touching the disk. It then recreates the folder and writes one pay sheet per department
 * from the run's record files through sheetOf(), with per-person working days from
 * employedWorkingDays(). Only a failing pay workbook makes the export fail; the calendar and
 * statistics files follow it, and the written paths stay in members for the getters.
 */
#include "export_run.h"

#include "attendance_calendar.h"
#include "attendance_settings.h"
#include "calendar.h"
#include "calendar_workbook.h"
#include "department_records.h"
#include "file_io.h"
#include "gbk_text.h"
#include "pay_workbook.h"
#include "record_files.h"
#include "remark_texts.h"
#include "statistics_file.h"
#include "statistics_period.h"
#include "statistics_run.h"
#include "summary_table.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ExportRules {

PeriodDates periodOfMonth(const AttendanceSettings &settings, const QString &monthLabel)
{
    // The first day of that month inside the period: the period's start when
    // it starts in that month.
    const int month = Calendar::textToInt(QStringView(monthLabel).mid(5, 2));
    // Characters 0–3 are the year and 5–6 the month: "2026年12月" gives year 2026 and month 12. When
    // that month equals 签月1, the day is 签日1, so 签月1 = 12 and 签日1 = 16 give 2026-12-16. Any other
    // month gives its 1st; either date is handed to periodDatesAround.
    const int day = month == settings.value(QStringLiteral("签月1")) ? settings.value(QStringLiteral("签日1")) : 1;
    const QString date = monthLabel.left(4) + QStringLiteral("-%1-%2")
                                                   .arg(month, 2, 10, QLatin1Char('0'))
                                                   .arg(day, 2, 10, QLatin1Char('0'));
    return periodDatesAround(settings, date);
}

int workingDays(const AttendanceSettings &settings, const PeriodDates &period)
{
    const QString holidays = settings.text(QStringLiteral("节假日编辑框"));
    const QString weekends = settings.text(QStringLiteral("周末编辑框"));
    const int february = settings.value(QStringLiteral("二月天数框"));
    int days = 0;
    // Every step moves forward, so the walk ends; the bound only keeps a
    // nonsensical period from taking long.
    int steps = 0;
    // Dates are walked as date numbers through Calendar::nextDate, which is given the February
    // length from the settings. Each date is tested in its text form against the holiday and
    // weekend lists.
    for (int d = period.first; d <= period.last && steps < 100000; d = Calendar::nextDate(d, february), ++steps) {
        if (Calendar::isWorkday(Calendar::dateText(d), holidays, weekends))
            ++days;
    }
    return days;
}

int workingDays(const AttendanceSettings &settings, const QString &monthLabel)
{
    return workingDays(settings, periodOfMonth(settings, monthLabel));
}

QStringList splitDepartmentList(const QString &list)
{
    QStringList departments;
    // Markers are "*1.", "*2." and so on, and the text between one and the next is taken whole,
    // untrimmed. "*1.销售部*2.其他部门" gives 销售部 and 其他部门. A text without "*1." gives no departments,
    // and a missing "*(i+1)." ends the list, with department i running to the end.
    const auto marker = [](int i) { return QLatin1Char('*') + QString::number(i) + QLatin1Char('.'); };
    qsizetype at = list.indexOf(marker(1));
    for (int i = 1; at >= 0; ++i) {
        const qsizetype start = at + marker(i).size();
        const qsizetype next = list.indexOf(marker(i + 1), start);
        departments.append(list.mid(start, next < 0 ? -1 : next - start));
        at = next;
    }
    return departments;
}

QString exportFolder(const QString &destination, const QString &monthLabel)
{
    // The month label comes from the sheet's dates; the same mapping as the
    // run's own folder keeps it a single plain folder name.
    return QDir(destination).filePath(RecordFiles::departmentFileStem(monthLabel + QStringLiteral("考勤统计")));
}

QString statisticsFileName(const QString &monthLabel)
{
    return FileIo::plainNamePart(monthLabel) + QStringLiteral("考勤统计汇总表.vrdq");
}

StatisticsDetails detailsOf(const RemarkTexts &remarks)
{
    StatisticsDetails details;
    // Persons and columns are both counted from 1, and column c is read as RemarkCategory(c).
    for (int p = 1; p <= remarks.personCount(); ++p) {
        for (int c = 1; c <= StatisticsDetails::Columns; ++c) {
            const RemarkEntry &entry = remarks.entry(RemarkCategory(c), p);
            details.setCell(p, c, {entry.visible, entry.detail});
        }
    }
    return details;
}

} // namespace ExportRules

namespace {

bool isInside(const QString &path, const QString &folder)
{
    // Canonical paths are empty for paths that don't exist, so a missing path is never inside
    // anything. The added '/' keeps a folder "…/b2" from counting as inside "…/b".
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString f = QFileInfo(folder).canonicalFilePath();
    return !p.isEmpty() && !f.isEmpty() && (p == f || p.startsWith(f + QLatin1Char('/')));
}

// Removes what stands at `path` (a link is removed, never followed) and
// creates an empty folder there.
bool recreateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        if (!QFile::remove(path))
            return false;
    } else if (info.exists() && !QDir(path).removeRecursively()) {
        return false;
    }
    // mkpath also creates the parents of the export folder when the destination does not exist
    // yet.
    return QDir().mkpath(path);
}

// The working days of each person who joined or left in the period (the
// dates a run with a roster notes in 签到备注), by department and name.
QHash<QString, int> employedWorkingDays(const AttendanceSettings &settings, const SummaryTable &summary,
                                        const PeriodDates &period)
{
    QHash<QString, int> days;
    for (int row = SummaryTable::FirstPersonRow; row <= summary.lastPersonRow(); ++row) {
        QString from;
        QString until;
        AttendanceCalendar::employmentOf(summary.text(row, 17), from, until);
        // Persons with neither date are left out, so their sheet row falls back to the working
        // days of the whole period.
        if (from.isEmpty() && until.isEmpty())
            continue;
        // The window is the period clamped by the dates. A period 2026-12-16 to 2027-01-15 and a
        // person who joined 2027-01-05 give 2027-01-05 to 2027-01-15.
        PeriodDates employed = period;
        if (!from.isEmpty())
            employed.first = qMax(employed.first, Calendar::dateNumber(from));
        if (!until.isEmpty())
            employed.last = qMin(employed.last, Calendar::dateNumber(until));
        // The key, department then name joined by '\n', is the one sheetOf() looks up. A window
        // that ends before it starts counts 0 days.
        days.insert(summary.text(row, 2) + QLatin1Char('\n') + summary.text(row, 1),
                    employed.first <= employed.last ? ExportRules::workingDays(settings, employed) : 0);
    }
    return days;
}

PayWorkbookSheet sheetOf(const AttendanceSettings &settings, const RecordFiles &records,
                         const QString &department, const ApprovalOutcome &approvals,
                         const QHash<QString, int> &employedDays)
{
    PayWorkbookSheet sheet;
    sheet.department = department;
    sheet.withLeave = !approvals.isEmpty();
    // A substring test: the department counts as overnight when its name appears anywhere in the
    // 通宵班 setting text.
    sheet.overnightDepartment = settings.text(QStringLiteral("通宵班编辑框")).contains(department);
    const QList<QStringList> statistics = DepartmentRecords::split(
        Gbk::readFile(records.statisticsFilePath(department)), DepartmentRecords::statisticsLabels());
    // Statistics and attendance records are paired by position k. When the attendance file holds
    // fewer records, the extra persons get an empty value.
    const QList<QStringList> attendance = DepartmentRecords::split(
        Gbk::readFile(records.attendanceFilePath(department)), DepartmentRecords::attendanceLabels());
    for (qsizetype k = 0; k < statistics.size(); ++k) {
        using namespace DepartmentRecords;
        const QStringList &s = statistics.at(k);
        PayWorkbookPerson person;
        person.name = s.at(Name);
        // Values 1 to 11, 早班 through 旷工, become the counts that putPerson and addSheet write to
        // columns B to L.
        person.counts = s.mid(EarlyShifts, 11);
        // Count index 4 is column F, which an overnight department's sheet heads "白 班". It takes
        // the attendance record's 天数 instead of the 深夜班1 count.
        if (sheet.overnightDepartment)
            person.counts[LateNight - 1] = k < attendance.size() ? attendance.at(k).at(AttendanceDayShiftDays) : QString();
        person.dayShiftHours = s.at(DayShiftHours);
        person.overtimeHours = s.at(OvertimeHours);
        if (const auto days = employedDays.constFind(department + QLatin1Char('\n') + person.name);
            days != employedDays.constEnd())
            person.workingDays = *days;
        if (sheet.withLeave) {
            // A person with no approvals gets zero leave. Half-days are halved, so 3 half-days
            // become 1.5 days.
            const PersonApprovals *settled = approvals.person(department, person.name);
            for (int k = 0; k < ApprovalKinds::LeaveKindCount; ++k)
                person.leaveDays.append(settled ? settled->leaveHalfDays[k] / 2.0 : 0.0);
        }
        sheet.persons.append(person);
    }
    return sheet;
}

} // namespace

ExportRun::ExportRun(const AttendanceSettings &settings, const RecordFiles &records, const SummaryTable &summary,
                     const RemarkTexts &remarks, UserFeedback &feedback)
    : m_settings(settings)
    , m_records(records)
    , m_summary(summary)
    , m_remarks(remarks)
    , m_feedback(feedback)
{
}

bool ExportRun::run(const QString &destination, const DepartmentChooser &choose)
{
    if (destination.isEmpty())
        return false;
    // The pay and the working days are computed from the settings as they
    // stand now, which may have changed since the run.
    if (!m_settings.checkBeforeRun(m_feedback))
        return false;
    const QString monthLabel = m_records.monthLabel();
    const QStringList departments =
        ExportRules::splitDepartmentList(Gbk::readFile(m_records.departmentListPath()));

    // The departments are chosen before anything on disk changes, so a
    // cancelled choice leaves an earlier export where it was.
    const QStringList selected = choose ? choose(departments) : QStringList();
    // A chooser that is empty counts as choosing nothing and gets the same message.
    if (selected.isEmpty()) {
        m_feedback.showMessage(QStringLiteral("未保存"), QStringLiteral("您未选择导出保存任何一个部门。"),
                               MessageIcon::Information);
        return false;
    }

    // Once recreateFolder succeeds, whatever an earlier export of the same month left in the
    // folder is gone.
    m_exportFolder = ExportRules::exportFolder(destination, monthLabel);
    // Replacing a folder that holds the run's own record files would destroy
    // what the export is about to read.
    if (isInside(m_records.folder(), m_exportFolder) || !recreateFolder(m_exportFolder)) {
        m_feedback.showMessage(QStringLiteral("失败"), QStringLiteral("创建导出文件夹失败：请重试！"),
                               MessageIcon::Error);
        return false;
    }

    // The period the run counted; a run from before periods had years has none.
    const PeriodDates period = m_records.periodFirst() > 0
                                   ? PeriodDates{m_records.periodFirst(), m_records.periodLast()}
                                   : ExportRules::periodOfMonth(m_settings, monthLabel);
    // This count serves every person without an entry in employedDays. Those with an entry get the
    // working days of their own employment window instead.
    const int workingDays = ExportRules::workingDays(m_settings, period);
    const QHash<QString, int> employedDays = employedWorkingDays(m_settings, m_summary, period);
    // The maximum is one step per chosen department plus one for the calendar and statistics
    // files. Three departments give 4, and after the first sheet the caption reads
    // 共4条数据：已处理1条，剩余3条.
    const qint64 maximum = selected.size() + 1;
    m_feedback.setProgress(0, maximum);

    m_workbookPath = QDir(m_exportFolder).filePath(PayWorkbookWriter::fileName(monthLabel));
    PayWorkbookWriter writer(m_settings, monthLabel, workingDays);
    // The writer has already shown its own message, so this returns without one.
    if (!writer.open(m_workbookPath, m_feedback))
        return false;
    qint64 position = 0;
    for (const QString &department : selected) {
        // A sheet failure returns at once. The writer's destructor then closes and deletes its
        // side file, so no half-written workbook appears under the final name.
        if (!writer.addSheet(sheetOf(m_settings, m_records, department, m_approvals, employedDays),
                             m_feedback))
            return false;
        ++position;
        m_feedback.setProgress(position, maximum);
        m_feedback.setCaption(StatisticsRun::baseCaption() + QStringLiteral(" --- [共") + QString::number(maximum)
                              + QStringLiteral("条数据：已处理") + QString::number(position)
                              + QStringLiteral("条，剩余") + QString::number(maximum - position)
                              + QStringLiteral("条]"));
    }
    // close() moves the side file to m_workbookPath; only after it succeeds is the workbook in
    // place.
    if (!writer.close(m_feedback))
        return false;

    // The calendar beside it; like the statistics file, a failure is reported
    // and the export goes on.
    CalendarWorkbook::Content calendar;
    calendar.monthLabel = monthLabel;
    calendar.persons = CalendarWorkbook::calendarOfRun(m_summary, m_remarks, m_records);
    calendar.dates =
        AttendanceCalendar::columnDates(calendar.persons, CalendarWorkbook::periodOf(m_settings, m_records));
    AttendanceCalendar::markEmployment(calendar.persons, calendar.dates);
    calendar.holidayList = m_settings.text(QStringLiteral("节假日编辑框"));
    calendar.weekendList = m_settings.text(QStringLiteral("周末编辑框"));
    calendar.minutes =
        MonthExceptions::minutesOf(calendar.persons, ExceptionRules::fromSettings(m_settings, m_namedPersons));
    m_calendarPath = QDir(m_exportFolder).filePath(CalendarWorkbook::fileName(monthLabel));
    // Clearing the path is how calendarWorkbookPath() tells callers the calendar was not written.
    if (!CalendarWorkbook::write(m_calendarPath, calendar, selected, m_feedback))
        m_calendarPath.clear();

    m_statisticsPath = QDir(m_exportFolder).filePath(ExportRules::statisticsFileName(monthLabel));
    // Its result is not checked, so the return value of run() rests on the pay workbook alone.
    StatisticsFile::write(m_statisticsPath, m_summary, ExportRules::detailsOf(m_remarks), m_feedback, m_approvals,
                          AttendanceCalendar::bareWorkDates(calendar.persons));

    m_feedback.setProgress(maximum, maximum);
    m_feedback.setCaption(StatisticsRun::baseCaption());
    m_feedback.showMessage(QStringLiteral("成功"),
                           QStringLiteral("导出考勤表成功！\n保存在：%1").arg(QDir::toNativeSeparators(m_exportFolder)),
                           MessageIcon::Information);
    // The bar is filled while the success message is shown and set back to zero after it.
    m_feedback.setProgress(0, maximum);
    return true;
}
