/*
 * Reads an attendance log whose lines hold a number, a tab and a date-time, and shows it as a
 * four-column sheet. open decodes the text and parses each non-blank line into a Line. It keeps
 * the line's number, and its text too when the date-time did not parse. On the first readRow the
 * rows are built once, with names and departments from m_roster, and TableRowsSource then hands
 * them out. looksLikeAttlog judges a sample before any of this.
 */
#include "attlog_source.h"

#include "text_table_source.h"

#include <QDate>

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Digits at `at` (at least `least`, at most `most`) as a number; -1 when none.
int digitsAt(QStringView text, qsizetype &at, int least, int most)
{
    int value = 0;
    int count = 0;
    while (at < text.size() && count < most && text[at].isDigit() && text[at].unicode() < 128) {
        value = value * 10 + (text[at].unicode() - '0');
        ++at;
        ++count;
    }
    // A digit right after the limit, ASCII or not, fails the field, so "20241" read as a
    // four-digit year gives -1; `at` has still moved.
    if (count < least || (at < text.size() && text[at].isDigit()))
        return -1;
    return value;
}

bool expect(QStringView text, qsizetype &at, char c)
{
    if (at < text.size() && text[at] == QLatin1Char(c)) {
        ++at;
        return true;
    }
    return false;
}

QString numberText(int n, int width)
{
    // Zero-padded to `width`: numberText(7, 2) gives "07".
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

} // namespace

AttlogSource::Line AttlogSource::readLine(QStringView line)
{
    Line result;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    // A tab at 0 leaves no number before it.
    if (tab <= 0)
        return result;
    result.number = line.left(tab).trimmed().toString();
    if (result.number.isEmpty())
        return result;
    qsizetype at = tab + 1;
    while (at < line.size() && isSpace(line[at]))
        ++at;
    const int year = digitsAt(line, at, 4, 4);
    if (year < 0 || !expect(line, at, '-'))
        return result;
    // A number, a tab and a year: the form of the log, whatever follows.
    result.shaped = true;
    // Month, day and hour take one or two digits, minute two; seconds are optional, so "2024-3-5
    // 8:07" is read.
    const int month = digitsAt(line, at, 1, 2);
    if (month < 0 || !expect(line, at, '-'))
        return result;
    const int day = digitsAt(line, at, 1, 2);
    // At least one space must part the date from the time.
    if (day < 0 || at >= line.size() || line[at] != QLatin1Char(' '))
        return result;
    while (at < line.size() && line[at] == QLatin1Char(' '))
        ++at;
    const int hour = digitsAt(line, at, 1, 2);
    if (hour < 0 || !expect(line, at, ':'))
        return result;
    const int minute = digitsAt(line, at, 2, 2);
    if (minute < 0)
        return result;
    int second = 0;
    if (expect(line, at, ':')) {
        second = digitsAt(line, at, 2, 2);
        if (second < 0)
            return result;
    }
    // Only a space, tab or CR may follow the time; what comes after that is not looked at.
    if (at < line.size() && !isSpace(line[at]))
        return result;
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return result;
    // 2024-03-05 08:07:09 gives dateNumber 20240305 and second 8*3600 + 7*60 + 9 = 29229. A
    // dateNumber of 0 marks a line that did not parse.
    result.dateNumber = year * 10000 + month * 100 + day;
    result.second = hour * 3600 + minute * 60 + second;
    return result;
}

bool AttlogSource::looksLikeAttlog(const QByteArray &data)
{
    // The first line and most of the first five have the form of punches:
    // a damaged line among them (the one the import then names) does not
    // hide the log.
    const QStringList lines = TextTableSource::decode(data.left(4096)).split(QLatin1Char('\n'));
    int checked = 0;
    int punches = 0;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The first non-blank line is always checked, and five at most. A later line is passed
        // over if it is the sample's last.
        if (checked == 5 || (checked > 0 && &line == &lines.constLast()))
            break; // the last line of the sample may be cut
        if (readLine(line).shaped)
            ++punches;
        else if (checked == 0)
            return false;
        ++checked;
    }
    // More than half must be shaped: 3 of 5, or 1 of 1.
    return punches > 0 && punches * 2 > checked;
}

QString AttlogSource::bareNumber(const QString &number)
{
    qsizetype i = 0;
    // Leading zeros go, but never the last character: "0042" gives "42", "000" gives "0".
    while (i + 1 < number.size() && number.at(i) == QLatin1Char('0'))
        ++i;
    return number.mid(i);
}

std::optional<RosterEntry> AttlogSource::find(const Roster &roster, const QString &number)
{
    if (const auto it = roster.constFind(number); it != roster.constEnd())
        return *it;
    // Without an exact key, the first entry in the roster's own order whose number matches without
    // leading zeros is taken, so "042" finds "42".
    const QString bare = bareNumber(number);
    for (auto it = roster.constBegin(); it != roster.constEnd(); ++it) {
        if (bareNumber(it.key()) == bare)
            return *it;
    }
    return std::nullopt;
}

RosterEntry AttlogSource::lookUp(const Roster &roster, const QString &number)
{
    // An unknown number still yields an entry, built from the number and an empty string.
    return find(roster, number).value_or(RosterEntry{number, QString()});
}

bool AttlogSource::open(QByteArray fileData)
{
    // Opening again clears everything, the rows already made too.
    m_rows.clear();
    m_next = 0;
    m_lines.clear();
    m_rowsMade = false;
    const QString text = TextTableSource::decode(fileData);
    const QStringView all(text);
    int lineNumber = 0;
    qsizetype from = 0;
    while (from < all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = all.size();
        // Blank lines are counted too, so each Line's number is its line in the file.
        ++lineNumber;
        const QStringView line = all.mid(from, end - from);
        from = end + 1;
        if (line.trimmed().isEmpty())
            continue;
        Line read = readLine(line);
        read.line = lineNumber;
        if (read.dateNumber == 0)
            read.text = line.trimmed().toString();
        m_lines.push_back(std::move(read));
    }
    // false only when every line is blank.
    return !m_lines.empty();
}

bool AttlogSource::readRow(SheetRow &row)
{
    if (!m_rowsMade) {
        // The sheet face, for readers that look at any file as rows.
        m_rowsMade = true;
        m_rows.append({QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                       QStringLiteral("日期时间")});
        // Each number is looked up in the roster once; its later lines reuse the entry.
        QHash<QString, RosterEntry> found;
        for (const Line &line : m_lines) {
            if (line.dateNumber == 0)
                continue;
            auto it = found.constFind(line.number);
            if (it == found.constEnd())
                it = found.insert(line.number, lookUp(m_roster, line.number));
            // The date-time is rebuilt from the packed numbers: 20240305 and 29229 give
            // "2024-03-05 08:07:09".
            m_rows.append({line.number, it->name, it->department,
                           numberText(line.dateNumber / 10000, 4) + QLatin1Char('-') +
                               numberText(line.dateNumber / 100 % 100, 2) + QLatin1Char('-') +
                               numberText(line.dateNumber % 100, 2) + QLatin1Char(' ') +
                               numberText(line.second / 3600, 2) + QLatin1Char(':') +
                               numberText(line.second / 60 % 60, 2) + QLatin1Char(':') +
                               numberText(line.second % 60, 2)});
        }
    }
    // The first row handed out is the header row.
    return TableRowsSource::readRow(row);
}
