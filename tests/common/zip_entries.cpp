/*
 * Loads every entry of a zip package into memory with libzip, keyed by entry name; the archive is
 * opened read-only under its narrow-path name and closed with zip_discard, so nothing is written
 * back.
 */
#include "zip_entries.h"

#include "narrow_path.h"

#include <QFile>

#include <zip.h>

QHash<QString, QByteArray> zipEntries(const QString &path)
{
    QHash<QString, QByteArray> entries;
    int error = 0;
    zip_t *zip = zip_open(NarrowPath::zipName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries.insert(QString::fromUtf8(stat.name), bytes);
    }
    zip_discard(zip);
    return entries;
}
