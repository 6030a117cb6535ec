#include "features/cleaning/DeleteTree.h"

#include "features/cleaning/ReparsePointGuard.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace {

// Listings reach at most this many levels below a root.
constexpr int kMaxDepth = 64;

using platform::FileAttribute::Directory;
using platform::FileAttribute::ReparsePoint;

// A folder waiting to be listed: opened from its parent's handle when its turn comes, so no
// more handles are open than the walk is deep.
struct PendingFolder
{
    std::shared_ptr<platform::FolderHandle> parent;
    std::shared_ptr<platform::FolderHandle> handle; // set for a root, opened already
    QString name;
    QString path;
    int depth = 0;
};

bool insideFolder(const QString &finalPath, const QString &rootFinalPath)
{
    if (finalPath.isEmpty() || rootFinalPath.isEmpty())
        return false;
    const QString prefix = rootFinalPath.endsWith(QLatin1Char('/')) ? rootFinalPath : rootFinalPath + QLatin1Char('/');
    return finalPath.startsWith(prefix, Qt::CaseInsensitive);
}

class DeleteTreeWalk
{
public:
    DeleteTreeWalk(const DeleteTreeOptions &options, bool deleteFiles)
        : m_options(options)
        , m_deleteFiles(deleteFiles)
    {
        for (const QString &pattern : options.patterns)
            m_patterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                                 QRegularExpression::CaseInsensitiveOption));
        m_ageFilter = options.minAgeDays > 0;
        if (m_ageFilter)
            m_cutoff = platform::fileTimeOf(options.now.addDays(-options.minAgeDays));
    }

    DeleteTreeResult run(const QStringList &roots)
    {
        for (const QString &raw : roots) {
            const QString root = raw.trimmed();
            if (root.isEmpty())
                continue;
            if (cancelled())
                return m_result;
            takeRoot(QDir::cleanPath(QFileInfo(root).absoluteFilePath()));
            if (m_result.cancelled)
                return m_result;
        }
        return m_result;
    }

private:
    bool cancelled()
    {
        if (m_options.cancel && m_options.cancel->load())
            m_result.cancelled = true;
        return m_result.cancelled;
    }

    void countRootLink()
    {
        ++m_result.rootLinks;
        ++m_result.failed;
    }

    void countRootDenied()
    {
        ++m_result.rootDenied;
        ++m_result.denied;
        ++m_result.failed;
    }

    // Opens the checked root by its path without following a link on the way, and compares
    // where the handle really is with where the path said: a folder above it swapped for a
    // link between the check and the opening is refused instead of walked.
    std::shared_ptr<platform::FolderHandle> openRoot(const QString &folder)
    {
        long error = platform::win32::Success;
        std::shared_ptr<platform::FolderHandle> handle = platform::files().openFolder(folder, &error);
        if (!handle) {
            if (error == platform::win32::CantResolveFilename)
                countRootLink();
            else if (error != platform::win32::FileNotFound && error != platform::win32::PathNotFound)
                countRootDenied();
            return nullptr;
        }
        const QString finalPath = handle->finalPath();
        if (finalPath.isEmpty()) {
            countRootDenied();
            return nullptr;
        }
        if (finalPath.compare(folder, Qt::CaseInsensitive) != 0) {
            countRootLink();
            return nullptr;
        }
        return handle;
    }

    void takeRoot(const QString &path)
    {
        const QString key = path.toLower();
        if (m_visited.contains(key))
            return;
        bool isDirectory = false;
        switch (pathCrossesReparsePoint(path, &isDirectory)) {
        case ReparseCheck::Crossed:
            countRootLink();
            return;
        case ReparseCheck::Unreadable:
            countRootDenied();
            return;
        case ReparseCheck::Missing:
            return;
        case ReparseCheck::Clear:
            break;
        }
        m_visited.insert(key);

        if (!isDirectory) {
            const QFileInfo info(path);
            std::shared_ptr<platform::FolderHandle> parent = openRoot(info.absolutePath());
            if (!parent)
                return;
            platform::FileEntry entry;
            if (parent->stat(info.fileName(), &entry) != platform::win32::Success)
                return;
            handleFile(*parent, entry, parent->finalPath() + QLatin1Char('/') + entry.name, path, true);
            return;
        }

        std::shared_ptr<platform::FolderHandle> handle = openRoot(path);
        if (!handle)
            return;
        m_pending.append({nullptr, handle, QString(), path, 0});
        walk(handle->finalPath());
    }

    void walk(const QString &rootFinalPath)
    {
        while (!m_pending.isEmpty()) {
            if (cancelled())
                return;
            PendingFolder folder = m_pending.takeLast();
            std::shared_ptr<platform::FolderHandle> handle = std::move(folder.handle);
            if (!handle) {
                long error = platform::win32::Success;
                handle = folder.parent->openFolder(folder.name, &error);
                folder.parent.reset();
                if (!handle) {
                    if (error == platform::win32::AccessDenied) {
                        ++m_result.denied;
                        ++m_result.failed;
                        if (folder.depth == 0)
                            ++m_result.rootDenied;
                    } else if (error == platform::win32::CantResolveFilename) {
                        // Swapped for a link since it was listed.
                        ++m_result.links;
                        ++m_result.failed;
                    }
                    continue;
                }
                // A folder moved out of the root while the walk ran is not emptied.
                if (m_deleteFiles && !insideFolder(handle->finalPath(), rootFinalPath)) {
                    ++m_result.links;
                    ++m_result.failed;
                    continue;
                }
            }
            listFolder(handle, folder, rootFinalPath);
            if (m_result.cancelled)
                return;
        }
    }

    void listFolder(const std::shared_ptr<platform::FolderHandle> &handle, const PendingFolder &folder, const QString &rootFinalPath)
    {
        platform::FileEntry entry;
        while (handle->next(&entry)) {
            if (cancelled())
                return;
            if (entry.attributes & ReparsePoint) {
                ++m_result.links;
                ++m_result.failed;
                continue;
            }
            if (entry.attributes & Directory) {
                if (!m_options.recursive)
                    continue;
                if (folder.depth >= kMaxDepth) {
                    ++m_result.failed;
                    continue;
                }
                const QString path = folder.path + QLatin1Char('/') + entry.name;
                const QString key = path.toLower();
                if (m_visited.contains(key))
                    continue;
                m_visited.insert(key);
                m_pending.append({handle, nullptr, entry.name, path, folder.depth + 1});
                continue;
            }
            handleFile(*handle, entry, QString(), rootFinalPath, false);
        }
    }

    // One file: the filters, then in delete mode the deletion through its folder's handle. A
    // file root (exact) must still be the very file the root names.
    void handleFile(platform::FolderHandle &folder, const platform::FileEntry &entry, const QString &finalPath,
                    const QString &rootFinalPath, bool exact)
    {
        if (!m_patterns.isEmpty()) {
            bool matched = false;
            for (const QRegularExpression &pattern : m_patterns) {
                if (pattern.match(entry.name).hasMatch()) {
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return;
        }
        if (m_ageFilter && (entry.lastWriteTime >= m_cutoff || entry.creationTime >= m_cutoff))
            return;
        if (!m_deleteFiles) {
            ++m_result.files;
            m_result.bytes += entry.size;
            return;
        }
        DeleteOutcome outcome = DeleteOutcome::Failed;
        if (exact && finalPath.compare(rootFinalPath, Qt::CaseInsensitive) != 0)
            outcome = DeleteOutcome::Unsafe;
        else
            outcome = outcomeOf(folder.deleteFile(entry.name));
        count(outcome, entry.size);
    }

    static DeleteOutcome outcomeOf(platform::FileRemoval removal)
    {
        switch (removal) {
        case platform::FileRemoval::Removed:
            return DeleteOutcome::Deleted;
        case platform::FileRemoval::Gone:
            return DeleteOutcome::Gone;
        case platform::FileRemoval::InUse:
            return DeleteOutcome::InUse;
        case platform::FileRemoval::Denied:
            return DeleteOutcome::AccessDenied;
        case platform::FileRemoval::NotPlainFile:
            return DeleteOutcome::Unsafe;
        case platform::FileRemoval::NoRoom:
            return DeleteOutcome::NoRoom;
        case platform::FileRemoval::Failed:
            break;
        }
        return DeleteOutcome::Failed;
    }

    void count(DeleteOutcome outcome, qint64 size)
    {
        switch (outcome) {
        case DeleteOutcome::Deleted:
            ++m_result.files;
            m_result.bytes += size;
            return;
        case DeleteOutcome::Gone:
            return;
        case DeleteOutcome::InUse:
            ++m_result.locked;
            break;
        case DeleteOutcome::AccessDenied:
            ++m_result.denied;
            break;
        case DeleteOutcome::Unsafe:
            ++m_result.links;
            break;
        case DeleteOutcome::NoRoom:
            ++m_result.noRoom;
            break;
        case DeleteOutcome::Failed:
            break;
        }
        ++m_result.failed;
    }

    const DeleteTreeOptions &m_options;
    const bool m_deleteFiles;
    QList<QRegularExpression> m_patterns;
    bool m_ageFilter = false;
    qint64 m_cutoff = 0;
    QSet<QString> m_visited;
    QList<PendingFolder> m_pending;
    DeleteTreeResult m_result;
};

} // namespace

DeleteTreeResult deleteTree(const QStringList &roots, const DeleteTreeOptions &options, bool deleteFiles)
{
    return DeleteTreeWalk(options, deleteFiles).run(roots);
}
