#pragma once

#include "platform/Files.h"

namespace platform::sim {

class SimFaults;

// The file functions over the machine's drive folders, on the real Linux file system: every
// walk goes from folder handles (openat, fstatat, unlinkat with O_NOFOLLOW), never through a
// path that could be re-resolved, so a link swapped in on the way is refused instead of
// followed. Faults: facility "file" (SimFaults.h) with the ops "attributes", "list" (a
// folder's listing, also a subfolder opened from a handle), "open" (a folder opened by its
// path) and "delete". Names reach the host's calls as the bytes they were listed with, UTF-8 or
// not (HostFileNames.h).
class SimFiles final : public Files
{
public:
    explicit SimFiles(SimFaults &faults);

    long attributes(const QString &path, quint32 *attributes) override;
    long list(const QString &folder, QList<FileEntry> *entries) override;
    std::unique_ptr<FolderHandle> openFolder(const QString &path, long *error) override;
    long removeDirectory(const QString &path) override;

private:
    SimFaults &m_faults;
};

} // namespace platform::sim
