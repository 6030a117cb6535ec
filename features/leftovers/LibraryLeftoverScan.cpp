#include "features/leftovers/LibraryLeftoverScan.h"

#include "features/leftovers/LeftoverClassification.h"
#include "features/leftovers/LeftoverDisk.h"
#include "features/leftovers/LeftoverPath.h"

#include <QDir>
#include <QSet>

namespace {

// The state of one scan: the current library and what was taken so far, across libraries.
class LibraryScan
{
public:
    LibraryScan(const InstalledApps &installed, const LeftoverDisk &disk)
        : m_installed(installed)
        , m_disk(disk)
    {
    }

    void setLibrary(const QString &path, const QString &key)
    {
        m_library = path;
        m_libraryKey = key;
    }

    bool usable(const QString &folder) const
    {
        bool isDirectory = false;
        return m_disk.guard(folder, &isDirectory) == LeftoverDisk::Guard::Clear && isDirectory;
    }

    static bool isPlainFolder(const LeftoverDisk::Item &item)
    {
        return (item.attributes & LeftoverDisk::attributeDirectory)
            && !(item.attributes & LeftoverDisk::attributeReparsePoint);
    }

    static bool isPlainFile(const LeftoverDisk::Item &item)
    {
        return !(item.attributes & (LeftoverDisk::attributeDirectory | LeftoverDisk::attributeReparsePoint));
    }

    bool isUninstalledGame(quint32 id) const
    {
        return isGameAppId(id) && !m_installed.installedIds.contains(id);
    }

    void scanAppIdFolders(const QString &folder)
    {
        if (!usable(folder))
            return;
        for (const LeftoverDisk::Item &item : m_disk.list(folder)) {
            quint32 id = 0;
            if (isPlainFolder(item) && parseAppId(item.name, &id) && isUninstalledGame(id))
                addLeftoverCandidate(folder + QLatin1Char('/') + item.name, QString());
        }
    }

    void scanAppIdFiles(const QString &folder, bool (*match)(const QString &, quint32 *))
    {
        if (!usable(folder))
            return;
        for (const LeftoverDisk::Item &item : m_disk.list(folder)) {
            quint32 id = 0;
            if (isPlainFile(item) && match(item.name, &id) && isUninstalledGame(id))
                addLeftoverCandidate(folder + QLatin1Char('/') + item.name, QString());
        }
    }

    void scanInstallFolders(const QString &common)
    {
        if (m_installed.uncertainLibraries.contains(m_libraryKey) || !usable(common))
            return;
        const QSet<QString> owned = m_installed.installDirs.value(m_libraryKey);
        for (const LeftoverDisk::Item &item : m_disk.list(common)) {
            if (!isPlainFolder(item) || !isValidFolderName(item.name))
                continue;
            if (owned.contains(item.name.trimmed().toLower()))
                continue;
            addLeftoverCandidate(common + QLatin1Char('/') + item.name, item.name);
        }
    }

    void addLeftoverCandidate(const QString &path, const QString &folderName)
    {
        SteamLeftovers::Entry entry;
        if (!classifyLeftoverPath(m_library, path, &entry.kind, &entry.appId, &entry.isFile))
            return;
        if (!validateLeftoverPath(m_disk, m_library, path))
            return;
        const QString key = pathKey(path);
        if (m_taken.contains(key))
            return;
        m_taken.insert(key);
        entry.path = cleanSteamPath(path);
        entry.library = m_library;
        entry.folderName = folderName;
        if (entry.kind == QLatin1String("folder")) {
            const QString lower = folderName.toLower();
            for (auto it = m_installed.installDirs.cbegin(); it != m_installed.installDirs.cend(); ++it) {
                if (it.key() != m_libraryKey && it.value().contains(lower)) {
                    entry.installedElsewhere = true;
                    break;
                }
            }
        }
        m_found.append(entry);
    }

    QList<SteamLeftovers::Entry> found() const { return m_found; }

private:
    const InstalledApps &m_installed;
    const LeftoverDisk &m_disk;
    QString m_library;
    QString m_libraryKey;
    QSet<QString> m_taken;
    QList<SteamLeftovers::Entry> m_found;
};

} // namespace

QList<SteamLeftovers::Entry> scanLibraryLeftovers(const QList<SteamLibrary> &libraries,
                                                  const InstalledApps &installed,
                                                  QHash<QString, QString> *libraryNotes, const LeftoverDisk &disk)
{
    LibraryScan scan(installed, disk);
    QSet<QString> seen;
    for (const SteamLibrary &library : libraries) {
        const QString key = pathKey(library.path);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QString steamapps = library.path + QStringLiteral("/steamapps");
        if (!steamPathIsDirectory(steamapps)) {
            libraryNotes->insert(library.path, QStringLiteral("missing"));
            continue;
        }
        if (!scan.usable(steamapps)) {
            libraryNotes->insert(library.path, QStringLiteral("link"));
            continue;
        }
        scan.setLibrary(library.path, key);
        if (installed.idsComplete) {
            scan.scanAppIdFolders(steamapps + QStringLiteral("/shadercache"));
            scan.scanAppIdFolders(steamapps + QStringLiteral("/workshop/content"));
            scan.scanAppIdFolders(steamapps + QStringLiteral("/workshop/downloads"));
            scan.scanAppIdFolders(steamapps + QStringLiteral("/workshop/temp"));
            scan.scanAppIdFiles(steamapps + QStringLiteral("/workshop"), matchAppWorkshopName);
            scan.scanAppIdFolders(steamapps + QStringLiteral("/downloading"));
            scan.scanAppIdFiles(steamapps + QStringLiteral("/downloading"), matchStatePatchName);
            scan.scanAppIdFolders(steamapps + QStringLiteral("/temp"));
        }
        scan.scanInstallFolders(steamapps + QStringLiteral("/common"));
    }
    return scan.found();
}
