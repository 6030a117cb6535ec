#include "features/restore/AdvancedStepChangeKeys.h"

#include "features/optimization/AdvancedSteps.h"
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
