#include "features/cleaning/CleanTargetPaths.h"

#include "features/cleaning/BrowserCaches.h"

#include <QDir>

QList<CleanLocation> locationsFromDirs(const QStringList &dirs)
{
    QList<CleanLocation> out;
    out.reserve(dirs.size());
    for (const QString &dir : dirs) {
        CleanLocation location;
        location.path = dir;
        out.append(location);
    }
    return out;
}

QList<CleanLocation> browserCacheLocations(const QString &marker)
{
    QStringList kept;
    for (const QString &dir : browserCacheDirs()) {
        if (dir.contains(marker, Qt::CaseInsensitive))
            kept.append(dir);
    }
    return locationsFromDirs(kept);
}

QStringList profileSubdirs(const QStringList &relativePaths)
{
    QStringList out;
    if (relativePaths.isEmpty())
        return out;
    for (const QString &profile : chromiumProfileDirs()) {
        for (const QString &relative : relativePaths)
            out.append(profile + QLatin1Char('/') + relative);
    }
    return out;
}

QStringList firefoxProfileDirs(const QString &base)
{
    QDir dir(base + QStringLiteral("/Mozilla/Firefox/Profiles"));
    QStringList out;
    if (base.isEmpty() || !dir.exists())
        return out;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        out.append(info.absoluteFilePath());
    return out;
}
