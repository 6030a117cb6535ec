#include "tests/support/LeftoverTestDisk.h"

#include "features/leftovers/LeftoverPath.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

quint32 attributesOf(const QFileInfo &info)
{
    quint32 attributes = 0;
    if (info.isSymLink())
        attributes |= LeftoverDisk::attributeReparsePoint;
    if (info.isDir())
        attributes |= LeftoverDisk::attributeDirectory;
    return attributes;
}

bool present(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

} // namespace

QList<LeftoverDisk::Item> LeftoverTestDisk::list(const QString &folder, bool *opened) const
{
    const QString local = localSteamPath(folder);
    const QFileInfo info(local);
    const bool readable = !local.isEmpty() && info.isDir() && !unreadable.contains(pathKey(folder));
    if (opened)
        *opened = readable;
    QList<Item> items;
    if (!readable)
        return items;
    const QFileInfoList entries =
        QDir(local).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        items.append(Item{entry.fileName(), attributesOf(entry)});
    return items;
}

LeftoverDisk::Guard LeftoverTestDisk::guard(const QString &path, bool *isDirectory) const
{
    const QString cleaned = cleanSteamPath(path);
    const QString local = localSteamPath(cleaned);
    if (local.isEmpty())
        return Guard::Missing;
    if (unreadable.contains(pathKey(cleaned)))
        return Guard::Unreadable;
    const QFileInfo own(local);
    if (!present(own))
        return Guard::Missing;
    *isDirectory = own.isDir();
    for (QString step = platform::WinPath::normalise(cleaned); !step.isEmpty(); step = platform::WinPath::parent(step)) {
        if (unreadable.contains(pathKey(step)))
            return Guard::Unreadable;
        if (QFileInfo(localSteamPath(step)).isSymLink())
            return Guard::Crossed;
    }
    return Guard::Clear;
}

LeftoverDisk::Attributes LeftoverTestDisk::attributes(const QString &path, quint32 *attributes) const
{
    if (unreadable.contains(pathKey(path)))
        return Attributes::Failed;
    const QFileInfo info(localSteamPath(path));
    if (!present(info))
        return Attributes::NotFound;
    *attributes = attributesOf(info);
    return Attributes::Read;
}

bool LeftoverTestDisk::removeEmptyDirectory(const QString &path) const
{
    const QString local = localSteamPath(path);
    return !local.isEmpty() && QDir().rmdir(local);
}

SteamLeftovers::Tools leftoverTestTools(const LeftoverTestDisk &disk, const LeftoverTestWalker &walker)
{
    SteamLeftovers::Tools tools;
    tools.disk = &disk;
    tools.walk = walker;
    tools.registryName = [](quint32) { return QString(); };
    return tools;
}
