#include "features/cleaning/BrowserCaches.h"

#include "features/cleaning/CleanLocations.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Subfolders only, in the file system's order, name filters as wildcards ignoring case.
QStringList subfolders(const QString &folder, const QStringList &nameFilters = {})
{
    QStringList out;
    QDir dir(folder);
    dir.setNameFilters(nameFilters);
    dir.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    for (const QFileInfo &info : dir.entryInfoList())
        out.append(info.absoluteFilePath());
    return out;
}

const QStringList &profileFilters()
{
    static const QStringList filters{QStringLiteral("Default"), QStringLiteral("Profile *")};
    return filters;
}

} // namespace

QStringList chromiumProfileDirs()
{
    const QString local = envDir("LOCALAPPDATA");
    const QString roaming = envDir("APPDATA");
    if (local.isEmpty() || roaming.isEmpty())
        return {};
    QStringList out;
    for (const char *root : {"/Google/Chrome/User Data", "/Microsoft/Edge/User Data", "/BraveSoftware/Brave-Browser/User Data"})
        out += subfolders(local + QLatin1String(root), profileFilters());
    for (const char *root : {"/Opera Software/Opera Stable", "/Opera Software/Opera GX Stable"}) {
        const QString folder = roaming + QLatin1String(root);
        if (!QFileInfo(folder).isDir())
            continue;
        out.append(folder);
        out += subfolders(folder, profileFilters());
    }
    return out;
}

QStringList browserCacheDirs()
{
    const QString local = envDir("LOCALAPPDATA");
    if (local.isEmpty())
        return {};
    QStringList out;
    for (const QString &profile : chromiumProfileDirs()) {
        for (const char *cache : {"/Cache", "/Code Cache", "/GPUCache"})
            out.append(profile + QLatin1String(cache));
    }
    out.append(local + QStringLiteral("/Opera Software/Opera Stable/Cache"));
    out.append(local + QStringLiteral("/Opera Software/Opera GX Stable/Cache"));
    for (const QString &profile : subfolders(local + QStringLiteral("/Mozilla/Firefox/Profiles")))
        out.append(profile + QStringLiteral("/cache2"));
    return out;
}

QStringList epicWebCacheDirs()
{
    const QString local = envDir("LOCALAPPDATA");
    if (local.isEmpty())
        return {};
    return subfolders(local + QStringLiteral("/EpicGamesLauncher/Saved"), {QStringLiteral("webcache"), QStringLiteral("webcache_*")});
}
