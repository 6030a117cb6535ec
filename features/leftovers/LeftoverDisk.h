#pragma once

#include <QList>
#include <QString>

// What game leftovers need of the file system beyond reading small files: a one-level listing
// with Windows attributes, the reparse-point guard, one attribute query and the removal of an
// empty folder. The cleaning subsystem owns those facilities (they serve its safe delete too);
// the leftovers service hands an adapter over them to the scan and the clean run. Every path is a
// Windows path ('/' separators).
class LeftoverDisk
{
public:
    static constexpr quint32 attributeDirectory = 0x10;
    static constexpr quint32 attributeReparsePoint = 0x400;

    struct Item
    {
        QString name;
        quint32 attributes = 0;
    };

    // The answer of the reparse-point guard for a path and every folder above it.
    enum class Guard { Clear, Missing, Crossed, Unreadable };
    enum class Attributes { Read, NotFound, Failed };

    virtual ~LeftoverDisk() = default;

    // The folder's items, one level deep, links not followed; *opened tells whether the folder
    // could be opened for listing.
    virtual QList<Item> list(const QString &folder, bool *opened = nullptr) const = 0;
    // Clear only when the path exists and neither it nor any folder above it is a link;
    // *isDirectory is written whenever the path's own attributes could be read.
    virtual Guard guard(const QString &path, bool *isDirectory) const = 0;
    // The path's own attributes (a link is not followed). NotFound only for a path or parent
    // that does not exist; every other failure is Failed.
    virtual Attributes attributes(const QString &path, quint32 *attributes) const = 0;
    // Removes the folder when it is empty; false otherwise.
    virtual bool removeEmptyDirectory(const QString &path) const = 0;
};
