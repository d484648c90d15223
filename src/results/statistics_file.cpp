#include "statistics_file.h"

#include "file_io.h"
#include "gbk_text.h"
#include "user_feedback.h"

#include <QFile>
#include <QFileInfo>

// Grid part, version 1. Line-oriented ASCII with length-prefixed cell texts,
// so any text (line breaks included) survives and a reader can tell a
// damaged or foreign file from ours:
//
//   PELVANTI-SUMMARY-GRID\n        magic line
//   version 1\n                     format version; a reader refuses newer ones
//   size <rows> <columns>\n         the table's dimensions (500 50)
//   last-person-row <n>\n
//   framed-rows <n>\n
//   cells <k>\n                     number of non-empty cells that follow
//   <row> <column> <bytes>\n        k times: 1-based cell, length of its text,
//   <text>\n                        then the text in GB18030 and a line break
//   end\n
//
// Column widths, fonts and alignment are the fixed layout of the summary
// grid and are not stored. A later version may add header lines before
// "cells"; it must then raise the version number.

namespace {

const QByteArray kMagic = "PELVANTI-SUMMARY-GRID";
constexpr int kGridVersion = 1;
const QString kBlockHead = QStringLiteral("&*");
const QString kCellSeparator = QStringLiteral("&y");
const QString kTextSeparator = QStringLiteral("&z");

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
std::optional<QList<qint64>> keyedNumbers(const std::optional<QByteArray> &line, const QByteArray &key, int count)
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

StatisticsDetails::StatisticsDetails()
    : m_cells(Columns * Persons)
{
}

const DetailCell &StatisticsDetails::cell(int person, int column) const
{
    static const DetailCell empty;
    if (person < 1 || person > Persons || column < 1 || column > Columns)
        return empty;
    return m_cells.at((column - 1) * Persons + person - 1);
}

void StatisticsDetails::setCell(int person, int column, const DetailCell &cell)
{
    if (person < 1 || person > Persons || column < 1 || column > Columns)
        return;
    m_cells[(column - 1) * Persons + person - 1] = cell;
}

namespace StatisticsFile {

QByteArray gridPart(const SummaryTable &table)
{
    QByteArray cells;
    int count = 0;
    for (int r = 1; r <= SummaryTable::RowCount; ++r) {
        for (int c = 1; c <= SummaryTable::ColumnCount; ++c) {
            const QString text = table.text(r, c);
            if (text.isEmpty())
                continue;
            const QByteArray bytes = Gbk::encode(text);
            cells += QByteArray::number(r) + ' ' + QByteArray::number(c) + ' ' + QByteArray::number(bytes.size())
                     + '\n' + bytes + '\n';
            ++count;
        }
    }
    QByteArray out = kMagic + '\n';
    out += "version " + QByteArray::number(kGridVersion) + '\n';
    out += "size " + QByteArray::number(SummaryTable::RowCount) + ' ' + QByteArray::number(SummaryTable::ColumnCount)
           + '\n';
    out += "last-person-row " + QByteArray::number(table.lastPersonRow()) + '\n';
    out += "framed-rows " + QByteArray::number(table.framedRows()) + '\n';
    out += "cells " + QByteArray::number(count) + '\n';
    out += cells;
    out += "end\n";
    return out;
}

std::optional<SummaryTable> readGridPart(const QByteArray &bytes, qsizetype &end)
{
    ByteCursor in(bytes);
    if (in.line() != kMagic)
        return std::nullopt;
    const auto version = keyedNumbers(in.line(), "version", 1);
    if (!version || version->at(0) < 1 || version->at(0) > kGridVersion)
        return std::nullopt;
    const auto size = keyedNumbers(in.line(), "size", 2);
    if (!size || size->at(0) != SummaryTable::RowCount || size->at(1) != SummaryTable::ColumnCount)
        return std::nullopt;
    const auto lastRow = keyedNumbers(in.line(), "last-person-row", 1);
    if (!lastRow || lastRow->at(0) < 2 || lastRow->at(0) > SummaryTable::RowCount)
        return std::nullopt;
    const auto framed = keyedNumbers(in.line(), "framed-rows", 1);
    if (!framed || framed->at(0) > SummaryTable::RowCount)
        return std::nullopt;
    const auto count = keyedNumbers(in.line(), "cells", 1);
    if (!count || count->at(0) > qint64(SummaryTable::RowCount) * SummaryTable::ColumnCount)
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
        if (!head || head->at(0) < 1 || head->at(0) > SummaryTable::RowCount || head->at(1) < 1
            || head->at(1) > SummaryTable::ColumnCount)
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

QByteArray detailBlock(int lastPersonRow, const StatisticsDetails &details)
{
    QString text = QString::number(lastPersonRow) + kBlockHead;
    for (int c = 1; c <= StatisticsDetails::Columns; ++c) {
        for (int p = 1; p <= StatisticsDetails::Persons; ++p) {
            if (c > 1 || p > 1)
                text += kCellSeparator;
            const DetailCell &cell = details.cell(p, c);
            text += cell.summary + kTextSeparator + cell.details;
        }
    }
    return Gbk::encode(text);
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
    std::optional<SummaryTable> table = readGridPart(bytes, gridEnd);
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
    const QString block = Gbk::decode(contents.detailBlock);
    const qsizetype head = block.indexOf(kBlockHead);
    if (head < 0)
        return std::nullopt;
    const auto lastRow = decimal(block.left(head).toLatin1());
    if (!lastRow || *lastRow < 2 || *lastRow > SummaryTable::RowCount)
        return std::nullopt;
    contents.lastPersonRow = int(*lastRow);

    // A block with fewer cells leaves the rest empty; extra items are ignored.
    const QStringList items = block.mid(head + kBlockHead.size()).split(kCellSeparator);
    const int cellCount = StatisticsDetails::Columns * StatisticsDetails::Persons;
    for (int k = 1; k <= cellCount && k <= items.size(); ++k) {
        const QString &item = items.at(k - 1);
        const qsizetype split = item.indexOf(kTextSeparator);
        const DetailCell cell = split < 0 ? DetailCell{item, QString()}
                                          : DetailCell{item.left(split), item.mid(split + kTextSeparator.size())};
        contents.details.setCell((k - 1) % StatisticsDetails::Persons + 1, (k - 1) / StatisticsDetails::Persons + 1,
                                 cell);
    }
    table->setLastPersonRow(contents.lastPersonRow);
    contents.table = *table;
    return contents;
}

std::optional<StatisticsFileContents> read(const QString &path, UserFeedback &feedback)
{
    // Far beyond any table of 500 persons: such a file is not read into memory.
    constexpr qint64 kMaxFileSize = qint64(1) << 30;
    const std::optional<QByteArray> bytes =
        QFileInfo(path).size() <= kMaxFileSize ? FileIo::readAll(path) : std::nullopt;
    std::optional<StatisticsFileContents> contents = bytes ? parse(*bytes) : std::nullopt;
    if (!contents) {
        feedback.showMessage(QStringLiteral("错误"), QStringLiteral("考勤统计数据导入失败！"), MessageIcon::Error);
        return std::nullopt;
    }
    feedback.showMessage(QStringLiteral("成功"), QStringLiteral("导入考勤统计数据成功！"), MessageIcon::Information);
    return contents;
}

bool write(const QString &path, const SummaryTable &table, const StatisticsDetails &details, UserFeedback &feedback)
{
    // Built whole in memory and written in one atomic step, so there is no
    // half-written file to report separately.
    if (!FileIo::writeAtomically(path, compose(table, detailBlock(table.lastPersonRow(), details)))) {
        feedback.showMessage(QStringLiteral("失败"), QStringLiteral("保存考勤统计汇总表失败，请重试！"),
                             MessageIcon::Error);
        return false;
    }
    return true;
}

bool writeBack(const QString &path, const SummaryTable &table, const QByteArray &detailBlock, UserFeedback &feedback)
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
