#pragma once

#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookResult.h"
#include "playbook/PlaybookSnapshot.h"
#include "playbook/PlaybookTweak.h"
#include "playbook/SnapshotStoreFile.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

// The tweak engine: the catalogue of tweak documents, the store of snapshots of everything a tweak
// changed, applying a tweak with rollback, reverting and undo planning, soft restore files, and
// the probe of each action's current state. Backend owns one. The catalogue is changed only by
// loadCatalogue, on the thread that owns the engine; the snapshot store is guarded by its own
// recursive mutex and may be used from any thread. Applying, reverting, probing and the soft
// restore operations block and run on worker threads.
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
    // One record per snapshot key: the state a target had before the engine first changed it.
    // Kept on disk (SnapshotStoreFile) so that undo works after a restart, and so that a target's
    // previous state is on disk before the target changes.

    QString snapshotsPath() const;
    // Sets the store file; without one (tests) the store lives in memory only.
    void setSnapshotsPath(const QString &path);
    // Told when a store file could not be read (and was kept aside) or a full write of the store
    // failed. Called on the thread that loads or changes the store, while it does: it must not
    // touch the store.
    void setStoreReporter(const StateFileReporter &reporter);
    // Empties the store and fills it from its file; what cannot be read is left out (and kept on
    // disk, see SnapshotStoreFile). Plan-free power keys whose record names its plan are re-filed
    // under their per-plan keys. Writes nothing but the files it keeps aside.
    void loadSnapshots();
    // Whether the last load met a store file or journal that could not be read: records of
    // earlier changes may be missing, so the store is no measure of what was changed.
    bool snapshotStoreDamaged() const;
    // Writes the whole store to its file. False when it is not on disk.
    bool saveSnapshots();
    // Brings the store's files to rest: when the journals hold records (or the last load met a
    // file that could not be read), the store is written whole and the journals start empty, so
    // that damage to a journal at rest costs nothing. A run or an undo ends with it, and so does
    // the program. Blocks for the disk: called off the GUI thread but at quit. False when the
    // write failed.
    bool settleSnapshots();
    // Whether settleSnapshots() has something to write.
    bool snapshotsNeedSettling() const;
    // Whether the store's disk has room for the records of a change made step by step (an
    // undo's removals and the write that settles them); false with *failure saying why.
    bool storeHasRoom(StateFileWriter::Outcome *failure) const;
    bool hasSnapshot(const QString &key) const;
    // A copy of the record under the key, or a default-made one with *found false.
    PlaybookSnapshot snapshotFor(const QString &key, bool *found) const;
    // Stores the record under the key (inserting or replacing) and puts the change on disk.
    // False, with the store as it was, when the change could not be put on disk; *failure (when
    // given) then says why.
    bool recordSnapshot(const QString &key, const PlaybookSnapshot &snapshot, StateFileWriter::Outcome *failure = nullptr);
    // Removes the record under the key and, when there was one, puts the removal on disk. False
    // when the removal could not be put on disk (the record is gone from memory all the same);
    // *failure (when given) then says why.
    bool removeSnapshot(const QString &key, StateFileWriter::Outcome *failure = nullptr);
    // Every stored key, in no particular order.
    QStringList snapshotKeys() const;
    // The stored keys of the tweak's actions, in action order, each once.
    QStringList snapshotKeysOf(const PlaybookTweak &tweak) const;
    // The keys under which snapshots of this action are stored now: the action's key when it is
    // stored; for a power action every stored key of that setting, one per plan, sorted.
    QStringList actionSnapshotKeys(const PlaybookAction &action) const;
    // Keys ordered by the capture time of their records, newest first; a key without a record
    // or a valid time goes last.
    QStringList keysNewestFirst(QStringList keys) const;

    // --- Applying, reverting and undo planning ---

    // Applies the tweak's actions in order. Before a target's first change its previous state is
    // stored (and on disk); when an action fails, the changes of this call whose snapshots it
    // created are taken back, newest first, and the rest of the tweak is not attempted. Never
    // throws: every failure is an outcome in the result.
    PlaybookResult applyTweak(const PlaybookTweak &tweak, const PlaybookProgress &progress = {});
    // Reverts one action from the snapshot stored under key and records the outcome in result:
    // okCount on success (the snapshot is removed; changedCount too when the target was not
    // already in the recorded state), or an error: Failed (the snapshot stays, so
    // a later undo tries again), NoSnapshot, or RestorePointOnly (no automatic rollback; the
    // snapshot is removed). Never throws.
    void revertAction(const PlaybookAction &action, const QString &key, PlaybookResult &result,
                      const PlaybookProgress &progress = {});
    // Whether every action of the tweak has a snapshot (false for a tweak without actions).
    bool isFullySnapshotted(const PlaybookTweak &tweak) const;
    // Whether any action of the tweak has a snapshot (a yes/no answer despite the name).
    bool snapshotCount(const PlaybookTweak &tweak) const;
    // The catalogue tweaks that have snapshots, the one changed most recently first.
    QStringList snapshottedTweakIds() const;
    // Stored keys that no catalogue action and no excluded key claims (orphans), newest first.
    // A key that does not read back as an action is among them, so that undo reports it.
    QStringList undoCandidates(const QSet<QString> &excludedKeys) const;
    // Reverts the given keys as orphans, each as the action its key names; tweakId "orphans".
    // A key that does not read back as an action is reported as Failed and stays stored.
    PlaybookResult orphanActions(const QStringList &keys);
    // After a restore put targets back: ends the record of every change whose target holds its
    // recorded previous state again, as an undo would (the empty keys the change created go
    // too), so that nothing offers to take back what is no longer there. A change still in place
    // (its action's state is also the previous one) and a command keep their records. The
    // actions of `others` (tweaks beside the catalogue) count as known as the catalogue's do.
    // Reads the machine: for a worker. The keys whose records ended.
    QStringList forgetRestoredChanges(const QList<PlaybookTweak> &others = {});
    // After changes that created registry keys on the way were put back and their records
    // ended: deletes, deepest first, every such key that is empty now, whichever of the changes
    // went first. A created key that still holds a change on record passes to that record (the
    // keys on its path up to this one are then its to delete), so that the key goes with the last
    // change in it rather than staying behind once the record that knew of it has ended.
    void settleCreatedKeys(QList<std::pair<PlaybookAction, PlaybookSnapshot>> ended);

    // --- Soft restore files ---

    // The content of a soft restore file for the current catalogue and the system's state now
    // (status and current state of every action). Throws only the process runner's messages of
    // the status probe.
    QJsonObject softRestoreJson(const QString &name, const QString &notes) const;

    // --- Status probe ---

    // Whether the system holds the state the action produces (TweakStatus::Applied), the state it
    // found before the change (Default), a third state (Modified), or cannot be read (Unknown).
    // Changes nothing. Throws only the process runner's messages (a scheduled task's query or a
    // status command that cannot start or does not finish).
    int probeAction(const PlaybookAction &action) const;

private:
    QString findCatalogueRoot() const;
    // The action's own change is in place on its target, which also holds the snapshot's state
    // (the change wrote what was there); unreadable counts as in place. A registry value holds it
    // only as the action writes it, type and bytes.
    bool changeInPlace(const PlaybookAction &action, const PlaybookSnapshot &snapshot) const;
    int probeRegistryValue(const PlaybookAction &action) const;
    int probePowerSetting(const PlaybookAction &action) const;
    // Puts one change of the store on disk as a journal record; false when a full write is due
    // instead (the store then holds `sizeAfter` records) or the record could not be written.
    // Called with the write lock held, as is writeStore.
    bool appendChange(const QString &key, const PlaybookSnapshot *snapshot, qsizetype sizeAfter);
    bool writeStore(const QHash<QString, PlaybookSnapshot> &snapshots, const SnapshotStoreFile::Change *change = nullptr,
                    StateFileWriter::Outcome *failure = nullptr);
    void refilePlanFreePowerKeys();

    QString m_catalogueRoot;
    SnapshotStoreFile m_storeFile;
    // Read without a lock by the GUI thread.
    std::atomic<bool> m_storeDamagedAtLoad{false};
    QList<PlaybookTweak> m_tweaks;
    QHash<QString, int> m_tweakIndex;
    QHash<QString, PlaybookSnapshot> m_snapshots;
    // Two locks, always taken in this order: the write lock keeps one change of the store (and
    // its file) at a time and is held while the change goes to disk; the record lock guards the
    // records in memory only and is never held while waiting for the disk, so readers (the GUI
    // thread among them) are not held up by a change being synced. The record lock is a standard
    // recursive mutex because QRecursiveMutex locks inside Qt, out of a thread sanitizer's sight.
    mutable QMutex m_storeWriteMutex;
    mutable std::recursive_mutex m_snapshotsMutex;
    QStringList m_catalogueProblems;
    QString m_catalogueFolderForTesting;
};

// Whether the snapshot under keyA was captured strictly later than the one under keyB. A key
// without a snapshot, or with an invalid capture time, counts as captured before every valid
// time; equal times give false.
bool snapshotCapturedLater(const PlaybookEngine &engine, const QString &keyA, const QString &keyB);
