#pragma once

#include "features/cleaning/CleanLocation.h"

#include <QHash>

// The identity of a location and the size of a set of locations, counting a location that
// another one of the set already includes once. Pure functions.

// Trimmed, empty entries dropped, lower case, without repeats, sorted.
QStringList normalizedPatterns(const QStringList &patterns);
// "c:/windows/temp|*.log;*.tmp|7|r": comparable path, normalised patterns, age (0 when
// negative), "r" or "f" for the recursion.
QString locationKey(const CleanLocation &location);
// Megabytes of the set from the measured sizes (location key to megabytes; may be null, a
// missing key counts 0): every distinct location that no other location of the set covers.
double uniqueLocationsMb(const QList<CleanLocation> &locations, const QHash<QString, double> *sizes);
