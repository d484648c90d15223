#include "xlsx_source.h"

#include <QHash>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <expat.h>
#include <functional>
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
    {
    }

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
            if (result.ec == std::errc() && result.ptr == idText.data() + idText.size() &&
                number < (1u << 20)) {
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
            if (result.ec == std::errc() && result.ptr == id.data() + id.size() &&
                number < m_byNumber.size() && m_byNumber[number].valid)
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

// A hyperlink of the sheet before its relationship id is looked up.
struct PendingHyperlink
{
    HyperlinkRange range;
    std::string id;
    std::string location;
};

void onHyperlinkElement(void *data, const char *element, const char **attributes)
{
    if (std::strcmp(localName(element), "hyperlink") != 0)
        return;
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

    const char *id = attributeValue(attributes, "id");
    const char *location = attributeValue(attributes, "location");
    if ((id && *id) || (location && *location))
        static_cast<std::vector<PendingHyperlink> *>(data)->push_back(
            {link, id ? id : "", location ? location : ""});
}

// End of the start tag of the document element: what a fragment of the
// sheet needs in front of it to be parsed with the right namespaces.
size_t rootStartTagEnd(std::string_view xml)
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

// Goes through the inflated sheet once for what the file puts after the
// cell data: the hyperlinks, which every row needs before it is handed out.
// The part after the cell data is parsed behind a copy of the root start tag,
// which declares the namespaces it uses.
class SheetTailScanner
{
public:
    SheetTailScanner(std::vector<PendingHyperlink> &links, bool findLastRow)
        : m_links(links)
        , m_findLastRow(findLastRow)
    {
    }

    ~SheetTailScanner()
    {
        if (m_tail)
            XML_ParserFree(m_tail);
    }

    // false when the sheet is no XML document at all.
    bool feed(const char *data, size_t size, bool last)
    {
        switch (m_stage) {
        case Stage::Prolog: {
            m_window.append(data, size);
            const size_t end = rootStartTagEnd(m_window);
            if (end == std::string::npos)
                return !last && m_window.size() < kParseChunk;
            m_prolog = m_window.substr(0, end);
            m_window.erase(0, end);
            m_stage = Stage::Cells;
            return scanCells(last);
        }
        case Stage::Cells:
            m_window.append(data, size);
            return scanCells(last);
        case Stage::Tail:
            feedTail(data, size, last);
            return true;
        }
        return true;
    }

    int lastRow() const { return m_lastRow; }

private:
    enum class Stage { Prolog, Cells, Tail };

    // Room for a tag cut in two by the end of a piece.
    static constexpr size_t kCarry = 512;

    bool scanCells(bool last)
    {
        const std::string_view window(m_window);
        const size_t limit = last ? window.size() : window.size() > kCarry ? window.size() - kCarry : 0;
        const std::string_view name("sheetData");
        const std::boyer_moore_horspool_searcher searcher(name.begin(), name.end());
        auto from = window.begin();
        for (;;) {
            const auto found = std::search(from, window.end(), searcher);
            const size_t at = size_t(found - window.begin());
            if (found == window.end() || at >= limit)
                break;
            from = found + 1;
            size_t open = at;
            if (open > 0 && window[open - 1] == ':') {
                --open;
                while (open > 0 && isNameChar(window[open - 1]))
                    --open;
            }
            const bool closing = open >= 2 && window[open - 1] == '/' && window[open - 2] == '<';
            const bool opening = !closing && open >= 1 && window[open - 1] == '<';
            const size_t close = window.find('>', at);
            if (!(closing || opening) || close == std::string_view::npos ||
                (opening && window[close - 1] != '/'))
                continue;
            if (m_findLastRow)
                scanRows(window.substr(0, at));
            const std::string rest(window.substr(close + 1));
            m_window.clear();
            m_stage = Stage::Tail;
            feedTail(m_prolog.data(), m_prolog.size(), false);
            feedTail(rest.data(), rest.size(), last);
            return true;
        }
        if (m_findLastRow)
            scanRows(window.substr(0, limit));
        m_window.erase(0, limit);
        return true;
    }

    // Only for a sheet without a dimension: the last row element's number.
    void scanRows(std::string_view text)
    {
        for (size_t at = text.find("row"); at != std::string_view::npos; at = text.find("row", at + 3)) {
            if (at == 0 || (text[at - 1] != '<' && text[at - 1] != ':'))
                continue;
            const size_t end = m_window.find('>', at);
            if (at + 3 >= m_window.size() || isNameChar(m_window[at + 3]) || end == std::string::npos)
                continue;
            const std::string_view tag = std::string_view(m_window).substr(at, end - at);
            const size_t number = tag.find(" r=\"");
            m_lastRow = number == std::string_view::npos
                            ? m_lastRow + 1
                            : std::max(m_lastRow, parseRowNumber(tag.data() + number + 4));
        }
    }

    void feedTail(const char *data, size_t size, bool last)
    {
        if (!m_tail) {
            m_tail = XML_ParserCreate(nullptr);
            XML_SetUserData(m_tail, &m_links);
            XML_SetStartElementHandler(m_tail, onHyperlinkElement);
        }
        // A damaged tail costs the links after the damage, not the sheet:
        // the cell data may well be intact.
        if (!m_tailFailed)
            m_tailFailed = XML_Parse(m_tail, data, int(size), last) != XML_STATUS_OK;
    }

    std::vector<PendingHyperlink> &m_links;
    bool m_findLastRow;
    Stage m_stage = Stage::Prolog;
    std::string m_window;
    std::string m_prolog;
    XML_Parser m_tail = nullptr;
    bool m_tailFailed = false;
    int m_lastRow = 0;
};

} // namespace

void XlsxSource::ParserDeleter::operator()(XML_ParserStruct *parser) const
{
    XML_ParserFree(parser);
}

void XlsxSource::FileDeleter::operator()(zip_file *file) const
{
    zip_fclose(file);
}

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

    if (const Relationship *strings = workbookRelationships.byType("/sharedStrings")) {
        SharedStringsReader reader;
        if (!package.parse(resolvePartName(workbookPart, strings->target), reader))
            return false;
        m_sharedStrings = std::move(reader.strings);
    }

    // Up to the cell data, which gives the dimension on the way.
    m_sheetFile.reset(package.openFile(sheetPart));
    if (!m_sheetFile)
        return false;
    m_parser.reset(XML_ParserCreate(nullptr));
    XML_SetUserData(m_parser.get(), this);
    XML_SetElementHandler(m_parser.get(), onStartElement, onEndElement);
    XML_SetCharacterDataHandler(m_parser.get(), onCharacters);
    if (!runSheetParser()) {
        if (m_damaged)
            return false;
        m_finished = true; // a sheet without cell data
    }

    const bool findLastRow = m_dimensionLastRow < 0;
    if (!readHyperlinks(sheetPart, relationshipsPartOf(sheetPart), findLastRow))
        return false;
    if (!findLastRow)
        m_usedRowCount = m_dimensionLastRow;
    if (m_finished)
        finish();
    return true;
}

bool XlsxSource::readHyperlinks(const std::string &sheetPart, const std::string &relationshipsPart,
                                bool findLastRow)
{
    // A sheet with a photo link in every row has about as much relationship
    // data as cell data; reading it beside the sheet halves the wait. The
    // second thread needs its own handle on the package.
    SheetRelationshipsReader relationships(m_addressText);
    XlsxPackage relationshipsPackage;
    bool relationshipsOk = true;
    std::jthread relationshipsReader; // joins however this function is left
    if (m_package->contains(relationshipsPart)) {
        const auto read = [&] {
            relationshipsOk = relationshipsPackage.parse(relationshipsPart, relationships);
        };
        if (relationshipsPackage.open(m_fileData)) {
            try {
                relationshipsReader = std::jthread(read);
            } catch (const std::system_error &) {
                read();
            }
        } else {
            relationshipsOk = false;
        }
    }

    std::vector<PendingHyperlink> pending;
    SheetTailScanner scanner(pending, findLastRow);
    bool sheetOk = false;
    if (std::unique_ptr<zip_file, FileDeleter> file(m_package->openFile(sheetPart)); file) {
        std::unique_ptr<char[]> buffer(new char[kParseChunk]);
        sheetOk = true;
        for (bool last = false; sheetOk && !last;) {
            const zip_int64_t got = zip_fread(file.get(), buffer.get(), kParseChunk);
            last = got == 0;
            sheetOk = got >= 0 && scanner.feed(buffer.get(), size_t(got), last);
        }
    }
    if (relationshipsReader.joinable())
        relationshipsReader.join();
    if (!sheetOk || !relationshipsOk)
        return false;

    m_hyperlinks.reserve(pending.size());
    for (PendingHyperlink &link : pending) {
        const SheetRelationshipsReader::Span span =
            link.id.empty() ? SheetRelationshipsReader::Span() : relationships.find(link.id);
        if (span.valid) {
            link.range.addressOffset = span.offset;
            link.range.addressLength = span.length;
        } else if (!link.location.empty()) {
            appendAddress(link.range, link.location);
        } else {
            continue;
        }
        m_hyperlinks.push_back(link.range);
    }
    if (findLastRow)
        m_usedRowCount = scanner.lastRow();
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
            if (m_inputEnded)
                return false;
            void *buffer = XML_GetBuffer(parser, int(kParseChunk));
            const zip_int64_t got = buffer ? zip_fread(m_sheetFile.get(), buffer, kParseChunk) : -1;
            if (got < 0) {
                m_damaged = true;
                return false;
            }
            m_inputEnded = got == 0;
            status = XML_ParseBuffer(parser, int(got), m_inputEnded);
        }
        if (status == XML_STATUS_SUSPENDED) {
            m_suspended = true;
            return true;
        }
        if (status == XML_STATUS_ERROR) {
            m_damaged = true;
            return false;
        }
    }
}

bool XlsxSource::readRow(SheetRow &row)
{
    if (m_finished)
        return false;
    m_row = &row;
    m_rowComplete = false;
    while (!m_rowComplete && !m_finished) {
        if (!runSheetParser())
            m_finished = true;
    }
    m_row = nullptr;
    if (m_finished)
        finish();
    return m_rowComplete;
}

void XlsxSource::finish()
{
    m_finished = true;
    m_parser.reset();
    m_sheetFile.reset();
    m_package.reset();
    m_fileData = QByteArray();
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
        source->m_collecting =
            source->m_cellWanted && source->m_inInlineString && source->m_phoneticDepth == 0;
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
