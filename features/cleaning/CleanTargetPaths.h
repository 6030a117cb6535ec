#pragma once

#include "features/cleaning/CleanLocation.h"

// Paths of the browser items, built from the browser finders (BrowserCaches.h).

// One location per entry, in order, with the defaults; entries taken as they are.
QList<CleanLocation> locationsFromDirs(const QStringList &dirs);
// The cache folders of browserCacheDirs() whose path contains marker ("/Google/Chrome/"),
// ignoring case.
QList<CleanLocation> browserCacheLocations(const QString &marker);
// For every Chromium-family profile folder, every relative path below it: profile-major.
QStringList profileSubdirs(const QStringList &relativePaths);
// The profile folders directly inside base + "/Mozilla/Firefox/Profiles" (hidden and system
// folders left out), unsorted; empty when the folder does not exist.
QStringList firefoxProfileDirs(const QString &base);
