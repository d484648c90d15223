/*
 * Renders statistics results as text for the command line. Private helpers turn a summary table,
 * person calendars, approval outcomes and month exceptions into rows or JSON values. singleLine
 * and aligned produce the table and TSV forms, flattening every cell to one line. The public
 * functions taking a StatisticsRun read its summary, remarks and record files; those taking a
 * SummaryTable with StatisticsDetails rebuild the calendar from the statistics file. Both JSON
 * forms compute each person's late and early minutes with MonthExceptions::minutesOf under the
 * given rules, and personsJson pairs persons with minutes by position.
 */
#include "run_report.h"

#include "attendance_calendar.h"
#include "calendar_workbook.h"
#include "gbk_text.h"
#include "statistics_file.h"
#include "statistics_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Person rows run from FirstPersonRow to lastPersonRow inclusive; when lastPersonRow is below
// FirstPersonRow, only the optional header is returned. The JSON forms leave the header out.
QList<QStringList> summaryRows(const SummaryTable &summary, bool withHeader)
{
    QList<QStringList> rows;
    if (withHeader)
        rows.append(SummaryTable::headers());
    for (int r = SummaryTable::FirstPersonRow; r <= summary.lastPersonRow(); ++r)
        rows.append(summary.personRow(r));
    return rows;
}

// Each tab, CR and LF becomes a space, which keeps TSV columns and table lines intact.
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
    // Items in the list file are separated by '*'; empty items are skipped, and each item keeps
    // the text after its first '.'. So "1.Sales*2.Office*" gives Sales and Office, and an item
    // with no '.' gives an empty name.
    const QString list = Gbk::readFile(run.records().departmentListPath());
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
        // Each day is keyed by its key in person.days; time and which are written only when
        // non-empty, so both are optional for a reader.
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

// Per person its name, department and the minutes late and early.
QJsonArray personsJson(const QList<PersonCalendar> &persons, const QList<LatenessMinutes> &minutes)
{
    QJsonArray out;
    for (int p = 0; p < persons.size(); ++p) {
        // minutes is matched to persons by index; a missing entry yields a default-constructed
        // LatenessMinutes through QList::value instead of reading past the end.
        const LatenessMinutes m = minutes.value(p);
        QJsonObject person{{QStringLiteral("name"), persons.at(p).name},
                           {QStringLiteral("department"), persons.at(p).department},
                           {QStringLiteral("late_minutes"), m.late},
                           {QStringLiteral("early_minutes"), m.early}};
        // The roster's dates that fall inside the period.
        if (!persons.at(p).employedFrom.isEmpty())
            person.insert(QStringLiteral("joined"), persons.at(p).employedFrom);
        if (!persons.at(p).employedUntil.isEmpty())
            person.insert(QStringLiteral("left"), persons.at(p).employedUntil);
        out.append(person);
    }
    return out;
}

// The header is always the first row, so an empty exception list still yields one line.
QList<QStringList> exceptionRows(const QList<MonthException> &exceptions)
{
    QList<QStringList> rows;
    rows.append({QStringLiteral("部门"), QStringLiteral("姓名"), QStringLiteral("日期"),
                 QStringLiteral("星期"), QStringLiteral("类型"), QStringLiteral("异常"),
                 QStringLiteral("签到时间"), QStringLiteral("分钟")});
    for (const MonthException &e : exceptions) {
        // Only late arrivals and early leaves carry a minute count; every other kind leaves the 分钟
        // column empty.
        const bool timed = e.kind == ExceptionKind::Late || e.kind == ExceptionKind::EarlyLeave;
        rows.append({e.department, e.name, e.date, AttendanceCalendar::weekdayName(e.date),
                     MonthExceptions::kindName(e.kind), MonthExceptions::description(e), e.time,
                     timed ? QString::number(e.minutes) : QString()});
    }
    return rows;
}

// Rows as aligned columns; Chinese characters take two terminal columns,
// like their GBK bytes.
QString aligned(const QList<QStringList> &rows)
{
    // Widths are measured per column over all rows, in GBK bytes of the flattened cell. Rows may
    // differ in length, so the width list grows to the longest row.
    QList<int> widths;
    for (const QStringList &row : rows) {
        widths.resize(qMax(widths.size(), row.size()), 0);
        for (int c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], Gbk::byteLength(singleLine(row.at(c))));
    }
    QString out;
    for (const QStringList &row : rows) {
        QString line;
        for (int c = 0; c < row.size(); ++c) {
            const QString cell = singleLine(row.at(c));
            line += cell;
            // Every cell but the last is padded to its column width plus two spaces: in a column 6
            // wide, "ab" gets 6 spaces and "部门" (4 GBK bytes) gets 4. The last cell gets no
            // padding, and trimmed() also drops any leading spaces of the first cell.
            if (c < row.size() - 1)
                line += QString(widths[c] - Gbk::byteLength(cell) + 2, QLatin1Char(' '));
        }
        out += line.trimmed() + QLatin1Char('\n');
    }
    return out;
}

} // namespace

namespace RunReport {

// Gives commands that build their own rows, such as the roster listing, the same column alignment.
QString alignedRows(const QList<QStringList> &rows)
{
    return aligned(rows);
}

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
    return aligned(summaryRows(summary, true));
}

QString tsv(const SummaryTable &summary)
{
    QString out;
    // The row is taken by value so its cells can be flattened in place before joining.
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
    // Verdicts are matched to entries by index; each entry goes to the array of its status, and
    // only refused entries get a reason.
    for (qsizetype i = 0; i < outcome.list.entries.size(); ++i) {
        const Approval &a = outcome.list.entries.at(i);
        const ApprovalVerdict verdict = outcome.verdicts.value(i);
        QJsonObject entry{{QStringLiteral("line"), a.line},
                          {QStringLiteral("name"), a.name},
                          {QStringLiteral("department"), a.department},
                          {QStringLiteral("kind"), a.kind},
                          {QStringLiteral("from"), a.from},
                          {QStringLiteral("to"), a.to},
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
        // Leave half-days are written under each leave kind's name, one key per index below
        // LeaveKindCount, next to tripHalfDays.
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

QString json(const StatisticsRun &run, const ExceptionRules &rules, const QStringList &messages)
{
    QJsonObject root;
    QJsonArray summary;
    for (const QStringList &row : summaryRows(run.summary(), false))
        summary.append(QJsonArray::fromStringList(row));
    root.insert(QStringLiteral("summary"), summary);

    // The department list and each department's statistics and attendance files go in as their
    // full decoded text, keyed by the names parsed from that same list.
    root.insert(QStringLiteral("department_list"), Gbk::readFile(run.records().departmentListPath()));
    QJsonObject statisticsFiles;
    QJsonObject attendanceFiles;
    for (const QString &department : departments(run)) {
        statisticsFiles.insert(department, Gbk::readFile(run.records().statisticsFilePath(department)));
        attendanceFiles.insert(department, Gbk::readFile(run.records().attendanceFilePath(department)));
    }
    root.insert(QStringLiteral("statistics_files"), statisticsFiles);
    root.insert(QStringLiteral("attendance_files"), attendanceFiles);

    QJsonArray remarks;
    const RemarkTexts &texts = run.remarks();
    // Remark texts are indexed from 1 for both person and category; each category becomes a pair
    // [visible, detail].
    for (int person = 1; person <= texts.personCount(); ++person) {
        QJsonArray categories;
        for (int c = 1; c <= kRemarkCategoryCount; ++c) {
            const RemarkEntry &entry = texts.entry(RemarkCategory(c), person);
            categories.append(QJsonArray{entry.visible, entry.detail});
        }
        remarks.append(categories);
    }
    root.insert(QStringLiteral("remarks"), remarks);
    // The calendar is built once and serves both the calendar and persons keys, so days and
    // minutes come from the same person list.
    const QList<PersonCalendar> persons =
        CalendarWorkbook::calendarOfRun(run.summary(), run.remarks(), run.records());
    root.insert(QStringLiteral("calendar"), calendarJson(persons));
    root.insert(QStringLiteral("persons"), personsJson(persons, MonthExceptions::minutesOf(persons, rules)));
    // The approvals key is left out when the outcome is empty, so a reader must treat it as
    // optional.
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
            // Summary row r maps to detail person r - 2, the same numbering json uses for persons
            // 1 to lastPersonRow - 2. Detail column c is labelled by headers().at(c + 1), so
            // column 1 takes the third header.
            const DetailCell &cell = details.cell(r - 2, c);
            if (cell.summary.isEmpty() && cell.details.isEmpty())
                continue;
            out += QStringList{singleLine(summary.text(r, 1)), SummaryTable::headers().at(c + 1),
                               singleLine(cell.summary), singleLine(cell.details)}
                       .join(QLatin1Char('\t')) +
                   QLatin1Char('\n');
        }
    }
    return out;
}

QString json(const SummaryTable &table, const StatisticsDetails &details, const ExceptionRules &rules,
             const QStringList &messages, const ApprovalOutcome &approvals,
             const QMap<int, QString> &workDates)
{
    QJsonObject root;
    QJsonArray summary;
    for (const QStringList &row : summaryRows(table, false))
        summary.append(QJsonArray::fromStringList(row));
    root.insert(QStringLiteral("summary"), summary);
    // Unlike the run form, this one carries last_person_row and takes its remarks from the detail
    // cells, as [summary, details] pairs per person and column.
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
    // The calendar is rebuilt from the table and details; workDates, empty by default, is passed
    // through to ofStatisticsFile.
    const QList<PersonCalendar> persons = AttendanceCalendar::ofStatisticsFile(table, details, workDates);
    root.insert(QStringLiteral("calendar"), calendarJson(persons));
    root.insert(QStringLiteral("persons"), personsJson(persons, MonthExceptions::minutesOf(persons, rules)));
    if (!approvals.isEmpty())
        root.insert(QStringLiteral("approvals"), approvalsJson(approvals));
    root.insert(QStringLiteral("messages"), QJsonArray::fromStringList(messages));
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

QString exceptionsTable(const QList<MonthException> &exceptions)
{
    return aligned(exceptionRows(exceptions));
}

QString exceptionsTsv(const QList<MonthException> &exceptions)
{
    QString out;
    // As in tsv, each row is copied, its cells are made single-line and then joined by tabs, the
    // header line included.
    for (QStringList row : exceptionRows(exceptions)) {
        for (QString &cell : row)
            cell = singleLine(cell);
        out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

QString exceptionsJson(const QList<MonthException> &exceptions, const QList<PersonCalendar> &persons,
                       const QList<LatenessMinutes> &minutes, const QStringList &messages)
{
    QJsonArray list;
    for (const MonthException &e : exceptions) {
        QJsonObject item{{QStringLiteral("name"), e.name},
                         {QStringLiteral("department"), e.department},
                         {QStringLiteral("date"), e.date},
                         {QStringLiteral("kind"), MonthExceptions::kindKey(e.kind)},
                         {QStringLiteral("text"), e.text}};
        // Optional keys appear only when they carry something: half when it is not Unknown, which,
        // time and photos when non-empty, and minutes only for late arrivals and early leaves.
        if (e.half != DayHalf::Unknown)
            item.insert(QStringLiteral("half"), MonthExceptions::halfName(e.half));
        if (!e.which.isEmpty())
            item.insert(QStringLiteral("which"), e.which);
        if (!e.time.isEmpty())
            item.insert(QStringLiteral("time"), e.time);
        if (e.kind == ExceptionKind::Late || e.kind == ExceptionKind::EarlyLeave)
            item.insert(QStringLiteral("minutes"), e.minutes);
        if (!e.photoPart.isEmpty())
            item.insert(QStringLiteral("photos"), e.photoPart);
        list.append(item);
    }
    QJsonObject root;
    root.insert(QStringLiteral("exceptions"), list);
    // The persons array comes from the caller's persons and minutes, which must be in the same
    // order for the index pairing in personsJson.
    root.insert(QStringLiteral("persons"), personsJson(persons, minutes));
    root.insert(QStringLiteral("messages"), QJsonArray::fromStringList(messages));
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace RunReport
