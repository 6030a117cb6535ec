#pragma once

#include "features/cleaning/CleanLocation.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <atomic>

// What one size scan of the cleaning catalogue measured. Plain values, handed back by value.
struct CleanScanResult
{
    QVariantMap sizes; // item key -> megabytes (double); an item without a measurable size has none
    QHash<QString, double> locationSizes; // location key -> megabytes
    QHash<QString, QList<CleanLocation>> itemLocations; // item key -> its measured locations
    QString gpuDriver; // the graphics-driver fingerprint; empty when cancelled
    bool cancelled = false; // stopped early: everything else is incomplete
};

// The path of the pseudo-location of the items measured without a folder walk.
inline const QString kRecycleBinLocation = QStringLiteral("::recycleBin");
inline const QString kDownloadsLocation = QStringLiteral("::downloads");

// Measures every catalogue item without deleting anything, each distinct location once.
// Locations that need elevation are left out while `elevated` is false. Reads `cancel` (may be
// null) before each item and inside every walk. Runs on a worker thread; owns nothing shared.
CleanScanResult scanCleanSizes(bool elevated, const std::atomic<bool> *cancel);

// The megabytes that cleaning the named items would delete, from the last scan's locations and
// sizes, each location counted once (a folder inside another selected folder too), the old
// downloads left out. Never touches the disk.
double cleanSelectionMb(const QStringList &names, const QHash<QString, QList<CleanLocation>> &itemLocations,
                        const QHash<QString, double> &locationSizes);
// The part of it that would go to the Recycle Bin instead: the old downloads.
double cleanSelectionTrashMb(const QStringList &names, const QHash<QString, QList<CleanLocation>> &itemLocations,
                             const QHash<QString, double> &locationSizes);
