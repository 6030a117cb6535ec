#pragma once

#include "features/leftovers/InstalledApps.h"
#include "features/leftovers/LeftoverEntry.h"
#include "features/leftovers/LeftoverTools.h"
#include "features/leftovers/SteamLibraries.h"

#include <QHash>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>

namespace SteamLeftovers {

struct ScanPaths
{
    // Steam's folder as the registry gives it, '/' separators; empty when not registered.
    QString steamRoot;
    // The game booster's games-cache.json (a local file of the application-data folder).
    QString gamesCachePath;
};

struct ScanResult
{
    // "ready", "noSteam" or "error"; empty when cancelled.
    QString state;
    QString error;
    bool cancelled = false;
    QList<Entry> entries;
    QVariantList groups;
    QVariantMap summary;
};

// The Steam root from the registry and the games cache of the application-data folder.
ScanPaths resolveScanPaths();

// One complete scan: libraries, manifests, candidates, their measurement (only those with content
// are kept), names, groups and the summary. Changes nothing on disk. progress gets (j + 1) / n
// after each measured candidate.
ScanResult runScan(const ScanPaths &paths, const std::atomic<bool> *cancel,
                   const std::function<void(double)> &progress, const Tools &tools);

// The summary of a finished scan (the eleven keys the UI reads, "error" excepted).
QVariantMap buildScanSummary(const QString &root, const QList<SteamLibrary> &libraries,
                             const InstalledApps &installed, const QHash<QString, QString> &libraryNotes,
                             const QList<Entry> &entries, int groups);

} // namespace SteamLeftovers
