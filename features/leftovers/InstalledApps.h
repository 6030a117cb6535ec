#pragma once

#include "features/leftovers/SteamLibraries.h"

#include <QHash>
#include <QSet>
#include <QString>

class LeftoverDisk;

// What Steam has installed, from every library's app manifests and libraryfolders.vdf's app
// lists, and which libraries could not be read fully. What cannot be read makes it more
// cautious (uncertain libraries, incomplete ids), never bolder.
struct InstalledApps
{
    QSet<quint32> installedIds;
    // Library key (pathKey) -> installDirKey of every valid manifest there.
    QHash<QString, QSet<QString>> installDirs;
    QSet<QString> uncertainLibraries;
    bool idsComplete = true;
};

// The key of an install folder name: its first non-empty segment, trimmed, lower case.
QString installDirKey(const QString &installdir);

// One manifest file as the scan reads it.
struct AppManifest
{
    quint32 id = 0;
    QString installdir;
    bool valid = false;
};

// A manifest's text: id from "AppState"/"appid", the trimmed "installdir"; valid when the id is.
AppManifest parseAppManifest(const QString &text);

InstalledApps scanAppManifests(const QList<SteamLibrary> &libraries, const LeftoverDisk &disk);
