// A scanner for the cell data of a worksheet part held whole in memory: it
// walks the rows and cells between <sheetData> and </sheetData> and hands out
// the stored values of the wanted cells, building nothing of the rest of the
// XML. The parts around the cell data are left to a full XML parser.
#pragma once

#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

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
    // The stored value with entities resolved: the text of <v>, or the runs
    // of an inline string without its phonetic reading. Valid until the
    // next call.
    std::string_view value() const { return m_value.view(); }

    // The text ended before </sheetData>, or is not well-formed XML where the
    // scanner looked.
    bool damaged() const { return m_damaged; }
    // Where </sheetData> ended, once nextRow() returned false without damage.
    const char *end() const { return m_position; }

private:
    enum class TagKind : quint8 { Start, Empty, End };

    struct Attribute
    {
        std::string_view name;
        std::string_view value; // raw, entities not resolved
    };

    struct Tag
    {
        TagKind kind = TagKind::Start;
        std::string_view name; // as written, with any prefix
        std::string_view local;
    };

    // Text gathered from one or more pieces of character data: a view into
    // the part while it is one plain piece, a decoded copy otherwise.
    class Text
    {
    public:
        void clear()
        {
            m_view = {};
            m_copied = false;
        }
        bool append(std::string_view raw, bool cdata); // false on a bad entity
        std::string_view view() const { return m_copied ? std::string_view(m_copy) : m_view; }

    private:
        std::string_view m_view;
        std::string m_copy;
        bool m_copied = false;
    };

    bool nextTag(Tag &tag, Text *text);
    bool readName(std::string_view &name);
    bool readAttributes(TagKind &kind);
    bool skipPast(std::string_view terminator);
    bool skipElement(std::string_view name);
    bool readTextElement(std::string_view name, Text &text);
    bool readInlineString(std::string_view name);
    std::string_view decodedAttribute(std::string_view raw);
    bool fail();

    const char *m_position;
    const char *m_end;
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
    Text m_value;

    std::vector<Attribute> m_attributes; // of the last start tag
    std::vector<std::string_view> m_open; // names of the elements being skipped
    std::string m_decoded;
};
