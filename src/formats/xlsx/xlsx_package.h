// The package of an .xlsx workbook: the zip of its parts opened through
// libzip, part names resolved against each other, and the small parts
// (workbook, relationships, styles) handed to expat element by element.
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <zip.h>

namespace Xlsx {

// The name without its namespace prefix.
const char *localName(const char *name);

bool endsWith(std::string_view text, std::string_view suffix);

// The value of the attribute with this local name among expat's
// name-value pairs, or nullptr.
const char *attributeValue(const char **attributes, const char *name);

// A non-negative decimal attribute value; 0 when it is none.
int parseRowNumber(const char *text);

// Joins a relationship target to the folder of the part it belongs to.
std::string resolvePartName(const std::string &sourcePart, const std::string &target);

// The relationships part of a part: "xl/_rels/workbook.xml.rels" for
// "xl/workbook.xml".
std::string relationshipsPartOf(const std::string &part);

// What expat hands out of a small part.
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
    bool parse(const std::string &name, PartReader &reader) const;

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

} // namespace Xlsx
