/*
 * Supplies the label lists of the statistics and attendance record kinds and splits a record
 * file's text into person records. split() finds each record by its first label, then looks for
 * the other labels in order and returns one value per label. A record's values therefore line up
 * with its label list and with the index constants in the header.
 */
#include "department_records.h"

namespace DepartmentRecords {

const QStringList &statisticsLabels()
{
    // Built once and returned by reference. The 14 labels follow the order of StatisticsValue, so
    // a record's value at DayShiftHours is the text after 白班时长.
    static const QStringList labels = {
        QStringLiteral("姓名："),   QStringLiteral("早班："),   QStringLiteral("中班："),
        QStringLiteral("晚班："),   QStringLiteral("节日："),   QStringLiteral("深夜班1："),
        QStringLiteral("深夜班2："), QStringLiteral("周末："),   QStringLiteral("迟到："),
        QStringLiteral("早退："),   QStringLiteral("未签到："), QStringLiteral("旷工："),
        QStringLiteral("白班时长："), QStringLiteral("加班时长："),
    };
    return labels;
}

const QStringList &attendanceLabels()
{
    // Index 8 is 天数, the index that AttendanceDayShiftDays names.
    static const QStringList labels = {
        QStringLiteral("姓名："),   QStringLiteral("早班："), QStringLiteral("中班："), QStringLiteral("晚班："),
        QStringLiteral("节日："),   QStringLiteral("深夜班1："), QStringLiteral("深夜班2："),
        QStringLiteral("周末："),   QStringLiteral("天数："), QStringLiteral("备注："),
        QStringLiteral("上班日期："),
    };
    return labels;
}

QList<QStringList> split(const QString &text, const QStringList &labels)
{
    static const QString recordEnd = QStringLiteral("&\r\n");
    QList<QStringList> records;
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = text.indexOf(labels.constFirst(), pos);
        if (start < 0)
            break;
        qsizetype end = text.indexOf(recordEnd, start);
        // Taken before `end` is replaced. With no terminator, the next search starts at the text's
        // end and the loop stops.
        const qsizetype next = end < 0 ? text.size() : end + recordEnd.size();
        if (end < 0)
            end = text.size();
        const QString record = text.mid(start, end - start);

        // Each label is looked for after the one before it; a value runs to
        // the next label found (or the record's end).
        QList<qsizetype> found;
        qsizetype cursor = 0;
        for (const QString &label : labels) {
            const qsizetype at = record.indexOf(label, cursor);
            found.append(at);
            if (at >= 0)
                cursor = at + label.size();
        }
        QStringList values;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            if (found.at(i) < 0) {
                values.append(QString());
                continue;
            }
            const qsizetype valueStart = found.at(i) + labels.at(i).size();
            qsizetype valueEnd = record.size();
            // For example, when 中班 is missing from a record, 早班's value runs on to where 晚班 was
            // found.
            for (qsizetype j = i + 1; j < labels.size(); ++j) {
                if (found.at(j) >= 0) {
                    valueEnd = found.at(j);
                    break;
                }
            }
            values.append(record.mid(valueStart, valueEnd - valueStart));
        }
        records.append(values);
        pos = next;
    }
    return records;
}

} // namespace DepartmentRecords
