#include "table_file.h"

#include "attlog_source.h"
#include "html_table_source.h"
#include "text_decoding.h"
#include "text_table_source.h"
#include "xls_source.h"
#include "xlsx_source.h"

#include <QFileInfo>

namespace {

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kCompoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// Enough of a text file to tell a terminal log or an HTML page.
constexpr qsizetype kHeadBytes = 65536;

bool hasTextTableName(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt") || suffix == QLatin1String("tsv");
}

} // namespace

bool TableFile::isWorkbook(const QByteArray &bytes)
{
    return bytes.startsWith(kZipMagic) || bytes.startsWith(kCompoundFileMagic);
}

TableFile TableFile::open(const QByteArray &bytes, const QString &name)
{
    TableFile file;
    // The extension says little: WPS saves .et files in either format and
    // users rename files freely, so the content decides.
    if (bytes.startsWith(kZipMagic)) {
        file.kind = TableKind::Workbook;
        file.source = std::make_unique<XlsxSource>();
        return file;
    }
    if (bytes.startsWith(kCompoundFileMagic)) {
        file.kind = TableKind::OldWorkbook;
        file.source = std::make_unique<XlsSource>();
        return file;
    }
    if (bytes.isEmpty())
        return file;
    // Bytes that are no text (a picture, a program, a database renamed
    // .csv) read as no table rather than as rows of garbled titles.
    if (!TextDecoding::looksLikeText(bytes)) {
        file.binary = true;
        return file;
    }
    // The start of the text, decoded once for both questions.
    const QString head = TextDecoding::decode(QByteArrayView(bytes).first(qMin(bytes.size(), kHeadBytes)));
    if (AttlogSource::looksLikeAttlog(head)) {
        file.kind = TableKind::TerminalLog;
        file.source = std::make_unique<AttlogSource>();
    } else if (HtmlTableSource::looksLikeHtml(head)) {
        file.kind = TableKind::HtmlTable;
        file.source = std::make_unique<HtmlTableSource>();
    } else if (hasTextTableName(name)) {
        // Any text would read as a table of one column: only files named as one.
        file.kind = TableKind::TextTable;
        file.source = std::make_unique<TextTableSource>();
    }
    return file;
}
