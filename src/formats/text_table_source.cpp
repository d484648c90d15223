/*
 * Decodes the whole file once in open(), then splits rows lazily through Csv::Reader with the
 * delimiter it finds; readRow fills only the wanted columns.
 */
#include "text_table_source.h"

#include "text_decoding.h"

#include <limits>

bool TextTableSource::open(QByteArray fileData)
{
    m_text = TextDecoding::decode(fileData);
    m_reader.reset();
    m_next = 0;
    if (QStringView(m_text).trimmed().isEmpty())
        return false;
    // One more than the newline count: "a,b\n1,2\n" gives 3 lines for 2 rows.
    m_lineCount = int(
        qMin<qsizetype>(QStringView(m_text).count(QLatin1Char('\n')) + 1, std::numeric_limits<int>::max()));
    m_reader.emplace(m_text, Csv::delimiter(m_text));
    return true;
}

bool TextTableSource::readRow(SheetRow &row)
{
    if (!m_reader || !m_reader->next())
        return false;
    row.index = m_next++;
    const qsizetype count = m_reader->fieldCount();
    for (quint32 left = m_wantedColumns & ((1u << kSheetColumnLimit) - 1); left; left &= left - 1) {
        const int c = qCountTrailingZeroBits(left);
        row.texts[c] = c < count ? m_reader->field(c) : QString();
    }
    return true;
}
