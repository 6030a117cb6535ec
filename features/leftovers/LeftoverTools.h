#pragma once

#include "features/leftovers/LeftoverNames.h"

#include <QString>

#include <atomic>
#include <functional>

class LeftoverDisk;

namespace SteamLeftovers {

// What the cleaning subsystem's safe-delete walk reports for one root, as the scan and the clean
// run use it.
struct TreeStats
{
    qint64 bytes = 0;
    qint32 files = 0;
    // Reparse points met while listing, and a root that itself crosses one.
    qint32 skippedLinks = 0;
    qint32 linkRoots = 0;
    qint32 denied = 0;
    qint32 locked = 0;
    qint32 failed = 0;
    bool cancelled = false;
};

// Measures (deleteFiles false) or deletes for good everything below one root, never following a
// link and never leaving the root; no age or name filter, subfolders included.
using TreeWalker = std::function<TreeStats(const QString &root, bool deleteFiles, const std::atomic<bool> *cancel)>;

// The facilities a scan or a clean run works through; the service fills them.
struct Tools
{
    const LeftoverDisk *disk = nullptr;
    TreeWalker walk;
    // Names from the machine's uninstall entries; uninstallDisplayName when empty.
    RegistryNameLookup registryName;
};

} // namespace SteamLeftovers
