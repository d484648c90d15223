// Picks the reader for a file by its content (and, for plain text tables, its
// name): .xlsx-family and legacy .xls workbooks, HTML tables saved as .xls,
// terminal attendance logs, and .csv/.txt tables.
#pragma once

#include "attlog_source.h"
#include "sheet_source.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace SheetSources {

// Nothing when the file is none of these. `roster` names the numbers of a
// terminal log.
std::unique_ptr<SheetSource> forFile(const QByteArray &data, const QString &path,
                                     const Roster &roster = Roster());

// Whether the file would be read as a terminal log.
bool isAttlog(const QByteArray &data, const QString &path);

} // namespace SheetSources
