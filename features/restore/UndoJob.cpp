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
    if (item.targetGone)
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

// Runs the work of one item; whatever escapes it makes the item failed and the job goes on.
void undoItem(Backend::UndoOutcome &outcome, const QString &name, const std::function<ItemVerdict()> &work)
{
    ItemVerdict verdict;
    try {
        verdict = work();
    } catch (...) {
        verdict = {};
    }
    record(outcome, name, verdict);
}

} // namespace

Backend::UndoOutcome runUndoJob(PlaybookEngine *engine, const QList<PlaybookTweak> &tweaks, const QStringList &orphanKeys,
                                const QList<std::pair<QString, QStringList>> &keyGroups)
{
    Backend::UndoOutcome outcome;
    for (const auto &[name, keys] : keyGroups) {
        undoItem(outcome, name, [&] {
            const PlaybookResult result = engine->orphanActions(keys);
            // A key still stored (one that failed, or that does not read back as an action) is
            // a change that was not taken back.
            const bool stillStored = std::any_of(keys.cbegin(), keys.cend(),
                                                 [&](const QString &key) { return !key.isEmpty() && engine->hasSnapshot(key); });
            const ItemVerdict verdict = verdictOf(result);
            return stillStored ? ItemVerdict{Verdict::Failed, verdict.targetGone} : verdict;
        });
    }
    for (const PlaybookTweak &tweak : tweaks) {
        undoItem(outcome, tweak.id, [&] {
            PlaybookResult result;
            result.tweakId = tweak.id;
            for (auto action = tweak.actions.crbegin(); action != tweak.actions.crend(); ++action) {
                const QStringList keys = engine->actionSnapshotKeys(*action);
                if (keys.isEmpty()) {
                    result.errors.append(recordActionOutcome(*action, QStringLiteral("No snapshot found; cannot revert"),
                                                             ActionOutcomeStatus::NoSnapshot));
                }
                for (const QString &key : keys)
                    engine->revertAction(*action, key, result);
            }
            return verdictOf(result);
        });
    }
    for (const QString &key : orphanKeys)
        undoItem(outcome, QStringLiteral("orphan:") + key, [&] { return verdictOf(engine->orphanActions({key})); });
    // The undo has ended: the store is written whole, and its journals are at rest.
    engine->settleSnapshots();
    return outcome;
}
