#include "sheet_sources.h"

#include "html_table_source.h"
#include "text_table_source.h"
#include "xls_source.h"
#include "xlsx_source.h"

#include <QFileInfo>

namespace {

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kCompoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool hasTextTableName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt") || suffix == QLatin1String("tsv");
}

} // namespace

namespace SheetSources {

bool isAttlog(const QByteArray &data, const QString &path)
{
    Q_UNUSED(path)
    return !data.startsWith(kZipMagic) && !data.startsWith(kCompoundFileMagic) &&
           AttlogSource::looksLikeAttlog(data);
}

std::unique_ptr<SheetSource> forFile(const QByteArray &data, const QString &path, const Roster &roster)
{
    // The extension says little: WPS saves .et files in either format and
    // users rename files freely, so the content decides.
    if (data.startsWith(kZipMagic))
        return std::make_unique<XlsxSource>();
    if (data.startsWith(kCompoundFileMagic))
        return std::make_unique<XlsSource>();
    if (data.isEmpty())
        return nullptr;
    // Bytes that are no text (a picture, a program, a database renamed
    // .csv) read as no table rather than as rows of garbled titles.
    if (!TextTableSource::looksLikeText(data))
        return nullptr;
    if (AttlogSource::looksLikeAttlog(data))
        return std::make_unique<AttlogSource>(roster);
    if (HtmlTableSource::looksLikeHtml(data))
        return std::make_unique<HtmlTableSource>();
    // Any text would read as a table of one column: only files named as one.
    if (hasTextTableName(path))
        return std::make_unique<TextTableSource>();
    return nullptr;
}

} // namespace SheetSources
