// Check-in sheets written byte by byte for the robustness tests: a minimal
// .xlsx package and a minimal BIFF8 .xls, both with the usual layout (titles
// in row 3, data from row 4), so that a test can damage exactly the part it
// wants and build inputs far larger than any fixture.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace SheetFiles {

// The eleven titles of row 3.
QStringList titles();

// Name, department, date, time and remark of a data row; photo cells stay empty.
using Row = QStringList;

// The worksheet XML of an .xlsx with `rows` from row 4 on, all cells inline
// strings; `tail` is put in after the last row instead of the closing tags
// when not empty (to cut the XML short).
QByteArray worksheetXml(const QList<Row> &rows, const QByteArray &tail = QByteArray());

// An .xlsx package around a worksheet. `level` is the deflate level (0
// stores); `sharedStrings` is the workbook's shared string table.
QByteArray xlsxPackage(const QByteArray &worksheet, int level = 1, const QStringList &sharedStrings = {});

// A sheet of `count` data rows, each with a person of its own (the name a
// number), the other cells from manyPersonsSharedStrings(). Written as it
// streams, so that a million rows need no list of rows.
QByteArray manyPersonsWorksheet(int count);
QStringList manyPersonsSharedStrings();

// The BIFF8 Workbook stream of an .xls with `rows` from row 4 on; with
// `cutAfterRows` >= 0, after that many data rows comes a record whose length
// runs past the end of the stream.
QByteArray xlsWorkbookStream(const QList<Row> &rows, int cutAfterRows = -1);

// A compound file holding `stream` under `streamName`.
QByteArray compoundFile(const QByteArray &stream, const char *streamName = "Workbook");

bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace SheetFiles
