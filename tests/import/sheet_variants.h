// Check-in sheets in the many forms XML and the workbook format allow, written
// from one set of rows by a seeded generator, and damaged on request; a plain
// expat reading of such a sheet to hold the reader's reading against.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace SheetVariants {

// The parts of a workbook that change between variants; the package around
// them is always the same.
struct Sheet
{
    QByteArray worksheet;
    QByteArray sheetRelationships;
    QByteArray sharedStrings;
};

// The zip of a workbook holding `sheet`.
QByteArray package(const Sheet &sheet);

// What a reading gives: the data rows (name, department, date, time, remark,
// link of 图1), whether they end at damage, or that the file is refused.
struct Reading
{
    QList<QStringList> rows;
    bool damaged = false;
    bool refused = false;
    bool incomplete = false; // expat stopped at damage after the rows: their links are not known

    QString outcome() const;
    QString describe() const;
};

// The sheet read by the program's reader (CheckInSheet), from a file.
Reading readWithReader(const Sheet &sheet);
Reading readWithReader(const QString &path);

// The same sheet read by expat alone, as a reader that knows nothing of speed
// would read it: elements by local name, the eleven titles in row 3 from
// column A on, the data rows from row 4 to the first empty name.
Reading readWithExpat(const Sheet &sheet);

// What a variant is made of: each kind varies one aspect of the writing.
enum Kind : quint32 {
    Prefixes = 1u << 0,       // namespace prefixes and declarations
    References = 1u << 1,     // character and entity references in text and attribute values
    Cdata = 1u << 2,          // CDATA sections
    AttributeForms = 1u << 3, // quoting, order, whitespace around attributes
    Markup = 1u << 4,         // comments, processing instructions, declaration, byte order mark
    Whitespace = 1u << 5,     // whitespace between elements, line ends in text
    ImpliedPositions = 1u << 6,
    CellTypes = 1u << 7,   // shared, inline, formula strings, rich runs, phonetic readings
    AroundLinks = 1u << 8, // elements before and after the cell data and the hyperlinks
    Encodings = 1u << 9,   // declared encodings other than UTF-8, UTF-16
    AllKinds = (1u << 10) - 1,
};

QString kindNames(quint32 kinds);

struct Variant
{
    Sheet sheet;
    quint32 kinds = 0;
    bool damaged = false;    // one part was damaged after writing
    QString damage;          // what was done, for the message
    QList<QStringList> rows; // what the rows mean (valid variants)
};

// The variant a seed stands for: about one in five is damaged, the rest
// valid; of the valid ones some vary one kind alone, the others several.
Variant generate(quint64 seed);

} // namespace SheetVariants
