#include "features/leftovers/LeftoverCleanRun.h"

#include "features/core/ProcessProbes.h"
#include "features/leftovers/InstalledApps.h"
#include "features/leftovers/LeftoverClassification.h"
#include "features/leftovers/LeftoverDisk.h"
#include "features/leftovers/LeftoverPath.h"
#include "features/leftovers/LeftoverRequests.h"
#include "features/leftovers/SteamLibraries.h"

#include <QSet>
#include <QStringList>

namespace SteamLeftovers {

namespace {

class CleanOutcome
{
public:
    void fail(const Entry &entry, const QString &reason, int count)
    {
        failures.append(QVariantMap{
            {QStringLiteral("name"), entry.name},
            {QStringLiteral("appid"), int(entry.appId)},
            {QStringLiteral("kind"), entry.kind},
            {QStringLiteral("path"), nativeSteamPath(entry.path)},
            {QStringLiteral("reason"), reason},
            {QStringLiteral("count"), count},
        });
    }

    QVariantMap end(const QString &endState, const QString &endCode = QString())
    {
        return {
            {QStringLiteral("state"), endState},
            {QStringLiteral("code"), endCode},
            {QStringLiteral("freedBytes"), double(freed)},
            {QStringLiteral("recycledBytes"), double(recycled)},
            {QStringLiteral("cleaned"), cleaned},
            {QStringLiteral("failures"), failures},
        };
    }

    qint64 freed = 0;
    qint64 recycled = 0;
    int cleaned = 0;
    QVariantList failures;
};

const char *recycleFailure(Recycle answer)
{
    switch (answer) {
    case Recycle::TooBigForBin:
        return "tooBigForBin";
    case Recycle::NoRecycleBin:
        return "noRecycleBin";
    case Recycle::NotRecycled:
        return "notRecycled";
    case Recycle::RecycleFailed:
        return "recycleFailed";
    case Recycle::DiskFull:
        return "diskFull";
    case Recycle::Recycled:
    case Recycle::DeletedNotRecycled:
        break;
    }
    return nullptr;
}

// Removes the folders below root, deepest first, that the deletion left empty; a folder that
// still holds something stays.
void removeEmptiedFolders(const LeftoverDisk &disk, const QString &root)
{
    bool isDirectory = false;
    if (disk.guard(root, &isDirectory) != LeftoverDisk::Guard::Clear || !isDirectory)
        return;
    QStringList stack{root};
    QStringList visited;
    while (!stack.isEmpty() && visited.size() < emptiedFolderLimit) {
        const QString folder = stack.takeLast();
        visited.append(folder);
        for (const LeftoverDisk::Item &item : disk.list(folder)) {
            if ((item.attributes & LeftoverDisk::attributeDirectory)
                && !(item.attributes & LeftoverDisk::attributeReparsePoint))
                stack.append(folder + QLatin1Char('/') + item.name);
        }
    }
    for (auto it = visited.crbegin(); it != visited.crend(); ++it)
        disk.removeEmptyDirectory(*it);
}

} // namespace

QVariantMap runClean(const QList<Entry> &entries, const CleanConfig &config, const std::atomic<bool> *cancel,
                     const std::function<void(double)> &progress, const Tools &tools)
{
    CleanOutcome outcome;
    const std::function<bool()> steamRunning =
        config.steamRunning ? config.steamRunning : [] { return anyProcessRunning(steamProcessNames()); };
    if (steamRunning())
        return outcome.end(QStringLiteral("refused"), QStringLiteral("steamRunning"));
    const QString trimmedRoot = config.steamRoot.trimmed();
    if (trimmedRoot.isEmpty())
        return outcome.end(QStringLiteral("refused"), QStringLiteral("changed"));
    QList<SteamLibrary> libraries;
    if (!readSteamLibraries(cleanSteamPath(trimmedRoot), libraries))
        return outcome.end(QStringLiteral("refused"), QStringLiteral("changed"));
    const LeftoverDisk &disk = *tools.disk;
    const InstalledApps installed = scanAppManifests(libraries, disk);
    QSet<QString> libraryKeys;
    for (const SteamLibrary &library : std::as_const(libraries))
        libraryKeys.insert(pathKey(library.path));
    const std::function<Recycle(const QString &, qint64)> recycle = config.recycle ? config.recycle : moveToRecycleBin;

    QString endState = QStringLiteral("done");
    QString endCode;
    const qsizetype count = entries.size();
    for (qsizetype i = 0; i < count; ++i) {
        const Entry &entry = entries[i];
        if (progress)
            progress(double(i) / double(count));
        if (cancel->load()) {
            endState = QStringLiteral("cancelled");
            break;
        }
        if (!libraryKeys.contains(pathKey(entry.library))) {
            outcome.fail(entry, QStringLiteral("changed"), 1);
            continue;
        }
        QString kind;
        quint32 appId = 0;
        bool isFile = false;
        if (!classifyLeftoverPath(entry.library, entry.path, &kind, &appId, &isFile) || kind != entry.kind
            || isFile != entry.isFile) {
            outcome.fail(entry, QStringLiteral("unsafe"), 1);
            continue;
        }
        quint32 attributes = 0;
        const LeftoverDisk::Attributes read = disk.attributes(cleanSteamPath(entry.path), &attributes);
        if (read == LeftoverDisk::Attributes::NotFound) {
            ++outcome.cleaned; // gone since the scan: nothing left to remove
            continue;
        }
        // Only a path that is not there is gone; one that cannot be looked at may still be there.
        if (read == LeftoverDisk::Attributes::Failed) {
            outcome.fail(entry, QStringLiteral("denied"), 1);
            continue;
        }
        if (!validateLeftoverPath(disk, entry.library, entry.path)) {
            outcome.fail(entry, QStringLiteral("unsafe"), 1);
            continue;
        }
        if (steamRunning()) {
            endState = QStringLiteral("stopped");
            endCode = QStringLiteral("steamRunning");
            outcome.fail(entry, QStringLiteral("steamRunning"), int(count - i));
            break;
        }
        const QString libraryKey = pathKey(entry.library);
        if (entry.kind == QLatin1String("folder")) {
            if (installed.uncertainLibraries.contains(libraryKey)
                || installed.installDirs.value(libraryKey).contains(entry.folderName.trimmed().toLower())) {
                outcome.fail(entry, QStringLiteral("reinstalled"), 1);
                continue;
            }
            const Recycle answer = recycle(entry.path, entry.bytes);
            if (answer == Recycle::Recycled) {
                outcome.recycled += entry.bytes;
                ++outcome.cleaned;
            } else if (answer == Recycle::DeletedNotRecycled) {
                // Gone, but not where the user was told it would go: the report names it.
                outcome.freed += entry.bytes;
                ++outcome.cleaned;
                outcome.fail(entry, QStringLiteral("deletedForGood"), 1);
            } else {
                outcome.fail(entry, QString::fromLatin1(recycleFailure(answer)), 1);
            }
            continue;
        }
        if (!installed.idsComplete) {
            outcome.fail(entry, QStringLiteral("changed"), 1);
            continue;
        }
        if (installed.installedIds.contains(appId)) {
            outcome.fail(entry, QStringLiteral("reinstalled"), 1);
            continue;
        }
        const TreeStats stats = tools.walk(entry.path, true, cancel);
        outcome.freed += stats.bytes;
        if (!isFile)
            removeEmptiedFolders(disk, entry.path);
        if (stats.locked > 0)
            outcome.fail(entry, QStringLiteral("locked"), stats.locked);
        if (stats.denied > 0)
            outcome.fail(entry, QStringLiteral("denied"), stats.denied);
        if (stats.linkRoots + stats.skippedLinks > 0)
            outcome.fail(entry, QStringLiteral("links"), stats.linkRoots + stats.skippedLinks);
        if (stats.cancelled) {
            endState = QStringLiteral("cancelled");
            break;
        }
        if (stats.locked == 0 && stats.denied == 0 && stats.failed == 0)
            ++outcome.cleaned;
    }
    if (progress)
        progress(1.0);
    return outcome.end(endState, endCode);
}

} // namespace SteamLeftovers
