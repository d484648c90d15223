/*
 * Turns the rows of attendance exports into punches, and the punches of all files of one import
 * into check-in rows. settleDateOrder picks the DateOrder that read is given for a file's
 * year-last dates. read yields each file's punches, its unreadable rows and any total lines after
 * its last punch. nameFromRoster fills missing names and departments by number. makeRows gives
 * each person one index per department, sorts, merges close repeats and formats the date and time
 * texts. The anonymous helpers write fixed-width digits and convert between QDate, YYYYMMDD
 * numbers and Julian days.
 */
#include "punch_log.h"

#include "roster.h"
#include "user_feedback.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString &cell(const PunchCells &row, PunchRole role)
{
    // Cells are indexed by the role's enum value, so every role must be below kPunchRoleCount.
    return row.cells[int(role)];
}

QString personNumber(const PunchCells &row)
{
    QString number = cell(row, PunchRole::Number);
    // A spreadsheet's leading apostrophe keeps a number as text: "'00042" becomes "00042".
    if (number.startsWith(QLatin1Char('\'')))
        number.remove(0, 1);
    return number.trimmed();
}

// A number of digits only by its value (42 and 00042 alike); -1 for any other.
qint64 digitsValue(const QString &number)
{
    // Nineteen digits could pass the qint64 range, so longer numbers are keyed as text instead; an
    // empty number is -1 too.
    if (number.isEmpty() || number.size() > 18)
        return -1;
    qint64 value = 0;
    for (const QChar c : number) {
        if (c < u'0' || c > u'9')
            return -1;
        // "00042" gives 0, 0, 0, 4, 42.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The place of `key` in the order of first appearance.
int rankOf(QHash<QString, int> &ranks, const QString &key)
{
    // A new key gets the current size, so "Sales", "HR", "Sales" rank 0, 1, 0.
    auto it = ranks.constFind(key);
    if (it == ranks.constEnd())
        it = ranks.insert(key, int(ranks.size()));
    return *it;
}

void appendPadded(QString &out, int value, int width)
{
    // Only the lowest `width` digits are written (12345 at width 4 gives "2345"); width must not
    // exceed the 8-char buffer.
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(QLatin1StringView(digits, width));
}

// 20261103 gives "2026-11-03".
QString dateTextOf(int dateNumber)
{
    QString out;
    out.reserve(10);
    appendPadded(out, dateNumber / 10000, 4);
    out.append(QLatin1Char('-'));
    appendPadded(out, dateNumber / 100 % 100, 2);
    out.append(QLatin1Char('-'));
    appendPadded(out, dateNumber % 100, 2);
    return out;
}

// 30605 gives 8, 510 % 60 = 30 and 5, that is "08:30:05".
QString timeTextOf(int second)
{
    QString out;
    out.reserve(8);
    appendPadded(out, second / 3600, 2);
    out.append(QLatin1Char(':'));
    appendPadded(out, second / 60 % 60, 2);
    out.append(QLatin1Char(':'));
    appendPadded(out, second % 60, 2);
    return out;
}

int dateNumberOf(const QDate &date)
{
    // YYYYMMDD numbers sort in the same order as the dates.
    return date.year() * 10000 + date.month() * 100 + date.day();
}

qint64 julianDayOf(int dateNumber)
{
    // Julian days let instants be compared across month and year ends.
    return QDate(dateNumber / 10000, dateNumber / 100 % 100, dateNumber % 100).toJulianDay();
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

DateOrderDecision settleDateOrder(const std::vector<PunchCells> &cells, const PunchLayout &layout,
                                  const PunchOptions &options)
{
    DateOrderDecision decision;
    // A layout's own order wins, then the one from the options, before the values are looked at.
    if (layout.dateOrder != DateOrder::Unknown) {
        decision.order = layout.dateOrder;
        return decision;
    }
    if (options.dateOrder != DateOrder::Unknown) {
        decision.order = options.dateOrder;
        return decision;
    }
    QStringList dates;
    // Only dates whose year comes last matter (a year-first date never needs the order).
    for (const PunchCells &row : cells) {
        // Any of the three roles may hold a date, and only mapped columns are looked at.
        for (PunchRole role : {PunchRole::Date, PunchRole::DateTime, PunchRole::Time}) {
            if (layout.column(role) >= 0 && !cell(row, role).isEmpty() &&
                !PunchTime::startsWithYear(cell(row, role)))
                dates.append(cell(row, role));
        }
    }
    // With no year-last date the order stays Unknown and `undecided` false: nothing depends on it.
    if (!PunchTime::needsDateOrder(dates))
        return decision;
    // A first or second number above 12 can settle the order from the values alone.
    decision.order = PunchTime::decideDateOrder(dates);
    if (decision.order != DateOrder::Unknown)
        return decision;
    // The first date that needs the order becomes the example shown in the question.
    for (const QString &date : std::as_const(dates)) {
        if (PunchTime::needsDateOrder({date})) {
            decision.example = date;
            break;
        }
    }
    PunchLayoutStore store(options.dataFolder);
    // The kept answer is found by the layout's name when it has one, else by its key.
    const QString key = layout.name.isEmpty() ? layout.key() : QStringLiteral("name=") + layout.name;
    decision.order = store.dateOrder(key);
    if (decision.order != DateOrder::Unknown)
        return decision;
    // A fixed answer (the command line's) is nobody's choice: the file is
    // refused rather than read one way by guess.
    if (!options.feedback || !options.feedback->answersAreChosen()) {
        decision.undecided = true;
        return decision;
    }
    const bool dayFirst =
        options.feedback->askYesNo(QStringLiteral("日期格式"), dateOrderQuestion(decision.example));
    decision.order = dayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
    // Kept, so later files of the same layout are not asked again.
    store.rememberDateOrder(key, decision.order);
    return decision;
}

bool isFooter(const QStringList &texts)
{
    // Matched at the start of each trimmed text, case-insensitively; one matching text makes the
    // whole row a footer.
    static const QRegularExpression footer(
        QStringLiteral(
            "^(?:合计|总计|小计|总数|汇总|共\\s*\\d+\\s*[条人行]|total|sum\\b|count\\b|record\\s*count)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &text : texts) {
        if (footer.match(text.trimmed()).hasMatch())
            return true;
    }
    return false;
}

Reading read(const std::vector<PunchCells> &cells, const PunchLayout &layout, DateOrder order, int file,
             const QString &fileName)
{
    Reading result;
    result.punches.reserve(cells.size());
    // A column's title from the file, or the role's label when the file's title is blank.
    const auto title = [&layout](PunchRole role) {
        const QString t = layout.titles.value(layout.column(role)).trimmed();
        return t.isEmpty() ? PunchLayouts::roleLabel(role) : t;
    };
    // Rows that are no punch; those after the last punch may be total lines.
    struct NotPunch
    {
        size_t after = 0; // punches read before it
        Unreadable row;
        QStringList texts;
    };
    std::vector<NotPunch> notPunches;

    const bool hasDate = layout.column(PunchRole::Date) >= 0;
    const bool hasTime = layout.column(PunchRole::Time) >= 0;
    const bool hasDateTime = layout.column(PunchRole::DateTime) >= 0;
    for (const PunchCells &source : cells) {
        Punch p;
        p.number = personNumber(source);
        p.name = cell(source, PunchRole::Name);
        p.file = file;
        p.line = source.sheetRow;
        // Records how many punches came before the row, for the footer test below, and the row's
        // leading and mapped texts, trimmed, non-empty and without duplicates.
        const auto notAPunch = [&](PunchRole role) {
            NotPunch n;
            n.after = result.punches.size();
            n.row = {fileName, source.sheetRow, title(role), cell(source, role)};
            for (const QString &text :
                 source.leading + QStringList(source.cells.cbegin(), source.cells.cend())) {
                if (!text.trimmed().isEmpty())
                    n.texts.append(text.trimmed());
            }
            n.texts.removeDuplicates();
            notPunches.push_back(std::move(n));
        };
        if (p.name.isEmpty() && p.number.isEmpty()) {
            // The unreadable row names the Name column when one is mapped, else the Number column.
            notAPunch(layout.column(PunchRole::Name) >= 0 ? PunchRole::Name : PunchRole::Number);
            continue;
        }
        if (p.name.isEmpty())
            p.name = p.number;
        p.department = cell(source, PunchRole::Department);

        QDate date;
        QDate attendanceDate;
        int second = -1;
        // These roles name the column reported when the date or time does not read; the branches
        // below move them to the column actually used.
        PunchRole dateRole = hasDate ? PunchRole::Date : PunchRole::DateTime;
        PunchRole timeRole = hasTime ? PunchRole::Time : PunchRole::DateTime;
        if (hasDate)
            date = PunchTime::parseDate(cell(source, PunchRole::Date), order);
        if (hasTime) {
            const PunchTime::DateTime t = PunchTime::parseDateTime(cell(source, PunchRole::Time), order);
            second = t.second;
            // A punch column with a date of its own says when the punch
            // was: the attendance date beside it may be the shift's day.
            if (t.date.isValid()) {
                attendanceDate = date;
                date = t.date;
                dateRole = PunchRole::Time;
            }
        }
        // The DateTime column fills only what the Date and Time columns left unread: with Date
        // "2026-11-03" and DateTime "2026-11-03 08:20", the date stays from Date and the second,
        // 30000, comes from DateTime.
        if (hasDateTime && (!date.isValid() || second < 0)) {
            const PunchTime::DateTime t = PunchTime::parseDateTime(cell(source, PunchRole::DateTime), order);
            if (!date.isValid()) {
                date = t.date;
                dateRole = PunchRole::DateTime;
            }
            if (second < 0) {
                second = t.second;
                timeRole = PunchRole::DateTime;
            }
        }
        // The year must fit the four digits dateTextOf writes.
        if (!date.isValid() || date.year() < 1900 || date.year() > 9999) {
            notAPunch(dateRole);
            continue;
        }
        // A second of -1 means no column gave a time.
        if (second < 0) {
            notAPunch(timeRole);
            continue;
        }
        p.dateNumber = dateNumberOf(date);
        p.second = second;
        // Stays 0 unless it names another day than the punch's own date.
        if (attendanceDate.isValid() && attendanceDate != date)
            p.attendanceDate = dateNumberOf(attendanceDate);

        QString remark = cell(source, PunchRole::Remark);
        const QString address = cell(source, PunchRole::Address);
        if (!address.isEmpty())
            remark = remark.isEmpty() ? address : remark + QStringLiteral("；") + address;
        p.remark = remark;
        // The photo roles are consecutive from Photo1.
        for (int photo = 0; photo < kPunchPhotoCount; ++photo)
            p.photoLinks[photo] = source.cells[int(PunchRole::Photo1) + photo];
        result.punches.push_back(std::move(p));
    }

    for (NotPunch &n : notPunches) {
        // Only rows after the last punch, in a file with at least one punch, can be footers; a
        // total line before or between punches is reported as unreadable.
        if (n.after == result.punches.size() && !result.punches.empty() && isFooter(n.texts))
            result.footers.append(n.texts.join(QLatin1Char(' ')));
        else
            result.unreadable.append(std::move(n.row));
    }
    return result;
}

Result makeRows(std::vector<Punch> punches, int mergeSeconds)
{
    Result result;

    // The persons, each once: the punches refer to them by index.
    struct Person
    {
        QString number;
        QString name; // as shown: with its number when another person of the department has the name
        QString department;
        int departmentRank = 0;
    };
    std::vector<Person> persons;
    QHash<QString, int> departmentRanks;
    // The '#' and '@' prefixes keep a number and a name of the same text apart.
    QHash<std::pair<int, QString>, int> personIndex; // by department rank and #number or @name
    QHash<std::pair<int, qint64>, int> numberIndex;  // the same for numbers of digits only, by value
    QString lastDepartment;
    // -1 forces the first punch to look its department up.
    int lastDepartmentRank = -1;

    // What the rows need of a punch, so that the punches themselves are
    // only looked at again for a remark or photos.
    struct Order
    {
        // Julian day × 86400 + second, so a merge works across midnight.
        qint64 instant = 0; // seconds, for the merge
        int index = 0;
        int person = 0;
        int dateNumber = 0;
        int second = 0;
        int line = 0;
        int file : 31;
        bool extras : 1; // a remark or a photo link
    };
    std::vector<Order> order;
    order.reserve(punches.size());
    // Caches the Julian day of each date number met.
    QHash<int, qint64> julianDays; // by date number: a month has few dates
    for (size_t i = 0; i < punches.size(); ++i) {
        const Punch &p = punches[i];
        // Most punches follow one of their department (or one of their
        // person): a comparison instead of a look-up.
        if (lastDepartmentRank < 0 || p.department != lastDepartment) {
            lastDepartmentRank = rankOf(departmentRanks, p.department);
            lastDepartment = p.department;
        }
        const int departmentRank = lastDepartmentRank;
        int personAt = -1;
        const qint64 value = digitsValue(p.number);
        // Digits-only numbers are keyed by value, so 42 and 00042 in one department are one
        // person; one number in two departments is two persons.
        if (value >= 0) {
            auto found = numberIndex.constFind({departmentRank, value});
            if (found == numberIndex.constEnd())
                found = numberIndex.insert({departmentRank, value}, int(persons.size()));
            personAt = *found;
        } else {
            const std::pair<int, QString> key{departmentRank, p.number.isEmpty()
                                                                  ? QLatin1Char('@') + p.name
                                                                  : QLatin1Char('#') + RosterNumbers::bareNumber(p.number)};
            auto found = personIndex.constFind(key);
            if (found == personIndex.constEnd())
                found = personIndex.insert(key, int(persons.size()));
            personAt = *found;
        }
        // The index equals the size only when the key was just inserted; the person keeps the
        // first punch's number, name and department.
        if (personAt == int(persons.size()))
            persons.push_back({p.number, p.name, p.department, departmentRank});
        auto day = julianDays.constFind(p.dateNumber);
        if (day == julianDays.constEnd())
            day = julianDays.insert(p.dateNumber, julianDayOf(p.dateNumber));
        // Set when the punch has a remark or any photo link.
        bool extras = !p.remark.isEmpty();
        for (const QString &link : p.photoLinks)
            extras = extras || !link.isEmpty();
        order.push_back(
            {*day * 86400 + p.second, int(i), personAt, p.dateNumber, p.second, p.line, p.file, extras});
    }

    // Two persons of one name in one department are told apart by their numbers.
    QHash<std::pair<int, QString>, int> numbersOfName;
    // Only numbered persons count: two "Wang" numbered 7 and 9 become "Wang(7)" and "Wang(9)", and
    // a Wang without a number keeps the plain name.
    for (const Person &person : persons) {
        if (!person.number.isEmpty())
            ++numbersOfName[{person.departmentRank, person.name}];
    }
    for (Person &person : persons) {
        if (numbersOfName.value({person.departmentRank, person.name}) > 1)
            person.name += QLatin1Char('(') + person.number + QLatin1Char(')');
    }

    // A department's persons together, each person's punches in time order;
    // equal times keep the order of the files and their lines.
    std::stable_sort(order.begin(), order.end(), [&persons](const Order &a, const Order &b) {
        // Departments by first appearance, within one its persons by first appearance, then each
        // person's punches by instant.
        if (a.person != b.person) {
            const int da = persons[size_t(a.person)].departmentRank;
            const int db = persons[size_t(b.person)].departmentRank;
            return da != db ? da < db : a.person < b.person;
        }
        return a.instant < b.instant;
    });

    QHash<int, QString> dateTexts;
    result.rows.reserve(punches.size());
    // Points at the order that made the last row; each later punch is compared with it, not with
    // the last merged one. With mergeSeconds 60, punches at 0, 50 and 100 s give rows at 0 and
    // 100.
    const Order *kept = nullptr;
    for (const Order &o : order) {
        // mergeSeconds 0 turns merging off.
        if (kept && mergeSeconds > 0 && kept->person == o.person &&
            o.instant - kept->instant <= mergeSeconds) {
            ++result.merged;
            if (!o.extras)
                continue;
            // The terminal's second record of one punch: what it adds is kept.
            const Punch &p = punches[size_t(o.index)];
            CheckInRow &first = result.rows.back();
            // Fills only what the kept row lacks; its own remark and links stay.
            if (first.remark.isEmpty())
                first.remark = p.remark;
            for (int photo = 0; photo < kPunchPhotoCount; ++photo) {
                if (first.photoLinks[photo].isEmpty())
                    first.photoLinks[photo] = p.photoLinks[photo];
            }
            continue;
        }
        const Person &person = persons[size_t(o.person)];
        // Formats each date number once.
        auto date = dateTexts.constFind(o.dateNumber);
        if (date == dateTexts.constEnd())
            date = dateTexts.insert(o.dateNumber, dateTextOf(o.dateNumber));
        CheckInRow row;
        row.sheetRow = o.line;
        row.sheetFile = o.file;
        row.name = person.name;
        row.department = person.department;
        row.date = *date;
        // A time without seconds is the punch at second 0 of its minute.
        row.time = timeTextOf(o.second);
        if (o.extras) {
            // Each punch appears once in `order`, so its remark and links are moved out; nothing
            // reads them again.
            Punch &p = punches[size_t(o.index)];
            row.remark = std::move(p.remark);
            row.photoLinks = std::move(p.photoLinks);
        }
        row.dateNumber = o.dateNumber;
        row.minute = o.second / 60;
        row.second = o.second;
        row.hasSeconds = true;
        row.dateAndTimeRead = true;
        result.rows.push_back(std::move(row));
        // Pointing into `order` holds because the vector is not resized in this loop.
        kept = &o;
    }
    return result;
}

void nameFromRoster(std::vector<Punch> &punches, const QHash<QString, RosterEntry> &roster,
                    QStringList &unknownNumbers)
{
    // With an empty roster nothing changes and `unknownNumbers` is left as it was.
    if (roster.isEmpty())
        return;
    // Caches each number text's look-up, a miss as nullopt, so each distinct text is looked up
    // once.
    QHash<QString, std::optional<RosterEntry>> entries;
    for (Punch &p : punches) {
        if (p.number.isEmpty())
            continue;
        auto known = entries.constFind(p.number);
        if (known == entries.constEnd())
            known = entries.insert(p.number, RosterNumbers::find(roster, p.number));
        if (*known) {
            // Only a name that is missing or just the number is replaced, and a department only
            // when missing.
            if (p.name.isEmpty() || p.name == p.number)
                p.name = (*known)->name;
            if (p.department.isEmpty())
                p.department = (*known)->department;
        } else if (!unknownNumbers.contains(p.number)) {
            unknownNumbers.append(p.number);
        }
    }
}

QString unreadableList(const QList<Unreadable> &rows, int limit)
{
    QStringList lines;
    for (const Unreadable &row : rows) {
        // After `limit` lines the total count of rows is added, not the count left over; a limit
        // of 0 gives only that line, and no rows give an empty text.
        if (lines.size() == limit) {
            lines.append(QStringLiteral("……共%1行").arg(rows.size()));
            break;
        }
        lines.append(QStringLiteral("“%1”第%2行（%3）：%4")
                         .arg(row.file)
                         .arg(row.line)
                         .arg(row.column, row.text.isEmpty() ? QStringLiteral("空") : row.text));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace PunchLog
