/*
 * Reads a sheet's relationships part and adds the id and target of each Relationship whose Type
 * ends in "/hyperlink". Other elements, and relationships lacking an Id or Target, are passed
 * over; only the walk decides success.
 */
#include "xlsx_relationships.h"

#include "xlsx_part_stream.h"

namespace Xlsx {

bool SheetRelationshipsReader::read(const Package &package, const std::string &part)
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

} // namespace Xlsx
