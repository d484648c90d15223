// Reads the active worksheet of an Office Open XML workbook (.xlsx, .xlsm,
// .xltx, .xltm): the package through libzip, the parts through expat, the
// worksheet's cell data through a scanner of its own, one row at a time.
#pragma once

#include "cell_text.h"
#include "sheet_source.h"
#include "worksheet_scanner.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XlsxPackage;

class XlsxSource : public SheetSource
{
public:
    XlsxSource();
    ~XlsxSource() override;

    bool open(QByteArray fileData) override;
    int usedRowCount() const override { return m_usedRowCount; }
    bool readRow(SheetRow &row) override;
    bool damaged() const override { return m_damaged; }

private:
    using CellType = WorksheetScanner::CellType;

    void finish();
    QString cellText(CellType type, int style, std::string_view value) const;

    // Package contents kept after open()
    std::vector<QString> m_sharedStrings;
    std::vector<NumberFormatKind> m_styleKinds; // by cell style index
    bool m_date1904 = false;
    int m_usedRowCount = 0;

    // The package is needed only while open() runs; the sheet part is then
    // held inflated and its rows are scanned as they are asked for.
    QByteArray m_fileData;
    std::unique_ptr<XlsxPackage> m_package;
    std::unique_ptr<char[]> m_sheetText;
    size_t m_sheetSize = 0;
    std::string m_sheetDataName;
    std::unique_ptr<WorksheetScanner> m_scanner;
    bool m_damaged = false;
    bool m_finished = false;
};
