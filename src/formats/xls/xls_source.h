// Reads the active worksheet of a legacy BIFF8 workbook (.xls, .xlt and the
// WPS .et/.ett saved in that format): the compound file's Workbook stream, then
// the record stream directly, one row of cell records at a time.
#pragma once

#include "cell_text.h"
#include "sheet_source.h"

#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class XlsSource : public SheetSource
{
public:
    bool open(QByteArray fileData) override;
    int usedRowCount() const override { return m_usedRowCount; }
    bool readRow(SheetRow &row) override;
    bool damaged() const override { return m_damaged; }

private:
    bool readWorkbookStream(const QByteArray &fileData);
    bool readGlobals(size_t &activeSheetOffset);
    void readSharedStrings(size_t offset);
    bool scanSheet(size_t offset);
    void readHyperlink(const uchar *body, size_t size);
    void readCell(quint16 type, const uchar *body, size_t size, size_t next, SheetRow &row) const;
    QString numberCellText(int formatIndex, double value) const;
    QString formulaStringResult(size_t offset) const;
    bool recordAt(size_t offset, quint16 &type, size_t &size) const
    {
        if (offset + 4 > m_streamSize)
            return false;
        const uchar *header = m_stream.get() + offset;
        type = quint16(header[0] | (header[1] << 8));
        size = size_t(header[2] | (header[3] << 8));
        // Longer records than BIFF8 allows occur in files of other writers
        // and read fine; only a record past the end of the stream is damage.
        return offset + 4 + size <= m_streamSize;
    }

    std::unique_ptr<uchar[]> m_stream; // the Workbook stream
    size_t m_streamSize = 0;
    std::vector<QString> m_sharedStrings;
    std::vector<NumberFormatKind> m_formatKinds; // by cell format (XF) index
    bool m_date1904 = false;
    int m_usedRowCount = 0;

    size_t m_position = 0; // next record of the sheet
    int m_depth = 0;       // embedded substreams (charts) nest inside the sheet
    bool m_finished = false;
    bool m_damaged = false; // the sheet's records run past the end of the stream

    // Cell records by row, for the rare file that does not store them in
    // row order; empty otherwise.
    std::vector<std::pair<int, size_t>> m_cellOrder;
    size_t m_cellCursor = 0;
    bool m_inRowOrder = true;
};
