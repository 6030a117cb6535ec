// The snapshot store: records in memory under the store's recursive mutex, each change put on
// disk before the caller goes on.

#include "playbook/PlaybookEngine.h"

#include "playbook/PowerSettings.h"
#include "playbook/SnapshotKeys.h"

#include <algorithm>
#include <optional>

namespace {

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
    QMutexLocker locker(&m_snapshotsMutex);
    m_storeFile.setPath(path);
}

void PlaybookEngine::setStoreNoticeHandler(const std::function<void(const QString &)> &handler)
{
    QMutexLocker locker(&m_snapshotsMutex);
    m_storeNotice = handler;
}

void PlaybookEngine::loadSnapshots()
{
    QMutexLocker locker(&m_snapshotsMutex);
    m_snapshots = m_storeFile.load();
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
    QMutexLocker locker(&m_snapshotsMutex);
    if (m_storeFile.path().isEmpty())
        return true;
    QStringList notices;
    const bool saved = m_storeFile.writeAll(m_snapshots, &notices);
    for (const QString &notice : std::as_const(notices)) {
        qWarning("PlaybookEngine: %s", qPrintable(notice));
        if (m_storeNotice)
            m_storeNotice(notice);
    }
    if (!saved)
        qWarning("PlaybookEngine: cannot write the snapshot store %s", qPrintable(m_storeFile.path()));
    return saved;
}

bool PlaybookEngine::persistChange(const QString &key, const PlaybookSnapshot *snapshot)
{
    if (m_storeFile.path().isEmpty())
        return true;
    if (!m_storeFile.needsFullWrite(m_snapshots.size()) && m_storeFile.append(key, snapshot))
        return true;
    // A full write puts the whole store, this change included, on disk and starts a new journal.
    return saveSnapshots();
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

bool PlaybookEngine::recordSnapshot(const QString &key, const PlaybookSnapshot &snapshot)
{
    QMutexLocker locker(&m_snapshotsMutex);
    const auto previous = m_snapshots.constFind(key);
    const std::optional<PlaybookSnapshot> replaced = previous != m_snapshots.cend() ? std::optional(*previous) : std::nullopt;
    m_snapshots.insert(key, snapshot);
    if (persistChange(key, &snapshot))
        return true;
    // A record that is not on disk would promise an undo that a restart could not keep.
    if (replaced)
        m_snapshots.insert(key, *replaced);
    else
        m_snapshots.remove(key);
    return false;
}

bool PlaybookEngine::removeSnapshot(const QString &key)
{
    QMutexLocker locker(&m_snapshotsMutex);
    if (!m_snapshots.remove(key))
        return true;
    // The target is back in its previous state already: a removal that does not reach the disk
    // only means a later undo puts that same state back once more.
    return persistChange(key, nullptr);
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
