#include "features/leftovers/LeftoverScanRun.h"

#include "features/core/AppPaths.h"
#include "features/leftovers/AppInfoCache.h"
#include "features/leftovers/GamesCacheNames.h"
#include "features/leftovers/LeftoverGroups.h"
#include "features/leftovers/LeftoverPath.h"
#include "features/leftovers/LibraryLeftoverScan.h"

#include <QFile>
#include <QMap>

#include <algorithm>

namespace SteamLeftovers {

ScanPaths resolveScanPaths()
{
    return ScanPaths{readSteamPath(), gamesCachePath()};
}

QVariantMap buildScanSummary(const QString &root, const QList<SteamLibrary> &libraries,
                             const InstalledApps &installed, const QHash<QString, QString> &libraryNotes,
                             const QList<Entry> &entries, int groups)
{
    qint64 total = 0;
    qint64 safe = 0;
    qint64 folders = 0;
    QMap<QString, qint64> kinds;
    QMap<QString, qint64> driveBytes;
    QMap<QString, qint64> driveFolderBytes;
    for (const Entry &entry : entries) {
        total += entry.bytes;
        kinds[entry.kind] += entry.bytes;
        if (entry.kind == QLatin1String("folder")) {
            folders += entry.bytes;
            driveFolderBytes[driveOf(entry.path)] += entry.bytes;
        } else {
            safe += entry.bytes;
            driveBytes[driveOf(entry.path)] += entry.bytes;
        }
    }

    QStringList driveOrder = driveBytes.keys();
    for (const QString &drive : driveFolderBytes.keys()) {
        if (!driveOrder.contains(drive))
            driveOrder.append(drive);
    }
    QVariantList drives;
    for (const QString &drive : std::as_const(driveOrder)) {
        drives.append(QVariantMap{{QStringLiteral("drive"), drive},
                                  {QStringLiteral("bytes"), double(driveBytes.value(drive))},
                                  {QStringLiteral("folderBytes"), double(driveFolderBytes.value(drive))}});
    }
    std::stable_sort(drives.begin(), drives.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("bytes")).toDouble() > b.toMap().value(QStringLiteral("bytes")).toDouble();
    });

    // Sorted, so that the list does not change order from one scan to the next.
    QVariantList skipped;
    QStringList notedPaths = libraryNotes.keys();
    notedPaths.sort();
    for (const QString &path : std::as_const(notedPaths)) {
        skipped.append(QVariantMap{{QStringLiteral("path"), nativeSteamPath(path)},
                                   {QStringLiteral("reason"), libraryNotes.value(path)}});
    }

    QStringList notes;
    if (!installed.idsComplete)
        notes.append(QStringLiteral("incomplete"));
    const bool foldersSkipped = std::any_of(libraries.cbegin(), libraries.cend(), [&](const SteamLibrary &library) {
        return installed.uncertainLibraries.contains(pathKey(library.path)) && !libraryNotes.contains(library.path);
    });
    if (foldersSkipped)
        notes.append(QStringLiteral("foldersSkipped"));

    QVariantMap kindMap;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        kindMap.insert(it.key(), double(it.value()));

    return {
        {QStringLiteral("totalBytes"), double(total)},
        {QStringLiteral("safeBytes"), double(safe)},
        {QStringLiteral("folderBytes"), double(folders)},
        {QStringLiteral("games"), groups},
        {QStringLiteral("items"), int(entries.size())},
        {QStringLiteral("libraries"), int(libraries.size() - libraryNotes.size())},
        {QStringLiteral("skipped"), skipped},
        {QStringLiteral("kinds"), kindMap},
        {QStringLiteral("drives"), drives},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("steamRoot"), nativeSteamPath(root)},
    };
}

ScanResult runScan(const ScanPaths &paths, const std::atomic<bool> *cancel,
                   const std::function<void(double)> &progress, const Tools &tools)
{
    ScanResult result;
    const QString trimmed = paths.steamRoot.trimmed();
    const QString root = cleanSteamPath(trimmed);
    if (trimmed.isEmpty() || isRelativeSteamPath(root) || !steamPathIsDirectory(root)) {
        result.state = QStringLiteral("noSteam");
        return result;
    }
    QList<SteamLibrary> libraries;
    if (!readSteamLibraries(root, libraries)) {
        result.state = QStringLiteral("error");
        result.error = QStringLiteral("libraryList");
        return result;
    }
    const InstalledApps installed = scanAppManifests(libraries, *tools.disk);
    QHash<QString, QString> libraryNotes;
    const QList<Entry> candidates = scanLibraryLeftovers(libraries, installed, &libraryNotes, *tools.disk);

    QList<Entry> kept;
    const qsizetype count = candidates.size();
    for (qsizetype j = 0; j < count; ++j) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return result;
        }
        Entry entry = candidates[j];
        const TreeStats stats = tools.walk(entry.path, false, cancel);
        if (stats.cancelled) {
            result.cancelled = true;
            return result;
        }
        entry.bytes = stats.bytes;
        entry.files = stats.files;
        entry.skippedItems = stats.skippedLinks + stats.linkRoots;
        entry.failedItems = stats.denied;
        if (entry.bytes > 0 && entry.files > 0)
            kept.append(entry);
        if (progress)
            progress(double(j + 1) / double(count));
    }

    QSet<quint32> wantedIds;
    QSet<QString> wantedFolders;
    for (const Entry &entry : std::as_const(kept)) {
        if (entry.appId != 0)
            wantedIds.insert(entry.appId);
        if (entry.kind == QLatin1String("folder"))
            wantedFolders.insert(entry.folderName.trimmed().toLower());
    }
    AppInfoIndex appInfo;
    if (!kept.isEmpty()) {
        QFile cache(localSteamPath(root + QStringLiteral("/appcache/appinfo.vdf")));
        if (cache.open(QIODevice::ReadOnly))
            readAppInfoCache(cache, wantedIds, wantedFolders, appInfo);
    }
    const QHash<QString, QString> cacheNames = readGamesCacheNames(paths.gamesCachePath);
    resolveLeftoverNames(kept, appInfo, cacheNames, tools.registryName ? tools.registryName : RegistryNameLookup(uninstallDisplayName));

    result.entries = kept;
    result.groups = buildLeftoverGroups(kept);
    result.summary = buildScanSummary(root, libraries, installed, libraryNotes, kept, int(result.groups.size()));
    result.state = QStringLiteral("ready");
    return result;
}

} // namespace SteamLeftovers
