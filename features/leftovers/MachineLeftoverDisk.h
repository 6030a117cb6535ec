#pragma once

#include "features/leftovers/LeftoverDisk.h"
#include "features/leftovers/LeftoverTools.h"

// The leftovers' file-system facilities on the machine's drives, over the cleaning subsystem's
// listing, reparse-point guard, file functions and safe delete. Windows paths are turned into
// the machine's files here; a path that names no drive of the machine does not exist.
class MachineLeftoverDisk final : public LeftoverDisk
{
public:
    QList<Item> list(const QString &folder, bool *opened = nullptr) const override;
    Guard guard(const QString &path, bool *isDirectory) const override;
    Attributes attributes(const QString &path, quint32 *attributes) const override;
    bool removeEmptyDirectory(const QString &path) const override;
};

namespace SteamLeftovers {

// The safe-delete walk over one leftover: no age or name filter, subfolders included, links
// never followed and never left.
TreeStats walkLeftoverTree(const QString &root, bool deleteFiles, const std::atomic<bool> *cancel);

// The machine's disk and walk, with names from its uninstall entries.
Tools machineTools();

} // namespace SteamLeftovers
