// Helpers shared by the harnesses and the seed tool: handing an input to
// code that wants a path, and the packed forms the harnesses take so that
// mutations reach the XML and the record stream instead of dying in a
// checksum or a sector table.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Fuzz {

struct Part
{
    QByteArray name;
    QByteArray content;
};

// A path under which `data` can be opened: an in-memory file of this process,
// rewritten for every input.
QString memoryFilePath(const uint8_t *data, size_t size);

// Parts written as "\x01" name "\x02" content, one after another. XML cannot
// carry either control byte, so they never clash with a part's content.
QList<Part> splitParts(const QByteArray &packed);
QByteArray joinParts(const QList<Part> &parts);

// A zip of the parts, stored uncompressed (level 0) or deflated at `level`,
// or nothing when libzip refuses a name.
QByteArray storedZip(const QList<Part> &parts, int level = 0);
// Every file of a zip; empty when it is none.
QList<Part> unzip(const QByteArray &zip);

// A compound file holding `stream` as its stream named `streamName`.
QByteArray compoundFileWithWorkbook(const QByteArray &stream, const char *streamName = "Workbook");
// The "Workbook" stream of a compound file; empty when there is none.
QByteArray workbookStream(const QByteArray &compoundFile);

// Opens a check-in sheet and reads every row, the way a run does.
void readWholeSheet(const QString &path);

} // namespace Fuzz
