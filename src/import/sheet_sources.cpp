#include "sheet_sources.h"

#include "file_io.h"
#include "html_table_source.h"
#include "punch_layout.h"
#include "text_table_source.h"
#include "xls_source.h"
#include "xlsx_source.h"

#include <QDir>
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

Roster readRosterFile(const QString &path)
{
    Roster roster;
    const std::optional<QByteArray> data = FileIo::readAll(path);
    if (!data)
        return roster;
    std::unique_ptr<SheetSource> source = forFile(*data, path);
    if (!source || !source->open(*data))
        return roster;
    source->setWantedColumns((1u << kSheetColumnLimit) - 1);
    int number = -1;
    int name = -1;
    int department = -1;
    SheetRow row;
    while (source->readRow(row)) {
        if (number < 0 || name < 0) {
            if (row.index >= kTitleSearchRows)
                break;
            number = name = department = -1;
            for (int c = 0; c < kSheetColumnLimit; ++c) {
                const std::optional<PunchRole> role = PunchLayouts::roleOfTitle(row.texts[c]);
                if (role == PunchRole::Number && number < 0)
                    number = c;
                else if (role == PunchRole::Name && name < 0)
                    name = c;
                else if (role == PunchRole::Department && department < 0)
                    department = c;
            }
            continue;
        }
        QString key = row.texts[number].trimmed();
        if (key.startsWith(QLatin1Char('\'')))
            key.remove(0, 1);
        if (key.isEmpty())
            continue;
        roster.insert(
            key, {row.texts[name].trimmed(), department < 0 ? QString() : row.texts[department].trimmed()});
    }
    return roster;
}

Roster readRoster(const QString &dataFolder)
{
    if (dataFolder.isEmpty())
        return Roster();
    for (const char *name : {"花名册.xlsx", "花名册.xls", "花名册.csv"}) {
        const QString path = QDir(dataFolder).filePath(QString::fromUtf8(name));
        if (QFileInfo::exists(path))
            return readRosterFile(path);
    }
    return Roster();
}

} // namespace SheetSources
