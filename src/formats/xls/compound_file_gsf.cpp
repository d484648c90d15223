/*
 * Reads one named stream of an OLE2 compound file with libgsf, straight from the bytes in memory.
 * readStream() silences libgsf's warnings for the call and empties the Stream on failure; read()
 * opens the compound file, takes the first name, in order of preference, that a root child matches
 * without case, and copies that child out in chunks.
 */
#include "compound_file.h"

#include <algorithm>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <new>

namespace CompoundFile {

namespace {

bool read(const QByteArray &file, std::initializer_list<const char *> names, Stream &out)
{
    // FALSE: the input neither owns nor frees the bytes, so `file` must outlive it, which it does
    // within readStream().
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                           gsf_off_t(file.size()), FALSE);
    if (!input)
        return false;
    GError *error = nullptr;
    GsfInfile *compound = gsf_infile_msole_new(input, &error);
    if (error)
        g_error_free(error);
    bool ok = false;
    if (compound) {
        GsfInput *stream = nullptr;
        for (const char *wanted : names) {
            // Once a stream is found this loop no longer runs, so later names are not looked at.
            for (int i = 0; !stream && i < gsf_infile_num_children(compound); ++i) {
                const char *name = gsf_infile_name_by_index(compound, i);
                if (name && g_ascii_strcasecmp(name, wanted) == 0)
                    stream = gsf_infile_child_by_index(compound, i);
            }
        }
        if (stream) {
            const gsf_off_t size = gsf_input_size(stream);
            if (size > 0) {
                // Not cleared first: it is overwritten whole right away.
                out.bytes.reset(new (std::nothrow) unsigned char[size_t(size)]);
                out.size = out.bytes ? size_t(size) : 0;
                ok = out.bytes != nullptr;
                for (gsf_off_t done = 0; ok && done < size;) {
                    // At most 64 KiB per call: a 200 KiB stream is read as 64, 64, 64 and 8 KiB.
                    const size_t step = size_t(std::min<gsf_off_t>(size - done, 64 * 1024));
                    ok = gsf_input_read(stream, step, out.bytes.get() + done) != nullptr;
                    done += gsf_off_t(step);
                }
            }
            g_object_unref(stream);
        }
        g_object_unref(compound);
    }
    g_object_unref(input);
    return ok;
}

} // namespace

bool readStream(const QByteArray &file, std::initializer_list<const char *> names, Stream &stream)
{
    // A damaged file is reported by the failed read; libgsf's own complaints
    // about it would only clutter the console.
    const guint logHandler = g_log_set_handler(
        "libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    const bool ok = read(file, names, stream);
    g_log_remove_handler("libgsf:msole", logHandler);
    // A failed read may have left a partly filled buffer; the caller gets an empty Stream instead.
    if (!ok)
        stream = Stream();
    return ok;
}

} // namespace CompoundFile
