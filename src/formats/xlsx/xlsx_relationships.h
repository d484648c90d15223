// Relationships: the package's and the workbook's (read through expat) and
// the hyperlink targets of a sheet (a large part when every row has a photo
// link, read through the tag scanner).
#pragma once

#include "xlsx_package.h"

#include <QtGlobal>

#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Xlsx {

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
    bool read(const Package &package, const std::string &part);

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

} // namespace Xlsx
