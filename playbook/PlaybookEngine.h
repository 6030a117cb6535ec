#pragma once

#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookSnapshot.h"
#include "playbook/PlaybookTweak.h"

#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

// The tweak engine: the catalogue of tweak documents, the store of snapshots of everything a tweak
// changed, and the probe of each action's current state. Backend owns one. The catalogue is
// changed only by loadCatalogue, on the thread that owns the engine; the snapshot store is guarded
// by its own recursive mutex and may be used from any thread.
class PlaybookEngine
{
public:
    PlaybookEngine() = default;
    PlaybookEngine(const PlaybookEngine &) = delete;
    PlaybookEngine &operator=(const PlaybookEngine &) = delete;

    // --- Catalogue ---

    // Reads every tweak document below the catalogue root, in the case-insensitive order of their
    // paths, and keeps those that apply to this machine and have an action. Returns the number of
    // tweaks (0 when there is no catalogue). The catalogue comes from the program's resources
    // (":/playbook/tweaks") only: documents lying around on disk are never read, since their
    // commands would run with the program's rights.
    int loadCatalogue();
    // ":/playbook/tweaks", the folder a test pointed the engine at, or empty when none was found.
    QString catalogueRoot() const { return m_catalogueRoot; }
    const QList<PlaybookTweak> &tweaks() const { return m_tweaks; }
    // The tweak with exactly this id, or null; valid until the next load.
    const PlaybookTweak *findTweak(const QString &id) const;
    // What the last load found wrong with documents ("<document>: <problem>"), also logged.
    QStringList catalogueProblems() const { return m_catalogueProblems; }
    // Test hook: reads the catalogue from this folder instead of the resources (empty: the
    // resources again).
    void setCatalogueFolderForTesting(const QString &folder) { m_catalogueFolderForTesting = folder; }

    // --- Snapshot store ---

    QString snapshotsPath() const { return m_snapshotsPath; }
    void setSnapshotsPath(const QString &path) { m_snapshotsPath = path; }
    // Loads the snapshot store from snapshotsPath(); a missing or unreadable file gives an
    // empty store.
    void loadSnapshots();
    // Writes the whole store to snapshotsPath().
    void saveSnapshots();
    bool hasSnapshot(const QString &key) const;
    // A copy of the record under the key, or a default-made one with *found false.
    PlaybookSnapshot snapshotFor(const QString &key, bool *found) const;
    // Stores the record under the key (inserting or replacing) and saves the store.
    void recordSnapshot(const QString &key, const PlaybookSnapshot &snapshot);

    // --- Status probe ---

    // Whether the system holds the state the action produces (TweakStatus::Applied), the state it
    // found before the change (Default), a third state (Modified), or cannot be read (Unknown).
    // Changes nothing. Throws only the process runner's messages (a scheduled task's query or a
    // status command that cannot start or does not finish).
    int probeAction(const PlaybookAction &action) const;

private:
    QString findCatalogueRoot() const;
    int probeRegistryValue(const PlaybookAction &action) const;
    int probePowerSetting(const PlaybookAction &action) const;

    QString m_catalogueRoot;
    QString m_snapshotsPath;
    QList<PlaybookTweak> m_tweaks;
    QHash<QString, int> m_tweakIndex;
    QHash<QString, PlaybookSnapshot> m_snapshots;
    mutable QRecursiveMutex m_snapshotsMutex;
    QStringList m_catalogueProblems;
    QString m_catalogueFolderForTesting;
};
