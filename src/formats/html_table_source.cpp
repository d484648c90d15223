/*
 * Turns the tables of an HTML page into worksheet rows and hyperlinks in one forward scan, without
 * building a document tree. open() walks the decoded text, skips comments, script and style
 * blocks, and acts on tr, td, th, table, br and a tags; text counts only inside a cell. The
 * endCell and endRow lambdas close whatever is open when a tag implies it, so pages that lack
 * closing tags still give whole rows.
 */
#include "html_table_source.h"

#include "text_decoding.h"

#include <QRegularExpression>

namespace {

QString decodeHtml(const QByteArray &data)
{
    // A declared character set wins over guessing.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The head is read as Latin-1, one character per byte, so an ASCII declaration is found
    // whatever the real encoding is. With no match, an empty name is passed on.
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(data.left(4096)));
    return TextDecoding::decode(data, m.hasMatch() ? m.captured(1) : QString());
}

QString entityText(const QString &name)
{
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // Numbers outside 1..0x10FFFF give empty text, which drops the reference.
        if (ok && code > 0 && code < 0x110000) {
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
        return QString();
    }
    if (name == QLatin1String("nbsp"))
        return QStringLiteral(" ");
    if (name == QLatin1String("amp"))
        return QStringLiteral("&");
    if (name == QLatin1String("lt"))
        return QStringLiteral("<");
    if (name == QLatin1String("gt"))
        return QStringLiteral(">");
    if (name == QLatin1String("quot"))
        return QStringLiteral("\"");
    if (name == QLatin1String("apos"))
        return QStringLiteral("'");
    // Unknown names stay as written, so "&copy;" stays "&copy;".
    return QLatin1Char('&') + name + QLatin1Char(';');
}

QString attribute(const QString &tag, const QString &name)
{
    // Takes the first match in the tag, ignoring case. The value may be double-quoted,
    // single-quoted, or bare up to a blank or '>'; an empty value reads as absent.
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return QString();
    for (int i = 2; i <= 4; ++i) {
        if (m.capturedLength(i) > 0)
            return m.captured(i);
    }
    return QString();
}

} // namespace

bool HtmlTableSource::looksLikeHtml(QStringView head)
{
    head = head.trimmed();
    return head.startsWith(QLatin1Char('<')) && head.contains(QLatin1String("<table"), Qt::CaseInsensitive);
}

bool HtmlTableSource::open(QByteArray fileData)
{
    const QString html = decodeHtml(fileData);
    m_rows.clear();
    m_next = 0;
    m_hyperlinks.clear();
    m_addresses.clear();

    QStringList row;
    QString cellText;
    QString link;
    bool inRow = false;
    bool inCell = false;
    int span = 1;
    const auto endCell = [&] {
        if (!inCell)
            return;
        // The row's width so far, so earlier colspans are counted. A link goes on this cell's
        // first column only, and m_rows.size() is the index endRow() will give the current row.
        const int column = int(row.size());
        row.append(cellText.simplified());
        if (!link.isEmpty() && column < kSheetColumnLimit) {
            const int r = int(m_rows.size());
            m_hyperlinks.push_back({r, r, column, column, appendAddress(link)});
        }
        // Example: colspan="3" adds the cell and two empty ones.
        for (int i = 1; i < span; ++i)
            row.append(QString());
        inCell = false;
        cellText.clear();
        link.clear();
    };
    const auto endRow = [&] {
        endCell();
        if (inRow)
            m_rows.append(row);
        row.clear();
        inRow = false;
    };

    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? html.size() : end + 3;
                continue;
            }
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            // A '<' with no '>' after it ends the scan; the rows read so far are kept.
            if (end < 0)
                break;
            const QString tag = html.mid(i + 1, end - i - 1);
            i = end + 1;
            const bool closing = tag.startsWith(QLatin1Char('/'));
            // The name runs to the first blank or '/', so <br/> gives br.
            const QString name = tag.mid(closing ? 1 : 0)
                                     .section(QRegularExpression(QStringLiteral("[\\s/]")), 0, 0)
                                     .toLower();
            if (name == QLatin1String("script") || name == QLatin1String("style")) {
                if (!closing) {
                    const qsizetype close = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
                    // Jumps to the closing tag, which the next pass reads as a tag and ignores; an
                    // unclosed block swallows the rest of the page.
                    i = close < 0 ? html.size() : close;
                }
            } else if (name == QLatin1String("tr")) {
                endRow();
                inRow = !closing;
            } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
                endCell();
                if (!closing) {
                    // A cell outside any <tr> opens a row of its own.
                    if (!inRow)
                        inRow = true;
                    inCell = true;
                    bool ok = false;
                    span = attribute(tag, QStringLiteral("colspan")).toInt(&ok);
                    // A colspan that is not a number, is below 1 or is above 26 counts as 1.
                    if (!ok || span < 1 || span > kSheetColumnLimit)
                        span = 1;
                }
            } else if (name == QLatin1String("table")) {
                // Whether opening or closing, a table tag ends the open row, so rows never run
                // across tables.
                endRow();
            } else if (name == QLatin1String("br") && inCell) {
                cellText.append(QLatin1Char(' '));
            } else if (name == QLatin1String("a") && !closing && inCell && link.isEmpty()) {
                link = attribute(tag, QStringLiteral("href"));
            }
            continue;
        }
        if (c == QLatin1Char('&')) {
            const qsizetype semi = html.indexOf(QLatin1Char(';'), i);
            // Taken as a reference only when the ';' is at most 10 characters on, as in "&amp;"
            // (4); otherwise the '&' is text.
            if (semi > i && semi - i <= 10) {
                if (inCell)
                    cellText.append(entityText(html.mid(i + 1, semi - i - 1)));
                i = semi + 1;
                continue;
            }
        }
        if (inCell)
            cellText.append(c);
        ++i;
    }
    // Closes any row the page left open; returns true only when at least one row was read.
    endRow();
    return !m_rows.isEmpty();
}
