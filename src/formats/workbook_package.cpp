/*
 * Gives the workbook editor whole parts, resolved relationships and cell references from an .xlsx
 * package, and writes replacement parts into a file. open() must succeed before part() or
 * relationships() return anything; the file's bytes stay in m_data for the object's life beside
 * the Xlsx::Package opened on them. replaceParts() works on its own, straight on a path.
 */
#include "workbook_package.h"

#include "narrow_path.h"
#include "xlsx_hyperlinks.h"
#include "xlsx_package.h"
#include "xlsx_relationships.h"

#include <QFile>

#include <zip.h>

namespace {

// Far beyond any workbook of ours.
constexpr size_t kMaxPartSize = size_t(64) * 1024 * 1024;

} // namespace

WorkbookPackage::WorkbookPackage() = default;
WorkbookPackage::~WorkbookPackage() = default;

bool WorkbookPackage::open(const QString &path)
{
    // Reset first, so a failed open leaves no earlier package behind and the readers then return
    // nothing.
    m_package.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_data = file.readAll();
    auto package = std::make_unique<Xlsx::Package>();
    if (!package->open(m_data))
        return false;
    m_package = std::move(package);
    return true;
}

std::optional<QByteArray> WorkbookPackage::part(const QString &name) const
{
    if (!m_package)
        return std::nullopt;
    const std::string partName = name.toStdString();
    const size_t stated = m_package->statedSize(partName);
    // The size the package states is checked before anything is allocated; the read must then give
    // exactly that many bytes, so a part that inflates shorter or fails counts as missing.
    if (stated > kMaxPartSize)
        return std::nullopt;
    zip_file_t *file = m_package->openFile(partName);
    if (!file)
        return std::nullopt;
    QByteArray bytes(qsizetype(stated), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), zip_uint64_t(stated));
    zip_fclose(file);
    if (read != zip_int64_t(stated))
        return std::nullopt;
    return bytes;
}

std::optional<QHash<QString, WorkbookPackage::Relationship>>
WorkbookPackage::relationships(const QString &part) const
{
    if (!m_package)
        return std::nullopt;
    const std::string source = part.toStdString();
    Xlsx::RelationshipsReader reader;
    if (!m_package->parse(Xlsx::relationshipsPartOf(source), reader))
        return std::nullopt;
    QHash<QString, Relationship> out;
    for (const Xlsx::Relationship &r : reader.relationships) {
        // With duplicate ids the last one read wins, since QHash::insert replaces.
        out.insert(QString::fromStdString(r.id),
                   {QString::fromStdString(r.type),
                    QString::fromStdString(Xlsx::resolvePartName(source, r.target))});
    }
    return out;
}

std::optional<std::pair<int, int>> WorkbookPackage::cellReference(const QString &reference)
{
    const QByteArray text = reference.toLatin1();
    // A '$' (an absolute reference) is refused, and so below is any text left after the reference,
    // such as "B12:C3".
    if (text.isEmpty() || text.contains('$') || reference.size() != text.size())
        return std::nullopt;
    int column = -1;
    int row = -1;
    const char *rest = Xlsx::parseCellReference(text.constData(), column, row);
    if (!rest || *rest != '\0' || column < 0 || row < 0)
        return std::nullopt;
    return std::make_pair(column + 1, row + 1);
}

bool WorkbookPackage::replaceParts(const QString &path, const QHash<QString, QByteArray> &parts)
{
    int error = 0;
    zip_t *zip = zip_open(NarrowPath::zipName(path).constData(), 0, &error);
    bool ok = zip != nullptr;
    for (auto it = parts.constBegin(); ok && it != parts.constEnd(); ++it) {
        const zip_int64_t index = zip_name_locate(zip, it.key().toUtf8().constData(), 0);
        // With freep 0 libzip does not own the bytes; they stay in `parts`, which lives until
        // zip_close below has written them.
        zip_source_t *source =
            zip_source_buffer(zip, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        if (index < 0 || !source || zip_file_replace(zip, zip_uint64_t(index), source, 0) != 0) {
            // On success zip_file_replace owns the source; only a source it did not take is freed
            // here.
            if (source)
                zip_source_free(source);
            ok = false;
        }
    }
    if (zip) {
        if (ok)
            ok = zip_close(zip) == 0;
        // zip_discard drops every change, so on any failure the file stays as it was.
        if (!ok)
            zip_discard(zip);
    }
    return ok;
}
