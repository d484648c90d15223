// Scanners for the large XML parts of a workbook: a tag scanner that walks
// elements and attributes without building anything, and on top of it the
// worksheet's cell data scanner, which hands out the stored values of the
// wanted cells row by row. Both check that what they walk over is
// well-formed XML and stop at the first place that is not. Small parts are
// left to expat.
#pragma once

#include <QtGlobal>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Character data gathered from one or more pieces: a view into the part
// while it is one plain piece, a decoded copy otherwise.
class XmlText
{
public:
    void clear()
    {
        m_view = {};
        m_copied = false;
    }
    // false on a reference XML does not allow.
    bool append(std::string_view raw, bool cdata);
    // Plain character data: nothing to resolve or normalise.
    void assign(std::string_view plain)
    {
        m_view = plain;
        m_copied = false;
    }
    std::string_view view() const { return m_copied ? std::string_view(m_copy) : m_view; }
    // Hands a decoded copy over to `store`, which keeps it after the text
    // is cleared and gathered anew; the text then views it there. The
    // store's earlier contents are left to be reused.
    bool copied() const { return m_copied; }
    void keepIn(std::string &store)
    {
        if (!m_copied)
            return;
        store.swap(m_copy);
        m_view = store;
        m_copied = false;
    }

private:
    std::string_view m_view;
    std::string m_copy;
    bool m_copied = false;
};

// Walks the tags of UTF-8 XML text in [begin, end). Comments and processing
// instructions are passed over; character data is handed out only where the
// caller asks for it. What it walks over is checked as a parser must (names,
// attributes, references, characters and their encoding, comments); end
// tags match where skipElement() and readText() look, the caller matches
// the others.
class XmlTagScanner
{
public:
    enum class Kind : quint8 { Start, Empty, End };

    struct Tag
    {
        Kind kind = Kind::Start;
        std::string_view name; // as written, with any prefix
        std::string_view local;
    };

    struct Attribute
    {
        std::string_view name;
        std::string_view local;
        std::string_view value; // raw, references not resolved
        bool plain = false;     // nothing in the value to resolve or normalise
    };

    XmlTagScanner(const char *begin, const char *end);

    // The next tag. false at the end of the text, and at damage. With `text`,
    // the character data before the tag (CDATA included) is appended to it.
    bool next(Tag &tag, XmlText *text = nullptr);
    // Attributes of the last start or empty tag.
    const std::vector<Attribute> &attributes() const { return m_attributes; }
    // The value of the attribute with this local name, references resolved;
    // a view without data when there is none. Valid until the next call.
    std::string_view attribute(std::string_view local);
    // An attribute value with its references resolved; a view without data
    // when one is not allowed.
    std::string_view decoded(std::string_view raw)
    {
        for (char c : raw) {
            if (c == '&' || c == '\t' || c == '\n' || c == '\r')
                return decodedCopy(raw);
        }
        return raw;
    }

    // After a start tag: over its content and end tag.
    bool skipElement(std::string_view name);
    // After a start tag: its character data up to its end tag, appended to
    // `text`; elements inside are passed over.
    bool readText(std::string_view name, XmlText &text);
    // After the start tag of a string item (<si>, <is>): the text of its
    // runs (<t>, at any depth) up to its end tag, appended to `text`. A
    // phonetic reading (<rPh>) is a reading aid, not part of the shown text.
    bool readRichText(std::string_view name, XmlText &text);

    // At the start of a whole document: passes over a byte order mark; the
    // XML declaration is allowed only here.
    void startDocument();

    bool damaged() const { return m_damaged; }
    const char *position() const { return m_position; }
    const char *end() const { return m_end; }
    void moveTo(const char *position) { m_position = position; }
    bool fail();
    // Goes on from `position` in text that now ends at `end`, the damage of
    // a text that was cut short forgotten (the text is read in blocks).
    void resume(const char *position, const char *end);

private:
    std::string_view decodedCopy(std::string_view raw);
    bool readName(std::string_view &name, std::string_view &local);
    bool readAttributes(Kind &kind);
    bool skipPast(std::string_view terminator, bool comment);

    const char *m_position;
    const char *m_end;
    const char *m_documentStart = nullptr;
    bool m_damaged = false;
    std::vector<Attribute> m_attributes;
    std::vector<std::string_view> m_declarations; // namespace declarations of the last tag
    std::vector<std::string_view> m_open;         // names of the elements being walked
    std::string m_decoded;
};

class WorksheetScanner
{
public:
    // What the cell's type attribute says its value is.
    enum class CellType : quint8 {
        Number,
        SharedString,
        InlineString,
        FormulaString,
        Boolean,
        Error,
        IsoDate
    };

    // [begin, end) is the part's text (UTF-8) after the <sheetData> start
    // tag; `sheetDataName` is that element's name as written there.
    WorksheetScanner(const char *begin, const char *end, std::string_view sheetDataName);

    // The next row element. false at </sheetData>, and at damage (see
    // damaged()). Bit c of `wantedColumns` selects column c for nextCell().
    bool nextRow(quint32 wantedColumns);
    int rowIndex() const { return m_rowIndex; } // 0-based

    // The next wanted cell of the current row; false at the end of the row,
    // and at damage.
    bool nextCell();
    int column() const { return m_column; } // 0-based
    CellType cellType() const { return m_cellType; }
    int style() const { return m_style; }
    // The stored value with references resolved: the text of <v>, or the
    // runs of an inline string without its phonetic reading. Valid until the
    // next row is read (nextRow(), resume()): the cells of a row are kept
    // together, so a value that had to be decoded is not overwritten by the
    // next decoded one.
    std::string_view value() const { return m_value.view(); }

    // The text ended before </sheetData>, or is not well-formed XML.
    bool damaged() const { return m_damaged; }
    // At </sheetData>; position() is then just past it.
    bool finished() const { return m_finished; }
    const char *position() const { return m_xml.position(); }

    // Where the next row starts, between rows; resume() goes back there
    // after the text has been moved or grown (it is read in blocks), and
    // forgets damage that was only the end of a block.
    struct Mark
    {
        const char *position = nullptr;
        int rowIndex = -1;
    };
    Mark mark() const { return {m_xml.position(), m_rowIndex}; }
    void resume(Mark mark, const char *end);

private:
    static const std::string_view kPlainRowName;

    enum class CommonCell : quint8 { Wanted, Unwanted, Other };

    bool fail();
    // <row r="7" spans="1:11"> and the like, taken in one step: false,
    // having read nothing, for anything else.
    bool readCommonRow();
    // The form nearly every writer uses, <c r="B7" s="1" t="s"><v>12</v></c>,
    // taken in one step: Other, having read nothing, for anything else.
    CommonCell readCommonCell();
    // Takes the cell's attributes as written; false when its column is not
    // wanted.
    bool startCell(std::string_view reference, std::string_view type, std::string_view style);
    bool readCellContent(std::string_view name);
    // Moves a decoded value into the row's keeping (see value()).
    void keepValue();

    XmlTagScanner m_xml;
    std::string_view m_sheetDataName;
    bool m_damaged = false;
    bool m_finished = false;

    quint32 m_wanted = 0;
    bool m_inRow = false;
    std::string_view m_rowName;
    int m_rowIndex = -1;
    int m_column = -1;
    CellType m_cellType = CellType::Number;
    int m_style = 0;
    XmlText m_value;
    // The decoded values of the row's cells, one string each; a deque, so
    // that the strings stay where they are as it grows.
    std::deque<std::string> m_rowValues;
    size_t m_rowValuesUsed = 0;
};
