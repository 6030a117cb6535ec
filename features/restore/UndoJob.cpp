#include "features/restore/UndoJob.h"

#include "playbook/PlaybookEngine.h"

#include <algorithm>
#include <functional>

namespace {

enum class Verdict { Reverted, Unchanged, Failed, RestorePointOnly, Gone };

struct ItemVerdict
{
    Verdict verdict = Verdict::Failed;
    // Some change of the item found its service or scheduled task gone.
    bool targetGone = false;
};

// An item's verdict from its outcome records; an action with no snapshot had nothing to undo.
ItemVerdict verdictOf(const PlaybookResult &result)
{
    const auto any = [&](qint32 status) {
        return std::any_of(result.errors.cbegin(), result.errors.cend(), [status](const ActionOutcome &o) { return o.status == status; });
    };
    const bool gone = result.goneCount > 0;
    if (any(ActionOutcomeStatus::Failed))
        return {Verdict::Failed, gone};
    if (any(ActionOutcomeStatus::RestorePointOnly))
        return {Verdict::RestorePointOnly, gone};
    if (result.changedCount > 0)
        return {Verdict::Reverted, gone};
    // Records taken back whose values were all in place already changed nothing on the machine.
    if (result.okCount > 0)
        return {Verdict::Unchanged, gone};
    // Nothing was put back because nothing that was changed exists any more.
    if (gone)
        return {Verdict::Gone, true};
    return {Verdict::Reverted, false};
}

void record(Backend::UndoOutcome &outcome, const QString &name, const ItemVerdict &item)
{
    // Each item is named in one list: one that failed, or that only the restore point can take
    // back, is named as such.
    if (item.targetGone && item.verdict != Verdict::Failed && item.verdict != Verdict::RestorePointOnly)
        outcome.targetsGone.append(name);
    switch (item.verdict) {
    case Verdict::Reverted:
        outcome.reverted.append(name);
        break;
    case Verdict::Unchanged:
        outcome.unchanged.append(name);
        break;
    case Verdict::Failed:
        outcome.failed.append(name);
        break;
    case Verdict::RestorePointOnly:
        outcome.restorePointOnly.append(name);
        break;
    case Verdict::Gone:
        outcome.gone.append(name);
        break;
    }
}

// Runs the work of one item; whatever escapes it makes the item failed and the job goes on. An
// item whose removal of a record could not be put on disk stops the job after it: the items
// after it are not reached.
void undoItem(Backend::UndoOutcome &outcome, QList<std::pair<PlaybookAction, PlaybookSnapshot>> &createdKeys, const QString &name,
              const std::function<ItemVerdict(PlaybookResult &)> &work)
{
    if (outcome.stopped) {
        ++outcome.notReached;
        return;
    }
    ItemVerdict verdict;
    PlaybookResult result;
    try {
        verdict = work(result);
    } catch (...) {
        verdict = {};
    }
    record(outcome, name, verdict);
    createdKeys.append(result.createdKeys);
    if (result.recordNotSaved) {
        outcome.stopped = true;
        outcome.diskFull = result.diskFull;
    }
}

} // namespace

Backend::UndoOutcome runUndoJob(PlaybookEngine *engine, const QList<PlaybookTweak> &tweaks, const QStringList &orphanKeys,
                                const QList<std::pair<QString, QStringList>> &keyGroups)
{
    Backend::UndoOutcome outcome;
    // Each removal is put on disk as the undo goes: an undo that could not record its first step
    // does not begin.
    StateFileWriter::Outcome room;
    if (!engine->storeHasRoom(&room)) {
        outcome.refused = true;
        outcome.diskFull = room.diskFull;
        return outcome;
    }
    // The keys the changes made on the way, deleted once all of them are back: two changes of
    // one new key, taken back in either order, leave none of it.
    QList<std::pair<PlaybookAction, PlaybookSnapshot>> createdKeys;
    for (const auto &[name, keys] : keyGroups) {
        undoItem(outcome, createdKeys, name, [&](PlaybookResult &result) {
            result = engine->orphanActions(keys);
            // A key still stored (one that failed, or that does not read back as an action) is
            // a change that was not taken back.
            const bool stillStored = std::any_of(keys.cbegin(), keys.cend(),
                                                 [&](const QString &key) { return !key.isEmpty() && engine->hasSnapshot(key); });
            const ItemVerdict verdict = verdictOf(result);
            return stillStored ? ItemVerdict{Verdict::Failed, verdict.targetGone} : verdict;
        });
    }
    for (const PlaybookTweak &tweak : tweaks) {
        undoItem(outcome, createdKeys, tweak.id, [&](PlaybookResult &result) {
            result.tweakId = tweak.id;
            for (auto action = tweak.actions.crbegin(); action != tweak.actions.crend() && !result.recordNotSaved; ++action) {
                const QStringList keys = engine->actionSnapshotKeys(*action);
                if (keys.isEmpty()) {
                    result.errors.append(recordActionOutcome(*action, QStringLiteral("No snapshot found; cannot revert"),
                                                             ActionOutcomeStatus::NoSnapshot));
                }
                for (const QString &key : keys) {
                    if (!result.recordNotSaved)
                        engine->revertAction(*action, key, result);
                }
            }
            // Stopped part way: what is left of the tweak keeps its records.
            if (result.recordNotSaved && engine->snapshotCount(tweak))
                return ItemVerdict{Verdict::Failed, result.goneCount > 0};
            return verdictOf(result);
        });
    }
    for (const QString &key : orphanKeys)
        undoItem(outcome, createdKeys, QStringLiteral("orphan:") + key, [&](PlaybookResult &result) {
            result = engine->orphanActions({key});
            return verdictOf(result);
        });
    engine->settleCreatedKeys(createdKeys);
    // The undo has ended: the store is written whole, and its journals are at rest.
    engine->settleSnapshots();
    return outcome;
}
