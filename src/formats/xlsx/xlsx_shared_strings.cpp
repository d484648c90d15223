/*
 * Reads the shared string table into a vector, one QString per si element in order, so a cell's
 * shared string index is its place in the vector.
 */
#include "xlsx_shared_strings.h"

#include "xlsx_part_stream.h"

namespace Xlsx {

QString decodeEscapes(QString text)
{
    qsizetype at = text.indexOf(u"_x");
    while (at >= 0) {
        bool ok = false;
        // Only an escape of the full "_x0041_" shape, four hex digits, is replaced, here by 'A'.
        // The search goes on just past the inserted character, so it is never read again.
        if (at + 7 <= text.size() && text[at + 6] == u'_') {
            const ushort unit = QStringView(text).mid(at + 2, 4).toUShort(&ok, 16);
            if (ok)
                text.replace(at, 7, QChar(unit));
        }
        at = text.indexOf(u"_x", at + 1);
    }
    return text;
}

bool readSharedStrings(const Package &package, const std::string &part, std::vector<QString> &strings)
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

} // namespace Xlsx
