/*
 * Walks a streamed part tag by tag, keeping a stack of open element names to check nesting. The
 * window is refilled before each unit, and a unit that fails is read again from its start with
 * more text behind it.
 */
#include "xlsx_part_stream.h"

namespace Xlsx {

namespace {

bool isBlank(std::string_view text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

} // namespace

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
        // The mark is where the next unit starts, so refilling keeps it and the scanner resumes
        // there.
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
        // Giving up once the unit spans kLargestUnit bytes or no more can be read keeps a damaged
        // part from being read whole into memory.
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
        // The walk succeeds only if every element was closed, a root was seen and inflating did
        // not fail.
        if (!got)
            return !stream.failed() && open.empty() && rootSeen;
        if (tag.kind == XmlTagScanner::Kind::End) {
            open.pop_back();
        } else {
            rootSeen = true;
            // A consumed element's end tag is already read and an empty tag has none, so neither
            // is pushed.
            if (tag.kind == XmlTagScanner::Kind::Start && result != Walk::Consumed)
                open.emplace_back(tag.name);
        }
    }
}

} // namespace Xlsx
