#pragma once

#include "features/leftovers/LeftoverEntry.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// The decisions of the leftovers service, apart from its state and threads.

// Steam counts as running while one of these processes exists.
const QStringList &steamProcessNames();

// What a clean request meets, in the order it is judged.
struct CleanRequestFacts
{
    bool workerRunning = false;
    bool otherWork = false;
    bool gameActive = false;
    qsizetype selectedEntries = 0;
    bool folderSelected = false;
    bool foldersConfirmed = false;
    bool steamRunning = false;
};

// "busy", "gameRunning", "nothing", "confirmFolders", "steamRunning", or empty when the clean run
// may start.
QString judgeCleanRequest(const CleanRequestFacts &facts);
// The lastResult a refusal leaves: {"state": "refused", "code": code} for the refusals that
// concern the system; empty for the answers meant for the caller alone (and for acceptance).
QVariantMap cleanRefusalResult(const QString &code);
// The entries whose path is one of ids (compared exactly), in the entries' order.
QList<SteamLeftovers::Entry> selectCleanEntries(const QList<SteamLeftovers::Entry> &entries, const QStringList &ids);
// Whether a progress value is the current one within 1e-12 (compared as 1 + value).
bool progressUnchanged(double current, double next);
// Explorer's raw argument string: a file shown selected in its folder, a folder opened; empty
// for a path holding a quote.
QString explorerArguments(const SteamLeftovers::Entry &entry);
// The store page of an app; invalid for an id below 1.
QUrl storePageUrl(int appId);
