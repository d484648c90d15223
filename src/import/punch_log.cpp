#include "punch_log.h"

#include "attlog_source.h"
#include "user_feedback.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString cell(const PunchCells &row, PunchRole role)
{
    return row.cells[int(role)].trimmed();
}

QString personNumber(const PunchCells &row)
{
    QString number = cell(row, PunchRole::Number);
    if (number.startsWith(QLatin1Char('\'')))
        number.remove(0, 1);
    return number.trimmed();
}

DateOrder settleDateOrder(const std::vector<PunchCells> &cells, const PunchLayout &layout,
                          const PunchOptions &options)
{
    if (layout.dateOrder != DateOrder::Unknown)
        return layout.dateOrder;
    QStringList dates;
    for (const PunchCells &row : cells) {
        for (PunchRole role : {PunchRole::Date, PunchRole::DateTime, PunchRole::Time}) {
            if (layout.column(role) >= 0 && !cell(row, role).isEmpty())
                dates.append(cell(row, role));
        }
    }
    if (!PunchTime::needsDateOrder(dates))
        return DateOrder::Unknown;
    if (const DateOrder decided = PunchTime::decideDateOrder(dates); decided != DateOrder::Unknown)
        return decided;
    PunchLayoutStore store(options.dataFolder);
    const QString key = layout.name.isEmpty() ? layout.key() : QStringLiteral("name=") + layout.name;
    if (const DateOrder kept = store.dateOrder(key); kept != DateOrder::Unknown)
        return kept;
    if (!options.feedback)
        return DateOrder::DayFirst;
    const bool dayFirst = options.feedback->askYesNo(QStringLiteral("日期格式"),
                                                     PunchLog::dateOrderQuestion(dates.constFirst()));
    const DateOrder order = dayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
    // A fixed answer (the command line's) holds for this run only: nobody chose it.
    if (options.feedback->answersAreChosen())
        store.rememberDateOrder(key, order);
    return order;
}

// The roster's entry of a number; 42 and 00042 are the same to a terminal.
std::optional<RosterEntry> rosterEntry(const Roster &roster, const QString &number)
{
    if (const auto it = roster.constFind(number); it != roster.constEnd())
        return *it;
    const auto bare = [](const QString &n) {
        qsizetype i = 0;
        while (i + 1 < n.size() && n.at(i) == QLatin1Char('0'))
            ++i;
        return n.mid(i);
    };
    const QString wanted = bare(number);
    for (auto it = roster.constBegin(); it != roster.constEnd(); ++it) {
        if (bare(it.key()) == wanted)
            return *it;
    }
    return std::nullopt;
}

// The place of `key` in the order of first appearance.
int rankOf(QHash<QString, int> &ranks, const QString &key)
{
    auto it = ranks.constFind(key);
    if (it == ranks.constEnd())
        it = ranks.insert(key, int(ranks.size()));
    return *it;
}

} // namespace

namespace PunchLog {

QString dateOrderQuestion(const QString &example)
{
    return QStringLiteral(
               "打卡记录中的日期（如“%1”）既可读作 日/月/年，也可读作 月/日/年，表中的数字无法区分。\n"
               "是否按 日/月/年 读取？（选“否”按 月/日/年 读取；同一格式的文件以后按此读取）")
        .arg(example);
}

Result makeRows(const std::vector<PunchCells> &cells, PunchLayout layout, const PunchOptions &options)
{
    Result result;
    const DateOrder order = settleDateOrder(cells, layout, options);

    struct Punch
    {
        CheckInRow row;
        QString number;
        QString personKey;
        qint64 instant = 0; // seconds, for the merge
        int departmentRank = 0;
        int personRank = 0;
    };
    std::vector<Punch> punches;
    punches.reserve(cells.size());
    QHash<QString, int> departmentRanks;
    QHash<QString, int> personRanks;

    // The roster names the numbers of a log that lacks names or departments.
    const bool withRoster = options.roster && !options.roster->isEmpty();
    QHash<QString, std::optional<RosterEntry>> rosterEntries;
    QSet<QString> unknownNumbers;

    for (const PunchCells &source : cells) {
        Punch p;
        p.number = personNumber(source);
        QString name = cell(source, PunchRole::Name);
        if (name.isEmpty() && p.number.isEmpty())
            continue; // an empty line between the records
        QString department = cell(source, PunchRole::Department);
        if (withRoster && !p.number.isEmpty()) {
            auto known = rosterEntries.constFind(p.number);
            if (known == rosterEntries.constEnd())
                known = rosterEntries.insert(p.number, rosterEntry(*options.roster, p.number));
            if (*known) {
                if (name.isEmpty() || name == p.number)
                    name = (*known)->name;
                if (department.isEmpty())
                    department = (*known)->department;
            } else if (!unknownNumbers.contains(p.number)) {
                unknownNumbers.insert(p.number);
                result.unknownNumbers.append(p.number);
            }
        }
        if (name.isEmpty())
            name = p.number;
        CheckInRow &row = p.row;
        row.sheetRow = source.sheetRow;
        row.name = name;
        row.department = department;

        QDate date;
        QString time;
        if (layout.column(PunchRole::Date) >= 0)
            date = PunchTime::parseDate(cell(source, PunchRole::Date), order);
        if (layout.column(PunchRole::Time) >= 0) {
            const PunchTime::DateTime t = PunchTime::parseDateTime(cell(source, PunchRole::Time), order);
            time = t.time;
            if (!date.isValid())
                date = t.date;
        }
        if (layout.column(PunchRole::DateTime) >= 0 && (!date.isValid() || time.isEmpty())) {
            const PunchTime::DateTime t = PunchTime::parseDateTime(cell(source, PunchRole::DateTime), order);
            if (!date.isValid())
                date = t.date;
            if (time.isEmpty())
                time = t.time;
        }
        // What cannot be read is handed on as it stands; the run names such dates.
        row.date = date.isValid() ? PunchTime::dateText(date)
                                  : cell(source, layout.column(PunchRole::Date) >= 0 ? PunchRole::Date
                                                                                     : PunchRole::DateTime);
        row.time = !time.isEmpty() ? time : cell(source, PunchRole::Time);

        QString remark = cell(source, PunchRole::Remark);
        const QString address = cell(source, PunchRole::Address);
        if (!address.isEmpty())
            remark = remark.isEmpty() ? address : remark + QStringLiteral("；") + address;
        row.remark = remark;
        for (int photo = 0; photo < kPunchPhotoCount; ++photo)
            row.photoLinks[photo] = source.cells[int(PunchRole::Photo1) + photo].trimmed();
        row.readDateAndTime();

        p.personKey = row.department + QLatin1Char('\n') +
                      (p.number.isEmpty() ? QStringLiteral("@") + name : QStringLiteral("#") + p.number);
        p.departmentRank = rankOf(departmentRanks, row.department);
        p.personRank = rankOf(personRanks, p.personKey);
        p.instant = date.isValid() ? date.toJulianDay() * 86400 + row.second : row.second;
        punches.push_back(std::move(p));
    }

    // A department's persons together, each person's punches in time order;
    // equal times keep the file's order.
    std::stable_sort(punches.begin(), punches.end(), [](const Punch &a, const Punch &b) {
        if (a.departmentRank != b.departmentRank)
            return a.departmentRank < b.departmentRank;
        if (a.personRank != b.personRank)
            return a.personRank < b.personRank;
        return a.instant < b.instant;
    });

    // Two persons of one name in one department are told apart by their numbers.
    QHash<QString, QSet<QString>> numbersOfName;
    for (const Punch &p : punches) {
        if (!p.number.isEmpty())
            numbersOfName[p.row.department + QLatin1Char('\n') + p.row.name].insert(p.number);
    }

    result.rows.reserve(punches.size());
    const Punch *kept = nullptr;
    for (Punch &p : punches) {
        if (kept && options.mergeSeconds > 0 && kept->personKey == p.personKey &&
            p.instant - kept->instant <= options.mergeSeconds) {
            // The terminal's second record of one punch: what it adds is kept.
            CheckInRow &first = result.rows.back();
            if (first.remark.isEmpty())
                first.remark = p.row.remark;
            for (int photo = 0; photo < kPunchPhotoCount; ++photo) {
                if (first.photoLinks[photo].isEmpty())
                    first.photoLinks[photo] = p.row.photoLinks[photo];
            }
            ++result.merged;
            continue;
        }
        if (numbersOfName.value(p.row.department + QLatin1Char('\n') + p.row.name).size() > 1)
            p.row.name += QLatin1Char('(') + p.number + QLatin1Char(')');
        result.rows.push_back(p.row);
        kept = &p;
    }
    return result;
}

} // namespace PunchLog
