#include "xlsx_source.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <expat.h>
#include <functional>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <zip.h>

namespace {

// Inflated sheet data is handed to expat in pieces of this size, straight
// into expat's own buffer; the sheet is never held whole.
constexpr size_t kParseChunk = 256 * 1024;

// Highest row number a worksheet can have.
constexpr int kMaxRowNumber = 1048576;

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

    // The whole part, inflated and checked against its checksum.
    bool inflate(const std::string &name, std::unique_ptr<char[]> &text, size_t &size) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            return false;
        // The stated size is only a first guess: the data decides.
        size_t capacity = 64 * 1024;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            capacity = size_t(std::min<zip_uint64_t>(stat.size, zip_uint64_t(256) << 20)) + 1;
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return false;
        text.reset(new (std::nothrow) char[capacity]);
        size = 0;
        bool ok = text != nullptr;
        while (ok) {
            if (size == capacity) {
                std::unique_ptr<char[]> larger(new (std::nothrow) char[capacity * 2]);
                ok = larger != nullptr;
                if (!ok)
                    break;
                std::memcpy(larger.get(), text.get(), size);
                text = std::move(larger);
                capacity *= 2;
            }
            const zip_int64_t got = zip_fread(file, text.get() + size, capacity - size);
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            size += size_t(got);
        }
        zip_fclose(file);
        if (!ok)
            text.reset();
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

// Hyperlink relationships of a sheet: one per link in a typical check-in
// sheet, so the ids "rId<n>" index a plain table and only odd ids need a map.
class SheetRelationshipsReader
{
public:
    struct Span
    {
        quint32 address = 0; // index into the addresses
        bool valid = false;
    };

    explicit SheetRelationshipsReader(std::vector<QString> &addresses)
        : m_addresses(addresses)
    {
    }

    // The part is as large as the cell data when every row has a photo
    // link, so it goes through the tag scanner rather than expat. false when
    // it cannot be read or is damaged.
    bool read(const XlsxPackage &package, const std::string &part);

    void add(std::string_view id, std::string_view target)
    {
        m_addresses.push_back(QString::fromUtf8(target.data(), qsizetype(target.size())));
        const Span span{quint32(m_addresses.size() - 1), true};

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

private:
    std::vector<QString> &m_addresses;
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
    link.lastRow = kMaxRowNumber - 1;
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
// the cell data scanner reads. Returns the encoding expat must then assume
// in place of the declared one, or nullptr when the text stays as it is.
const char *convertToUtf8(std::unique_ptr<char[]> &text, size_t &size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(text.get());
    const QByteArrayView whole(text.get(), qsizetype(size));
    QByteArray utf8;
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == '<' && bytes[1] == 0))) {
        utf8 = QStringDecoder(QStringConverter::Utf16LE)(whole).operator QString().toUtf8();
    } else if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0 && bytes[1] == '<'))) {
        utf8 = QStringDecoder(QStringConverter::Utf16BE)(whole).operator QString().toUtf8();
    } else {
        // Of the single-byte encodings expat knows, only Latin-1 differs
        // from UTF-8.
        const QByteArrayView head = whole.first(std::min<qsizetype>(whole.size(), 200));
        const qsizetype declarationEnd = head.startsWith("<?xml") ? head.indexOf("?>") : -1;
        if (declarationEnd < 0)
            return nullptr;
        const QByteArray declaration = head.first(declarationEnd).toByteArray().toLower();
        if (!declaration.contains("iso-8859-1"))
            return nullptr;
        utf8 = QString::fromLatin1(whole).toUtf8();
    }
    text.reset(new (std::nothrow) char[size_t(utf8.size()) + 1]);
    size = text ? size_t(utf8.size()) : 0;
    if (text)
        std::memcpy(text.get(), utf8.constData(), size);
    return "UTF-8";
}

// Hands a text to expat in pieces, so that expat's buffer stays small.
XML_Status feedParser(XML_Parser parser, const char *text, size_t size, bool last)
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

// What the worksheet says before its cell data: the dimension, and where
// the <sheetData> start tag ends.
class SheetHeadReader
{
public:
    static constexpr size_t kNone = std::string::npos;

    int dimensionLastRow = -1;
    size_t sheetDataEnd = kNone; // just after the <sheetData> start tag
    bool sheetDataEmpty = false;
    std::string sheetDataName;

    // false when the text is no well-formed XML up to the cell data.
    bool read(const char *text, size_t size, const char *encoding)
    {
        m_text = text;
        m_parser = XML_ParserCreate(encoding);
        if (!m_parser)
            return false;
        XML_SetUserData(m_parser, this);
        XML_SetStartElementHandler(m_parser, onStartElement);
        const XML_Status status = feedParser(m_parser, text, size, true);
        XML_ParserFree(m_parser);
        m_parser = nullptr;
        if (m_unusable)
            return false;
        return sheetDataEnd != kNone || status == XML_STATUS_OK;
    }

private:
    static void onStartElement(void *data, const char *name, const char **attributes)
    {
        auto *self = static_cast<SheetHeadReader *>(data);
        const XML_Index index = XML_GetCurrentByteIndex(self->m_parser);
        const int count = XML_GetCurrentByteCount(self->m_parser);
        const size_t end = index >= 0 ? size_t(index) + size_t(count) : kNone;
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
                self->sheetDataEnd = end;
                self->sheetDataName = name;
                self->sheetDataEmpty = self->m_text[end - 2] == '/';
            }
            XML_StopParser(self->m_parser, XML_FALSE);
        }
    }

    const char *m_text = nullptr;
    XML_Parser m_parser = nullptr;
    bool m_unusable = false;
};

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the text after the </sheetData> end tag starts, found from the end
// of the part: the schema puts the hyperlinks and everything else that
// follows the cell data after it, and the cell data itself is far longer.
// npos when the cell data is not closed.
size_t afterSheetData(std::string_view text, size_t from, std::string_view name)
{
    size_t at = text.size();
    while (at > from) {
        at = text.rfind('<', at - 1);
        if (at == std::string_view::npos || at < from)
            break;
        if (text.substr(at + 1, 1) != "/" || text.substr(at + 2, name.size()) != name)
            continue;
        size_t i = at + 2 + name.size();
        while (i < text.size() && isXmlSpace(text[i]))
            ++i;
        if (i < text.size() && text[i] == '>')
            return i + 1;
    }
    return std::string_view::npos;
}

// The hyperlinks after the cell data. A damaged tail costs the links after
// the damage, not the sheet: the cell data may well be intact.
void readSheetTail(const char *begin, const char *end, std::vector<PendingHyperlink> &links)
{
    XmlTagScanner xml(begin, end);
    XmlTagScanner::Tag tag;
    while (xml.next(tag)) {
        if (tag.kind != XmlTagScanner::Kind::End && tag.local == "hyperlink")
            addHyperlink(xml, links);
    }
}

// The whole part as UTF-8, for the tag scanner.
bool inflateAsUtf8(const XlsxPackage &package, const std::string &part, std::unique_ptr<char[]> &text,
                   size_t &size)
{
    if (!package.inflate(part, text, size))
        return false;
    convertToUtf8(text, size);
    return text != nullptr;
}

// The shared string table. Large sheets have tens of thousands of strings,
// so it goes through the tag scanner too. false when it cannot be read or
// is damaged.
bool readSharedStrings(const XlsxPackage &package, const std::string &part, std::vector<QString> &strings)
{
    std::unique_ptr<char[]> text;
    size_t size = 0;
    if (!inflateAsUtf8(package, part, text, size))
        return false;
    XmlTagScanner xml(text.get(), text.get() + size);
    XmlTagScanner::Tag tag;
    XmlText item;
    while (xml.next(tag)) {
        if (tag.kind == XmlTagScanner::Kind::End || tag.local != "si")
            continue;
        item.clear();
        if (tag.kind == XmlTagScanner::Kind::Start && !xml.readRichText(tag.name, item))
            break;
        const std::string_view itemText = item.view();
        strings.push_back(decodeEscapes(QString::fromUtf8(itemText.data(), qsizetype(itemText.size()))));
    }
    return !xml.damaged();
}

bool SheetRelationshipsReader::read(const XlsxPackage &package, const std::string &part)
{
    std::unique_ptr<char[]> text;
    size_t size = 0;
    if (!inflateAsUtf8(package, part, text, size))
        return false;
    XmlTagScanner xml(text.get(), text.get() + size);
    XmlTagScanner::Tag tag;
    while (xml.next(tag)) {
        if (tag.kind == XmlTagScanner::Kind::End || tag.local != "Relationship")
            continue;
        const std::string_view idText = xml.attribute("Id");
        if (!idText.data())
            continue;
        const std::string id(idText);
        if (!endsWith(xml.attribute("Type"), "/hyperlink"))
            continue;
        const std::string_view target = xml.attribute("Target");
        if (!target.data())
            continue;
        add(id, target);
    }
    return !xml.damaged();
}

} // namespace

XlsxSource::XlsxSource() = default;
XlsxSource::~XlsxSource() = default;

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

    // A sheet with a photo link in every row has about half as much
    // relationship data as cell data, and a large sheet tens of thousands of
    // shared strings: both are read beside the sheet, which shortens the
    // wait where a second processor is free. The second thread needs its own
    // handle on the package.
    const std::string relationshipsPart = relationshipsPartOf(sheetPart);
    const bool hasRelationships = package.contains(relationshipsPart);
    const Relationship *strings = workbookRelationships.byType("/sharedStrings");
    const std::string stringsPart = strings ? resolvePartName(workbookPart, strings->target) : std::string();
    SheetRelationshipsReader relationships(m_addresses);
    XlsxPackage besidePackage;
    bool besideOk = true;
    std::jthread besideReader; // joins however this function is left
    if (hasRelationships || strings) {
        const auto read = [&, hasRelationships, strings] {
            besideOk = (!hasRelationships || relationships.read(besidePackage, relationshipsPart)) &&
                       (!strings || readSharedStrings(besidePackage, stringsPart, m_sharedStrings));
        };
        if (besidePackage.open(m_fileData)) {
            try {
                besideReader = std::jthread(read);
            } catch (const std::system_error &) {
                read();
            }
        } else {
            besideOk = false;
        }
    }

    // The sheet is inflated whole, once: the hyperlinks that every row needs
    // come after the cell data, and the rows are then scanned in place.
    if (!package.inflate(sheetPart, m_sheetText, m_sheetSize))
        return false;
    const char *encoding = convertToUtf8(m_sheetText, m_sheetSize);
    if (!m_sheetText)
        return false;
    const char *text = m_sheetText.get();

    SheetHeadReader head;
    if (!head.read(text, m_sheetSize, encoding))
        return false;
    std::vector<PendingHyperlink> pending;
    int lastRow = 0;
    if (head.sheetDataEnd != SheetHeadReader::kNone) {
        m_sheetDataName = head.sheetDataName;
        const size_t tailStart = head.sheetDataEmpty ? head.sheetDataEnd
                                                     : afterSheetData(std::string_view(text, m_sheetSize),
                                                                      head.sheetDataEnd, m_sheetDataName);
        if (tailStart != std::string_view::npos)
            readSheetTail(text + tailStart, text + m_sheetSize, pending);
        if (!head.sheetDataEmpty) {
            m_scanner = std::make_unique<WorksheetScanner>(text + head.sheetDataEnd, text + m_sheetSize,
                                                           m_sheetDataName);
            // Only a sheet without a dimension is walked for its last row.
            if (head.dimensionLastRow < 0) {
                WorksheetScanner counter(text + head.sheetDataEnd, text + m_sheetSize, m_sheetDataName);
                while (counter.nextRow(0))
                    lastRow = std::max(lastRow, counter.rowIndex() + 1);
            }
        }
    }
    m_usedRowCount = head.dimensionLastRow >= 0 ? head.dimensionLastRow : lastRow;

    if (besideReader.joinable())
        besideReader.join();
    if (!besideOk)
        return false;
    m_hyperlinks.reserve(pending.size());
    for (PendingHyperlink &link : pending) {
        const SheetRelationshipsReader::Span span =
            link.id.empty() ? SheetRelationshipsReader::Span() : relationships.find(link.id);
        if (span.valid) {
            link.range.address = span.address;
        } else if (!link.location.empty()) {
            link.range.address =
                appendAddress(QString::fromUtf8(link.location.data(), qsizetype(link.location.size())));
        } else {
            continue;
        }
        m_hyperlinks.push_back(link.range);
    }

    // The sheet's text is all that is read from here on.
    m_package.reset();
    m_fileData = QByteArray();
    if (!m_scanner)
        finish();
    return true;
}

bool XlsxSource::readRow(SheetRow &row)
{
    if (m_finished)
        return false;
    if (!m_scanner->nextRow(m_wantedColumns)) {
        m_damaged = m_scanner->damaged();
        finish();
        return false;
    }
    clearWanted(row);
    row.index = m_scanner->rowIndex();
    while (m_scanner->nextCell()) {
        const int column = m_scanner->column();
        if (isWanted(column))
            row.texts[column] = cellText(m_scanner->cellType(), m_scanner->style(), m_scanner->value());
    }
    if (m_scanner->damaged()) {
        // A row cut short by the damage is not handed out.
        m_damaged = true;
        finish();
        return false;
    }
    return true;
}

void XlsxSource::finish()
{
    m_finished = true;
    m_scanner.reset();
    m_sheetText.reset();
    m_sheetSize = 0;
    m_package.reset();
    m_fileData = QByteArray();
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
