#include "features/restore/AdvancedStepChangeKeys.h"

#include "features/optimization/AdvancedSteps.h"
#include "features/restore/AdvancedUndoPlan.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/SnapshotKeys.h"

QSet<QString> advancedStepChangeKeys()
{
    QSet<QString> keys;
    for (const PlaybookTweak &step : advancedStepTweaks()) {
        for (const PlaybookAction &action : step.actions)
            keys.insert(actionSnapshotKey(action));
    }
    return keys;
}

QList<std::pair<QString, QStringList>> advancedUndoEntries(const PlaybookEngine &engine, bool catalogueLoaded)
{
    QSet<QString> catalogueTargets;
    if (catalogueLoaded) {
        for (const PlaybookTweak &tweak : engine.tweaks()) {
            for (const PlaybookAction &action : tweak.actions)
                catalogueTargets.insert(actionSnapshotKey(action));
        }
    }
    AdvancedUndoInputs inputs;
    for (const PlaybookTweak &step : advancedStepTweaks()) {
        AdvancedUndoInputs::Step entry{step.id, {}};
        for (const PlaybookAction &action : step.actions) {
            for (const QString &key : engine.actionSnapshotKeys(action)) {
                bool found = false;
                const PlaybookSnapshot snapshot = engine.snapshotFor(key, &found);
                if (found)
                    entry.changes.append({key, snapshot.recordedFor, catalogueTargets.contains(planFreeSnapshotKey(key))});
            }
        }
        inputs.steps.append(entry);
    }
    return buildAdvancedUndoPlan(inputs);
}
