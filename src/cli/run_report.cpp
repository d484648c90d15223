#include "run_report.h"

#include "attendance_calendar.h"
#include "calendar_workbook.h"
#include "file_io.h"
#include "gbk_text.h"
#include "statistics_file.h"
#include "statistics_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QList<QStringList> summaryRows(const SummaryTable &summary, bool withHeader)
{
    QList<QStringList> rows;
    if (withHeader)
        rows.append(SummaryTable::headers());
    for (int r = SummaryTable::FirstPersonRow; r <= summary.lastPersonRow(); ++r)
        rows.append(summary.personRow(r));
    return rows;
}

QString singleLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Departments of the run in list order, from the department list file.
QStringList departments(const StatisticsRun &run)
{
    const QString list = FileIo::readText(run.records().departmentListPath());
    QStringList names;
    for (const QString &item : list.split(QLatin1Char('*'), Qt::SkipEmptyParts))
        names.append(item.section(QLatin1Char('.'), 1));
    return names;
}

// Per person its name, department and the kinds of each known date, with
// their times (and, for missing check-ins, which one).
QJsonArray calendarJson(const QList<PersonCalendar> &persons)
{
    QJsonArray out;
    for (const PersonCalendar &person : persons) {
        QJsonObject days;
        for (auto it = person.days.cbegin(); it != person.days.cend(); ++it) {
            QJsonArray kinds;
            for (const CalendarEntry &entry : it->entries) {
                QJsonObject kind{{QStringLiteral("kind"), AttendanceCalendar::kindKey(entry.kind)}};
                if (!entry.time.isEmpty())
                    kind.insert(QStringLiteral("time"), entry.time);
                if (!entry.which.isEmpty())
                    kind.insert(QStringLiteral("which"), entry.which);
                kinds.append(kind);
            }
            days.insert(it.key(), kinds);
        }
        out.append(QJsonObject{{QStringLiteral("name"), person.name},
                               {QStringLiteral("department"), person.department},
                               {QStringLiteral("days"), days}});
    }
    return out;
}

} // namespace

namespace RunReport {

QString table(const StatisticsRun &run)
{
    return table(run.summary());
}

QString tsv(const StatisticsRun &run)
{
    return tsv(run.summary());
}

QString table(const SummaryTable &summary)
{
    const QList<QStringList> rows = summaryRows(summary, true);
    // Terminal columns: Chinese characters take two, like their GBK bytes.
    QList<int> widths(SummaryTable::SummaryColumns, 0);
    for (const QStringList &row : rows) {
        for (int c = 0; c < row.size() - 1; ++c)
            widths[c] = qMax(widths[c], Gbk::byteLength(singleLine(row.at(c))));
    }
    QString out;
    for (const QStringList &row : rows) {
        QString line;
        for (int c = 0; c < row.size(); ++c) {
            const QString cell = singleLine(row.at(c));
            line += cell;
            if (c < row.size() - 1)
                line += QString(widths[c] - Gbk::byteLength(cell) + 2, QLatin1Char(' '));
        }
        out += line.trimmed() + QLatin1Char('\n');
    }
    return out;
}

QString tsv(const SummaryTable &summary)
{
    QString out;
    for (QStringList row : summaryRows(summary, true)) {
        for (QString &cell : row)
            cell = singleLine(cell);
        out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

namespace {

// "approvals": the entries by verdict, each with its line and texts (and the
// reason of a refusal), and per person the half-days they settled.
QJsonObject approvalsJson(const ApprovalOutcome &outcome)
{
    QJsonArray used;
    QJsonArray unused;
    QJsonArray refused;
    for (qsizetype i = 0; i < outcome.list.entries.size(); ++i) {
        const Approval &a = outcome.list.entries.at(i);
        const ApprovalVerdict verdict = outcome.verdicts.value(i);
        QJsonObject entry{{QStringLiteral("line"), a.line},           {QStringLiteral("name"), a.name},
                          {QStringLiteral("department"), a.department}, {QStringLiteral("kind"), a.kind},
                          {QStringLiteral("from"), a.from},           {QStringLiteral("to"), a.to},
                          {QStringLiteral("note"), a.note}};
        switch (verdict.status) {
        case ApprovalVerdict::Status::Used:
            used.append(entry);
            break;
        case ApprovalVerdict::Status::Unused:
            unused.append(entry);
            break;
        case ApprovalVerdict::Status::Refused:
            entry.insert(QStringLiteral("reason"), verdict.reason);
            refused.append(entry);
            break;
        }
    }
    QJsonArray persons;
    for (const PersonApprovals &p : outcome.persons) {
        QJsonObject leave;
        for (int k = 0; k < ApprovalKinds::LeaveKindCount; ++k)
            leave.insert(ApprovalKinds::name(ApprovalKinds::leaveKinds()[k]), p.leaveHalfDays[k]);
        persons.append(QJsonObject{{QStringLiteral("department"), p.department},
                                   {QStringLiteral("name"), p.name},
                                   {QStringLiteral("leave_half_days"), leave},
                                   {QStringLiteral("trip_half_days"), p.tripHalfDays}});
    }
    return {{QStringLiteral("used"), used},
            {QStringLiteral("unused"), unused},
            {QStringLiteral("refused"), refused},
            {QStringLiteral("persons"), persons}};
}

} // namespace

QString json(const StatisticsRun &run, const QStringList &messages)
{
    QJsonObject root;
    QJsonArray summary;
    for (const QStringList &row : summaryRows(run.summary(), false))
        summary.append(QJsonArray::fromStringList(row));
    root.insert(QStringLiteral("summary"), summary);

    root.insert(QStringLiteral("department_list"), FileIo::readText(run.records().departmentListPath()));
    QJsonObject statisticsFiles;
    QJsonObject attendanceFiles;
    for (const QString &department : departments(run)) {
        statisticsFiles.insert(department, FileIo::readText(run.records().statisticsFilePath(department)));
        attendanceFiles.insert(department, FileIo::readText(run.records().attendanceFilePath(department)));
    }
    root.insert(QStringLiteral("statistics_files"), statisticsFiles);
    root.insert(QStringLiteral("attendance_files"), attendanceFiles);

    QJsonArray remarks;
    const RemarkTexts &texts = run.remarks();
    for (int person = 1; person <= texts.personCount(); ++person) {
        QJsonArray categories;
        for (int c = 1; c <= kRemarkCategoryCount; ++c) {
            const RemarkEntry &entry = texts.entry(RemarkCategory(c), person);
            categories.append(QJsonArray{entry.visible, entry.detail});
        }
        remarks.append(categories);
    }
    root.insert(QStringLiteral("remarks"), remarks);
    root.insert(QStringLiteral("calendar"),
                calendarJson(CalendarWorkbook::calendarOfRun(run.summary(), run.remarks(), run.records())));
    if (!run.approvalOutcome().isEmpty())
        root.insert(QStringLiteral("approvals"), approvalsJson(run.approvalOutcome()));
    root.insert(QStringLiteral("messages"), QJsonArray::fromStringList(messages));
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

QString detailsTsv(const SummaryTable &summary, const StatisticsDetails &details)
{
    // One line per non-empty detail cell: name, column header, summary text,
    // detail list.
    QString out;
    for (int r = SummaryTable::FirstPersonRow; r <= summary.lastPersonRow(); ++r) {
        for (int c = 1; c <= StatisticsDetails::Columns; ++c) {
            const DetailCell &cell = details.cell(r - 2, c);
            if (cell.summary.isEmpty() && cell.details.isEmpty())
                continue;
            out += QStringList{singleLine(summary.text(r, 1)), SummaryTable::headers().at(c + 1),
                               singleLine(cell.summary), singleLine(cell.details)}
                       .join(QLatin1Char('\t'))
                   + QLatin1Char('\n');
        }
    }
    return out;
}

QString json(const SummaryTable &table, const StatisticsDetails &details, const QStringList &messages,
            const ApprovalOutcome &approvals)
{
    QJsonObject root;
    QJsonArray summary;
    for (const QStringList &row : summaryRows(table, false))
        summary.append(QJsonArray::fromStringList(row));
    root.insert(QStringLiteral("summary"), summary);
    root.insert(QStringLiteral("last_person_row"), table.lastPersonRow());
    QJsonArray remarks;
    for (int person = 1; person <= table.lastPersonRow() - 2; ++person) {
        QJsonArray categories;
        for (int c = 1; c <= StatisticsDetails::Columns; ++c) {
            const DetailCell &cell = details.cell(person, c);
            categories.append(QJsonArray{cell.summary, cell.details});
        }
        remarks.append(categories);
    }
    root.insert(QStringLiteral("remarks"), remarks);
    root.insert(QStringLiteral("calendar"),
                calendarJson(AttendanceCalendar::ofStatisticsFile(table, details)));
    if (!approvals.isEmpty())
        root.insert(QStringLiteral("approvals"), approvalsJson(approvals));
    root.insert(QStringLiteral("messages"), QJsonArray::fromStringList(messages));
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace RunReport
