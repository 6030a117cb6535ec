#pragma once

#include "features/cleaning/CleanItemResult.h"
#include "features/cleaning/CleanLocation.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

// What one item of a clean run is cleaned with, copied into its task.
struct CleanRunContext
{
    bool elevated = false; // the process runs with administrator rights
    bool gameActive = false; // a game or full-screen application was in front as the item started
    std::shared_ptr<std::atomic<bool>> cancel; // the run's cancel flag; empty: nothing cancels
    // How long the programs of two items may take once started; tests shorten them.
    int dnsFlushTimeoutMs = 15000;
    int deliveryOptimizationTimeoutMs = 180000;
};

// Cleans the catalogue item `name` (its Polish name) and reports what happened: one of the
// special actions (Recycle Bin, Run history, old downloads, DNS cache, Delivery Optimization)
// or the item's locations through the safe delete. Blocks for as long as the cleaning takes
// (minutes for Delivery Optimization): run it on a worker thread. Never throws, never shows
// anything.
CleanItemResult cleanOneItem(const QString &name, const CleanRunContext &context);

// The bytes the safe delete would remove from the locations, each measured on its own (no
// cancel flag, administrator-only ones included).
qint64 measureLocations(const QList<CleanLocation> &locations);
