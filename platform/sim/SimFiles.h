#pragma once

#include "platform/Files.h"
#include "platform/sim/SimStateFile.h"

#include <QList>
#include <QStringList>

namespace platform::sim {

class SimFaults;
class SimSystemInfo;

// The file functions over the machine's drive folders, on the real Linux file system: every
// walk goes from folder handles (openat, fstatat, unlinkat with O_NOFOLLOW), never through a
// path that could be re-resolved, so a link swapped in on the way is refused instead of
// followed. Faults: facility "file" (SimFaults.h) with the ops "attributes", "list" (a
// folder's listing, also a subfolder opened from a handle), "open" (a folder opened by its
// path), "delete" and "owner".
// The drives' roots are where Windows paths begin: the host's folders above them (which may be
// links, as a home folder reached through one) are no part of any path's checks, and a folder's
// final path names them as the machine does. Names reach the host's calls as the bytes they
// were listed with, UTF-8 or not (HostFileNames.h).
//
// Owners: every item belongs to the machine's user, but those an elevated program of the
// machine made as the administrators' own, which ownersFile records ("owners": path, inode and
// SID of each). An entry holds for the item it was made for only: a folder deleted and made
// again by the user, or a link put in its place, is the user's.
class SimFiles final : public Files
{
public:
    // driveRoots: the local folders of the machine's drive roots.
    SimFiles(SimFaults &faults, SimSystemInfo &system, const QString &ownersFile, const QStringList &driveRoots);

    long attributes(const QString &path, quint32 *attributes) override;
    long list(const QString &folder, QList<FileEntry> *entries) override;
    std::unique_ptr<FolderHandle> openFolder(const QString &path, long *error) override;
    long removeDirectory(const QString &path) override;
    long ownerSid(const QString &path, QString *sid) override;

    // Gives the item as it is now to the owner: what an elevated program does when it creates a
    // folder with an access list of its own. False when the item is missing or the record was not
    // written.
    bool setOwner(const QString &path, const QString &sid);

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
    SimSystemInfo &m_system;
    SimStateFile m_owners;
    QList<Drive> m_drives;
};

} // namespace platform::sim
