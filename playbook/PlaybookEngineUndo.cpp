// Reverting changes from their snapshots, and the questions undo asks of the snapshot store.

#include "playbook/PlaybookEngine.h"

#include "playbook/EngineFailure.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/SnapshotKeys.h"
#include "playbook/SnapshotRestore.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "platform/statefile/StateFileWriter.h"

#include <QHash>
#include <QPair>

#include <algorithm>

void PlaybookEngine::revertAction(const PlaybookAction &action, const QString &key, PlaybookResult &result,
                                  const PlaybookProgress &progress)
{
    const QString target = actionTargetText(action);
    // What the program said of its work before this change is on disk before the change begins.
    StateFileWriter::instance().flush();
    try {
        if (progress)
            progress(QStringLiteral("Reverting: %1").arg(target));
        bool found = false;
        const PlaybookSnapshot snapshot = snapshotFor(key, &found);
        if (!found) {
            result.errors.append({key, target, QStringLiteral("No snapshot found; cannot revert"), ActionOutcomeStatus::NoSnapshot});
            return;
        }
        const RestoreEffect effect = restoreActionFromSnapshot(action, snapshot);
        if (!snapshot.createdKey.isEmpty())
            result.createdKeys.append({action, snapshot});
        // A target that no longer exists will never take its state back: its record ends here.
        StateFileWriter::Outcome failure;
        if (!removeSnapshot(key, &failure)) {
            result.recordNotSaved = true;
            result.diskFull = result.diskFull || failure.diskFull;
        }
        if (effect == RestoreEffect::TargetGone) {
            ++result.goneCount;
            return;
        }
        ++result.okCount;
        if (effect == RestoreEffect::Changed)
            ++result.changedCount;
    } catch (...) {
        const EngineFailure failure = caughtEngineFailure();
        // A change without an automatic rollback is never going to revert: its snapshot goes and
        // the user is sent to the restore point. Any other failure keeps it for a later try.
        if (failure.noRollback)
            removeSnapshot(key);
        result.errors.append({key, target, failure.message,
                              failure.noRollback ? ActionOutcomeStatus::RestorePointOnly : ActionOutcomeStatus::Failed});
    }
}

bool PlaybookEngine::snapshotCount(const PlaybookTweak &tweak) const
{
    QMutexLocker locker(&m_snapshotsMutex);
    return std::any_of(tweak.actions.cbegin(), tweak.actions.cend(),
                       [this](const PlaybookAction &action) { return !actionSnapshotKeys(action).isEmpty(); });
}

bool PlaybookEngine::isFullySnapshotted(const PlaybookTweak &tweak) const
{
    if (tweak.actions.isEmpty())
        return false;
    for (const PlaybookAction &action : tweak.actions) {
        PlaybookTweak single;
        single.actions = {action};
        if (!snapshotCount(single))
            return false;
    }
    return true;
}

QStringList PlaybookEngine::snapshottedTweakIds() const
{
    QMutexLocker locker(&m_snapshotsMutex);
    QList<QPair<QDateTime, QString>> changed;
    for (const PlaybookTweak &tweak : m_tweaks) {
        bool found = false;
        QDateTime latest;
        for (const PlaybookAction &action : tweak.actions) {
            for (const QString &key : actionSnapshotKeys(action)) {
                const QDateTime captured = m_snapshots.value(key).capturedAt;
                found = true;
                if (captured.isValid() && (!latest.isValid() || captured > latest))
                    latest = captured;
            }
        }
        if (found)
            changed.append({latest, tweak.id});
    }
    std::stable_sort(changed.begin(), changed.end(), [](const auto &a, const auto &b) {
        return a.first.isValid() && (!b.first.isValid() || a.first > b.first);
    });
    QStringList ids;
    for (const auto &entry : std::as_const(changed))
        ids.append(entry.second);
    return ids;
}

QStringList PlaybookEngine::undoCandidates(const QSet<QString> &excludedKeys) const
{
    QSet<QString> claimed = excludedKeys;
    for (const PlaybookTweak &tweak : m_tweaks) {
        for (const PlaybookAction &action : tweak.actions)
            claimed.insert(actionSnapshotKey(action));
    }
    QMutexLocker locker(&m_snapshotsMutex);
    QStringList candidates;
    for (auto it = m_snapshots.cbegin(); it != m_snapshots.cend(); ++it) {
        if (!claimed.contains(it.key()) && !claimed.contains(planFreeSnapshotKey(it.key())))
            candidates.append(it.key());
    }
    return keysNewestFirst(candidates);
}

PlaybookResult PlaybookEngine::orphanActions(const QStringList &keys)
{
    PlaybookResult result;
    result.tweakId = QStringLiteral("orphans");
    for (const QString &key : keys) {
        // A removal that did not reach the disk ends the undo here.
        if (result.recordNotSaved)
            break;
        PlaybookAction action;
        if (parseSnapshotKey(key, &action)) {
            revertAction(action, key, result);
            continue;
        }
        // A key this version cannot read back names no action to restore with; the change stays
        // recorded and is reported, rather than skipped at every undo without a word.
        bool found = false;
        const PlaybookSnapshot snapshot = snapshotFor(key, &found);
        if (!found)
            continue;
        result.errors.append({key, snapshot.target,
                              QStringLiteral("The stored change cannot be read back as an action; it cannot be reverted "
                                             "automatically"),
                              ActionOutcomeStatus::Failed});
    }
    return result;
}

QStringList PlaybookEngine::forgetRestoredChanges(const QList<PlaybookTweak> &others)
{
    // The known actions know what they write, and so whether a target back in its previous state
    // holds their change all the same; a key of no known action is read back from itself.
    QHash<QString, PlaybookAction> catalogueActions;
    for (const PlaybookTweak &tweak : others + m_tweaks) {
        for (const PlaybookAction &action : tweak.actions)
            catalogueActions.insert(actionSnapshotKey(action), action);
    }
    QList<QPair<QString, PlaybookSnapshot>> records;
    {
        QMutexLocker locker(&m_snapshotsMutex);
        for (auto it = m_snapshots.cbegin(); it != m_snapshots.cend(); ++it)
            records.append({it.key(), it.value()});
    }
    QStringList forgotten;
    QList<std::pair<PlaybookAction, PlaybookSnapshot>> createdKeys;
    for (const auto &[key, snapshot] : std::as_const(records)) {
        PlaybookAction action;
        const auto known = catalogueActions.constFind(planFreeSnapshotKey(key));
        if (known != catalogueActions.cend())
            action = *known;
        else if (!parseSnapshotKey(key, &action))
            continue;
        if (!targetHoldsSnapshot(action, snapshot) || (known != catalogueActions.cend() && changeInPlace(action, snapshot)))
            continue;
        removeSnapshot(key);
        forgotten.append(key);
        if (!snapshot.createdKey.isEmpty())
            createdKeys.append({action, snapshot});
    }
    // Once every record that ends here has: a key two of these changes made goes whichever of
    // them the walk met first.
    settleCreatedKeys(createdKeys);
    if (!forgotten.isEmpty())
        settleSnapshots();
    return forgotten;
}

namespace {

// A registry path as hive and subkey parts; false for one that does not parse.
bool registryPathParts(const QString &path, bool keyPath, platform::RegHive *hive, QStringList *parts)
{
    QString subKey;
    const bool parsed = keyPath ? parseRegistryKeyPath(path, hive, &subKey, nullptr) : parseRegistryPath(path, hive, &subKey, nullptr);
    if (!parsed)
        return false;
    *parts = subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return true;
}

// Whether the key of these parts is the other one or lies below it, letter case ignored.
bool withinKey(platform::RegHive hive, const QStringList &parts, platform::RegHive outerHive, const QStringList &outer)
{
    if (hive != outerHive || parts.size() < outer.size())
        return false;
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (parts.at(i).compare(outer.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

void PlaybookEngine::settleCreatedKeys(QList<std::pair<PlaybookAction, PlaybookSnapshot>> ended)
{
    if (ended.isEmpty())
        return;
    const auto depth = [](const PlaybookAction &action) { return action.path.count(QLatin1Char('\\')); };
    std::stable_sort(ended.begin(), ended.end(), [&](const auto &a, const auto &b) { return depth(a.first) > depth(b.first); });
    for (const auto &[action, snapshot] : std::as_const(ended)) {
        try {
            removeCreatedKeys(action, snapshot);
        } catch (...) {
            // A key that cannot be deleted stays; the change itself is back.
        }
    }
    QList<QPair<QString, PlaybookSnapshot>> records;
    {
        QMutexLocker locker(&m_snapshotsMutex);
        for (auto it = m_snapshots.cbegin(); it != m_snapshots.cend(); ++it) {
            if (it.value().kind == QLatin1String("RegistryValueAction") || it.value().kind == QLatin1String("RegistryKeyAction"))
                records.append({it.key(), it.value()});
        }
    }
    for (const auto &[action, snapshot] : std::as_const(ended)) {
        platform::RegHive createdHive = platform::RegHive::LocalMachine;
        QStringList created;
        if (!registryPathParts(snapshot.createdKey, true, &createdHive, &created)
            || platform::registry().openKey(createdHive, created.join(QLatin1Char('\\')), platform::RegAccess::Read) != platform::win32::Success) {
            continue;
        }
        for (auto &[key, record] : records) {
            PlaybookAction other;
            platform::RegHive hive = platform::RegHive::LocalMachine;
            QStringList parts;
            if (!parseSnapshotKey(key, &other) || !registryPathParts(other.path, false, &hive, &parts)
                || !withinKey(hive, parts, createdHive, created)) {
                continue;
            }
            platform::RegHive ownHive = platform::RegHive::LocalMachine;
            QStringList own;
            // A record that made no key of its own found this one there, made by the change
            // that has ended; one that made a key below it made that key inside this one.
            const bool inside = record.createdKey.isEmpty()
                || (registryPathParts(record.createdKey, true, &ownHive, &own) && own.size() > created.size()
                    && withinKey(ownHive, own, createdHive, created));
            if (!inside)
                continue;
            record.createdKey = snapshot.createdKey;
            recordSnapshot(key, record);
        }
    }
}

bool PlaybookEngine::changeInPlace(const PlaybookAction &action, const PlaybookSnapshot &snapshot) const
{
    // The status probe compares numbers loosely (an empty REG_BINARY reads as 0), which says
    // whether a tweak is applied; whether its record may end asks whether the target holds
    // exactly what the change wrote.
    if (action.kind == PlaybookActionKind::RegistryValue && !action.deleteValue) {
        platform::RegHive hive = platform::RegHive::LocalMachine;
        QString subKey;
        if (!parseRegistryPath(action.path, &hive, &subKey, nullptr))
            return true;
        platform::RegValue current;
        const long error = readRegistryValue(hive, subKey, action.valueName, &current);
        if (error == platform::win32::FileNotFound)
            return false;
        return error != platform::win32::Success || current == platform::RegValue{registryTypeOfKind(action.valueType), action.data};
    }
    // A power setting's value is read in the plan its record names, which need not be active.
    if (action.kind == PlaybookActionKind::PowerSetting)
        return snapshot.originalValue.section(QLatin1Char('|'), 1) == QString::number(quint32(action.powerAcValue));
    try {
        return probeAction(action) == TweakStatus::Applied;
    } catch (...) {
        // Not known: the record stays.
        return true;
    }
}
