#include "xlsx_source.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <expat.h>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <zip.h>

namespace {

// Inflated parts are handed to expat in pieces of this size, straight into
// expat's own buffer; they are never held whole.
constexpr size_t kParseChunk = 256 * 1024;

const char *localName(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

const char *attributeValue(const char **attributes, const char *name)
{
    for (const char **a = attributes; *a; a += 2) {
        if (std::strcmp(localName(a[0]), name) == 0)
            return a[1];
    }
    return nullptr;
}

// Reads "AB12", "AB", "12" or "$AB$12"; a missing part stays at its default.
// Returns the rest of the text, or nullptr when it is no cell reference.
const char *parseCellReference(const char *text, int &column, int &row)
{
    const char *p = text;
    if (*p == '$')
        ++p;
    int letters = 0;
    int columnNumber = 0;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        columnNumber = columnNumber * 26 + ((*p | 0x20) - 'a' + 1);
        if (++letters > 3)
            return nullptr;
        ++p;
    }
    if (*p == '$')
        ++p;
    int rowNumber = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        rowNumber = rowNumber * 10 + (*p - '0');
        if (++digits > 7)
            return nullptr;
        ++p;
    }
    if (letters == 0 && digits == 0)
        return nullptr;
    if (letters)
        column = columnNumber - 1;
    if (digits) {
        if (rowNumber == 0)
            return nullptr;
        row = rowNumber - 1;
    }
    return p;
}

// A non-negative decimal attribute value; 0 when it is none.
int parseRowNumber(const char *text)
{
    int value = 0;
    for (const char *p = text; *p >= '0' && *p <= '9'; ++p) {
        if (value > 100000000)
            return 0;
        value = value * 10 + (*p - '0');
    }
    return value;
}

// Text in the package escapes characters XML cannot carry as "_xHHHH_".
QString decodeEscapes(QString text)
{
    qsizetype at = text.indexOf(u"_x");
    while (at >= 0) {
        bool ok = false;
        if (at + 7 <= text.size() && text[at + 6] == u'_') {
            const ushort unit = QStringView(text).mid(at + 2, 4).toUShort(&ok, 16);
            if (ok)
                text.replace(at, 7, QChar(unit));
        }
        at = text.indexOf(u"_x", at + 1);
    }
    return text;
}

// Joins a relationship target to the folder of the part it belongs to.
std::string resolvePartName(const std::string &sourcePart, const std::string &target)
{
    std::string joined;
    if (!target.empty() && target.front() == '/') {
        joined = target.substr(1);
    } else {
        const size_t slash = sourcePart.rfind('/');
        joined = (slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string &segment : segments) {
        if (!result.empty())
            result += '/';
        result += segment;
    }
    return result;
}

std::string relationshipsPartOf(const std::string &part)
{
    const size_t slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

class PartReader
{
public:
    virtual ~PartReader() = default;
    virtual void startElement(std::string_view name, const char **attributes) = 0;
    virtual void endElement(std::string_view) {}
    virtual void characters(const char *, int) {}
};

} // namespace

class XlsxPackage
{
public:
    ~XlsxPackage()
    {
        if (m_zip)
            zip_discard(m_zip);
    }

    // The data must stay alive as long as the package is open.
    bool open(const QByteArray &data)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source =
            zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
        if (source)
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (source && !m_zip)
            zip_source_free(source);
        zip_error_fini(&error);
        return m_zip != nullptr;
    }

    bool contains(const std::string &name) const { return locate(name) >= 0; }

    // The size the package states for a part: a first guess only, as a
    // damaged package may state anything.
    size_t statedSize(const std::string &name) const
    {
        const zip_int64_t index = locate(name);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE))
            return 0;
        return size_t(std::min<zip_uint64_t>(stat.size, zip_uint64_t(1) << 40));
    }

    zip_file_t *openFile(const std::string &name) const
    {
        const zip_int64_t index = locate(name);
        return index < 0 ? nullptr : zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    }

    // Streams a part through expat without holding it whole.
    bool parse(const std::string &name, PartReader &reader) const
    {
        zip_file_t *file = openFile(name);
        if (!file)
            return false;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &reader);
        XML_SetElementHandler(
            parser,
            [](void *data, const char *element, const char **attributes) {
                static_cast<PartReader *>(data)->startElement(localName(element), attributes);
            },
            [](void *data, const char *element) {
                static_cast<PartReader *>(data)->endElement(localName(element));
            });
        XML_SetCharacterDataHandler(parser, [](void *data, const char *text, int length) {
            static_cast<PartReader *>(data)->characters(text, length);
        });
        bool ok = true;
        for (bool last = false; ok && !last;) {
            void *buffer = XML_GetBuffer(parser, int(kParseChunk));
            const zip_int64_t got = buffer ? zip_fread(file, buffer, kParseChunk) : -1;
            last = got == 0;
            ok = got >= 0 && XML_ParseBuffer(parser, int(got), last) == XML_STATUS_OK;
        }
        XML_ParserFree(parser);
        zip_fclose(file);
        return ok;
    }

private:
    zip_int64_t locate(const std::string &name) const
    {
        // Part names are case-insensitive; most writers match them exactly.
        zip_int64_t index = zip_name_locate(m_zip, name.c_str(), 0);
        if (index < 0)
            index = zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
        return index;
    }

    zip_t *m_zip = nullptr;
};

namespace {

struct Relationship
{
    std::string id;
    std::string type;
    std::string target;
};

class RelationshipsReader : public PartReader
{
public:
    std::vector<Relationship> relationships;

    void startElement(std::string_view name, const char **attributes) override
    {
        if (name != "Relationship")
            return;
        const char *id = attributeValue(attributes, "Id");
        const char *type = attributeValue(attributes, "Type");
        const char *target = attributeValue(attributes, "Target");
        if (id && target)
            relationships.push_back({id, type ? type : "", target});
    }

    const Relationship *byId(std::string_view id) const
    {
        for (const Relationship &r : relationships) {
            if (r.id == id)
                return &r;
        }
        return nullptr;
    }

    const Relationship *byType(std::string_view typeSuffix) const
    {
        for (const Relationship &r : relationships) {
            if (endsWith(r.type, typeSuffix))
                return &r;
        }
        return nullptr;
    }
};

class WorkbookReader : public PartReader
{
public:
    std::vector<std::string> sheetRelationIds;
    int activeTab = -1;
    bool date1904 = false;

    void startElement(std::string_view name, const char **attributes) override
    {
        if (name == "sheet") {
            const char *id = attributeValue(attributes, "id");
            sheetRelationIds.push_back(id ? id : "");
        } else if (name == "workbookView" && activeTab < 0) {
            if (const char *tab = attributeValue(attributes, "activeTab"))
                activeTab = parseRowNumber(tab);
        } else if (name == "workbookPr") {
            const char *flag = attributeValue(attributes, "date1904");
            date1904 = flag && (std::strcmp(flag, "1") == 0 || std::strcmp(flag, "true") == 0);
        }
    }
};

class StylesReader : public PartReader
{
public:
    QHash<int, NumberFormatKind> customKinds;
    std::vector<int> cellFormatIds;

    void startElement(std::string_view name, const char **attributes) override
    {
        if (name == "numFmt") {
            const char *id = attributeValue(attributes, "numFmtId");
            const char *code = attributeValue(attributes, "formatCode");
            if (id && code)
                customKinds.insert(parseRowNumber(id), numberFormatKind(QString::fromUtf8(code)));
        } else if (name == "cellXfs") {
            m_inCellFormats = true;
        } else if (name == "xf" && m_inCellFormats) {
            const char *id = attributeValue(attributes, "numFmtId");
            cellFormatIds.push_back(id ? parseRowNumber(id) : 0);
        }
    }

    void endElement(std::string_view name) override
    {
        if (name == "cellXfs")
            m_inCellFormats = false;
    }

private:
    bool m_inCellFormats = false;
};

} // namespace

// Hyperlink relationships of a sheet: one per link in a typical check-in
// sheet, so the ids "rId<n>" index a plain table and only odd ids need a map.
class SheetRelationshipsReader
{
public:
    struct Span
    {
        quint32 offset = 0; // of the target in the targets' text
        quint32 size = 0;
        quint32 ordinal = 0; // the relationship's place among the hyperlink ones
        bool valid = false;
    };

    // The part is as large as the cell data when every row has a photo
    // link, so it goes through the tag scanner rather than expat. false when
    // it cannot be read or is damaged.
    bool read(const XlsxPackage &package, const std::string &part);

    // The targets stay UTF-8 in one text: the part is read beside the cell
    // data, where one allocation per link costs more than converting each
    // target on the reading thread once a hyperlink asks for it.
    void add(std::string_view id, std::string_view target)
    {
        if (m_targets.size() + target.size() > std::numeric_limits<quint32>::max())
            return;
        const Span span{quint32(m_targets.size()), quint32(target.size()), m_count++, true};
        m_targets.append(target);

        unsigned number = 0;
        if (id.size() > 3 && id.substr(0, 3) == "rId" && id[3] != '0') {
            const auto result = std::from_chars(id.data() + 3, id.data() + id.size(), number);
            if (result.ec == std::errc() && result.ptr == id.data() + id.size() && number < (1u << 20)) {
                if (m_byNumber.size() <= number)
                    m_byNumber.resize(size_t(number) + 1);
                m_byNumber[number] = span;
                return;
            }
        }
        m_byName[std::string(id)] = span;
    }

    Span find(std::string_view id) const
    {
        if (id.size() > 3 && id.substr(0, 3) == "rId") {
            unsigned number = 0;
            const auto result = std::from_chars(id.data() + 3, id.data() + id.size(), number);
            if (result.ec == std::errc() && result.ptr == id.data() + id.size() &&
                number < m_byNumber.size() && m_byNumber[number].valid)
                return m_byNumber[number];
        }
        const auto it = m_byName.find(std::string(id));
        return it == m_byName.end() ? Span() : it->second;
    }

    std::string_view target(Span span) const
    {
        return std::string_view(m_targets).substr(span.offset, span.size);
    }

    quint32 count() const { return m_count; }

private:
    std::string m_targets;
    quint32 m_count = 0;
    std::vector<Span> m_byNumber;
    std::unordered_map<std::string, Span> m_byName;
};

// A hyperlink of the sheet before its relationship id is looked up.
struct PendingHyperlink
{
    HyperlinkRange range;
    std::string id;
    std::string location;
};

namespace {

// A <hyperlink> element after the cell data; the tag scanner stands on it.
void addHyperlink(XmlTagScanner &xml, std::vector<PendingHyperlink> &links)
{
    const std::string_view refText = xml.attribute("ref");
    if (!refText.data())
        return;
    const std::string refCopy(refText);
    const char *ref = refCopy.c_str();

    HyperlinkRange link;
    link.firstColumn = 0;
    link.firstRow = 0;
    link.lastColumn = 16383;
    link.lastRow = kSheetRowLimit - 1;
    const char *rest = parseCellReference(ref, link.firstColumn, link.firstRow);
    if (!rest)
        return;
    if (*rest == ':') {
        if (!parseCellReference(rest + 1, link.lastColumn, link.lastRow))
            return;
    } else {
        // A single cell, or a bare column or row standing for all of it.
        const bool hasLetters = std::isalpha(static_cast<unsigned char>(ref[ref[0] == '$' ? 1 : 0]));
        const bool hasDigits = rest > ref && std::isdigit(static_cast<unsigned char>(rest[-1]));
        if (hasLetters)
            link.lastColumn = link.firstColumn;
        if (hasDigits)
            link.lastRow = link.firstRow;
    }
    if (link.firstColumn > link.lastColumn)
        std::swap(link.firstColumn, link.lastColumn);
    if (link.firstRow > link.lastRow)
        std::swap(link.firstRow, link.lastRow);
    if (link.firstColumn >= kSheetColumnLimit)
        return;
    link.lastColumn = std::min(link.lastColumn, kSheetColumnLimit - 1);

    std::string id(xml.attribute("id"));
    std::string location(xml.attribute("location"));
    if (!id.empty() || !location.empty())
        links.push_back({link, std::move(id), std::move(location)});
}

// Converts a part written in UTF-16 or Latin-1 to UTF-8, the only encoding
// the scanners read. Returns the encoding expat must then assume in place of
// the declared one, or nullptr when the text stays as it is.
// Of the single-byte encodings expat knows, only Latin-1 differs from UTF-8.
bool isLatin1(QByteArrayView text)
{
    const QByteArrayView head = text.first(std::min<qsizetype>(text.size(), 200));
    const qsizetype declarationEnd = head.startsWith("<?xml") ? head.indexOf("?>") : -1;
    return declarationEnd >= 0 && head.first(declarationEnd).toByteArray().toLower().contains("iso-8859-1");
}

const char *convertToUtf8(std::unique_ptr<char[]> &text, size_t &size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(text.get());
    const QByteArrayView whole(text.get(), qsizetype(size));
    QByteArray utf8;
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == '<' && bytes[1] == 0))) {
        utf8 = QStringDecoder(QStringConverter::Utf16LE)(whole).operator QString().toUtf8();
    } else if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0 && bytes[1] == '<'))) {
        utf8 = QStringDecoder(QStringConverter::Utf16BE)(whole).operator QString().toUtf8();
    } else if (isLatin1(whole)) {
        utf8 = QString::fromLatin1(whole).toUtf8();
    } else {
        return nullptr;
    }
    text.reset(new (std::nothrow) char[size_t(utf8.size()) + 1]);
    size = text ? size_t(utf8.size()) : 0;
    if (text)
        std::memcpy(text.get(), utf8.constData(), size);
    return "UTF-8";
}

// Inflates a part on a thread of its own, a few blocks ahead of the reader:
// the reader scans one block while the next is inflated. A block has room
// before its text, so the reader can take it whole as its window with the
// unread end of the previous one put in front, rather than copy it.
class BlockInflater
{
public:
    static constexpr size_t kBlock = 1024 * 1024;
    static constexpr size_t kHeadroom = 64 * 1024;
    static constexpr size_t kAhead = 4; // blocks inflated and not yet taken

    struct Block
    {
        std::unique_ptr<char[]> data; // kHeadroom + kBlock bytes
        size_t begin = kHeadroom;     // the text not yet taken
        size_t end = kHeadroom;
    };

    // The file is read only by the thread from here on.
    bool start(zip_file_t *file)
    {
        m_file = file;
        try {
            m_thread = std::jthread([this] { run(); });
        } catch (const std::system_error &) {
            return false;
        }
        return true;
    }

    ~BlockInflater()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // As zip_fread(): bytes copied, 0 at the end of the part, -1 on failure.
    zip_int64_t read(char *out, size_t size)
    {
        size_t copied = 0;
        while (copied < size) {
            if (m_current.begin == m_current.end) {
                const int got = next(m_current);
                if (got < 0)
                    return -1;
                if (got == 0)
                    break;
            }
            const size_t step = std::min(size - copied, m_current.end - m_current.begin);
            std::memcpy(out + copied, m_current.data.get() + m_current.begin, step);
            copied += step;
            m_current.begin += step;
        }
        return zip_int64_t(copied);
    }

    // The next text as a whole block, its headroom free: 1, 0 at the end of
    // the part, -1 on failure. The block goes back with giveBack().
    int take(Block &block)
    {
        if (m_current.begin != m_current.end) {
            block = std::move(m_current);
            m_current = Block();
            return 1;
        }
        return next(block);
    }

    void giveBack(Block block)
    {
        if (!block.data)
            return;
        const std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(block));
        m_changed.notify_all();
    }

private:
    // Waits for the next inflated block; the one in `block` goes back.
    int next(Block &block)
    {
        std::unique_lock lock(m_mutex);
        if (block.data)
            m_spare.push_back(std::move(block));
        block = Block();
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_full.empty() || m_finished; });
        if (m_full.empty())
            return m_failed ? -1 : 0;
        block = std::move(m_full.front());
        m_full.pop_front();
        return 1;
    }

    void run()
    {
        for (;;) {
            Block block;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_full.size() < kAhead; });
                if (m_stop)
                    return;
                if (!m_spare.empty()) {
                    block = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            if (!block.data)
                block.data.reset(new (std::nothrow) char[kHeadroom + kBlock]);
            const zip_int64_t got = block.data ? zip_fread(m_file, block.data.get() + kHeadroom, kBlock) : -1;
            const std::lock_guard lock(m_mutex);
            if (got <= 0) {
                m_failed = got < 0;
                m_finished = true;
                m_changed.notify_all();
                return;
            }
            block.begin = kHeadroom;
            block.end = kHeadroom + size_t(got);
            m_full.push_back(std::move(block));
            m_changed.notify_all();
        }
    }

    zip_file_t *m_file = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_full;
    std::vector<Block> m_spare;
    bool m_finished = false;
    bool m_failed = false;
    bool m_stop = false;
    Block m_current;       // the block being copied from, the reader's own
    std::jthread m_thread; // last: stopped before the rest goes
};

// A part read block by block: the window holds the text not yet read, and
// more is inflated behind it when the reader asks. The rare part in UTF-16
// or Latin-1 is read whole and converted.
class PartStream
{
public:
    static constexpr size_t kBlock = 1024 * 1024;

    PartStream() = default;
    PartStream(const PartStream &) = delete;
    PartStream &operator=(const PartStream &) = delete;
    ~PartStream()
    {
        m_inflater.reset();
        if (m_file)
            zip_fclose(m_file);
    }

    // Inflates the rest on a thread of its own; the package must not be
    // used by this thread while the stream lives. Reading goes on on this
    // thread alone where no thread can be started.
    void inflateOnThread()
    {
        if (m_atEnd || m_inflater)
            return;
        m_inflater = std::make_unique<BlockInflater>();
        if (!m_inflater->start(m_file))
            m_inflater.reset();
    }

    bool open(const XlsxPackage &package, const std::string &name)
    {
        m_file = package.openFile(name);
        if (!m_file)
            return false;
        // A small part needs no large window.
        m_capacity = std::clamp<size_t>(package.statedSize(name) + 1, 4096, 2 * kBlock);
        m_buffer.reset(new (std::nothrow) char[m_capacity]);
        m_begin = m_buffer.get();
        if (!m_buffer || !read())
            return false;
        if (!needsConversion())
            return true;
        while (!m_atEnd) {
            if (!grow(m_capacity * 2) || !read())
                return false;
        }
        m_encoding = convertToUtf8(m_buffer, m_size);
        m_begin = m_buffer.get();
        m_capacity = m_size;
        return m_buffer != nullptr;
    }

    const char *begin() const { return m_begin; }
    const char *end() const { return m_begin + m_size; }
    // Nothing more to read: the window ends where the part ends.
    bool atEnd() const { return m_atEnd; }
    // The inflating failed (damaged data, a wrong checksum).
    bool failed() const { return m_failed; }
    // What expat must assume in place of the declared encoding, or nullptr.
    const char *encoding() const { return m_encoding; }

    // Keeps [from, end()) at the front of the window and reads more behind
    // it, at least as much again as is kept when `doubling` (a unit that did
    // not fit is read again, and a long one must not cost a reading per
    // block); `from` is moved along. false at the end of the part or on
    // failure.
    bool more(const char *&from, bool doubling = false)
    {
        if (m_atEnd)
            return false;
        const size_t keep = size_t(end() - from);
        if (m_inflater && !doubling && keep <= BlockInflater::kHeadroom)
            return takeBlock(from, keep);
        if (m_block.data) {
            // The window leaves the block for the buffer.
            if (m_capacity < keep + kBlock) {
                std::unique_ptr<char[]> larger(new (std::nothrow) char[keep + kBlock]);
                if (!larger)
                    return fail();
                m_buffer = std::move(larger);
                m_capacity = keep + kBlock;
            }
            std::memcpy(m_buffer.get(), from, keep);
            m_inflater->giveBack(std::move(m_block));
            m_block = BlockInflater::Block();
        } else if (from != m_buffer.get()) {
            std::memmove(m_buffer.get(), from, keep);
        }
        m_begin = m_buffer.get();
        m_size = keep;
        const size_t room = doubling ? std::max(kBlock, keep) : kBlock;
        if (m_capacity - m_size < room && !grow(std::max(m_capacity * 2, m_size + room)))
            return false;
        from = begin();
        return read();
    }

private:
    bool fail()
    {
        m_failed = true;
        m_atEnd = true;
        return false;
    }

    // The next inflated block becomes the window, the kept text put in
    // its headroom.
    bool takeBlock(const char *&from, size_t keep)
    {
        BlockInflater::Block next;
        const int got = m_inflater->take(next);
        if (got < 0)
            return fail();
        if (got == 0) {
            m_atEnd = true;
            return true;
        }
        char *start = next.data.get() + next.begin - keep;
        std::memcpy(start, from, keep);
        m_inflater->giveBack(std::move(m_block));
        m_block = std::move(next);
        m_begin = start;
        m_size = keep + (m_block.end - m_block.begin);
        from = m_begin;
        return true;
    }

    bool grow(size_t capacity)
    {
        std::unique_ptr<char[]> larger(new (std::nothrow) char[capacity]);
        if (!larger)
            return fail();
        std::memcpy(larger.get(), m_begin, m_size);
        m_buffer = std::move(larger);
        m_begin = m_buffer.get();
        m_capacity = capacity;
        return true;
    }

    // Fills the window (in the buffer) up to its capacity.
    bool read()
    {
        while (m_size < m_capacity) {
            const zip_int64_t got = m_inflater
                                        ? m_inflater->read(m_buffer.get() + m_size, m_capacity - m_size)
                                        : zip_fread(m_file, m_buffer.get() + m_size, m_capacity - m_size);
            if (got < 0)
                return fail();
            if (got == 0) {
                m_atEnd = true;
                break;
            }
            m_size += size_t(got);
        }
        return true;
    }

    bool needsConversion() const
    {
        const auto *bytes = reinterpret_cast<const uchar *>(begin());
        if (m_size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == '<' && bytes[1] == 0) ||
                            (bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0 && bytes[1] == '<')))
            return true;
        return isLatin1(QByteArrayView(begin(), qsizetype(m_size)));
    }

    zip_file_t *m_file = nullptr;
    std::unique_ptr<BlockInflater> m_inflater;
    BlockInflater::Block m_block;     // holds the window when it is a block taken whole
    std::unique_ptr<char[]> m_buffer; // holds the window otherwise
    const char *m_begin = nullptr;
    size_t m_capacity = 0; // of the buffer
    size_t m_size = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    const char *m_encoding = nullptr;
};

// A unit of the text (a row, a tag) larger than this is taken as damage
// rather than read on into memory: a row of cells of millions of characters
// each still fits.
constexpr size_t kLargestUnit = 64 * 1024 * 1024;

// Below this much text left in the window, more is read before the next unit.
constexpr size_t kLowWater = 64 * 1024;

// Walks a part held in a stream tag by tag, with the elements' nesting
// checked: from its start (a whole document), or from within its root
// element (the rest of a worksheet after the cell data). `onTag` sees every
// start and empty tag and returns Walk::Consumed when it has read the
// element to its end tag, Walk::Damaged when what it read is damaged.
enum class Walk : quint8 { Continue, Consumed, Damaged };

bool isBlank(std::string_view text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

bool walkPart(PartStream &stream, const char *from, std::vector<std::string> open,
              const std::function<Walk(XmlTagScanner &, const XmlTagScanner::Tag &)> &onTag)
{
    XmlTagScanner xml(from, stream.end());
    const bool wholeDocument = open.empty();
    if (wholeDocument)
        xml.startDocument();
    bool rootSeen = !wholeDocument;
    XmlText outside;
    for (;;) {
        const char *mark = xml.position();
        if (!stream.atEnd() && size_t(stream.end() - mark) < kLowWater) {
            if (!stream.more(mark))
                return false;
            xml.resume(mark, stream.end());
        }
        outside.clear();
        const bool atRoot = open.empty();
        XmlTagScanner::Tag tag;
        const bool got = xml.next(tag, atRoot ? &outside : nullptr);
        bool damaged = xml.damaged();
        Walk result = Walk::Continue;
        if (got) {
            if (atRoot && (tag.kind == XmlTagScanner::Kind::End || rootSeen))
                damaged = true; // one root element, and nothing after it but comments
            else if (tag.kind == XmlTagScanner::Kind::End)
                damaged = tag.name != open.back();
            else
                damaged = (result = onTag(xml, tag)) == Walk::Damaged;
        }
        if (damaged || (!got && !stream.atEnd())) {
            // Damage may be only the end of the window: the unit is read
            // again from its start with more text behind it.
            if (stream.atEnd() || size_t(stream.end() - mark) >= kLargestUnit || !stream.more(mark, true))
                return false;
            xml.resume(mark, stream.end());
            continue;
        }
        if (atRoot && !isBlank(outside.view()))
            return false;
        if (!got)
            return !stream.failed() && open.empty() && rootSeen;
        if (tag.kind == XmlTagScanner::Kind::End) {
            open.pop_back();
        } else {
            rootSeen = true;
            if (tag.kind == XmlTagScanner::Kind::Start && result != Walk::Consumed)
                open.emplace_back(tag.name);
        }
    }
}

// What the worksheet says before its cell data: the dimension, where the
// <sheetData> start tag ends and the names of it and the root element.
class SheetHeadReader
{
public:
    int dimensionLastRow = -1;
    const char *sheetDataEnd = nullptr; // just after the <sheetData> start tag
    bool sheetDataEmpty = false;
    std::string sheetDataName;
    std::string rootName;

    // false when the text is no well-formed XML up to the cell data. Reads
    // on into the window as far as the head goes, keeping all of it.
    bool read(PartStream &stream)
    {
        m_parser = XML_ParserCreate(stream.encoding());
        if (!m_parser)
            return false;
        XML_SetUserData(m_parser, this);
        XML_SetStartElementHandler(m_parser, onStartElement);
        size_t fed = 0;
        XML_Status status = XML_STATUS_OK;
        for (;;) {
            m_text = stream.begin();
            const size_t size = size_t(stream.end() - stream.begin());
            status = feedParser(m_parser, m_text + fed, size - fed, stream.atEnd());
            fed = size;
            if (status != XML_STATUS_OK || sheetDataEnd || m_unusable || stream.atEnd())
                break;
            const char *from = stream.begin();
            if (!stream.more(from))
                break;
        }
        XML_ParserFree(m_parser);
        m_parser = nullptr;
        if (m_unusable || stream.failed())
            return false;
        return sheetDataEnd || (status == XML_STATUS_OK && stream.atEnd());
    }

private:
    static XML_Status feedParser(XML_Parser parser, const char *text, size_t size, bool last)
    {
        constexpr size_t kPiece = 64 * 1024;
        size_t at = 0;
        do {
            const size_t step = std::min(kPiece, size - at);
            const bool final = last && at + step == size;
            const XML_Status status = XML_Parse(parser, text + at, int(step), final);
            if (status != XML_STATUS_OK)
                return status;
            at += step;
        } while (at < size);
        return XML_STATUS_OK;
    }

    static void onStartElement(void *data, const char *name, const char **attributes)
    {
        auto *self = static_cast<SheetHeadReader *>(data);
        const XML_Index index = XML_GetCurrentByteIndex(self->m_parser);
        const int count = XML_GetCurrentByteCount(self->m_parser);
        if (self->rootName.empty())
            self->rootName = name;
        const char *local = localName(name);
        if (std::strcmp(local, "dimension") == 0) {
            if (const char *ref = attributeValue(attributes, "ref")) {
                int column = 0;
                int firstRow = 0;
                int lastRow = -1;
                const char *rest = parseCellReference(ref, column, firstRow);
                if (rest && *rest == ':' && parseCellReference(rest + 1, column, lastRow) && lastRow >= 0)
                    self->dimensionLastRow = lastRow + 1;
                else if (rest)
                    self->dimensionLastRow = firstRow + 1;
            }
        } else if (std::strcmp(local, "sheetData") == 0) {
            // Cell data that comes out of an entity's replacement text has no
            // place in the part's own text for the scanner to start from.
            if (index < 0 || count < 2) {
                self->m_unusable = true;
            } else {
                const char *end = self->m_text + size_t(index) + size_t(count);
                self->sheetDataEnd = end;
                self->sheetDataName = name;
                self->sheetDataEmpty = end[-2] == '/';
            }
            XML_StopParser(self->m_parser, XML_FALSE);
        }
    }

    const char *m_text = nullptr;
    XML_Parser m_parser = nullptr;
    bool m_unusable = false;
};

// The shared string table. Large sheets have tens of thousands of strings,
// so it goes through the tag scanner. false when it cannot be read or is
// damaged.
bool readSharedStrings(const XlsxPackage &package, const std::string &part, std::vector<QString> &strings)
{
    PartStream stream;
    if (!stream.open(package, part))
        return false;
    XmlText item;
    return walkPart(stream, stream.begin(), {}, [&](XmlTagScanner &xml, const XmlTagScanner::Tag &tag) {
        if (tag.local != "si")
            return Walk::Continue;
        item.clear();
        if (tag.kind == XmlTagScanner::Kind::Start && !xml.readRichText(tag.name, item))
            return Walk::Damaged;
        const std::string_view itemText = item.view();
        strings.push_back(decodeEscapes(QString::fromUtf8(itemText.data(), qsizetype(itemText.size()))));
        return Walk::Consumed;
    });
}

} // namespace

bool SheetRelationshipsReader::read(const XlsxPackage &package, const std::string &part)
{
    PartStream stream;
    if (!stream.open(package, part))
        return false;
    return walkPart(stream, stream.begin(), {}, [this](XmlTagScanner &xml, const XmlTagScanner::Tag &tag) {
        if (tag.local != "Relationship")
            return Walk::Continue;
        const std::string_view idText = xml.attribute("Id");
        if (!idText.data())
            return Walk::Continue;
        const std::string id(idText);
        if (!endsWith(xml.attribute("Type"), "/hyperlink"))
            return Walk::Continue;
        const std::string_view target = xml.attribute("Target");
        if (target.data())
            add(id, target);
        return Walk::Continue;
    });
}

// A wanted cell of the row being read.
struct XlsxCell
{
    int column = 0;
    WorksheetScanner::CellType type = WorksheetScanner::CellType::Number;
    int style = 0;
    std::string_view value; // valid until the next row is read
};

// The worksheet part as it is read: the stream, the cell data scanner on
// it, and what comes after the cell data.
class XlsxSheetReader
{
public:
    enum class Step : quint8 { Row, End, Damaged };
    using Cell = XlsxCell;

    // false when the part cannot be read or its head is damaged.
    bool open(const XlsxPackage &package, const std::string &part)
    {
        if (!m_stream.open(package, part) || !m_head.read(m_stream))
            return false;
        if (m_head.sheetDataEnd && !m_head.sheetDataEmpty)
            m_scanner =
                std::make_unique<WorksheetScanner>(m_head.sheetDataEnd, m_stream.end(), m_head.sheetDataName);
        return true;
    }

    int dimensionLastRow() const { return m_head.dimensionLastRow; }

    // See PartStream::inflateOnThread().
    void inflateOnThread() { m_stream.inflateOnThread(); }

    // The next row, its wanted cells in `cells`.
    Step next(quint32 wanted, std::vector<Cell> &cells, int &rowIndex)
    {
        if (!m_scanner || m_scanner->finished() || m_damaged)
            return m_damaged ? Step::Damaged : Step::End;
        for (;;) {
            WorksheetScanner::Mark mark = m_scanner->mark();
            if (!m_stream.atEnd() && size_t(m_stream.end() - mark.position) < kLowWater) {
                if (!m_stream.more(mark.position))
                    return damage();
                m_scanner->resume(mark, m_stream.end());
            }
            cells.clear();
            if (m_scanner->nextRow(wanted)) {
                while (m_scanner->nextCell())
                    cells.push_back(
                        {m_scanner->column(), m_scanner->cellType(), m_scanner->style(), m_scanner->value()});
            }
            if (!m_scanner->damaged()) {
                if (m_scanner->finished())
                    return Step::End;
                rowIndex = m_scanner->rowIndex();
                return Step::Row;
            }
            // Damage may be only the end of the window; with more text the
            // row is read again from its start.
            if (m_stream.atEnd() || size_t(m_stream.end() - mark.position) >= kLargestUnit)
                return damage();
            if (!m_stream.more(mark.position, true))
                return damage();
            m_scanner->resume(mark, m_stream.end());
        }
    }

    // After the cell data: the hyperlinks of the part's rest. After damage
    // in the cell data, the rest starts after the last </sheetData> end tag.
    // false when the rest is damaged: links would be lost unsaid.
    bool readTail(const std::function<void(const PendingHyperlink &)> &onLink)
    {
        const char *from = nullptr;
        if (!m_head.sheetDataEnd) {
            return true; // no cell data, so no rows to link
        } else if (m_head.sheetDataEmpty) {
            from = m_head.sheetDataEnd;
        } else if (m_scanner->finished()) {
            from = m_scanner->position();
        } else {
            from = findLastSheetDataEnd();
            if (!from)
                return true; // cut short: nothing after the cell data to read
        }
        m_scanner.reset();
        std::vector<PendingHyperlink> links;
        return walkPart(m_stream, from, {m_head.rootName},
                        [&links, &onLink](XmlTagScanner &xml, const XmlTagScanner::Tag &tag) {
                            if (tag.local == "hyperlink") {
                                addHyperlink(xml, links);
                                for (const PendingHyperlink &link : links)
                                    onLink(link);
                                links.clear();
                            }
                            return Walk::Continue;
                        });
    }

private:
    Step damage()
    {
        m_damaged = true;
        return Step::Damaged;
    }

    // Reads the rest of the part, keeping the text after the last
    // </sheetData> end tag seen; nullptr when there is none.
    const char *findLastSheetDataEnd()
    {
        const std::string endTag = "</" + m_head.sheetDataName;
        // An end tag cut by the end of the window is looked for again.
        const size_t overlap = endTag.size() + 64;
        const char *tail = nullptr;
        const char *searchFrom = m_stream.begin();
        for (;;) {
            const std::string_view text(searchFrom, size_t(m_stream.end() - searchFrom));
            for (size_t at = text.find(endTag); at != std::string_view::npos;
                 at = text.find(endTag, at + 1)) {
                size_t i = at + endTag.size();
                while (i < text.size() &&
                       (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
                    ++i;
                if (i < text.size() && text[i] == '>')
                    tail = searchFrom + i + 1;
            }
            if (m_stream.atEnd())
                break;
            const char *keep = tail ? tail : std::max(searchFrom, m_stream.end() - overlap);
            const size_t kept = size_t(m_stream.end() - keep);
            if (!m_stream.more(keep))
                break;
            if (tail)
                tail = keep;
            searchFrom = keep + (kept > overlap ? kept - overlap : 0);
        }
        return m_stream.failed() ? nullptr : tail;
    }

    PartStream m_stream;
    SheetHeadReader m_head;
    std::unique_ptr<WorksheetScanner> m_scanner;
    bool m_damaged = false;
};

namespace {

// At most five bytes.
char *appendNumber(char *out, quint32 value)
{
    while (value >= 0x80) {
        *out++ = char(0x80 | (value & 0x7F));
        value >>= 7;
    }
    *out++ = char(value);
    return out;
}

quint32 takeNumber(const char *&p)
{
    quint32 value = 0;
    int shift = 0;
    while (static_cast<unsigned char>(*p) & 0x80) {
        value |= quint32(static_cast<unsigned char>(*p++) & 0x7F) << shift;
        shift += 7;
    }
    value |= quint32(static_cast<unsigned char>(*p++)) << shift;
    return value;
}

} // namespace

// The store starts small for a small sheet and grows chunk by chunk.
constexpr size_t kFirstStoreChunk = 64 * 1024;
constexpr size_t kStoreChunk = 4 * 1024 * 1024;

constexpr quint32 kNotConverted = std::numeric_limits<quint32>::max();

XlsxSource::XlsxSource() = default;

XlsxSource::~XlsxSource()
{
    // The reader beside uses the members.
    if (m_besideReader.joinable())
        m_besideReader.join();
}

bool XlsxSource::open(QByteArray fileData)
{
    m_fileData = std::move(fileData);
    m_package = std::make_unique<XlsxPackage>();
    if (!m_package->open(m_fileData))
        return false;
    const XlsxPackage &package = *m_package;

    std::string workbookPart = "xl/workbook.xml";
    RelationshipsReader packageRelationships;
    if (package.parse("_rels/.rels", packageRelationships)) {
        if (const Relationship *main = packageRelationships.byType("/officeDocument"))
            workbookPart = resolvePartName(std::string(), main->target);
    }

    WorkbookReader workbook;
    RelationshipsReader workbookRelationships;
    if (!package.parse(workbookPart, workbook) ||
        !package.parse(relationshipsPartOf(workbookPart), workbookRelationships) ||
        workbook.sheetRelationIds.empty())
        return false;
    m_date1904 = workbook.date1904;

    const int sheetCount = int(workbook.sheetRelationIds.size());
    const int active = workbook.activeTab >= 0 && workbook.activeTab < sheetCount ? workbook.activeTab : 0;
    const Relationship *sheetRelationship = workbookRelationships.byId(workbook.sheetRelationIds[active]);
    if (!sheetRelationship)
        return false;
    const std::string sheetPart = resolvePartName(workbookPart, sheetRelationship->target);

    if (const Relationship *styles = workbookRelationships.byType("/styles")) {
        StylesReader reader;
        if (package.parse(resolvePartName(workbookPart, styles->target), reader)) {
            m_styleKinds.reserve(reader.cellFormatIds.size());
            for (int id : reader.cellFormatIds) {
                const auto custom = reader.customKinds.constFind(id);
                m_styleKinds.push_back(custom != reader.customKinds.cend() ? *custom
                                                                           : builtInNumberFormatKind(id));
            }
        }
    }

    // The sheet's relationships (about half as much text as the cell data
    // when every row has a photo link) are read beside the sheet, which
    // shortens the wait where a second processor is free: the links are
    // needed only once the cell data has been read. The second thread needs
    // its own handle on the package.
    const std::string relationshipsPart = relationshipsPartOf(sheetPart);
    const bool hasRelationships = package.contains(relationshipsPart);
    const Relationship *strings = workbookRelationships.byType("/sharedStrings");
    const std::string stringsPart = strings ? resolvePartName(workbookPart, strings->target) : std::string();
    m_relationships = std::make_unique<SheetRelationshipsReader>();
    m_besideOk = !hasRelationships;
    if (hasRelationships) {
        m_besidePackage = std::make_unique<XlsxPackage>();
        if (!m_besidePackage->open(m_fileData))
            return false;
        const auto read = [this, relationshipsPart] {
            m_besideOk = m_relationships->read(*m_besidePackage, relationshipsPart);
        };
        try {
            m_besideReader = std::jthread(read);
        } catch (const std::system_error &) {
            read();
        }
    }

    m_sheet = std::make_unique<XlsxSheetReader>();
    bool ok = m_sheet->open(package, sheetPart);
    if (ok && m_sheet->dimensionLastRow() < 0) {
        // Only a sheet without a dimension is walked for its last row.
        XlsxSheetReader counter;
        counter.open(package, sheetPart);
        std::vector<XlsxSheetReader::Cell> cells;
        int rowIndex = 0;
        while (counter.next(0, cells, rowIndex) == XlsxSheetReader::Step::Row)
            m_usedRowCount = std::max(m_usedRowCount, rowIndex + 1);
    } else if (ok) {
        m_usedRowCount = m_sheet->dimensionLastRow();
    }
    // The cell data is scanned while the next of it is inflated, where a
    // second processor is there; the package is then the inflater's.
    if (ok && std::thread::hardware_concurrency() > 1)
        m_sheet->inflateOnThread();
    // The strings are needed from the first row on; they are read here,
    // with a handle of their own, while the cell data is inflated ahead.
    if (ok && !stringsPart.empty()) {
        XlsxPackage stringsPackage;
        ok = stringsPackage.open(m_fileData) &&
             readSharedStrings(stringsPackage, stringsPart, m_sharedStrings);
    }
    if (!ok) {
        if (m_besideReader.joinable())
            m_besideReader.join();
        return false;
    }
    return true;
}

bool XlsxSource::readAhead()
{
    if (m_readAhead)
        return true;
    m_readAhead = true;

    // The cell data is read to its end now, the wanted columns of each row
    // kept in a compact form, because the hyperlinks follow it.
    std::vector<XlsxSheetReader::Cell> cells;
    int rowIndex = 0;
    XlsxSheetReader::Step step = XlsxSheetReader::Step::End;
    StoreChunk *store = nullptr;
    while (!m_finished &&
           (step = m_sheet->next(m_wantedColumns, cells, rowIndex)) == XlsxSheetReader::Step::Row) {
        // Row number and count, then per cell column, type, style, size
        // and the value.
        size_t need = 6;
        for (const XlsxSheetReader::Cell &cell : cells)
            need += 12 + cell.value.size();
        if (!store || store->capacity - store->size < need) {
            const size_t capacity =
                std::max(need, store ? std::min(store->capacity * 2, kStoreChunk) : kFirstStoreChunk);
            m_store.push_back({std::unique_ptr<char[]>(new (std::nothrow) char[capacity]), 0, capacity});
            store = &m_store.back();
            if (!store->data) {
                // Out of memory: the rows read so far are handed out, the
                // rest is reported as damage would be.
                m_store.pop_back();
                step = XlsxSheetReader::Step::Damaged;
                break;
            }
        }
        char *const start = store->data.get() + store->size;
        char *out = appendNumber(start, quint32(rowIndex));
        char *const count = out++;
        *count = 0;
        for (const XlsxSheetReader::Cell &cell : cells) {
            if (!isWanted(cell.column))
                continue;
            ++*count;
            *out++ = char(cell.column);
            *out++ = char(cell.type);
            out = appendNumber(out, quint32(cell.style));
            out = appendNumber(out, quint32(cell.value.size()));
            if (!cell.value.empty()) // an empty value may have no text to point into
                std::memcpy(out, cell.value.data(), cell.value.size());
            out += cell.value.size();
        }
        store->size += size_t(out - start);
    }
    m_storedDamage = m_finished ? m_damaged : step == XlsxSheetReader::Step::Damaged;

    // The hyperlinks after the cell data are read while the relationships
    // may still be read beside, then looked up.
    std::vector<PendingHyperlink> pending;
    const bool tailOk =
        m_sheet->readTail([&pending](const PendingHyperlink &link) { pending.push_back(link); });
    if (m_besideReader.joinable())
        m_besideReader.join();
    if (tailOk && m_besideOk) {
        // A target is converted once, the links to it share its text.
        std::vector<quint32> converted(m_relationships->count(), kNotConverted);
        m_hyperlinks.reserve(pending.size());
        for (const PendingHyperlink &link : pending) {
            HyperlinkRange range = link.range;
            const SheetRelationshipsReader::Span span =
                link.id.empty() ? SheetRelationshipsReader::Span() : m_relationships->find(link.id);
            if (span.valid) {
                quint32 &address = converted[span.ordinal];
                if (address == kNotConverted) {
                    const std::string_view target = m_relationships->target(span);
                    address = appendAddress(QString::fromUtf8(target.data(), qsizetype(target.size())));
                }
                range.address = address;
            } else if (!link.location.empty()) {
                range.address =
                    appendAddress(QString::fromUtf8(link.location.data(), qsizetype(link.location.size())));
            } else {
                continue;
            }
            m_hyperlinks.push_back(range);
        }
    }
    m_sheet.reset();
    m_package.reset();
    m_besidePackage.reset();
    m_fileData = QByteArray();
    if (!tailOk || !m_besideOk)
        return false;
    m_relationships.reset();
    m_storeChunk = 0;
    m_storeAt = 0;
    return true;
}

bool XlsxSource::readRow(SheetRow &row)
{
    if (m_readAhead)
        return readStoredRow(row);
    if (m_finished)
        return false;
    std::vector<XlsxSheetReader::Cell> &cells = m_cells;
    int rowIndex = 0;
    const XlsxSheetReader::Step step = m_sheet->next(m_wantedColumns, cells, rowIndex);
    if (step != XlsxSheetReader::Step::Row) {
        // A row cut short by the damage is not handed out.
        m_damaged = step == XlsxSheetReader::Step::Damaged;
        m_finished = true;
        return false;
    }
    clearWanted(row);
    row.index = rowIndex;
    for (const XlsxSheetReader::Cell &cell : cells) {
        if (isWanted(cell.column))
            row.texts[cell.column] = cellText(cell.type, cell.style, cell.value);
    }
    return true;
}

bool XlsxSource::readStoredRow(SheetRow &row)
{
    while (m_storeChunk < m_store.size() && m_storeAt >= m_store[m_storeChunk].size) {
        // What has been handed out is not needed again.
        m_store[m_storeChunk].data.reset();
        ++m_storeChunk;
        m_storeAt = 0;
    }
    if (m_storeChunk == m_store.size()) {
        m_damaged = m_storedDamage;
        return false;
    }
    const StoreChunk &store = m_store[m_storeChunk];
    const char *p = store.data.get() + m_storeAt;
    clearWanted(row);
    row.index = int(takeNumber(p));
    const int count = static_cast<unsigned char>(*p++);
    for (int i = 0; i < count; ++i) {
        const int column = static_cast<unsigned char>(*p++);
        const auto type = static_cast<CellType>(*p++);
        const int style = int(takeNumber(p));
        const size_t size = takeNumber(p);
        if (isWanted(column))
            row.texts[column] = cellText(type, style, std::string_view(p, size));
        p += size;
    }
    m_storeAt = size_t(p - store.data.get());
    return true;
}

QString XlsxSource::cellText(CellType type, int style, std::string_view value) const
{
    const NumberFormatKind kind =
        size_t(style) < m_styleKinds.size() ? m_styleKinds[size_t(style)] : NumberFormatKind::General;
    switch (type) {
    case CellType::SharedString: {
        size_t index = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), index);
        if (result.ec != std::errc() || index >= m_sharedStrings.size())
            return QString();
        return m_sharedStrings[index];
    }
    case CellType::Number:
        if (value.empty())
            return QString();
        return numberText(value, kind, m_date1904);
    case CellType::Boolean:
        if (value.empty())
            return QString();
        return value == "1" || value == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellType::IsoDate: {
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        if (kind == NumberFormatKind::General || text.size() < 10)
            return text;
        const QString date = text.left(10);
        const qsizetype t = text.indexOf(u'T');
        const QString time = t >= 0 ? text.mid(t + 1, 8) : QStringLiteral("00:00:00");
        if (kind == NumberFormatKind::Date)
            return date;
        if (kind == NumberFormatKind::Time)
            return time;
        return date + u' ' + time;
    }
    case CellType::InlineString:
    case CellType::FormulaString:
        return decodeEscapes(QString::fromUtf8(value.data(), qsizetype(value.size())));
    case CellType::Error:
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    }
    return QString();
}
