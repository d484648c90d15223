// An .xlsx package as the workbook editor sees it: parts read whole, the
// relationships of a part with their targets resolved to part names, cell
// references, and parts replaced in a copy of the file. The sheet reader
// streams the same package through its own internals.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace Xlsx {
class Package;
}

class WorkbookPackage
{
public:
    WorkbookPackage();
    ~WorkbookPackage();
    WorkbookPackage(const WorkbookPackage &) = delete;
    WorkbookPackage &operator=(const WorkbookPackage &) = delete;

    // Reads the whole file; false when it is no zip package.
    bool open(const QString &path);

    // A part whole; nothing when it is missing, damaged or larger than a
    // workbook of ours could hold (a hostile package would inflate without
    // bound).
    std::optional<QByteArray> part(const QString &name) const;

    struct Relationship
    {
        QString type;
        QString target; // the part name it points at
    };
    // The relationships of a part by id ("" for the package's own);
    // nothing when its relationships part is missing or damaged.
    std::optional<QHash<QString, Relationship>> relationships(const QString &part) const;

    // "B12" -> column 2, row 12 (1-based); nothing for anything else.
    static std::optional<std::pair<int, int>> cellReference(const QString &reference);

    // Replaces the named parts of the package at `path` (a copy the caller
    // made), compressed anew; false when any is missing or the write fails.
    static bool replaceParts(const QString &path, const QHash<QString, QByteArray> &parts);

private:
    QByteArray m_data;
    std::unique_ptr<Xlsx::Package> m_package;
};
