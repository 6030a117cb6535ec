// The snapshot store: records in memory, each change put on disk before the caller goes on and
// before readers see it.

#include "playbook/PlaybookEngine.h"

#include "playbook/PowerSettings.h"
#include "playbook/SnapshotKeys.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Room for a change's journal records beside the store it settles into.
constexpr qint64 kStoreRoomSlack = 64 * 1024;

// An invalid time counts as earlier than every valid one.
bool capturedLater(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid())
        return false;
    return !b.isValid() || a > b;
}

} // namespace

QString PlaybookEngine::snapshotsPath() const
{
    QMutexLocker locker(&m_snapshotsMutex);
    return m_storeFile.path();
}

void PlaybookEngine::setSnapshotsPath(const QString &path)
{
    QMutexLocker writer(&m_storeWriteMutex);
    QMutexLocker locker(&m_snapshotsMutex);
    m_storeFile.setPath(path);
}

void PlaybookEngine::setStoreReporter(const StateFileReporter &reporter)
{
    QMutexLocker writer(&m_storeWriteMutex);
    m_storeFile.setReporter(reporter);
}

bool PlaybookEngine::snapshotStoreDamaged() const
{
    return m_storeDamagedAtLoad.load();
}

void PlaybookEngine::loadSnapshots()
{
    QMutexLocker writer(&m_storeWriteMutex);
    QMutexLocker locker(&m_snapshotsMutex);
    m_snapshots = m_storeFile.load();
    m_storeDamagedAtLoad.store(m_storeFile.damagedAtLoad());
    refilePlanFreePowerKeys();
}

void PlaybookEngine::refilePlanFreePowerKeys()
{
    // An older store kept power snapshots under the plan-free key, with the plan at the head of
    // the recorded value; they are filed under the key of that plan, as new ones are.
    const QStringList keys = m_snapshots.keys();
    for (const QString &key : keys) {
        PlaybookAction action;
        if (!key.startsWith(QLatin1String("power|")) || key.count(QLatin1Char('|')) != 3 || !parseSnapshotKey(key, &action))
            continue;
        const PlaybookSnapshot snapshot = m_snapshots.value(key);
        QUuid plan;
        if (!parsePowerGuid(snapshot.originalValue.section(QLatin1Char('|'), 0, 0), &plan))
            continue;
        const QString perPlan = powerValueKey(powerPlanText(plan), action);
        if (!m_snapshots.contains(perPlan))
            m_snapshots.insert(perPlan, snapshot);
        m_snapshots.remove(key);
    }
}

bool PlaybookEngine::saveSnapshots()
{
    QMutexLocker writer(&m_storeWriteMutex);
    // Only a holder of the write lock changes the records, so they are read here without the
    // record lock.
    return writeStore(m_snapshots);
}

bool PlaybookEngine::settleSnapshots()
{
    QMutexLocker writer(&m_storeWriteMutex);
    return !m_storeFile.needsSettling() || writeStore(m_snapshots);
}

bool PlaybookEngine::storeHasRoom(StateFileWriter::Outcome *failure) const
{
    const QString path = snapshotsPath();
    if (path.isEmpty())
        return true;
    // The store written whole twice over (its previous generation is kept beside it) and its
    // journals' records: what settling the change needs, with room to spare.
    const qint64 room = 3 * QFileInfo(path).size() + kStoreRoomSlack;
    const StateFileWriter::Outcome outcome = StateFileWriter::instance()
                                                 .run(path, [&](StateFileWriter::Outcome *probed) {
                                                     return StateFileWriter::roomFor(QFileInfo(path).path(), room, probed);
                                                 })
                                                 .wait();
    if (!outcome.ok && failure)
        *failure = outcome;
    return outcome.ok;
}

bool PlaybookEngine::snapshotsNeedSettling() const
{
    QMutexLocker writer(&m_storeWriteMutex);
    return m_storeFile.needsSettling();
}

bool PlaybookEngine::writeStore(const QHash<QString, PlaybookSnapshot> &snapshots, const SnapshotStoreFile::Change *change,
                                StateFileWriter::Outcome *failure)
{
    if (m_storeFile.path().isEmpty())
        return true;
    const bool saved = m_storeFile.writeAll(snapshots, change, failure);
    if (!saved)
        qWarning("PlaybookEngine: cannot write the snapshot store %s", qPrintable(m_storeFile.path()));
    return saved;
}

bool PlaybookEngine::appendChange(const QString &key, const PlaybookSnapshot *snapshot, qsizetype sizeAfter)
{
    return m_storeFile.path().isEmpty() || (!m_storeFile.needsFullWrite(sizeAfter) && m_storeFile.append(key, snapshot));
}

bool PlaybookEngine::hasSnapshot(const QString &key) const
{
    QMutexLocker locker(&m_snapshotsMutex);
    return m_snapshots.contains(key);
}

PlaybookSnapshot PlaybookEngine::snapshotFor(const QString &key, bool *found) const
{
    QMutexLocker locker(&m_snapshotsMutex);
    const auto it = m_snapshots.constFind(key);
    if (found)
        *found = it != m_snapshots.cend();
    return it != m_snapshots.cend() ? *it : PlaybookSnapshot();
}

bool PlaybookEngine::recordSnapshot(const QString &key, const PlaybookSnapshot &snapshot, StateFileWriter::Outcome *failure)
{
    QMutexLocker writer(&m_storeWriteMutex);
    // A record that is not on disk would promise an undo that a restart could not keep: it is
    // kept, and seen by readers, only once it is there. A full write puts the whole store, this
    // change included, on disk and starts a new journal.
    const qsizetype sizeAfter = m_snapshots.size() + (m_snapshots.contains(key) ? 0 : 1);
    if (!appendChange(key, &snapshot, sizeAfter)) {
        QHash<QString, PlaybookSnapshot> after = m_snapshots;
        after.insert(key, snapshot);
        const SnapshotStoreFile::Change change{key, &snapshot};
        if (!writeStore(after, &change, failure))
            return false;
    }
    QMutexLocker locker(&m_snapshotsMutex);
    m_snapshots.insert(key, snapshot);
    return true;
}

bool PlaybookEngine::removeSnapshot(const QString &key, StateFileWriter::Outcome *failure)
{
    QMutexLocker writer(&m_storeWriteMutex);
    {
        QMutexLocker locker(&m_snapshotsMutex);
        if (!m_snapshots.remove(key))
            return true;
    }
    // The target is back in its previous state already: a removal that does not reach the disk
    // only means a later undo puts that same state back once more.
    const SnapshotStoreFile::Change change{key, nullptr};
    return appendChange(key, nullptr, m_snapshots.size()) || writeStore(m_snapshots, &change, failure);
}

QStringList PlaybookEngine::snapshotKeys() const
{
    QMutexLocker locker(&m_snapshotsMutex);
    return m_snapshots.keys();
}

QStringList PlaybookEngine::actionSnapshotKeys(const PlaybookAction &action) const
{
    QMutexLocker locker(&m_snapshotsMutex);
    const QString key = actionSnapshotKey(action);
    if (action.kind != PlaybookActionKind::PowerSetting)
        return m_snapshots.contains(key) ? QStringList{key} : QStringList();
    QStringList keys;
    for (auto it = m_snapshots.cbegin(); it != m_snapshots.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("power|")) && planFreeSnapshotKey(it.key()) == key)
            keys.append(it.key());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

QStringList PlaybookEngine::snapshotKeysOf(const PlaybookTweak &tweak) const
{
    QMutexLocker locker(&m_snapshotsMutex);
    QStringList keys;
    for (const PlaybookAction &action : tweak.actions) {
        for (const QString &key : actionSnapshotKeys(action)) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

QStringList PlaybookEngine::keysNewestFirst(QStringList keys) const
{
    QMutexLocker locker(&m_snapshotsMutex);
    std::sort(keys.begin(), keys.end(),
              [this](const QString &a, const QString &b) { return snapshotCapturedLater(*this, a, b); });
    return keys;
}

bool snapshotCapturedLater(const PlaybookEngine &engine, const QString &keyA, const QString &keyB)
{
    bool foundA = false;
    bool foundB = false;
    const QDateTime a = engine.snapshotFor(keyA, &foundA).capturedAt;
    const QDateTime b = engine.snapshotFor(keyB, &foundB).capturedAt;
    return capturedLater(foundA ? a : QDateTime(), foundB ? b : QDateTime());
}
