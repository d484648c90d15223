/*
 * Reads one named stream of an OLE2 compound file with libolecf, which opens files by name only,
 * so readStream() first writes the bytes to a temporary file. OpenFile and Item own the library's
 * handles and free them when they go out of scope; read() walks the root item's sub-items once per
 * wanted name, in order of preference, and copies out the first stream whose name matches without
 * case.
 */
#include "compound_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <libolecf.h>
#include <new>
#include <string>

namespace CompoundFile {

namespace {

// libolecf opens files by name only: the bytes go to a private temporary file
// first, which is gone again when the read is over.
class OpenFile
{
public:
    // If initialization fails m_file stays null, and open() then returns false.
    OpenFile() { libolecf_file_initialize(&m_file, nullptr); }
    ~OpenFile()
    {
        // Only what was opened is closed, and only what was initialized is freed.
        if (m_opened)
            libolecf_file_close(m_file, nullptr);
        if (m_file)
            libolecf_file_free(&m_file, nullptr);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool open(const QString &path)
    {
        if (!m_file)
            return false;
#if defined(Q_OS_WIN)
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        m_opened = libolecf_file_open_wide(m_file, name.c_str(), LIBOLECF_OPEN_READ, nullptr) == 1;
#else
        m_opened =
            libolecf_file_open(m_file, QFile::encodeName(path).constData(), LIBOLECF_OPEN_READ, nullptr) == 1;
#endif
        return m_opened;
    }
    libolecf_file_t *get() const
    {
        return m_file;
    }

private:
    libolecf_file_t *m_file = nullptr;
    bool m_opened = false;
};

class Item
{
public:
    Item() = default;
    ~Item()
    {
        if (m_item)
            libolecf_item_free(&m_item, nullptr);
    }
    Item(const Item &) = delete;
    Item &operator=(const Item &) = delete;
    libolecf_item_t **out() { return &m_item; }
    libolecf_item_t *get() const { return m_item; }

    QByteArray name() const
    {
        size_t size = 0;
        // The size counts the terminating zero; a failed query or a name over 64 bytes gives an
        // empty name.
        if (libolecf_item_get_utf8_name_size(m_item, &size, nullptr) != 1 || size == 0 || size > 64)
            return {};
        QByteArray bytes(qsizetype(size), '\0');
        if (libolecf_item_get_utf8_name(m_item, reinterpret_cast<uint8_t *>(bytes.data()), size, nullptr) !=
            1)
            return {};
        return QByteArray(bytes.constData()); // up to the terminating zero
    }
    bool isStream() const
    {
        uint8_t type = 0;
        return libolecf_item_get_type(m_item, &type, nullptr) == 1 && type == LIBOLECF_ITEM_TYPE_STREAM;
    }

private:
    libolecf_item_t *m_item = nullptr;
};

bool read(const QString &path, std::initializer_list<const char *> names, Stream &out)
{
    OpenFile file;
    Item root;
    int count = 0;
    if (!file.open(path) || libolecf_file_get_root_item(file.get(), root.out(), nullptr) != 1 ||
        libolecf_item_get_number_of_sub_items(root.get(), &count, nullptr) != 1)
        return false;
    for (const char *wanted : names) {
        for (int i = 0; i < count; ++i) {
            Item item;
            if (libolecf_item_get_sub_item(root.get(), i, item.out(), nullptr) != 1 || !item.isStream() ||
                qstricmp(item.name().constData(), wanted) != 0)
                continue;
            uint32_t size = 0;
            // The first match decides: a zero size, a failed allocation or a short read ends the
            // search without trying later names.
            if (libolecf_item_get_size(item.get(), &size, nullptr) != 1 || size == 0)
                return false;
            // Not cleared first: it is overwritten whole right away.
            out.bytes.reset(new (std::nothrow) unsigned char[size]);
            if (!out.bytes)
                return false;
            out.size = size;
            return libolecf_stream_read_buffer(item.get(), out.bytes.get(), size, nullptr) == ssize_t(size);
        }
    }
    return false;
}

} // namespace

bool readStream(const QByteArray &file, std::initializer_list<const char *> names, Stream &stream)
{
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/pelvanti-xls-XXXXXX"));
    // Every byte must be written before libolecf reads the file by name; the copy is closed so the
    // library opens it on its own, and the temporary file is removed when `copy` goes out of
    // scope.
    if (!copy.open() || copy.write(file) != file.size() || !copy.flush())
        return false;
    copy.close();
    const bool ok = read(copy.fileName(), names, stream);
    if (!ok)
        stream = Stream();
    return ok;
}

} // namespace CompoundFile
