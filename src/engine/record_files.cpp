/*
 * Turns per-person tallies into record text and writes the run's record files. RecordFormat
 * renders one PersonTally as a statistics record, an attendance record and a summary row, and each
 * adds overnight-department shifts to the overnight count. RecordFiles builds every path from
 * m_folder, so prepareFolder must run before any path is used. registerDepartment keeps bm.dll as
 * a chain of '*'-separated numbered items. flushDepartment appends records to whatever the
 * department's files already hold and fills summary rows in passing.
 */
#include "record_files.h"

#include "calendar.h"
#include "file_attributes.h"
#include "gbk_text.h"
#include "summary_table.h"
#include "user_feedback.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace RecordFormat {

QString halfDays(float value)
{
    // 'g' with 7 significant digits drops trailing zeros, so 2.0f prints "2" and 12.5f prints
    // "12.5".
    return QString::number(double(value), 'g', 7);
}

QString hours(qint64 seconds)
{
    const double h = double(seconds) / 3600.0;
    // Rounds the absolute value to tenths, half up, so negatives round away from zero like
    // positives; the 1e-12 lifts quotients that land just below a half in binary. Example: 26100 s
    // is 7.25 h, 72.5 + 0.5 floors to 73, giving 7.3.
    const double magnitude = std::floor((std::fabs(h) + 1e-12) * 10.0 + 0.5) / 10.0;
    const double rounded = h < 0 ? -magnitude : magnitude;
    // A negative value that rounds to zero would be -0.0; comparing equal to zero swaps it for 0.0
    // so it prints without a minus.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 15);
}

QString duration(qint64 seconds)
{
    // A negative total (rows of a day out of time order) carries one sign in
    // front, not one on every part.
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    // rest holds the seconds past whole hours: 3725 s gives 1 hour and rest 125, so 2 minutes and
    // 5 seconds, printed 1:02:05.
    const qint64 rest = magnitude % 3600;
    return QStringLiteral("%1%2:%3:%4")
        .arg(seconds < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 3600)
        .arg(rest / 60, 2, 10, QLatin1Char('0'))
        .arg(rest % 60, 2, 10, QLatin1Char('0'));
}

QString statisticsRecord(const PersonTally &t)
{
    // Fixed layout of label then value with no separators, each record closed by "&\r\n";
    // durations appear here as decimal hours.
    return QStringLiteral("姓名：") + t.name + QStringLiteral("早班：") + QString::number(t.earlyShifts)
           + QStringLiteral("中班：") + QString::number(t.middleShifts) + QStringLiteral("晚班：")
           + QString::number(t.eveningShifts) + QStringLiteral("节日：") + halfDays(t.holidayWork)
           + QStringLiteral("深夜班1：") + QString::number(t.lateNightShifts) + QStringLiteral("深夜班2：")
           + QString::number(t.overnightShifts + t.overnightDepartmentShifts) + QStringLiteral("周末：")
           + halfDays(t.weekendWork) + QStringLiteral("迟到：") + QString::number(t.lateCount)
           + QStringLiteral("早退：") + QString::number(t.earlyLeaveCount) + QStringLiteral("未签到：")
           + QString::number(t.missingCheckIns) + QStringLiteral("旷工：") + QString::number(t.absenceHalfDays)
           + QStringLiteral("白班时长：") + hours(t.dayShiftSeconds) + QStringLiteral("加班时长：")
           + hours(t.overtimeSeconds) + QStringLiteral("&\r\n");
}

QString attendanceRecord(const PersonTally &t)
{
    // Takes the attendance set of counters, but the overnight-department shifts are the same field
    // the statistics record adds; the free-text remark list and work dates come last, just before
    // "&\r\n".
    return QStringLiteral("姓名：") + t.name + QStringLiteral("早班：") + QString::number(t.attendanceEarlyShifts)
           + QStringLiteral("中班：") + QString::number(t.attendanceMiddleShifts) + QStringLiteral("晚班：")
           + QString::number(t.attendanceEveningShifts) + QStringLiteral("节日：")
           + halfDays(t.attendanceHolidayWork) + QStringLiteral("深夜班1：")
           + QString::number(t.attendanceLateNightShifts) + QStringLiteral("深夜班2：")
           + QString::number(t.attendanceOvernightShifts + t.overnightDepartmentShifts) + QStringLiteral("周末：")
           + halfDays(t.attendanceWeekendWork) + QStringLiteral("天数：") + halfDays(t.dayShiftDays)
           + QStringLiteral("备注：") + t.remarkList + QStringLiteral("上班日期：") + t.workDates
           + QStringLiteral("&\r\n");
}

QStringList summaryRow(const PersonTally &t, const QString &department)
{
    // Unlike the statistics record, durations here use duration's H:MM:SS form, and the day count
    // is dayShiftDays in half days.
    return {
        t.name,
        department,
        QString::number(t.earlyShifts),
        QString::number(t.middleShifts),
        QString::number(t.eveningShifts),
        halfDays(t.holidayWork),
        QString::number(t.lateNightShifts),
        QString::number(t.overnightShifts + t.overnightDepartmentShifts),
        halfDays(t.weekendWork),
        QString::number(t.lateCount),
        QString::number(t.earlyLeaveCount),
        QString::number(t.missingCheckIns),
        QString::number(t.absenceHalfDays),
        halfDays(t.dayShiftDays),
        duration(t.dayShiftSeconds),
        duration(t.overtimeSeconds),
        t.rowRemarks,
    };
}

} // namespace RecordFormat

namespace {

const QString kAttendanceSuffix = QStringLiteral("出勤统计");

bool isReservedDeviceName(const QString &stem)
{
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    // Only the part before the first dot is compared, so "con.txt" and "Com3.log" count as
    // reserved too.
    const QString upper = stem.section(QLatin1Char('.'), 0, 0).toUpper();
    if (devices.contains(upper))
        return true;
    // COM or LPT followed by exactly one digit from 1 to 9; "COM0" and "COM10" are not matched.
    return upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT")))
           && upper.at(3) >= QLatin1Char('1') && upper.at(3) <= QLatin1Char('9');
}

bool isSafeStem(const QString &name)
{
    // File names are limited to 255 bytes on common file systems; the
    // attendance file adds its suffix to the stem.
    if (name.isEmpty() || name.toUtf8().size() > 150 || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.'))
        || name.endsWith(QLatin1Char(' ')) || name.startsWith(QLatin1Char(' ')))
        return false;
    // Control characters, DEL and the characters Windows forbids in file names reject the name, as
    // does "~", the marker of escaped stems.
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("<>:\"/\\|?*~").contains(c))
            return false;
    }
    // "bm" would be the department list; a name ending in the attendance
    // suffix would share its file with the attendance file of a shorter name.
    if (name.compare(QLatin1String("bm"), Qt::CaseInsensitive) == 0 || name.endsWith(kAttendanceSuffix))
        return false;
    // Checked last; a stem such as "NUL" or "lpt1.x" takes the escaped form.
    return !isReservedDeviceName(name);
}

} // namespace

RecordFiles::RecordFiles(const QString &dataFolder)
    : m_dataFolder(dataFolder)
{
}

QString RecordFiles::departmentFileStem(const QString &department)
{
    if (isSafeStem(department))
        return department;
    // The escaped form always holds "~", which no safe stem does, and the hash
    // of the whole name keeps escaped names apart.
    QString kept;
    for (QChar c : department) {
        // Stops once the kept part reaches 90 UTF-8 bytes; the test runs before each character, so
        // the last one added may take it a few bytes past 90.
        if (kept.toUtf8().size() >= 90)
            break;
        // Dots are replaced here as well, so the escaped stem holds no dot at all.
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("<>:\"/\\|?*~.").contains(c);
        kept += bad ? QLatin1Char('_') : c;
    }
    // The first 16 hex digits of the SHA-256 of the whole UTF-8 name, not of the kept part, so
    // names that share their first 90 bytes still get different stems.
    const QByteArray hash = QCryptographicHash::hash(department.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // trimmed drops spaces at either end of the kept part; "a/b" becomes "a_b~" followed by the 16
    // hex digits.
    return kept.trimmed() + QLatin1Char('~') + QString::fromLatin1(hash);
}

void RecordFiles::prepareFolder(const QString &rowDate, UserFeedback &feedback)
{
    // m_folder is set once per object, so only the first call picks the month and empties a
    // leftover folder; later calls only check existence.
    if (m_folder.isEmpty()) {
        // Every file of the run goes into the folder of the first row's month,
        // which is where the export looks for them.
        m_monthLabel = Calendar::monthLabel(rowDate);
        // The folder name also goes through departmentFileStem, so a month label that is not a
        // safe file name gets an escaped folder name.
        m_folder = QDir(m_dataFolder).filePath(departmentFileStem(m_monthLabel + QStringLiteral("考勤统计")));
        QDir dir(m_folder);
        // When removal fails only a message is shown, and the run goes on in the folder with
        // whatever is left in it.
        if (dir.exists() && !dir.removeRecursively())
            feedback.showMessage(QStringLiteral("错误"), QStringLiteral("目录初始化失败：请关闭软件后重试！"),
                                 MessageIcon::Error);
    }
    if (!QFileInfo::exists(m_folder)) {
        QDir().mkpath(m_folder);
        FileAttributes::setHidden(m_folder);
    }
}

QString RecordFiles::departmentListPath() const
{
    return QDir(m_folder).filePath(departmentListFileName());
}

QString RecordFiles::statisticsFilePath(const QString &department) const
{
    return QDir(m_folder).filePath(departmentFileStem(department) + QStringLiteral(".dll"));
}

QString RecordFiles::attendanceFilePath(const QString &department) const
{
    return QDir(m_folder).filePath(departmentFileStem(department) + kAttendanceSuffix + QStringLiteral(".dll"));
}

bool RecordFiles::registerDepartment(const QString &department, UserFeedback &feedback)
{
    // Runs before this object's first registration: the existing list is read once, and each item
    // keeps the text after its first dot, so "3.A.B" is listed as department "A.B".
    if (m_departmentCount == 0 && m_listedDepartments.isEmpty()) {
        // A list left behind by a folder that could not be emptied stays in front.
        m_departmentList = Gbk::readFile(departmentListPath());
        const QStringList items = m_departmentList.split(QLatin1Char('*'), Qt::SkipEmptyParts);
        for (const QString &item : items)
            m_listedDepartments.insert(item.section(QLatin1Char('.'), 1));
    }
    // Listed means an item equals the name: a name found inside another
    // (销售 inside 销售一部) is still a department of its own.
    if (m_listedDepartments.contains(department))
        return true;
    // Each new item is "*", the next count, ".", then the name, after everything so far: the first
    // two departments give "*1.销售*2.研发".
    const QString text =
        m_departmentList + QLatin1Char('*') + QString::number(m_departmentCount + 1) + QLatin1Char('.') + department;
    // The count, text and set change only after a successful write, so a failed department can be
    // registered again under the same number.
    if (!Gbk::writeFile(departmentListPath(), text)) {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("部门输出失败：请关闭软件后重试！"),
                             MessageIcon::Error);
        return false;
    }
    ++m_departmentCount;
    m_departmentList = text;
    m_listedDepartments.insert(department);
    return true;
}

bool RecordFiles::flushDepartment(const QString &department, const PersonTallies &tallies, SummaryTable &summary,
                                  int &summaryRow, UserFeedback &feedback, bool continueOnFailure)
{
    const QString statisticsPath = statisticsFilePath(department);
    const QString attendancePath = attendanceFilePath(department);
    // A department whose rows came in several blocks keeps its earlier records in front.
    QString statistics = Gbk::readFile(statisticsPath);
    QString attendance = Gbk::readFile(attendancePath);
    for (const PersonTally &tally : tallies) {
        statistics += RecordFormat::statisticsRecord(tally);
        attendance += RecordFormat::attendanceRecord(tally);
        // Advanced before use, so the first person goes to the row after the one passed in;
        // columns start at 1, and summaryRow ends on the last row filled.
        ++summaryRow;
        const QStringList row = RecordFormat::summaryRow(tally, department);
        for (int c = 0; c < row.size(); ++c)
            summary.setText(summaryRow, c + 1, row.at(c));
    }
    // With no tallies this marks the passed-in row itself as the last person row.
    summary.setLastPersonRow(summaryRow);

    bool ok = true;
    // Both files are written only after every summary row has been set.
    if (!Gbk::writeFile(statisticsPath, statistics)) {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("签到输出失败：请关闭软件后重试！"),
                             MessageIcon::Error);
        // Without continueOnFailure a failed statistics write returns at once, leaving the
        // attendance file as it was.
        if (!continueOnFailure)
            return false;
        ok = false;
    }
    if (!Gbk::writeFile(attendancePath, attendance)) {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("出勤输出失败：请关闭软件后重试！"),
                             MessageIcon::Error);
        // The attendance write is the last step, so its failure only changes the result.
        ok = false;
    }
    return ok;
}
