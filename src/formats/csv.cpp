/*
 * Splits delimited text into records and fields, and writes fields back under the same quoting
 * rules. Reader::next() scans one record over a borrowed view, keeping only each field's span and
 * whether a quote appeared in it. field() copies a span out and runs unquote() only on spans that
 * had a quote. parse() drives a Reader over the whole text, while field() and line() do the
 * writing.
 */
#include "csv.h"

namespace Csv {

namespace {

// Qt's white space, tabs and no-break spaces included; these are the blanks that may come before
// an opening quote.
bool isBlank(char16_t c)
{
    return QChar::isSpace(c);
}

// A field's text from its raw characters: quoted parts unquoted, "" inside
// them one quote, blanks before an opening quote dropped.
QString unquote(QStringView raw)
{
    QString field;
    field.reserve(raw.size());
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        if (quoted) {
            if (c != u'"') {
                field.append(QChar(c));
            } else if (i + 1 < raw.size() && raw[i + 1] == u'"') {
                field.append(QLatin1Char('"'));
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == u'"' && QStringView(field).trimmed().isEmpty()) {
            // The blanks before the quote are dropped. Example: two blanks followed by "a""b"x
            // give a"bx, while in x"y the quote stays text.
            field.clear();
            quoted = true;
        } else {
            field.append(QChar(c));
        }
    }
    return field;
}

} // namespace

QChar delimiter(QStringView text)
{
    // Counted outside quotes on the first lines: the title lines above an
    // export's titles hold few fields, so the largest count decides.
    const char16_t candidates[3] = {u'\t', u',', u';'};
    int best[3] = {0, 0, 0};
    int counts[3] = {0, 0, 0};
    int lines = 0;
    bool quoted = false;
    // At most 30 line breaks outside quotes are read; a "" inside a field toggles the state twice
    // and leaves it as it was.
    for (qsizetype i = 0; i < text.size() && lines < 30; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\n') {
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
    // Comma is the default and keeps any tie with tab; tab keeps a tie with semicolon. This loop
    // also takes in a last line that has no line break. Example: lines a,b;c and x;y;z give comma
    // 1 and semicolon 2, so semicolon is chosen.
    int chosen = 1;
    for (int k = 0; k < 3; ++k) {
        best[k] = qMax(best[k], counts[k]);
        if (best[k] > best[chosen])
            chosen = k;
    }
    return QChar(candidates[chosen]);
}

// Only the view is kept, so the text must outlive the reader and stay unchanged.
Reader::Reader(QStringView text, QChar delimiter)
    : m_text(text)
    , m_delimiter(delimiter.unicode())
{
}

bool Reader::next()
{
    m_fields.clear();
    const qsizetype size = m_text.size();
    if (m_at >= size)
        return false;
    const char16_t *const data = reinterpret_cast<const char16_t *>(m_text.data());
    // Set before scanning, because quoted line breaks in this record advance m_nextLine for the
    // next record.
    m_line = m_nextLine;
    Span span{m_at, m_at, true};
    bool onlyBlanks = true; // the field so far: an opening quote may still come
    qsizetype i = m_at;
    while (i < size) {
        const char16_t c = data[i];
        if (c == u'"') {
            // A quote after other text is text. The span is still marked, so field() runs
            // unquote(), which keeps the quote.
            if (!onlyBlanks) {
                span.plain = false;
                ++i;
                continue;
            }
            // A quoted part: up to its closing quote, "" staying inside.
            // Blanks alone inside leave the field open to another one.
            span.plain = false;
            for (++i; i < size; ++i) {
                const char16_t q = data[i];
                if (q == u'"') {
                    if (i + 1 < size && data[i + 1] == u'"') {
                        onlyBlanks = false;
                        ++i;
                        continue;
                    }
                    break;
                }
                if (!isBlank(q))
                    onlyBlanks = false;
                // A CR counts only when no LF follows it, so a quoted CR LF counts once.
                if (q == u'\n' || (q == u'\r' && (i + 1 >= size || data[i + 1] != u'\n')))
                    ++m_nextLine;
            }
            // An unclosed quote runs to the end of the text, taking delimiters and line breaks
            // with it.
            if (i < size)
                ++i; // the closing quote
            continue;
        }
        if (c == m_delimiter) {
            span.to = i;
            m_fields.push_back(span);
            span = Span{i + 1, i + 1, true};
            onlyBlanks = true;
            ++i;
            continue;
        }
        if (c == u'\n' || c == u'\r') {
            span.to = i;
            m_fields.push_back(span);
            i += c == u'\r' && i + 1 < size && data[i + 1] == u'\n' ? 2 : 1;
            ++m_nextLine;
            // The next call starts after the break, so a text that ends in a line break gives no
            // trailing empty record.
            m_at = i;
            return true;
        }
        if (onlyBlanks && !isBlank(c))
            onlyBlanks = false;
        ++i;
    }
    span.to = size;
    m_fields.push_back(span);
    m_at = size;
    return true;
}

QString Reader::field(qsizetype index) const
{
    // index must be below fieldCount().
    const Span &span = m_fields[size_t(index)];
    const QStringView raw = m_text.mid(span.from, span.to - span.from);
    return span.plain ? raw.toString() : unquote(raw);
}

QList<QStringList> parse(QStringView text, QChar delimiter, QList<int> *lines)
{
    QList<QStringList> rows;
    Reader reader(text, delimiter);
    while (reader.next()) {
        QStringList fields;
        fields.reserve(reader.fieldCount());
        for (qsizetype i = 0; i < reader.fieldCount(); ++i)
            fields.append(reader.field(i));
        rows.append(std::move(fields));
        if (lines)
            lines->append(reader.line());
    }
    return rows;
}

QString field(const QString &text, QChar delimiter)
{
    // Example: say "hi" is written as "say ""hi""".
    const bool plain = !text.contains(delimiter) && !text.contains(QLatin1Char('"')) &&
                       !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
                       QStringView(text).trimmed().size() == text.size();
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList &fields, QChar delimiter)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(delimiter);
        out.append(field(fields.at(i), delimiter));
    }
    // An empty list and a list of one empty field both give a bare CR LF, which parse() reads back
    // as one empty field.
    return out + QStringLiteral("\r\n");
}

} // namespace Csv
