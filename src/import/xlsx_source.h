// Reads the active worksheet of an Office Open XML workbook (.xlsx, .xlsm,
// .xltx, .xltm): the package through libzip, the parts through expat, the
// sheet data incrementally one row at a time.
#pragma once

#include "cell_text.h"
#include "sheet_source.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <vector>

struct XML_ParserStruct;
struct zip_file;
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
    enum class CellType : quint8 {
        Number,
        SharedString,
        InlineString,
        FormulaString,
        Boolean,
        Error,
        IsoDate
    };

    struct ParserDeleter
    {
        void operator()(XML_ParserStruct *parser) const;
    };
    struct FileDeleter
    {
        void operator()(zip_file *file) const;
    };

    bool readHyperlinks(const std::string &sheetPart, const std::string &relationshipsPart, bool findLastRow);
    bool runSheetParser();
    void finish();
    QString cellText() const;

    static void onStartElement(void *self, const char *name, const char **attributes);
    static void onEndElement(void *self, const char *name);
    static void onCharacters(void *self, const char *text, int length);

    // Package contents kept after open()
    std::vector<QString> m_sharedStrings;
    std::vector<NumberFormatKind> m_styleKinds; // by cell style index
    bool m_date1904 = false;
    int m_usedRowCount = 0;

    // The sheet part is inflated as the rows are asked for, so the package
    // stays open until the last row. Declared in the order they depend on
    // each other: each is released before the ones above it.
    QByteArray m_fileData;
    std::unique_ptr<XlsxPackage> m_package;
    std::unique_ptr<zip_file, FileDeleter> m_sheetFile;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> m_parser;
    bool m_suspended = false;
    bool m_inputEnded = false;
    bool m_damaged = false;
    bool m_finished = false;

    // Parse state of the current row and cell
    SheetRow *m_row = nullptr;
    bool m_rowComplete = false;
    bool m_inSheetData = false;
    int m_dimensionLastRow = -1;
    int m_rowIndex = -1;
    int m_columnIndex = -1;
    bool m_cellWanted = false;
    CellType m_cellType = CellType::Number;
    NumberFormatKind m_cellKind = NumberFormatKind::General;
    bool m_collecting = false;
    bool m_inInlineString = false;
    int m_phoneticDepth = 0;
    std::string m_value;
};
