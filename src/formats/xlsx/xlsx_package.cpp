/*
 * Helpers for part names and expat attributes, and the streaming parse of one part. Package::parse
 * asks expat for a buffer, inflates the part straight into it and parses, repeating until the part
 * reads empty. Each element and text run goes to a PartReader with its namespace prefix stripped.
 */
#include "xlsx_package.h"

#include <cstring>
#include <expat.h>
#include <vector>

namespace Xlsx {

namespace {

// Inflated parts are handed to expat in pieces of this size, straight into
// expat's own buffer; they are never held whole.
constexpr size_t kParseChunk = 256 * 1024;

} // namespace

// "x:row" becomes "row"; only the first colon counts, and a name without one comes back unchanged.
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
    // expat passes attributes as name, value pairs ended by a null name, so the step is two.
    for (const char **a = attributes; *a; a += 2) {
        if (std::strcmp(localName(a[0]), name) == 0)
            return a[1];
    }
    return nullptr;
}

// Reads leading digits only: "12a" gives 12, and text starting with a non-digit gives 0. The check
// before each multiply keeps the value within int, giving 0 once it passes 100000000 with digits
// still to come.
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

// A target starting with '/' is taken from the package root, others from the source part's folder.
// ".." then drops the previous segment, never going above the root, and "." and empty segments
// vanish: "xl/worksheets/sheet1.xml" with "../media/a.png" gives "xl/media/a.png".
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
    // A part at the package root gets "_rels/" in front of it.
    const size_t slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

bool Package::parse(const std::string &name, PartReader &reader) const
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
    // The last call passes zero bytes with last set once the part reads empty; a missing buffer or
    // failed read ends the loop with ok false.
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

} // namespace Xlsx
