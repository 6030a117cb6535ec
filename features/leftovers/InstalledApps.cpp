#include "features/leftovers/InstalledApps.h"

#include "features/leftovers/LeftoverDisk.h"
#include "features/leftovers/LeftoverPath.h"
#include "features/leftovers/VdfText.h"

QString installDirKey(const QString &installdir)
{
    // The first segment between separators of either kind, found without splitting: the cache
    // reader asks this of every app Steam knows.
    const QStringView text = QStringView(installdir).trimmed();
    const auto isSeparator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    qsizetype start = 0;
    while (start < text.size() && isSeparator(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !isSeparator(text[end]))
        ++end;
    return text.mid(start, end - start).trimmed().toString().toLower();
}

AppManifest parseAppManifest(const QString &text)
{
    AppManifest manifest;
    VdfNode root;
    if (!parseVdfText(text, root))
        return manifest;
    const VdfNode *state = findVdfChild(root, QStringLiteral("AppState"), true);
    if (!state)
        return manifest;
    if (const VdfNode *appId = findVdfChild(*state, QStringLiteral("appid"), false))
        parseAppId(appId->value, &manifest.id);
    if (const VdfNode *dir = findVdfChild(*state, QStringLiteral("installdir"), false))
        manifest.installdir = dir->value.trimmed();
    manifest.valid = manifest.id != 0;
    return manifest;
}

InstalledApps scanAppManifests(const QList<SteamLibrary> &libraries, const LeftoverDisk &disk)
{
    InstalledApps installed;
    for (const SteamLibrary &library : libraries) {
        const QString key = pathKey(library.path);
        installed.installedIds.unite(library.appIds);
        QSet<QString> &dirs = installed.installDirs[key];
        const QString folder = library.path + QStringLiteral("/steamapps");
        bool opened = false;
        const QList<LeftoverDisk::Item> items = steamPathIsDirectory(folder) ? disk.list(folder, &opened)
                                                                             : QList<LeftoverDisk::Item>();
        if (!opened) {
            installed.uncertainLibraries.insert(key);
            if (!library.hasAppList)
                installed.idsComplete = false;
            continue;
        }
        QSet<quint32> foundHere;
        for (const LeftoverDisk::Item &item : items) {
            if (item.attributes & LeftoverDisk::attributeDirectory)
                continue;
            const QString lower = item.name.toLower();
            if (!lower.startsWith(QLatin1String("appmanifest_")) || !lower.endsWith(QLatin1String(".acf")))
                continue;
            quint32 fileId = 0;
            if (!parseAppId(item.name.mid(12, item.name.size() - 16), &fileId))
                fileId = 0;
            AppManifest manifest;
            QString text;
            // A manifest that is a link is never opened: it may lead anywhere.
            if (item.attributes & LeftoverDisk::attributeReparsePoint)
                manifest.id = fileId;
            else if (!readSmallTextFile(folder + QLatin1Char('/') + item.name, text))
                manifest.id = fileId;
            else
                manifest = parseAppManifest(text);
            for (const quint32 id : {fileId, manifest.id}) {
                if (id != 0) {
                    installed.installedIds.insert(id);
                    foundHere.insert(id);
                }
            }
            // A name that was not valid UTF-8 cannot be matched with the folders on disk: it
            // leaves the library's install folders unknown rather than guessed.
            const QString dirKey = installDirKey(manifest.installdir);
            if (manifest.valid && !dirKey.isEmpty() && !dirKey.contains(QChar::ReplacementCharacter)) {
                dirs.insert(dirKey);
                continue;
            }
            installed.uncertainLibraries.insert(key);
            if (fileId == 0 && manifest.id == 0)
                installed.idsComplete = false;
        }
        for (const quint32 id : library.appIds) {
            if (!foundHere.contains(id)) {
                installed.uncertainLibraries.insert(key);
                break;
            }
        }
    }
    return installed;
}
