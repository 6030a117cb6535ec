#pragma once

#include "features/leftovers/InstalledApps.h"
#include "features/leftovers/LeftoverEntry.h"
#include "features/leftovers/SteamLibraries.h"

#include <QHash>
#include <QList>

class LeftoverDisk;

// Every library's leftovers of games no library has installed: shader caches, Workshop content
// and manifests, unfinished downloads, and install folders no app of the library claims. Only
// reads. libraryNotes gets "missing" or "link" for a library that was not scanned.
QList<SteamLeftovers::Entry> scanLibraryLeftovers(const QList<SteamLibrary> &libraries,
                                                  const InstalledApps &installed,
                                                  QHash<QString, QString> *libraryNotes, const LeftoverDisk &disk);
