/*
 * Parses a terminal attendance log into punches. readLine splits one line at its first tab into a
 * number and a date-time, looksLikeAttlog samples the first lines of a file to decide whether it
 * is such a log, and open decodes the whole file and keeps one Line per non-blank line. A line is
 * marked shaped as soon as a number, a tab, a four-digit year and a dash have been read, even if
 * the rest fails. It becomes a punch only when the full date and time parse and are valid. Lines
 * that are no punch keep their trimmed text and their line number so they can be reported.
 */
#include "attlog_source.h"

#include "text_decoding.h"

#include <QDate>

namespace {

// Carriage returns count as space so that lines ending in CRLF pass the check after the time.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Digits at `at` (at least `least`, at most `most`) as a number; -1 when none.
int digitsAt(QStringView text, qsizetype &at, int least, int most)
{
    int value = 0;
    int count = 0;
    // Only ASCII digits count. A run longer than `most` is not cut: the check below turns it into
    // -1, so a five-digit year fails.
    while (at < text.size() && count < most && text[at].isDigit() && text[at].unicode() < 128) {
        value = value * 10 + (text[at].unicode() - '0');
        ++at;
        ++count;
    }
    // On failure `at` has already moved, but every caller gives up on the line when it sees -1.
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

} // namespace

AttlogSource::Line AttlogSource::readLine(QStringView line)
{
    Line result;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    // No tab, or a tab in the first column, means no number: the line stays unshaped with
    // dateNumber 0.
    if (tab <= 0)
        return result;
    result.number = line.left(tab).trimmed().toString();
    if (result.number.isEmpty())
        return result;
    qsizetype at = tab + 1;
    // Extra spaces or tabs before the date are accepted.
    while (at < line.size() && isSpace(line[at]))
        ++at;
    const int year = digitsAt(line, at, 4, 4);
    if (year < 0 || !expect(line, at, '-'))
        return result;
    // A number, a tab and a year: the form of the log, whatever follows.
    result.shaped = true;
    const int month = digitsAt(line, at, 1, 2);
    if (month < 0 || !expect(line, at, '-'))
        return result;
    const int day = digitsAt(line, at, 1, 2);
    // At least one space must follow the day. A 'T' or a tab there leaves the line shaped but not
    // a punch.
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
    // Seconds are optional: "8:05" gives second 0.
    int second = 0;
    if (expect(line, at, ':')) {
        second = digitsAt(line, at, 2, 2);
        if (second < 0)
            return result;
    }
    // Only whitespace may follow the time (the device fields start after a tab), so "08:05x" is
    // rejected.
    if (at < line.size() && !isSpace(line[at]))
        return result;
    // digitsAt only limits digit counts, so ranges are checked here. QDate::isValid rejects dates
    // such as 2023-02-30.
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return result;
    // For example, 2024-03-05 08:05:30 gives 20240305 and 8*3600+5*60+30 = 29130.
    result.dateNumber = year * 10000 + month * 100 + day;
    result.second = hour * 3600 + minute * 60 + second;
    return result;
}

bool AttlogSource::looksLikeAttlog(QStringView head)
{
    // The first line and most of the first five have the form of punches:
    // a damaged line among them (the one the import then names) does not
    // hide the log.
    int checked = 0;
    int punches = 0;
    qsizetype from = 0;
    while (from < head.size() && checked < 5) {
        qsizetype end = head.indexOf(QLatin1Char('\n'), from);
        // Only the first line may run to the end of the sample without a newline.
        if (end < 0) {
            if (checked > 0)
                break; // the last line of the sample may be cut
            end = head.size();
        }
        const QStringView line = head.mid(from, end - from);
        from = end + 1;
        // Blank lines neither count nor fail.
        if (line.trimmed().isEmpty())
            continue;
        if (readLine(line).shaped)
            ++punches;
        else if (checked == 0)
            return false;
        ++checked;
    }
    // With five lines checked and three shaped, 6 > 5 passes. With two of four shaped, 4 > 4
    // fails.
    return punches > 0 && punches * 2 > checked;
}

bool AttlogSource::open(QByteArray fileData)
{
    // Opening again drops the lines of the earlier file.
    m_lines.clear();
    const QString text = TextDecoding::decode(fileData);
    const QStringView all(text);
    int lineNumber = 0;
    qsizetype from = 0;
    while (from < all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = all.size();
        // Counted before blank lines are skipped, so it stays the line number in the file.
        ++lineNumber;
        const QStringView line = all.mid(from, end - from);
        from = end + 1;
        if (line.trimmed().isEmpty())
            continue;
        Line read = readLine(line);
        read.line = lineNumber;
        // Text is kept both for shaped lines that cannot be read and for foreign lines.
        if (read.dateNumber == 0)
            read.text = line.trimmed().toString();
        m_lines.push_back(std::move(read));
    }
    // A file with only blank lines gives false.
    return !m_lines.empty();
}
