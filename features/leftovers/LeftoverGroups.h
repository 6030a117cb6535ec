#pragma once

#include "features/leftovers/LeftoverEntry.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// The four leftover kinds in the order a group lists them.
const QStringList &leftoverKindOrder();

// One group per app id (and one per app-less leftover, by its path), largest first, as the maps
// the UI shows: totals, kinds, and the items sorted by kind and size.
QVariantList buildLeftoverGroups(const QList<SteamLeftovers::Entry> &entries);

// "C:" for a path on a drive (upper case), "\\server\share" for a network path.
QString driveOf(const QString &path);
