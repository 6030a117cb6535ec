#include "features/leftovers/MachineLeftoverDisk.h"

#include "features/cleaning/DeleteTree.h"
#include "features/cleaning/DirectoryListing.h"
#include "features/cleaning/ReparsePointGuard.h"
#include "features/leftovers/LeftoverPath.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"

#include <QDateTime>

namespace {

QString localOf(const QString &path)
{
    return localSteamPath(cleanSteamPath(path));
}

} // namespace

QList<LeftoverDisk::Item> MachineLeftoverDisk::list(const QString &folder, bool *opened) const
{
    const QString local = localOf(folder);
    if (local.isEmpty()) {
        if (opened)
            *opened = false;
        return {};
    }
    QList<Item> items;
    for (const DirectoryItem &item : listDirectory(local, opened))
        items.append({item.name, item.attributes});
    return items;
}

LeftoverDisk::Guard MachineLeftoverDisk::guard(const QString &path, bool *isDirectory) const
{
    const QString local = localOf(path);
    if (local.isEmpty())
        return Guard::Missing;
    switch (pathCrossesReparsePoint(local, isDirectory)) {
    case ReparseCheck::Clear:
        return Guard::Clear;
    case ReparseCheck::Missing:
        return Guard::Missing;
    case ReparseCheck::Crossed:
        return Guard::Crossed;
    case ReparseCheck::Unreadable:
        break;
    }
    return Guard::Unreadable;
}

LeftoverDisk::Attributes MachineLeftoverDisk::attributes(const QString &path, quint32 *attributes) const
{
    const QString local = localOf(path);
    if (local.isEmpty())
        return Attributes::NotFound;
    const long error = platform::files().attributes(local, attributes);
    if (error == platform::win32::Success)
        return Attributes::Read;
    // Only a path that is not there is gone; any other failure may hide one that still is.
    return error == platform::win32::FileNotFound || error == platform::win32::PathNotFound ? Attributes::NotFound
                                                                                          : Attributes::Failed;
}

bool MachineLeftoverDisk::removeEmptyDirectory(const QString &path) const
{
    const QString local = localOf(path);
    return !local.isEmpty() && platform::files().removeDirectory(local) == platform::win32::Success;
}

namespace SteamLeftovers {

TreeStats walkLeftoverTree(const QString &root, bool deleteFiles, const std::atomic<bool> *cancel)
{
    TreeStats stats;
    const QString local = localOf(root);
    if (local.isEmpty())
        return stats;
    DeleteTreeOptions options;
    options.minAgeDays = 0;
    options.recursive = true;
    options.cancel = cancel;
    options.now = QDateTime::currentDateTimeUtc();
    const DeleteTreeResult result = deleteTree({local}, options, deleteFiles);
    stats.bytes = result.bytes;
    stats.files = result.files;
    stats.skippedLinks = result.links;
    stats.linkRoots = result.rootLinks;
    stats.denied = result.denied;
    stats.locked = result.locked;
    stats.failed = result.failed;
    stats.cancelled = result.cancelled;
    return stats;
}

Tools machineTools()
{
    static const MachineLeftoverDisk disk;
    Tools tools;
    tools.disk = &disk;
    tools.walk = walkLeftoverTree;
    tools.registryName = uninstallDisplayName;
    return tools;
}

} // namespace SteamLeftovers
