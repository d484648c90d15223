#include "statistics_file.h"

#include "file_io.h"
#include "gbk_text.h"
#include "user_feedback.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Grid part. Line-oriented ASCII with length-prefixed cell texts, so any
// text (line breaks included) survives and a reader can tell a damaged or
// foreign file from ours:
//
//   PELVANTI-SUMMARY-GRID\n        magic line
//   version <v>\n                   format version; a reader refuses newer ones
//   size <rows> <columns>\n         the table's dimensions
//   last-person-row <n>\n
//   framed-rows <n>\n
//   cells <k>\n                     number of non-empty cells that follow
//   <row> <column> <bytes>\n        k times: 1-based cell, length of its text,
//   <text>\n                        then the text in GB18030 and a line break
//   end\n
//
// Version 1 has exactly 500 rows and 50 columns, and so at most 498 persons.
// Version 2 is the same layout with any number of rows (at least 2); the
// last person row, the framed rows and every cell lie within them. This
// program reads tables of up to SummaryTable::MaxRowCount rows and writes
// version 2 only for a table that does not fit in version 1, so files of up
// to 498 persons stay readable by releases that know version 1 only.
//
// The detail block does not depend on the version: each of its 12 columns
// has a slot for 500 persons, or for every person when the last person row
// is beyond 502 (blockPersons()). For a table of version 1 that is the block
// of 6000 cells it always was.
//
// Column widths, fonts and alignment are the fixed layout of the summary
// grid and are not stored. A later version may add header lines before
// "cells"; it must then raise the version number.

namespace {

const QByteArray kMagic = "PELVANTI-SUMMARY-GRID";
constexpr int kLatestGridVersion = 2;
constexpr int kVersion1Rows = 500;
constexpr int kBlockColumnPersons = 500;
// The block's separators are ASCII, and no byte of a GB18030 character other
// than an ASCII one is "&": the block can be split as bytes.
const QByteArray kBlockHead = "&*";
const QByteArray kCellSeparator = "&y";
const QByteArray kTextSeparator = "&z";
// The work dates' part: this line, then "<person>,<date>,<date>...\r\n" per
// person with any, in ASCII.
const QByteArray kWorkDatesMarker = "PELVANTI-WORKDATES 1\r\n";

// A reader over the file's bytes that never steps past their end.
class ByteCursor
{
public:
    explicit ByteCursor(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    std::optional<QByteArray> line()
    {
        const qsizetype end = m_bytes.indexOf('\n', m_pos);
        // Header lines are short; a missing break within reach means a foreign file.
        if (end < 0 || end - m_pos > 64)
            return std::nullopt;
        QByteArray out = m_bytes.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        return out;
    }

    std::optional<QByteArray> take(qint64 length)
    {
        if (length < 0 || length > m_bytes.size() - m_pos)
            return std::nullopt;
        QByteArray out = m_bytes.mid(m_pos, length);
        m_pos += length;
        return out;
    }

    qsizetype position() const { return m_pos; }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

// Exactly `count` non-negative decimal numbers separated by single spaces.
std::optional<QList<qint64>> numbers(const QByteArray &text, int count)
{
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() != count)
        return std::nullopt;
    QList<qint64> out;
    for (const QByteArray &part : parts) {
        if (part.isEmpty() || part.size() > 12)
            return std::nullopt;
        for (char ch : part) {
            if (ch < '0' || ch > '9')
                return std::nullopt;
        }
        out.append(part.toLongLong());
    }
    return out;
}

// "key n1 n2 ...".
std::optional<QList<qint64>> keyedNumbers(const std::optional<QByteArray> &line, const QByteArray &key,
                                          int count)
{
    if (!line || !line->startsWith(key + ' '))
        return std::nullopt;
    return numbers(line->mid(key.size() + 1), count);
}

std::optional<qint64> decimal(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
    }
    return text.toLongLong();
}

} // namespace

const DetailCell &StatisticsDetails::cell(int person, int column) const
{
    static const DetailCell empty;
    if (person < 1 || person > m_persons.size() || column < 1 || column > Columns)
        return empty;
    return m_persons.at(person - 1)[column - 1];
}

void StatisticsDetails::setCell(int person, int column, const DetailCell &cell)
{
    if (person < 1 || person > SummaryTable::MaxPersons || column < 1 || column > Columns)
        return;
    if (person > m_persons.size()) {
        if (cell.summary.isEmpty() && cell.details.isEmpty())
            return;
        m_persons.resize(person);
    }
    m_persons[person - 1][column - 1] = cell;
}

bool StatisticsDetails::operator==(const StatisticsDetails &other) const
{
    const int persons = qMax(this->persons(), other.persons());
    for (int p = 1; p <= persons; ++p) {
        for (int c = 1; c <= Columns; ++c) {
            if (!(cell(p, c) == other.cell(p, c)))
                return false;
        }
    }
    return true;
}

namespace StatisticsFile {

int gridVersion(const SummaryTable &table)
{
    return table.rowCount() <= kVersion1Rows ? 1 : 2;
}

QByteArray gridPart(const SummaryTable &table)
{
    const int version = gridVersion(table);
    const int rows = version == 1 ? kVersion1Rows : table.rowCount();
    QByteArray cells;
    int count = 0;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= SummaryTable::ColumnCount; ++c) {
            const QString text = table.text(r, c);
            if (text.isEmpty())
                continue;
            const QByteArray bytes = Gbk::encode(text);
            cells += QByteArray::number(r) + ' ' + QByteArray::number(c) + ' ' +
                     QByteArray::number(bytes.size()) + '\n' + bytes + '\n';
            ++count;
        }
    }
    QByteArray out = kMagic + '\n';
    out += "version " + QByteArray::number(version) + '\n';
    out += "size " + QByteArray::number(rows) + ' ' + QByteArray::number(SummaryTable::ColumnCount) + '\n';
    out += "last-person-row " + QByteArray::number(table.lastPersonRow()) + '\n';
    out += "framed-rows " + QByteArray::number(table.framedRows()) + '\n';
    out += "cells " + QByteArray::number(count) + '\n';
    out += cells;
    out += "end\n";
    return out;
}

namespace {

// The grid part's head and cells; `rows` receives the row count it declares.
std::optional<SummaryTable> readGrid(const QByteArray &bytes, qsizetype &end, qint64 &rows)
{
    ByteCursor in(bytes);
    if (in.line() != kMagic)
        return std::nullopt;
    const auto version = keyedNumbers(in.line(), "version", 1);
    if (!version || version->at(0) < 1 || version->at(0) > kLatestGridVersion)
        return std::nullopt;
    const auto size = keyedNumbers(in.line(), "size", 2);
    if (!size || size->at(1) != SummaryTable::ColumnCount)
        return std::nullopt;
    rows = size->at(0);
    if (version->at(0) == 1 ? rows != kVersion1Rows : rows < 2 || rows > SummaryTable::MaxRowCount)
        return std::nullopt;
    const auto lastRow = keyedNumbers(in.line(), "last-person-row", 1);
    if (!lastRow || lastRow->at(0) < 2 || lastRow->at(0) > rows)
        return std::nullopt;
    const auto framed = keyedNumbers(in.line(), "framed-rows", 1);
    if (!framed || framed->at(0) > rows)
        return std::nullopt;
    const auto count = keyedNumbers(in.line(), "cells", 1);
    if (!count || count->at(0) > rows * SummaryTable::ColumnCount)
        return std::nullopt;

    SummaryTable table;
    // Only what the file says: the reset title and headers are not kept.
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= SummaryTable::ColumnCount; ++c)
            table.setText(r, c, QString());
    }
    for (qint64 i = 0; i < count->at(0); ++i) {
        const auto headLine = in.line();
        const auto head = headLine ? numbers(*headLine, 3) : std::nullopt;
        if (!head || head->at(0) < 1 || head->at(0) > rows || head->at(1) < 1 ||
            head->at(1) > SummaryTable::ColumnCount)
            return std::nullopt;
        const auto text = in.take(head->at(2));
        if (!text || in.take(1) != QByteArray("\n"))
            return std::nullopt;
        table.setText(int(head->at(0)), int(head->at(1)), Gbk::decode(*text));
    }
    if (in.line() != QByteArray("end"))
        return std::nullopt;
    table.setLastPersonRow(int(lastRow->at(0)));
    table.setFramedRows(int(framed->at(0)));
    end = in.position();
    return table;
}

} // namespace

std::optional<SummaryTable> readGridPart(const QByteArray &bytes, qsizetype &end)
{
    qint64 rows = 0;
    return readGrid(bytes, end, rows);
}

int blockPersons(int lastPersonRow)
{
    return qMax(kBlockColumnPersons, lastPersonRow - SummaryTable::FirstPersonRow + 1);
}

namespace {

QByteArray workDatesForm(const QMap<int, QString> &workDates)
{
    static const QRegularExpression separator(QStringLiteral("[，,]"));
    QByteArray out;
    for (auto it = workDates.cbegin(); it != workDates.cend(); ++it) {
        const QStringList dates = it.value().split(separator, Qt::SkipEmptyParts);
        if (it.key() < 1 || dates.isEmpty())
            continue;
        out += QByteArray::number(it.key());
        for (const QString &date : dates)
            out += ',' + date.trimmed().toLatin1();
        out += "\r\n";
    }
    return out.isEmpty() ? out : kWorkDatesMarker + out;
}

// The work dates of a block's part (after the marker); a line that does not
// read is left out.
QMap<int, QString> workDatesOf(QByteArrayView part)
{
    QMap<int, QString> workDates;
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    for (const QByteArray &line : part.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        const auto person = decimal(fields.constFirst());
        if (fields.size() < 2 || !person || *person < 1 || *person > SummaryTable::MaxPersons)
            continue;
        QString list;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QString text = QString::fromLatin1(fields.at(i));
            if (date.match(text).hasMatch())
                list += text + QStringLiteral("，");
        }
        if (!list.isEmpty())
            workDates.insert(int(*person), list);
    }
    return workDates;
}

// Where the work dates' part of a block starts (its separator), or -1.
qsizetype workDatesStart(QByteArrayView block, qsizetype cellsEnd)
{
    const QByteArray lead = kCellSeparator + kWorkDatesMarker;
    const qsizetype at = block.lastIndexOf(lead);
    return at >= cellsEnd ? at : -1;
}

} // namespace

QByteArray detailBlock(int lastPersonRow, const StatisticsDetails &details, const ApprovalOutcome &approvals,
                       const QMap<int, QString> &workDates)
{
    // Encoded cell by cell: the block of a large table is never held as one
    // text besides its bytes.
    QByteArray out = QByteArray::number(lastPersonRow) + kBlockHead;
    const int persons = blockPersons(lastPersonRow);
    for (int c = 1; c <= StatisticsDetails::Columns; ++c) {
        for (int p = 1; p <= persons; ++p) {
            if (c > 1 || p > 1)
                out += kCellSeparator;
            const DetailCell &cell = details.cell(p, c);
            if (cell.summary.isEmpty() && cell.details.isEmpty()) {
                out += kTextSeparator;
                continue;
            }
            out += Gbk::encode(cell.summary);
            out += kTextSeparator;
            out += Gbk::encode(cell.details);
        }
    }
    if (!approvals.isEmpty())
        out += kCellSeparator + approvals.storedForm();
    if (const QByteArray dates = workDatesForm(workDates); !dates.isEmpty())
        out += kCellSeparator + dates;
    return out;
}

namespace {

// Where the cells of a block end (at the separator before the approvals, or
// at the block's end), and the last person row it names; nothing for a
// block without its head.
std::optional<qsizetype> cellsEnd(QByteArrayView block, int *lastPersonRow = nullptr)
{
    const qsizetype head = block.indexOf(kBlockHead);
    if (head < 0)
        return std::nullopt;
    const auto lastRow = decimal(block.first(head).toByteArray());
    if (!lastRow || *lastRow < 2 || *lastRow > SummaryTable::MaxRowCount)
        return std::nullopt;
    if (lastPersonRow)
        *lastPersonRow = int(*lastRow);
    const qint64 cellCount = qint64(StatisticsDetails::Columns) * blockPersons(int(*lastRow));
    qsizetype at = head + kBlockHead.size();
    for (qint64 k = 1; k < cellCount; ++k) {
        const qsizetype next = block.indexOf(kCellSeparator, at);
        if (next < 0)
            return block.size();
        at = next + kCellSeparator.size();
    }
    const qsizetype next = block.indexOf(kCellSeparator, at);
    return next < 0 ? block.size() : next;
}

} // namespace

QByteArray withApprovals(const QByteArray &detailBlock, const ApprovalOutcome &approvals)
{
    const std::optional<qsizetype> end = cellsEnd(detailBlock);
    if (!end)
        return detailBlock;
    QByteArray out = detailBlock.left(*end);
    if (!approvals.isEmpty())
        out += kCellSeparator + approvals.storedForm();
    if (const qsizetype dates = workDatesStart(detailBlock, *end); dates >= 0)
        out += detailBlock.mid(dates);
    return out;
}

QByteArray trailer(qint64 offset, qint64 length)
{
    const QByteArray text = QByteArray::number(offset) + '*' + QByteArray::number(length);
    if (text.size() >= TrailerLength)
        return text;
    return QByteArray(TrailerLength - text.size(), '0') + text;
}

QByteArray compose(const SummaryTable &table, const QByteArray &detailBlock)
{
    const QByteArray grid = gridPart(table);
    return grid + detailBlock + trailer(grid.size(), detailBlock.size());
}

std::optional<StatisticsFileContents> parse(const QByteArray &bytes)
{
    qsizetype gridEnd = 0;
    qint64 rows = 0;
    std::optional<SummaryTable> table = readGrid(bytes, gridEnd, rows);
    if (!table || bytes.size() - gridEnd < TrailerLength)
        return std::nullopt;

    // The trailer must place the block exactly between the grid part and
    // itself; anything else is a damaged or foreign file.
    const QByteArray tail = bytes.right(TrailerLength);
    const qsizetype star = tail.indexOf('*');
    if (star < 0)
        return std::nullopt;
    const auto offset = decimal(tail.left(star));
    const auto length = decimal(tail.mid(star + 1));
    if (!offset || !length || *offset != gridEnd || *length != bytes.size() - TrailerLength - gridEnd)
        return std::nullopt;

    StatisticsFileContents contents;
    contents.detailBlock = bytes.mid(*offset, *length);
    const QByteArrayView block(contents.detailBlock);
    const qsizetype head = block.indexOf(kBlockHead);
    if (head < 0)
        return std::nullopt;
    const auto lastRow = decimal(block.first(head).toByteArray());
    if (!lastRow || *lastRow < 2 || *lastRow > rows)
        return std::nullopt;
    contents.lastPersonRow = int(*lastRow);

    // A block with fewer cells leaves the rest empty; extra items are ignored.
    const int persons = blockPersons(contents.lastPersonRow);
    const qint64 cellCount = qint64(StatisticsDetails::Columns) * persons;
    qsizetype at = head + kBlockHead.size();
    for (qint64 k = 0; k < cellCount && at <= block.size(); ++k) {
        qsizetype next = block.indexOf(kCellSeparator, at);
        if (next < 0)
            next = block.size();
        const QByteArrayView item = block.sliced(at, next - at);
        at = next + kCellSeparator.size();
        if (item.isEmpty() || item == kTextSeparator)
            continue;
        const qsizetype split = item.indexOf(kTextSeparator);
        const DetailCell cell = split < 0
                                    ? DetailCell{Gbk::decode(item), QString()}
                                    : DetailCell{Gbk::decode(item.first(split)),
                                                 Gbk::decode(item.sliced(split + kTextSeparator.size()))};
        contents.details.setCell(int(k % persons) + 1, int(k / persons) + 1, cell);
    }
    // The approvals follow the cells; a block of a release without them ends there.
    // The work dates come last; a block of a release without them ends before.
    if (const std::optional<qsizetype> end = cellsEnd(block); end && *end < block.size()) {
        qsizetype restEnd = block.size();
        if (const qsizetype dates = workDatesStart(block, *end); dates >= 0) {
            contents.workDates =
                workDatesOf(block.sliced(dates + kCellSeparator.size() + kWorkDatesMarker.size()));
            restEnd = dates;
        }
        if (restEnd > *end) {
            const QByteArrayView rest = block.sliced(*end + kCellSeparator.size(), restEnd - *end - kCellSeparator.size());
            if (std::optional<ApprovalOutcome> approvals = ApprovalOutcome::fromStoredForm(rest.toByteArray()))
                contents.approvals = std::move(*approvals);
        }
    }
    table->setLastPersonRow(contents.lastPersonRow);
    contents.table = std::move(*table);
    return contents;
}

std::optional<StatisticsFileContents> read(const QString &path, UserFeedback &feedback)
{
    // Far beyond the file of a full table (about 16 KB a person for a month
    // with photo links): such a file is not read into memory.
    constexpr qint64 kMaxFileSize = qint64(1) << 30;
    const std::optional<QByteArray> bytes =
        QFileInfo(path).size() <= kMaxFileSize ? FileIo::readAll(path) : std::nullopt;
    std::optional<StatisticsFileContents> contents = bytes ? parse(*bytes) : std::nullopt;
    if (!contents) {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("考勤统计数据导入失败！"),
                             MessageIcon::Error);
        return std::nullopt;
    }
    feedback.showMessage(QStringLiteral("成功"), QStringLiteral("导入考勤统计数据成功！"),
                         MessageIcon::Information);
    return contents;
}

bool write(const QString &path, const SummaryTable &table, const StatisticsDetails &details, UserFeedback &feedback,
           const ApprovalOutcome &approvals, const QMap<int, QString> &workDates)
{
    // Built whole in memory and written in one atomic step, so there is no
    // half-written file to report separately.
    if (!FileIo::writeAtomically(path,
                                 compose(table, detailBlock(table.lastPersonRow(), details, approvals, workDates)))) {
        feedback.showMessage(QStringLiteral("失败"), QStringLiteral("保存考勤统计汇总表失败，请重试！"),
                             MessageIcon::Error);
        return false;
    }
    return true;
}

bool writeBack(const QString &path, const SummaryTable &table, const QByteArray &detailBlock,
               UserFeedback &feedback)
{
    const QString safetyCopy = path + QStringLiteral(".tmp");
    const bool existed = QFileInfo::exists(path);
    if (existed) {
        // A copy, not a rename: the file itself stays in place until the
        // new content replaces it in one step.
        if ((QFileInfo::exists(safetyCopy) && !QFile::remove(safetyCopy)) || !QFile::copy(path, safetyCopy)) {
            feedback.showMessage(QStringLiteral("错误"), QStringLiteral("保存考勤统计表失败：请重试！"),
                                 MessageIcon::Error);
            return false;
        }
    }
    if (!FileIo::writeAtomically(path, compose(table, detailBlock))) {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("保存考勤统计表失败1：请重试！"),
                             MessageIcon::Error);
        // The old file is untouched; the copy has done its job.
        if (existed)
            QFile::remove(safetyCopy);
        return false;
    }
    if (existed)
        QFile::remove(safetyCopy);
    return true;
}

} // namespace StatisticsFile
