// The common face of the workbook readers: one worksheet handed out row by
// row in sheet order, the cell texts of selected columns only, and the
// sheet's hyperlinks, known once readAhead() has run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtAlgorithms>
#include <QtGlobal>

#include <array>
#include <string>
#include <vector>

// The check-in sheet never looks beyond column Z, so the readers need not
// convert anything further right.
inline constexpr int kSheetColumnLimit = 26;

// Rows a worksheet holds at most (.xlsx; an .xls sheet holds 65,536): a row
// numbered beyond comes from a damaged or foreign file.
inline constexpr int kSheetRowLimit = 1048576;

struct SheetRow
{
    int index = -1; // 0-based row number
    // Indexed by column; only the wanted columns are current, the others may
    // hold texts of an earlier row.
    std::array<QString, kSheetColumnLimit> texts;
};

struct HyperlinkRange
{
    int firstRow = 0; // 0-based, inclusive
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    quint32 address = 0; // index into the reader's addresses
};

class SheetSource
{
public:
    virtual ~SheetSource() = default;

    // Takes the whole file; returns false when it is not a workbook of this
    // kind or is damaged.
    virtual bool open(QByteArray fileData) = 0;

    // Last row of the active sheet's used range (1-based).
    virtual int usedRowCount() const = 0;

    // The next row the file stores, in ascending order. Rows the file leaves
    // out are empty. false at the end of the sheet or on damage past open().
    virtual bool readRow(SheetRow &row) = 0;

    // After readRow() returned false: whether it stopped at damage rather
    // than at the end of the sheet.
    virtual bool damaged() const = 0;

    // Makes hyperlinks() complete. A workbook that keeps them after the cell
    // data reads the rest of the sheet here and holds its rows (the wanted
    // columns as they are now) for readRow(). false when the sheet is damaged
    // in a way that would lose links or texts unsaid: the file is refused.
    virtual bool readAhead() { return true; }

    // Bit c selects column c for readRow(); converting only the few columns
    // the caller looks at is most of the reading speed.
    void setWantedColumns(quint32 mask) { m_wantedColumns = mask; }

    // Every hyperlink of the sheet in file order, after readAhead() (earlier ones take precedence
    // where ranges overlap).
    const std::vector<HyperlinkRange> &hyperlinks() const { return m_hyperlinks; }

    const QString &hyperlinkAddress(const HyperlinkRange &link) const { return m_addresses[link.address]; }

protected:
    bool isWanted(int column) const
    {
        return column >= 0 && column < kSheetColumnLimit && (m_wantedColumns >> column) & 1u;
    }

    void clearWanted(SheetRow &row) const
    {
        for (quint32 left = m_wantedColumns & ((1u << kSheetColumnLimit) - 1); left; left &= left - 1)
            row.texts[qCountTrailingZeroBits(left)] = QString();
    }

    // Stores an address once, converted once; hyperlinks refer to it by
    // index, and the rows that show it share its text.
    quint32 appendAddress(QString address)
    {
        m_addresses.push_back(std::move(address));
        return quint32(m_addresses.size() - 1);
    }

    quint32 m_wantedColumns = 0;
    std::vector<HyperlinkRange> m_hyperlinks;
    std::vector<QString> m_addresses;
};
