#pragma once

#include "platform/Files.h"

#include <QList>
#include <QStringList>

namespace platform::sim {

class SimFaults;

// The file functions over the machine's drive folders, on the real Linux file system: every
// walk goes from folder handles (openat, fstatat, unlinkat with O_NOFOLLOW), never through a
// path that could be re-resolved, so a link swapped in on the way is refused instead of
// followed. Faults: facility "file" (SimFaults.h) with the ops "attributes", "list" (a
// folder's listing, also a subfolder opened from a handle), "open" (a folder opened by its
// path) and "delete".
// The drives' roots are where Windows paths begin: the host's folders above them (which may be
// links, as a home folder reached through one) are no part of any path's checks, and a folder's
// final path names them as the machine does. Names reach the host's calls as the bytes they
// were listed with, UTF-8 or not (HostFileNames.h).
class SimFiles final : public Files
{
public:
    // driveRoots: the local folders of the machine's drive roots.
    SimFiles(SimFaults &faults, const QStringList &driveRoots);

    long attributes(const QString &path, quint32 *attributes) override;
    long list(const QString &folder, QList<FileEntry> *entries) override;
    std::unique_ptr<FolderHandle> openFolder(const QString &path, long *error) override;
    long removeDirectory(const QString &path) override;

private:
    struct Drive
    {
        QString root; // the drive's root folder, as the machine's paths spell it
        QString holder; // the host's folder that holds it, spelled the same way
        QString realHolder; // that folder with every link of the host resolved
    };
    // The drive whose root is the path or a folder above it; null for a path outside them.
    const Drive *driveOf(const QString &cleanPath) const;

    SimFaults &m_faults;
    QList<Drive> m_drives;
};

} // namespace platform::sim
