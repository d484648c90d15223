// The roster at scale, and the month a clerk checks it with.
//
//   bench_roster [--persons N]
//       Times loading a roster of N persons (default 20,000) from .csv and
//       .xlsx, and statistics runs over the same rows in memory without and
//       with it (the roster adds the persons without check-ins and keeps the
//       days outside employment free of absences).
//   bench_roster --month DIR
//       Writes a month to DIR (人员名单.csv: 500 persons, 30 of them without a
//       check-in, 20 joining and 15 leaving in November 2026; 1_attlog.dat,
//       the terminal log of that month, with 3 check-ins before joining and 2
//       numbers the roster does not know), counts it with the roster and
//       checks: all 500 persons listed, no absence outside anybody's
//       employment, the check-ins before joining among the exceptions.
//       `pelvanti-cli run --roster DIR/人员名单.csv DIR/1_attlog.dat` and the
//       window give the same.

#include "attendance_calendar.h"
#include "attendance_settings.h"
#include "check_in_sheet.h"
#include "gbk_text.h"
#include "memory_policy.h"
#include "month_exceptions.h"
#include "quiet_feedback.h"
#include "roster.h"
#include "statistics_run.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes. It is the peak of the
// whole process so far, so when printed at the end of timeRoster it covers the loads and every
// run.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Sets the counting period to the 1st through the 30th of month 11 and lists the weekend days.
// updateMonthLength comes last so that it sees the period just set.
void novemberSettings(AttendanceSettings &settings, UserFeedback &feedback)
{
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日1"), QStringLiteral("01"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    settings.setText(QStringLiteral("周末编辑框"),
                     QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,"));
    settings.updateMonthLength(feedback);
}

bool isWorkday(const QDate &date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Saturday and Sunday are the only days
    // excluded. Holidays play no part.
    return date.dayOfWeek() < 6;
}

// The best of `times` runs of `work`, in seconds.
double best(int times, const std::function<void()> &work)
{
    // Starting at 1e9 lets the first run always replace it; with times at 0 the result stays 1e9.
    // The time is elapsed wall-clock time, not processor time.
    double fastest = 1e9;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e9);
    }
    return fastest;
}

// N persons in 40 departments; one in 20 joins in November, one in 30 leaves.
RosterList makeRoster(int persons)
{
    // Persons are spread evenly over departments 01 to 40. With 20000 persons, i=500 gives
    // 499*40/20000=0, department 01, and i=501 gives 1, department 02. With fewer than 40 persons
    // some departments stay empty.
    RosterList roster;
    for (int i = 1; i <= persons; ++i) {
        RosterPerson p;
        p.number = QString::number(i);
        p.name = QStringLiteral("员工%1").arg(i, 5, 10, QLatin1Char('0'));
        p.department = QStringLiteral("部门%1").arg((i - 1) * 40 / persons + 1, 2, 10, QLatin1Char('0'));
        // Joiners (i a multiple of 20) get days 2 to 26 of the month: i=20 gives the 22nd and i=40
        // gives 2+15, the 17th. Leavers have i%30==1, which makes them odd, so no person both
        // joins and leaves.
        p.joined = i % 20 == 0 ? QDate(2026, 11, 2 + i % 25) : QDate(2024, 1, 1);
        if (i % 30 == 1)
            p.left = QDate(2026, 11, 3 + i % 25);
        roster.persons.append(p);
    }
    return roster;
}

bool writeXlsx(const QString &path, const RosterList &roster)
{
    // Row 0 holds RosterList::titles(), and person r goes in row r+1. Every cell is written as a
    // string, and an invalid left date becomes an empty cell.
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    const QStringList &titles = RosterList::titles();
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), nullptr);
    for (int r = 0; r < roster.persons.size(); ++r) {
        const RosterPerson &p = roster.persons.at(r);
        const QStringList cells = {p.number, p.name, p.department, p.joined.toString(Qt::ISODate),
                                   p.left.toString(Qt::ISODate)};
        for (int c = 0; c < cells.size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cells.at(c).toUtf8().constData(), nullptr);
    }
    // workbook_close writes the file and frees the workbook, so a failure to write shows up only
    // here.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

int timeRoster(int persons)
{
    QuietFeedback feedback;
    QTemporaryDir dir;
    const RosterList roster = makeRoster(persons);
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString xlsx = dir.filePath(QStringLiteral("roster.xlsx"));
    if (!RosterStore::save(data, roster, feedback) || !writeXlsx(xlsx, roster)) {
        std::fprintf(stderr, "cannot write the roster\n");
        return 1;
    }
    RosterList loaded;
    // Each round reassigns loaded, so the comparison after best checks the last load against the
    // generated roster.
    const double csvSeconds = best(3, [&] { loaded = RosterStore::load(data); });
    const bool csvSame = loaded == roster;
    const double xlsxSeconds = best(3, [&] { loaded = *RosterList::readFile(xlsx); });
    const bool xlsxSame = loaded == roster;

    // Every person with check-ins works the first week of the month in full;
    // one in ten has none at all.
    std::vector<CheckInRow> rows;
    for (const RosterPerson &p : roster.persons) {
        // Numbers ending in 3 get no check-ins, one person in ten. With 20000 persons that leaves
        // 18000 persons, times 5 days, times 4 punches: 360,000 rows.
        if (p.number.toInt() % 10 == 3)
            continue;
        // The 2nd to the 6th fall between the weekend days 11-01 and 11-07 of the settings, a full
        // working week.
        for (QDate d(2026, 11, 2); d <= QDate(2026, 11, 6); d = d.addDays(1)) {
            for (const char *time : {"08:20:00", "11:50:00", "14:50:00", "18:20:00"}) {
                CheckInRow row;
                row.name = p.name;
                row.department = p.department;
                row.date = d.toString(Qt::ISODate);
                row.time = QString::fromLatin1(time);
                // Comes after the date and time texts are set, because it reads them.
                row.readDateAndTime();
                rows.push_back(row);
            }
        }
    }
    AttendanceSettings settings;
    novemberSettings(settings, feedback);
    int listed = 0;
    // Each run gets a fresh records folder and a fresh StatisticsRun, so no run sees another's
    // output. listed counts the summary's person rows: without the roster only persons with
    // check-ins, with it everyone on the roster.
    const auto runOnce = [&](bool withRoster) {
        QTemporaryDir records;
        StatisticsRun run(settings, feedback, records.path());
        if (withRoster)
            run.setRoster(roster);
        run.run(std::span<const CheckInRow>(rows));
        listed = run.summary().lastPersonRow() - SummaryTable::FirstPersonRow + 1;
    };
    const double plain = best(3, [&] { runOnce(false); });
    // Taken before the runs with the roster overwrite listed.
    const int listedPlain = listed;
    const double withRoster = best(3, [&] { runOnce(true); });
    std::printf("roster of %d persons\n", persons);
    std::printf("  load 人员名单.csv   %.3f s%s\n", csvSeconds, csvSame ? "" : "  (DIFFERS)");
    std::printf("  load roster.xlsx   %.3f s%s\n", xlsxSeconds, xlsxSame ? "" : "  (DIFFERS)");
    std::printf("  run, %zu rows      %.3f s without the roster (%d persons listed)\n", rows.size(), plain,
                listedPlain);
    std::printf("                      %.3f s with it (%d persons listed)\n", withRoster, listed);
    std::printf("  peak memory %.0f MB\n", peakMegabytes());
    // The exit code depends only on both loads matching the generated roster; the timings never
    // fail it.
    return csvSame && xlsxSame ? 0 : 1;
}

// --- the month a clerk checks ------------------------------------------------

struct MonthPerson
{
    RosterPerson roster;
    bool checksIn = true;
    // Such a person also gets a punch day on the last workday before joining, which must turn up
    // as a before-joining exception.
    bool before = false; // checks in the working day before joining
};

int checkMonth(const QString &folder)
{
    QList<MonthPerson> persons;
    for (int i = 1; i <= 500; ++i) {
        MonthPerson p;
        // The number is zero-padded to four digits, so 7 becomes 0007. Departments take 50 persons
        // each, giving ten.
        p.roster.number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        p.roster.name = QStringLiteral("员工%1").arg(i, 3, 10, QLatin1Char('0'));
        p.roster.department = QStringLiteral("部门%1").arg((i - 1) / 50 + 1);
        p.roster.joined = QDate(2023, 3, 1);
        // i=25, 50, …, 500 gives 20 joiners, joining on the 2+i/25th, the 3rd to the 22nd.
        if (i % 25 == 0) // 20 persons join, on the 3rd to the 22nd
            p.roster.joined = QDate(2026, 11, 2 + i / 25);
        // i=1, 34, …, 463 gives 15 leavers; 496 also has i%33==1 and is excluded by i<495. Leaving
        // day 4+(i/33)*3/2 runs from the 4th (i=1) to the 25th (i=463). i=100 joins on the 6th and
        // leaves on the 8th.
        if (i % 33 == 1 && i < 495) // 15 persons leave, on the 4th to the 25th
            p.roster.left = QDate(2026, 11, 4 + (i / 33) * 3 / 2);
        // i=5, 22, …, 498 is 30 persons.
        p.checksIn = !(i % 17 == 5); // 30 persons without a check-in
        // All three join within the month (the 4th, 8th and 12th) and check in, so the run should
        // report 3 before-joining exceptions.
        p.before = i == 50 || i == 150 || i == 250;
        persons.append(p);
    }
    if (!QDir().mkpath(folder))
        return 1;
    RosterList roster;
    QString log;
    for (const MonthPerson &p : std::as_const(persons)) {
        roster.persons.append(p.roster);
        if (!p.checksIn)
            continue;
        QDate workdayBefore = p.roster.joined.addDays(-1);
        // Steps back over weekends, so joining on a Monday puts the extra day on the Friday
        // before.
        while (!isWorkday(workdayBefore))
            workdayBefore = workdayBefore.addDays(-1);
        for (QDate d(2026, 11, 1); d <= QDate(2026, 11, 30); d = d.addDays(1)) {
            // Both the joining day and the leaving day count as employed.
            const bool employed = d >= p.roster.joined && (!p.roster.left.isValid() || d <= p.roster.left);
            const bool dayBefore = p.before && d == workdayBefore;
            if (!isWorkday(d) || !(employed || dayBefore))
                continue;
            // Each line holds the number right-aligned in 9 characters, a tab, then date and time,
            // and four fixed fields, the same layout as the attlog in bench_punch_log.
            for (const char *time : {"08:21:10", "11:51:20", "14:52:30", "18:23:40"})
                log += QStringLiteral("%1\t%2 %3\t1\t0\t1\t0\r\n")
                           .arg(p.roster.number, 9)
                           .arg(d.toString(Qt::ISODate), QString::fromLatin1(time));
        }
    }
    // Two numbers nobody put on the roster.
    for (const char *number : {"9001", "9002"})
        log += QStringLiteral("%1\t2026-11-10 08:20:00\t1\t0\t1\t0\r\n").arg(QString::fromLatin1(number), 9);
    QuietFeedback feedback;
    const QString rosterPath = QDir(folder).filePath(QStringLiteral("人员名单.csv"));
    const QString logPath = QDir(folder).filePath(QStringLiteral("1_attlog.dat"));
    QFile logFile(logPath);
    // The log holds only digits, spaces, dashes, colons and tabs, so toLatin1 loses nothing.
    if (!RosterStore::save(folder, roster, feedback) || !logFile.open(QIODevice::WriteOnly)
        || logFile.write(log.toLatin1()) < 0) {
        std::fprintf(stderr, "cannot write the month into %s\n", qUtf8Printable(folder));
        return 1;
    }
    logFile.close();

    AttendanceSettings settings;
    novemberSettings(settings, feedback);
    QTemporaryDir records;
    StatisticsRun run(settings, feedback, records.path());
    run.setRoster(*RosterList::readFile(rosterPath));
    // Only the run is timed, not writing the month or reading the roster back.
    QElapsedTimer timer;
    timer.start();
    if (!run.run(logPath)) {
        std::fprintf(stderr, "run failed: %s\n", qUtf8Printable(feedback.messages.join(QLatin1Char('\n'))));
        return 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const SummaryTable &summary = run.summary();
    // The lambda gives, for person p, the detail text of remark categories 1 through DetailLists.
    const QList<PersonCalendar> calendars = AttendanceCalendar::ofTable(summary, [&run](int p) {
        QStringList lists;
        for (int c = 1; c <= AttendanceCalendar::DetailLists; ++c)
            lists.append(run.remarks().entry(RemarkCategory(c), p).detail);
        return lists;
    });
    int listed = 0;
    int withoutCheckIn = 0;
    int absentOutside = 0;
    int absentHalfDays = 0;
    // Keyed like the summary's columns 2 and 1. The newline separator keeps a department A with
    // name BC apart from a department AB with name C.
    QHash<QString, const RosterPerson *> byName;
    for (const RosterPerson &p : std::as_const(roster.persons))
        byName.insert(p.department + QLatin1Char('\n') + p.name, &p);
    for (int row = SummaryTable::FirstPersonRow; row <= summary.lastPersonRow(); ++row) {
        const RosterPerson *p = byName.value(summary.text(row, 2) + QLatin1Char('\n') + summary.text(row, 1));
        if (!p)
            continue; // a number the roster does not know
        ++listed;
        absentHalfDays += summary.text(row, 13).toInt();
        if (summary.text(row, 17).startsWith(QStringLiteral("本期无签到记录")))
            ++withoutCheckIn;
        // Calendars are indexed by the row's offset from FirstPersonRow, one per summary row in
        // order.
        const PersonCalendar &calendar = calendars.at(row - SummaryTable::FirstPersonRow);
        for (auto day = calendar.days.cbegin(); day != calendar.days.cend(); ++day) {
            const QDate date = QDate::fromString(day.key(), Qt::ISODate);
            const bool employed = date >= p->joined && (!p->left.isValid() || date <= p->left);
            // A day outside employment that shows any absence or a missing check-in counts once.
            if (!employed
                && (day->has(CalendarKind::AbsenceFullDay) || day->has(CalendarKind::AbsenceMorning)
                    || day->has(CalendarKind::AbsenceAfternoon) || day->has(CalendarKind::MissingCheckIn)))
                ++absentOutside;
        }
    }
    int before = 0;
    int after = 0;
    for (const MonthException &e : MonthExceptions::of(calendars, ExceptionRules::fromSettings(settings))) {
        // The bools add as 0 or 1.
        before += e.kind == ExceptionKind::BeforeJoining;
        after += e.kind == ExceptionKind::AfterLeaving;
    }
    const QString message = feedback.messages.join(QLatin1Char('\n'));
    std::printf("month in %s: %lld punches, counted in %.3f s\n", qUtf8Printable(QDir::toNativeSeparators(folder)),
                log.count(QLatin1Char('\n')), seconds);
    std::printf("  roster persons listed   %d of 500 (%d without a check-in), %d rows in all\n", listed,
                withoutCheckIn, summary.lastPersonRow() - SummaryTable::FirstPersonRow + 1);
    std::printf("  absence or missing check-in outside employment: %d days\n", absentOutside);
    std::printf("  absent half-days in all: %d\n", absentHalfDays);
    std::printf("  exceptions 入职前打卡 %d, 离职后打卡 %d\n", before, after);
    std::printf("  message: %s\n", qUtf8Printable(message));
    // Passes only when all 500 are listed, exactly the 30 without check-ins are marked, no absence
    // falls outside employment, the 3 early check-ins and no after-leaving ones are found, and the
    // message names the 2 unknown numbers.
    const bool pass = listed == 500 && withoutCheckIn == 30 && absentOutside == 0 && before == 3 && after == 0
                      && message.contains(QStringLiteral("2 个工号不在人员名单中"));
    std::printf("%s\n", pass ? "PASS" : "MISS");
    return pass ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Called before anything else is allocated.
    MemoryPolicy::keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--month"))
        return checkMonth(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--persons"))
        return timeRoster(args.at(2).toInt());
    if (args.size() == 1)
        return timeRoster(20000);
    std::fprintf(stderr, "usage: bench_roster [--persons N] | --month DIR\n");
    return 2;
}
