/*
 * Turns the bytes of a delimited text file into rows of fields for the TableRowsSource base to
 * hand out. open() decodes the bytes, picks the delimiter from the first lines, parses the whole
 * text into m_rows at once, and resets m_next. looksLikeText is a separate check that callers can
 * run before choosing this reader.
 */
#include "text_table_source.h"

#include "gbk_text.h"

#include <QStringDecoder>

// A byte order mark decides first, and its bytes are dropped. Without one the data is tried as
// UTF-8, and a single invalid sequence sends the whole file to Gbk::decode instead.
QString TextTableSource::decode(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE);
        return decoder.decode(data.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return Gbk::decode(data);
}

// Only the first 4096 bytes are checked. Any NUL byte means not text, and control bytes other than
// tab, CR, LF and FF may make up at most one in twenty: 204 of 4096 bytes pass, 205 do not. A
// UTF-16 byte order mark passes at once, since such text holds NUL bytes.
bool TextTableSource::looksLikeText(const QByteArray &data)
{
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return true;
    const QByteArray start = data.left(4096);
    qsizetype controls = 0;
    for (const char c : start) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return false;
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n' && byte != '\f')
            ++controls;
    }
    return controls * 20 <= start.size();
}

QChar TextTableSource::delimiter(const QString &text)
{
    // Counted outside quotes on the first lines: the title lines above an
    // export's titles hold few fields, so the largest count decides.
    const QList<QChar> candidates{QLatin1Char('\t'), QLatin1Char(','), QLatin1Char(';')};
    // For each candidate, the largest count seen on any one line so far.
    QList<int> best(candidates.size(), 0);
    int lines = 0;
    int counts[3] = {0, 0, 0};
    bool quoted = false;
    // At most 30 lines are looked at. Quote state carries across line ends, so a newline inside a
    // quoted field does not end a line.
    for (qsizetype i = 0; i < text.size() && lines < 30; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('\n')) {
            for (int k = 0; k < 3; ++k) {
                best[k] = qMax(best[k], counts[k]);
                counts[k] = 0;
            }
            ++lines;
        } else if (!quoted) {
            for (int k = 0; k < 3; ++k) {
                if (c == candidates[k])
                    ++counts[k];
            }
        }
    }
    // Counts the last line when the scanned text ends without a newline.
    for (int k = 0; k < 3; ++k)
        best[k] = qMax(best[k], counts[k]);
    int chosen = 1; // a file of one column: comma
    // A candidate replaces the choice only with a strictly larger count, so ties go to the comma.
    // For example, a line with five tabs and two commas picks tab, and a file with no delimiters
    // picks comma.
    for (int k = 0; k < 3; ++k) {
        if (best[k] > best[chosen])
            chosen = k;
    }
    return candidates[chosen];
}

// A quoted field begins only when the quote comes while the field holds nothing but spaces, and
// those spaces are dropped. After the closing quote, further characters are appended to the same
// field. A doubled quote inside quotes stands for one quote. Delimiters and line ends inside
// quotes stay in the field.
QList<QStringList> TextTableSource::parse(const QString &text, QChar delimiter)
{
    QList<QStringList> rows;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool lineHasContent = false;
    const auto endField = [&] {
        fields.append(std::move(field));
        field = QString();
    };
    const auto endLine = [&] {
        endField();
        rows.append(std::move(fields));
        fields = QStringList();
        lineHasContent = false;
    };
    const QStringView all(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside quotes, everything up to the next quote is copied at once; the quote itself is
        // handled below.
        if (quoted && c != u'"') {
            qsizetype end = all.indexOf(u'"', i);
            if (end < 0)
                end = all.size();
            field.append(all.mid(i, end - i));
            i = end - 1;
            continue;
        }
        // Runs of ordinary characters are appended in one step, and the loop resumes at the next
        // delimiter, line end or quote.
        if (!quoted) {
            // The plain characters up to the next special one, at once.
            qsizetype end = i;
            while (end < all.size() && all[end] != delimiter && all[end] != u'\r' && all[end] != u'\n' &&
                   all[end] != u'"')
                ++end;
            if (end > i) {
                field.append(all.mid(i, end - i));
                lineHasContent = true;
                i = end - 1;
                continue;
            }
        }
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            lineHasContent = true;
        } else if (c == delimiter) {
            endField();
            lineHasContent = true;
        } else if (c == QLatin1Char('\r')) {
            // CR LF or a lone CR ends the line
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endLine();
        } else if (c == QLatin1Char('\n')) {
            // An empty line still gives a row of one empty field.
            endLine();
        } else {
            field.append(c);
            lineHasContent = true;
        }
    }
    // The last line becomes a row only if it had content, so a final line end does not add an
    // empty row.
    if (lineHasContent || !field.isEmpty())
        endLine();
    return rows;
}

bool TextTableSource::open(QByteArray fileData)
{
    const QString text = decode(fileData);
    if (text.trimmed().isEmpty())
        return false;
    // The whole text is parsed here, and m_next restarts reading at the first row.
    m_rows = parse(text, delimiter(text));
    m_next = 0;
    return true;
}
