// The worksheet part as it is read: its head up to the cell data (through
// expat), the cell data row by row (through the worksheet scanner, block by
// block) and the hyperlinks after it.
#pragma once

#include "worksheet_scanner.h"
#include "xlsx_hyperlinks.h"
#include "xlsx_part_stream.h"

#include <QtGlobal>

#include <expat.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Xlsx {

// What the worksheet says before its cell data: the dimension, where the
// <sheetData> start tag ends, its name and the elements open around it.
class SheetHeadReader
{
public:
    int dimensionLastRow = -1;
    const char *sheetDataEnd = nullptr; // just after the <sheetData> start tag
    bool sheetDataEmpty = false;
    std::string sheetDataName;
    std::vector<std::string> enclosing; // the root element first

    // false when the text is no well-formed XML up to the cell data. Reads
    // on into the window as far as the head goes, keeping all of it.
    bool read(PartStream &stream);

private:
    static XML_Status feedParser(XML_Parser parser, const char *text, size_t size, bool last);

    static void onStartElement(void *data, const char *name, const char **attributes);
    static void onEndElement(void *data, const char *name);

    const char *m_text = nullptr;
    XML_Parser m_parser = nullptr;
    bool m_unusable = false;
    std::vector<std::string> m_open;
};

// A wanted cell of the row being read.
struct Cell
{
    int column = 0;
    WorksheetScanner::CellType type = WorksheetScanner::CellType::Number;
    int style = 0;
    std::string_view value; // valid until the next row is read
};

// The worksheet part as it is read: the stream, the cell data scanner on
// it, and what comes after the cell data.
class SheetReader
{
public:
    enum class Step : quint8 { Row, End, Damaged };

    // false when the part cannot be read or its head is damaged.
    bool open(const Package &package, const std::string &part);

    int dimensionLastRow() const { return m_head.dimensionLastRow; }

    // See PartStream::inflateOnThread().
    void inflateOnThread() { m_stream.inflateOnThread(); }

    // The next row, its wanted cells in `cells`.
    Step next(quint32 wanted, std::vector<Cell> &cells, int &rowIndex)
    {
        if (!m_scanner || m_scanner->finished() || m_damaged)
            return m_damaged ? Step::Damaged : Step::End;
        for (;;) {
            WorksheetScanner::Mark mark = m_scanner->mark();
            if (!m_stream.atEnd() && size_t(m_stream.end() - mark.position) < kLowWater) {
                if (!m_stream.more(mark.position))
                    return damage();
                m_scanner->resume(mark, m_stream.end());
            }
            cells.clear();
            if (m_scanner->nextRow(wanted)) {
                while (m_scanner->nextCell())
                    cells.push_back(
                        {m_scanner->column(), m_scanner->cellType(), m_scanner->style(), m_scanner->value()});
            }
            if (!m_scanner->damaged()) {
                if (m_scanner->finished())
                    return Step::End;
                rowIndex = m_scanner->rowIndex();
                return Step::Row;
            }
            // Damage may be only the end of the window; with more text the
            // row is read again from its start.
            if (m_stream.atEnd() || size_t(m_stream.end() - mark.position) >= kLargestUnit)
                return damage();
            if (!m_stream.more(mark.position, true))
                return damage();
            m_scanner->resume(mark, m_stream.end());
        }
    }

    // After the cell data: the hyperlinks of the part's rest. After damage
    // in the cell data, the rest starts after the last </sheetData> end tag.
    // false when the rest is damaged: links would be lost unsaid.
    bool readTail(const std::function<void(const PendingHyperlink &)> &onLink);

private:
    Step damage()
    {
        m_damaged = true;
        return Step::Damaged;
    }

    // Reads the rest of the part, keeping the text after the last
    // </sheetData> end tag seen; nullptr when there is none.
    const char *findLastSheetDataEnd();

    PartStream m_stream;
    SheetHeadReader m_head;
    std::unique_ptr<WorksheetScanner> m_scanner;
    bool m_damaged = false;
};

} // namespace Xlsx
