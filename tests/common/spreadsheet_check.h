// Lets the spreadsheet program (LibreOffice, headless) open a workbook and
// recalculate it, to compare what it computes with what the workbook stores.
#pragma once

#include <QString>
#include <QStringList>

namespace SpreadsheetCheck {

// The spreadsheet program, empty when none is installed.
QString program();

// Converts `workbook` with the spreadsheet program, recalculating every
// formula on load, into `outDir` with the filter `filter` (for example
// "xlsx:Calc Office Open XML" or a csv filter). Returns the file written,
// empty on failure with the program's complaint in `error`.
QString convert(const QString &workbook, const QString &filter, const QString &outDir,
                QString *error = nullptr);

// Every formula cell of `workbook` whose stored value differs from what the
// spreadsheet program computes, as "sheet!cell: stored X, computed Y";
// `error` is set when the check could not be made.
QStringList disagreements(const QString &workbook, const QString &workDir, QString *error);

} // namespace SpreadsheetCheck
