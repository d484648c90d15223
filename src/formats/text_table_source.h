// Reads a delimited text table (.csv, .tsv, .txt) as a worksheet: decoded as
// any outside text, fields split by comma, tab or semicolon, whichever the
// file uses, with quoted fields as spreadsheets write them. Rows are split as
// they are asked for, and only the wanted columns become texts.
#pragma once

#include "csv.h"
#include "sheet_source.h"

#include <QString>

#include <optional>

class TextTableSource : public SheetSource
{
public:
    bool open(QByteArray fileData) override;
    // The lines of the file: at least its rows (a quoted line break makes
    // one row of two lines).
    int usedRowCount() const override { return m_lineCount; }
    bool readRow(SheetRow &row) override;
    bool damaged() const override { return false; }

private:
    QString m_text;
    std::optional<Csv::Reader> m_reader;
    int m_lineCount = 0;
    int m_next = 0;
};
