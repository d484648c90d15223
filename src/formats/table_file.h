// The one entry to the files the program reads as tables: the content picks
// the reader (and, for plain text tables, the name): .xlsx-family and legacy
// .xls workbooks, HTML tables saved as .xls, terminal logs, and delimited
// text. Nothing else in the program looks at a file's first bytes.
#pragma once

#include "sheet_source.h"

#include <QByteArray>
#include <QString>

#include <memory>

enum class TableKind {
    None,        // none of these
    Workbook,    // .xlsx family
    OldWorkbook, // .xls compound file
    HtmlTable,
    TerminalLog, // an AttlogSource: its punches are its lines
    TextTable,
};

struct TableFile
{
    TableKind kind = TableKind::None;
    // Not yet opened: SheetSource::open() takes the bytes.
    std::unique_ptr<SheetSource> source;
    // Of TableKind::None: the bytes are no text at all (a picture, a
    // program), rather than text without a table.
    bool binary = false;

    // The reader of the file whose bytes (or whose first bytes, which are
    // enough) and name these are.
    static TableFile open(const QByteArray &bytes, const QString &name);
    // Whether the bytes are a workbook, by their first bytes alone.
    static bool isWorkbook(const QByteArray &bytes);
};
