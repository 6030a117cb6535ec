#pragma once

#include "features/leftovers/LeftoverEntry.h"
#include "features/leftovers/LeftoverTools.h"
#include "features/leftovers/RecycleBinRoom.h"

#include <QList>
#include <QVariantMap>

#include <atomic>
#include <functional>

namespace SteamLeftovers {

struct CleanConfig
{
    QString steamRoot;
    // Moves one folder of the given size to the Recycle Bin; moveToRecycleBin when empty.
    std::function<Recycle(const QString &path, qint64 bytes)> recycle;
    // True while Steam runs; the machine's process table when empty.
    std::function<bool()> steamRunning;
};

// The most folders looked at when the folders a deletion emptied are removed.
constexpr int emptiedFolderLimit = 200000;

// Removes the confirmed leftovers, each checked again first: Steam not running, its library
// still a library, its path still classified and on disk as scanned, its game not installed
// again. Install folders go only to the Recycle Bin; everything else is deleted for good through
// the safe-delete walk. Returns the outcome map ("state", "code", "freedBytes", "recycledBytes",
// "cleaned", "failures"). An install folder the shell deleted instead of recycling counts as
// cleaned and freed, and is named among the failures ("deletedForGood"): it did not go where the
// user was told it would.
QVariantMap runClean(const QList<Entry> &entries, const CleanConfig &config, const std::atomic<bool> *cancel,
                     const std::function<void(double)> &progress, const Tools &tools);

} // namespace SteamLeftovers
