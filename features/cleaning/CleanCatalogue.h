#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The fixed catalogue of the 53 cleaning items, keyed by the item's Polish display name
// (compared exactly: letter case and diacritics count). It knows no paths: those come from
// cleanLocationsFor (CleanLocations.h).
struct CleanCatalogueEntry
{
    bool danger = false; // removes data the user may want to keep; never cleaned unattended
    bool needsConfirm = false; // cleaned only after an explicit confirmation
    bool shader = false; // a shader or driver cache
    bool perBrowser = false; // its locations span several browsers
    // Empty, or the special action that cleans the item instead of its locations:
    // "recycleBin", "downloads", "deliveryOptimization", "runHistory", "dns".
    QString action;
    QStringList blockingProcesses; // while one of these runs, the item is not cleaned
};

// The process-wide table, built on first use (from any thread) and never changed.
const QHash<QString, CleanCatalogueEntry> &cleanCatalogueTable();

bool isKnownNonShaderCleanItem(const QString &name);
// Whether a cleaning item may run in a scheduled, unattended cleaning.
bool isUnattendedCleanItem(const QString &name);

// Removes, keeping the order of the rest, every name that is not the marker "__initialized__"
// and names no catalogue item or a shader item; returns the new end, and the caller erases the
// rest.
QStringList::iterator dropUnknownCleanKeys(QStringList::iterator first, QStringList::iterator last);

// The value of Backend's `cleanCatalogue` property: per item the five flags "danger",
// "needsConfirm", "shader", "needsAdmin" (a location needs elevation) and "adminOnly" (the item
// has locations and all need it; always for Delivery Optimization). Looks at the disk through
// cleanLocationsFor; the caller keeps the first result for the process's life.
QVariantMap buildCleanCatalogueMap();
