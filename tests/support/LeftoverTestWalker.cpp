#include "tests/support/LeftoverTestWalker.h"

#include "features/leftovers/LeftoverPath.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

bool present(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

} // namespace

SteamLeftovers::TreeStats LeftoverTestWalker::operator()(const QString &root, bool deleteFiles,
                                                         const std::atomic<bool> *cancel) const
{
    SteamLeftovers::TreeStats stats;
    const QString local = localSteamPath(root);
    const QFileInfo rootInfo(local);
    if (local.isEmpty() || !present(rootInfo))
        return stats;
    if (rootInfo.isSymLink()) {
        ++stats.linkRoots;
        return stats;
    }
    QFileInfoList files;
    if (rootInfo.isFile()) {
        files.append(rootInfo);
    } else {
        QDirIterator it(local, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.isSymLink())
                ++stats.skippedLinks;
            else if (info.isFile())
                files.append(info);
        }
    }
    for (const QFileInfo &file : std::as_const(files)) {
        if (cancel && cancel->load()) {
            stats.cancelled = true;
            return stats;
        }
        if (deleteFiles && locked.contains(file.fileName())) {
            ++stats.locked;
            continue;
        }
        if (deleteFiles && !QFile::remove(file.filePath())) {
            ++stats.failed;
            continue;
        }
        stats.bytes += file.size();
        ++stats.files;
    }
    return stats;
}
