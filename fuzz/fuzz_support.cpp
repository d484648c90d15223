/*
 * Turns fuzzer inputs into something the readers can open and converts seed files between their
 * real and packed forms. memoryFilePath hands raw bytes to path-taking code through one in-memory
 * file per process. splitParts and joinParts read and write the "\x01" name "\x02" content
 * packing. storedZip and unzip convert between packed parts and a zip through libzip, and
 * compoundFileWithWorkbook and workbookStream do the same for a compound file's Workbook stream
 * through libgsf. readWholeSheet drives a check-in sheet through open, header check and every row.
 */
#include "fuzz_support.h"

#include "check_in_sheet.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>

namespace Fuzz {

QString memoryFilePath(const uint8_t *data, size_t size)
{
    // Created once per process and reused for every input; if creation fails, every call aborts.
    static const int fd = memfd_create("pelvanti-fuzz-input", 0);
    if (fd < 0)
        std::abort();
    // Truncating first keeps a shorter input from ending in bytes left over from the previous one.
    if (ftruncate(fd, 0) != 0)
        std::abort();
    size_t done = 0;
    // pwrite may write less than asked, so this loops; a zero or negative result aborts rather
    // than spinning.
    while (done < size) {
        const ssize_t written = pwrite(fd, data + done, size - done, off_t(done));
        if (written <= 0)
            std::abort();
        done += size_t(written);
    }
    // The path is only meaningful inside this process, and the next call rewrites the same file,
    // so a caller must finish reading before handing over another input.
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// Bytes before the first "\x01" are ignored, a piece without "\x02" is dropped, and only the first
// "\x02" splits, so content may hold more: "x\x01a\x02b\x02c\x01d" gives one part, named "a" with
// content "b\x02c".
QList<Part> splitParts(const QByteArray &packed)
{
    QList<Part> parts;
    qsizetype at = packed.indexOf('\x01');
    while (at >= 0) {
        const qsizetype next = packed.indexOf('\x01', at + 1);
        const QByteArray piece = packed.mid(at + 1, next < 0 ? -1 : next - at - 1);
        const qsizetype split = piece.indexOf('\x02');
        if (split >= 0)
            parts.append({piece.left(split), piece.mid(split + 1)});
        at = next;
    }
    return parts;
}

// The inverse of splitParts, except that a name holding "\x02" or content holding "\x01" does not
// read back the same.
QByteArray joinParts(const QList<Part> &parts)
{
    QByteArray packed;
    for (const Part &part : parts)
        packed += '\x01' + part.name + '\x02' + part.content;
    return packed;
}

QByteArray storedZip(const QList<Part> &parts, int level)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!target)
        return {};
    // The extra reference keeps the buffer alive after zip_close releases the archive's hold on
    // it, so the finished zip can be read back from it.
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, nullptr);
    if (!archive) {
        // One free for the creation reference and one for the reference zip_source_keep added.
        zip_source_free(target);
        zip_source_free(target);
        return {};
    }
    bool ok = true;
    for (const Part &part : parts) {
        // The source points into the part's bytes without copying them; the parts outlive
        // zip_close, which is when they are read.
        zip_source_t *source = zip_source_buffer(archive, part.content.constData(), zip_uint64_t(part.content.size()), 0);
        if (!source) {
            ok = false;
            break;
        }
        const zip_int64_t index =
            zip_file_add(archive, part.name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // A part whose name libzip refuses is left out, and the remaining parts are still added.
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 zip_uint32_t(level));
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }

    QByteArray bytes;
    zip_stat_t stat;
    // The whole buffer is read back in one go; a short read leaves the result empty.
    if (zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && zip_source_open(target) == 0) {
        bytes.resize(qsizetype(stat.size));
        if (zip_source_read(target, bytes.data(), stat.size) != zip_int64_t(stat.size))
            bytes.clear();
        zip_source_close(target);
    }
    zip_source_free(target);
    return bytes;
}

QList<Part> unzip(const QByteArray &zipData)
{
    QList<Part> parts;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source reads zipData in place, so zipData must stay alive until the archive is
    // discarded.
    zip_source_t *source = zip_source_buffer_create(zipData.constData(), zip_uint64_t(zipData.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // A failed open leaves the source with this function, so it is freed here.
        if (source)
            zip_source_free(source);
        return parts;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // Entries with an unknown size, or that fail to open or to read in full, are skipped
        // rather than ending the walk.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            continue;
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        if (zip_fread(file, content.data(), stat.size) == zip_int64_t(stat.size))
            parts.append({QByteArray(stat.name), content});
        zip_fclose(file);
    }
    zip_discard(archive);
    return parts;
}

// The compound file must be closed before its bytes are taken, because closing is what writes it
// out to the memory output; if the child stream cannot be made, the result is a compound file
// without it.
QByteArray compoundFileWithWorkbook(const QByteArray &stream, const char *streamName)
{
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *compound = gsf_outfile_msole_new(memory);
    QByteArray bytes;
    if (compound) {
        GsfOutput *child = gsf_outfile_new_child(compound, streamName, FALSE);
        if (child) {
            gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
            gsf_output_close(child);
            g_object_unref(child);
        }
        gsf_output_close(GSF_OUTPUT(compound));
        g_object_unref(compound);
        const guint8 *data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
        bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(gsf_output_size(memory)));
    }
    // Closed here only when closing the compound file has not already closed it.
    if (!gsf_output_is_closed(memory))
        gsf_output_close(memory);
    g_object_unref(memory);
    return bytes;
}

QByteArray workbookStream(const QByteArray &compoundFile)
{
    // The input reads compoundFile's bytes in place, so they must outlive every read below.
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(compoundFile.constData()),
                                           gsf_off_t(compoundFile.size()), FALSE);
    QByteArray bytes;
    GsfInfile *compound = input ? gsf_infile_msole_new(input, nullptr) : nullptr;
    if (compound) {
        // Only a top-level stream named "Workbook" is looked up; without it the result stays
        // empty.
        GsfInput *stream = gsf_infile_child_by_name(compound, "Workbook");
        if (stream) {
            const gsf_off_t size = gsf_input_size(stream);
            bytes.resize(qsizetype(size));
            // A failed read clears the bytes, so a caller cannot tell it from a missing or empty
            // stream.
            if (size > 0 && !gsf_input_read(stream, size_t(size), reinterpret_cast<guint8 *>(bytes.data())))
                bytes.clear();
            g_object_unref(stream);
        }
        g_object_unref(compound);
    }
    if (input)
        g_object_unref(input);
    return bytes;
}

// Rows are walked only when the header check passes, and every result is discarded: only the
// reading itself matters.
void readWholeSheet(const QString &path)
{
    CheckInSheet sheet;
    if (!sheet.open(path))
        return;
    (void)sheet.usedRowCount();
    if (sheet.checkHeader()) {
        CheckInRow row;
        while (sheet.nextRow(row)) {
        }
    }
    sheet.close();
}

} // namespace Fuzz
