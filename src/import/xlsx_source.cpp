#include "xlsx_source.h"

#include <QHash>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <expat.h>
#include <string_view>
#include <unordered_map>
#include <zip.h>

namespace {

// Big enough to keep expat busy, small enough that its copy of each chunk
// does not count against the memory the inflated sheet already takes.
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

const char *attributeValue(const char **attributes, std::string_view name)
{
    for (const char **a = attributes; *a; a += 2) {
        if (localName(a[0]) == name)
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

int parseRowNumber(const char *text)
{
    int value = 0;
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() ? value : 0;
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

class Package
{
public:
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }

    bool open(const QByteArray &data)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
        if (source)
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (source && !m_zip)
            zip_source_free(source);
        zip_error_fini(&error);
        return m_zip != nullptr;
    }

    bool contains(const std::string &name) const { return locate(name) >= 0; }

    bool read(const std::string &name, std::string &out) const
    {
        const zip_int64_t index = locate(name);
        zip_stat_t stat;
        if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE))
            return false;
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return false;
        out.clear();
        out.shrink_to_fit();
        out.resize(size_t(stat.size));
        const zip_int64_t got = zip_fread(file, out.data(), stat.size);
        zip_fclose(file);
        return got == zip_int64_t(stat.size);
    }

    // Streams a part through expat without holding it whole.
    bool parse(const std::string &name, PartReader &reader) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            return false;
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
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
        for (;;) {
            void *buffer = XML_GetBuffer(parser, 64 * 1024);
            if (!buffer) {
                ok = false;
                break;
            }
            const zip_int64_t got = zip_fread(file, buffer, 64 * 1024);
            if (got < 0) {
                ok = false;
                break;
            }
            if (XML_ParseBuffer(parser, int(got), got == 0) != XML_STATUS_OK) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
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

class SharedStringsReader : public PartReader
{
public:
    std::vector<QString> strings;

    void startElement(std::string_view name, const char **) override
    {
        if (name == "si") {
            m_inItem = true;
            m_text.clear();
        } else if (name == "rPh") {
            ++m_phoneticDepth; // reading aids, not part of the shown text
        } else if (name == "t" && m_inItem && m_phoneticDepth == 0) {
            m_collecting = true;
        }
    }

    void endElement(std::string_view name) override
    {
        if (name == "si") {
            strings.push_back(decodeEscapes(QString::fromUtf8(m_text.data(), qsizetype(m_text.size()))));
            m_inItem = false;
        } else if (name == "rPh") {
            --m_phoneticDepth;
        } else if (name == "t") {
            m_collecting = false;
        }
    }

    void characters(const char *text, int length) override
    {
        if (m_collecting)
            m_text.append(text, size_t(length));
    }

private:
    bool m_inItem = false;
    bool m_collecting = false;
    int m_phoneticDepth = 0;
    std::string m_text;
};

// Hyperlink relationships of a sheet: one per link in a typical check-in
// sheet, so the ids "rId<n>" index a plain table and only odd ids need a map.
class SheetRelationshipsReader : public PartReader
{
public:
    struct Span
    {
        quint32 offset = 0;
        quint32 length = 0;
        bool valid = false;
    };

    explicit SheetRelationshipsReader(std::string &addressText)
        : m_addressText(addressText)
    {}

    void startElement(std::string_view name, const char **attributes) override
    {
        if (name != "Relationship")
            return;
        const char *id = attributeValue(attributes, "Id");
        const char *type = attributeValue(attributes, "Type");
        const char *target = attributeValue(attributes, "Target");
        if (!id || !target || !type || !endsWith(type, "/hyperlink"))
            return;
        Span span{quint32(m_addressText.size()), quint32(std::strlen(target)), true};
        m_addressText += target;

        std::string_view idText(id);
        unsigned number = 0;
        if (idText.size() > 3 && idText.substr(0, 3) == "rId" && idText[3] != '0') {
            const auto result = std::from_chars(idText.data() + 3, idText.data() + idText.size(), number);
            if (result.ec == std::errc() && result.ptr == idText.data() + idText.size()
                && number < 64u * 1024u * 1024u) {
                if (m_byNumber.size() <= number)
                    m_byNumber.resize(size_t(number) + 1);
                m_byNumber[number] = span;
                return;
            }
        }
        m_byName[std::string(idText)] = span;
    }

    Span find(std::string_view id) const
    {
        if (id.size() > 3 && id.substr(0, 3) == "rId") {
            unsigned number = 0;
            const auto result = std::from_chars(id.data() + 3, id.data() + id.size(), number);
            if (result.ec == std::errc() && result.ptr == id.data() + id.size() && number < m_byNumber.size()
                && m_byNumber[number].valid)
                return m_byNumber[number];
        }
        const auto it = m_byName.find(std::string(id));
        return it == m_byName.end() ? Span() : it->second;
    }

private:
    std::string &m_addressText;
    std::vector<Span> m_byNumber;
    std::unordered_map<std::string, Span> m_byName;
};

struct HyperlinkContext
{
    const SheetRelationshipsReader *relationships;
    std::string *addressText;
    std::vector<HyperlinkRange> *links;
};

void onHyperlinkElement(void *data, const char *element, const char **attributes)
{
    if (std::strcmp(localName(element), "hyperlink") != 0)
        return;
    auto *context = static_cast<HyperlinkContext *>(data);
    const char *ref = attributeValue(attributes, "ref");
    if (!ref)
        return;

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

    if (const char *id = attributeValue(attributes, "id"); id && *id) {
        const SheetRelationshipsReader::Span span = context->relationships->find(id);
        if (!span.valid)
            return;
        link.addressOffset = span.offset;
        link.addressLength = span.length;
    } else if (const char *location = attributeValue(attributes, "location"); location && *location) {
        link.addressOffset = quint32(context->addressText->size());
        link.addressLength = quint32(std::strlen(location));
        *context->addressText += location;
    } else {
        return;
    }
    context->links->push_back(link);
}

// End of the start tag of the document element: what a fragment of the
// sheet needs in front of it to be parsed with the right namespaces.
size_t rootStartTagEnd(const std::string &xml)
{
    size_t at = 0;
    for (;;) {
        at = xml.find('<', at);
        if (at == std::string::npos || at + 1 >= xml.size())
            return std::string::npos;
        if (xml.compare(at, 4, "<!--") == 0) {
            at = xml.find("-->", at);
        } else if (xml[at + 1] == '?' || xml[at + 1] == '!') {
            at = xml.find('>', at);
        } else {
            char quote = 0;
            for (size_t i = at + 1; i < xml.size(); ++i) {
                const char c = xml[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    return i + 1;
                }
            }
            return std::string::npos;
        }
        if (at == std::string::npos)
            return std::string::npos;
        ++at;
    }
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Position of the tag named `name` ending at or before `before`, searching
// backwards; *closing tells whether it is an end tag.
size_t findTagBackwards(const std::string &xml, std::string_view name, size_t before, size_t stop, bool *closing)
{
    size_t at = before;
    while (at != std::string::npos && at > stop) {
        at = xml.rfind(name.data(), at - 1, name.size());
        if (at == std::string::npos || at <= stop)
            return std::string::npos;
        const size_t after = at + name.size();
        if (after < xml.size() && isNameChar(xml[after]))
            continue;
        size_t open = at;
        if (xml[open - 1] == ':') {
            --open;
            while (open > 0 && isNameChar(xml[open - 1]))
                --open;
        }
        if (open >= 1 && xml[open - 1] == '<') {
            *closing = false;
            return open - 1;
        }
        if (open >= 2 && xml[open - 1] == '/' && xml[open - 2] == '<') {
            *closing = true;
            return open - 2;
        }
    }
    return std::string::npos;
}

} // namespace

void XlsxSource::ParserDeleter::operator()(XML_ParserStruct *parser) const
{
    XML_ParserFree(parser);
}

XlsxSource::XlsxSource() = default;
XlsxSource::~XlsxSource() = default;

bool XlsxSource::open(QByteArray fileData)
{
    {
        Package package;
        if (!package.open(fileData))
            return false;

        std::string workbookPart = "xl/workbook.xml";
        RelationshipsReader packageRelationships;
        if (package.parse("_rels/.rels", packageRelationships)) {
            if (const Relationship *main = packageRelationships.byType("/officeDocument"))
                workbookPart = resolvePartName(std::string(), main->target);
        }

        WorkbookReader workbook;
        RelationshipsReader workbookRelationships;
        if (!package.parse(workbookPart, workbook)
            || !package.parse(relationshipsPartOf(workbookPart), workbookRelationships)
            || workbook.sheetRelationIds.empty())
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

        if (const Relationship *strings = workbookRelationships.byType("/sharedStrings")) {
            SharedStringsReader reader;
            if (!package.parse(resolvePartName(workbookPart, strings->target), reader))
                return false;
            m_sharedStrings = std::move(reader.strings);
        }

        // The relationships first, so that the inflated sheet and the table
        // of link ids are not in memory at the same time as long as avoidable.
        SheetRelationshipsReader sheetRelationships(m_addressText);
        const std::string sheetRelationshipsPart = relationshipsPartOf(sheetPart);
        if (package.contains(sheetRelationshipsPart) && !package.parse(sheetRelationshipsPart, sheetRelationships))
            return false;

        if (!package.read(sheetPart, m_sheetXml))
            return false;
        fileData = QByteArray(); // the package is done with; give back its memory early

        // Hyperlinks follow the cell data in the sheet; read them before
        // the rows so every row can be handed out complete.
        const size_t rootEnd = rootStartTagEnd(m_sheetXml);
        if (rootEnd == std::string::npos)
            return false;
        bool closing = false;
        const size_t tag = findTagBackwards(m_sheetXml, "sheetData", m_sheetXml.size(), rootEnd, &closing);
        m_sheetDataEnd = tag == std::string::npos ? rootEnd : m_sheetXml.find('>', tag) + 1;
        if (m_sheetDataEnd == 0)
            return false;

        HyperlinkContext context{&sheetRelationships, &m_addressText, &m_hyperlinks};
        XML_Parser tail = XML_ParserCreate(nullptr);
        XML_SetUserData(tail, &context);
        XML_SetStartElementHandler(tail, onHyperlinkElement);
        bool tailOk = XML_Parse(tail, m_sheetXml.data(), int(rootEnd), XML_FALSE) == XML_STATUS_OK;
        for (size_t at = m_sheetDataEnd; tailOk && at < m_sheetXml.size(); at += kParseChunk) {
            const size_t length = std::min(kParseChunk, m_sheetXml.size() - at);
            tailOk = XML_Parse(tail, m_sheetXml.data() + at, int(length), XML_FALSE) == XML_STATUS_OK;
        }
        if (tailOk)
            XML_Parse(tail, nullptr, 0, XML_TRUE);
        XML_ParserFree(tail);
        // A damaged tail costs the links found after the damage, not the
        // sheet: the cell data may well be intact.
    }

    if (!startSheetParser())
        return false;
    m_usedRowCount = m_dimensionLastRow >= 0 ? m_dimensionLastRow : lastRowFromSheetData();
    return true;
}

bool XlsxSource::startSheetParser()
{
    m_parser.reset(XML_ParserCreate(nullptr));
    XML_SetUserData(m_parser.get(), this);
    XML_SetElementHandler(m_parser.get(), onStartElement, onEndElement);
    XML_SetCharacterDataHandler(m_parser.get(), onCharacters);
    // Runs up to the start of the cell data, picking up the dimension.
    if (!runSheetParser())
        m_finished = true;
    return true;
}

bool XlsxSource::runSheetParser()
{
    XML_Parser parser = m_parser.get();
    for (;;) {
        XML_Status status;
        if (m_suspended) {
            m_suspended = false;
            status = XML_ResumeParser(parser);
        } else {
            if (m_sheetFed >= m_sheetXml.size())
                return false;
            const size_t length = std::min(kParseChunk, m_sheetXml.size() - m_sheetFed);
            const bool last = m_sheetFed + length == m_sheetXml.size();
            status = XML_Parse(parser, m_sheetXml.data() + m_sheetFed, int(length), last);
            m_sheetFed += length;
        }
        if (status == XML_STATUS_SUSPENDED) {
            m_suspended = true;
            return true;
        }
        if (status == XML_STATUS_ERROR)
            return false;
    }
}

bool XlsxSource::readRow(SheetRow &row)
{
    if (m_finished)
        return false;
    m_row = &row;
    m_rowComplete = false;
    while (!m_rowComplete) {
        if (!runSheetParser() || (m_finished && !m_rowComplete)) {
            m_finished = true;
            break;
        }
    }
    m_row = nullptr;
    if (m_finished) {
        m_parser.reset();
        m_sheetXml = std::string();
    }
    return m_rowComplete;
}

int XlsxSource::lastRowFromSheetData() const
{
    // Without a dimension the used range ends at the last stored row.
    bool closing = false;
    size_t tag = m_sheetDataEnd;
    while ((tag = findTagBackwards(m_sheetXml, "row", tag, 0, &closing)) != std::string::npos) {
        if (closing)
            continue;
        const size_t end = m_sheetXml.find('>', tag);
        const std::string_view startTag(m_sheetXml.data() + tag, end - tag);
        const size_t attribute = startTag.find(" r=\"");
        if (attribute != std::string_view::npos)
            return parseRowNumber(m_sheetXml.c_str() + tag + attribute + 4);
        // Rows without numbers: count them all.
        int count = 0;
        size_t at = 0;
        while ((at = m_sheetXml.find("row", at)) < m_sheetDataEnd) {
            if (at > 0 && (m_sheetXml[at - 1] == '<' || m_sheetXml[at - 1] == ':')
                && !isNameChar(m_sheetXml[at + 3]))
                ++count;
            at += 3;
        }
        return count;
    }
    return 0;
}

void XlsxSource::onStartElement(void *self, const char *name, const char **attributes)
{
    auto *source = static_cast<XlsxSource *>(self);
    const char *local = localName(name);

    if (!source->m_inSheetData) {
        if (std::strcmp(local, "dimension") == 0) {
            if (const char *ref = attributeValue(attributes, "ref")) {
                int column = 0;
                int firstRow = 0;
                int lastRow = -1;
                const char *rest = parseCellReference(ref, column, firstRow);
                if (rest && *rest == ':' && parseCellReference(rest + 1, column, lastRow) && lastRow >= 0)
                    source->m_dimensionLastRow = lastRow + 1;
                else if (rest)
                    source->m_dimensionLastRow = firstRow + 1;
            }
        } else if (std::strcmp(local, "sheetData") == 0) {
            source->m_inSheetData = true;
            XML_StopParser(source->m_parser.get(), XML_TRUE);
        }
        return;
    }

    if (local[0] == 'c' && local[1] == '\0') {
        const char *reference = nullptr;
        const char *type = nullptr;
        const char *style = nullptr;
        for (const char **a = attributes; *a; a += 2) {
            if (a[0][1] != '\0')
                continue;
            switch (a[0][0]) {
            case 'r':
                reference = a[1];
                break;
            case 't':
                type = a[1];
                break;
            case 's':
                style = a[1];
                break;
            default:
                break;
            }
        }
        int column = source->m_columnIndex + 1;
        if (reference) {
            int row = 0;
            if (!parseCellReference(reference, column, row))
                column = source->m_columnIndex + 1;
        }
        source->m_columnIndex = column;
        source->m_cellWanted = source->isWanted(column);
        if (!source->m_cellWanted)
            return;

        source->m_value.clear();
        source->m_cellType = CellType::Number;
        if (type) {
            if (std::strcmp(type, "s") == 0)
                source->m_cellType = CellType::SharedString;
            else if (std::strcmp(type, "str") == 0)
                source->m_cellType = CellType::FormulaString;
            else if (std::strcmp(type, "inlineStr") == 0)
                source->m_cellType = CellType::InlineString;
            else if (std::strcmp(type, "b") == 0)
                source->m_cellType = CellType::Boolean;
            else if (std::strcmp(type, "e") == 0)
                source->m_cellType = CellType::Error;
            else if (std::strcmp(type, "d") == 0)
                source->m_cellType = CellType::IsoDate;
        }
        const size_t styleIndex = style ? size_t(parseRowNumber(style)) : 0;
        source->m_cellKind = styleIndex < source->m_styleKinds.size() ? source->m_styleKinds[styleIndex]
                                                                      : NumberFormatKind::General;
    } else if (local[0] == 'v' && local[1] == '\0') {
        source->m_collecting = source->m_cellWanted && !source->m_inInlineString;
    } else if (std::strcmp(local, "row") == 0) {
        const char *number = attributeValue(attributes, "r");
        const int rowNumber = number ? parseRowNumber(number) : 0;
        source->m_rowIndex = rowNumber > 0 ? rowNumber - 1 : source->m_rowIndex + 1;
        source->m_columnIndex = -1;
        source->clearWanted(*source->m_row);
        source->m_row->index = source->m_rowIndex;
    } else if (std::strcmp(local, "is") == 0) {
        source->m_inInlineString = true;
    } else if (local[0] == 't' && local[1] == '\0') {
        source->m_collecting = source->m_cellWanted && source->m_inInlineString && source->m_phoneticDepth == 0;
    } else if (std::strcmp(local, "rPh") == 0) {
        ++source->m_phoneticDepth;
    }
}

void XlsxSource::onEndElement(void *self, const char *name)
{
    auto *source = static_cast<XlsxSource *>(self);
    const char *local = localName(name);
    if (local[0] == 'c' && local[1] == '\0') {
        if (source->m_cellWanted) {
            source->m_row->texts[source->m_columnIndex] = source->cellText();
            source->m_cellWanted = false;
        }
        source->m_inInlineString = false;
    } else if ((local[0] == 'v' || local[0] == 't') && local[1] == '\0') {
        source->m_collecting = false;
    } else if (std::strcmp(local, "row") == 0) {
        source->m_rowComplete = true;
        XML_StopParser(source->m_parser.get(), XML_TRUE);
    } else if (std::strcmp(local, "is") == 0) {
        source->m_inInlineString = false;
    } else if (std::strcmp(local, "rPh") == 0) {
        --source->m_phoneticDepth;
    } else if (std::strcmp(local, "sheetData") == 0) {
        source->m_inSheetData = false;
        source->m_finished = true;
        XML_StopParser(source->m_parser.get(), XML_TRUE);
    }
}

void XlsxSource::onCharacters(void *self, const char *text, int length)
{
    auto *source = static_cast<XlsxSource *>(self);
    if (source->m_collecting)
        source->m_value.append(text, size_t(length));
}

QString XlsxSource::cellText() const
{
    switch (m_cellType) {
    case CellType::SharedString: {
        size_t index = 0;
        const auto result = std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
        if (result.ec != std::errc() || index >= m_sharedStrings.size())
            return QString();
        return m_sharedStrings[index];
    }
    case CellType::Number:
        if (m_value.empty())
            return QString();
        return numberText(m_value, m_cellKind, m_date1904);
    case CellType::Boolean:
        if (m_value.empty())
            return QString();
        return m_value == "1" || m_value == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellType::IsoDate: {
        const QString text = QString::fromUtf8(m_value.data(), qsizetype(m_value.size()));
        if (m_cellKind == NumberFormatKind::General || text.size() < 10)
            return text;
        const QString date = text.left(10);
        const qsizetype t = text.indexOf(u'T');
        const QString time = t >= 0 ? text.mid(t + 1, 8) : QStringLiteral("00:00:00");
        if (m_cellKind == NumberFormatKind::Date)
            return date;
        if (m_cellKind == NumberFormatKind::Time)
            return time;
        return date + u' ' + time;
    }
    case CellType::InlineString:
    case CellType::FormulaString:
        return decodeEscapes(QString::fromUtf8(m_value.data(), qsizetype(m_value.size())));
    case CellType::Error:
        return QString::fromUtf8(m_value.data(), qsizetype(m_value.size()));
    }
    return QString();
}
