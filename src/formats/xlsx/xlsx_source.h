// Reads the active worksheet of an Office Open XML workbook (.xlsx, .xlsm,
// .xltx, .xltm): the package through libzip, the small parts through expat,
// the worksheet, its relationships and the shared strings through scanners
// of their own, inflated and read block by block.
#pragma once

#include "cell_text.h"
#include "sheet_source.h"
#include "worksheet_scanner.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Xlsx {
class Package;
class SheetReader;
class SheetRelationshipsReader;
struct Cell;
} // namespace Xlsx

class XlsxSource : public SheetSource
{
public:
    XlsxSource();
    ~XlsxSource() override;

    bool open(QByteArray fileData) override;
    int usedRowCount() const override { return m_usedRowCount; }
    bool readRow(SheetRow &row) override;
    bool damaged() const override { return m_damaged; }
    bool readAhead() override;

private:
    using CellType = WorksheetScanner::CellType;

    bool readStoredRow(SheetRow &row);
    QString cellText(CellType type, int style, std::string_view value) const;

    // Package contents kept after open()
    std::vector<QString> m_sharedStrings;
    std::vector<NumberFormatKind> m_styleKinds; // by cell style index
    bool m_date1904 = false;
    int m_usedRowCount = 0;

    // The package is needed until the sheet has been read to its end; the
    // sheet part is read as a stream. The rows before the read-ahead are
    // handed out as they are read, the rest from the compact store (rows of
    // the wanted cells' type, style and stored value).
    QByteArray m_fileData;
    std::unique_ptr<Xlsx::Package> m_package;
    std::unique_ptr<Xlsx::SheetReader> m_sheet;
    struct StoreChunk
    {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
    };
    std::vector<StoreChunk> m_store; // chunks of stored rows
    size_t m_storeChunk = 0;
    size_t m_storeAt = 0;
    bool m_storedDamage = false;     // the stored rows end at damage
    std::vector<Xlsx::Cell> m_cells; // of the row being read
    bool m_readAhead = false;
    bool m_damaged = false;
    bool m_finished = false;

    // The sheet's relationships are read on a thread of their own, with a
    // handle of their own on the package.
    std::unique_ptr<Xlsx::Package> m_besidePackage;
    std::unique_ptr<Xlsx::SheetRelationshipsReader> m_relationships;
    bool m_besideOk = false;
    std::jthread m_besideReader; // last: joined before the members it uses go
};
