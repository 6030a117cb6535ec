#pragma once

#include "features/leftovers/LeftoverEntry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

struct AppInfoIndex;

// The sources of a leftover's game name, best first: Steam's app information cache, the app's
// uninstall entry, the game booster's games cache, the install folder's own name.
int nameSourceRank(const QString &source);

using RegistryNameLookup = std::function<QString(quint32 appId)>;

// Gives app-less install folders the app id the cache records for their folder, names every
// entry from the best source its app has, and gives all entries of one app that one name.
void resolveLeftoverNames(QList<SteamLeftovers::Entry> &entries, const AppInfoIndex &appInfo,
                          const QHash<QString, QString> &gamesCacheNames, const RegistryNameLookup &registryLookup);

// "DisplayName" of the machine's uninstall key "Steam App <id>", 64-bit view first, then the
// 32-bit view; trimmed, empty when neither has one.
QString uninstallDisplayName(quint32 appId);
