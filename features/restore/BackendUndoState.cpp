// What can be undone, as the interface shows it: recomputed from the snapshot store whenever a
// job that changes the system or the store starts or ends.

#include "features/core/Backend.h"

#include "features/optimization/AdvancedSteps.h"
#include "features/restore/AdvancedStepChangeKeys.h"

#include <algorithm>

bool Backend::canUndo() const
{
    return m_canUndo && !changeTaskRunning();
}

bool Backend::canUndoAdvanced() const
{
    return m_canUndoAdvanced && !changeTaskRunning();
}

QStringList Backend::undoCandidateKeys()
{
    return m_engine.undoCandidates(advancedStepChangeKeys());
}

void Backend::refreshUndoState()
{
    m_canUndo = m_playbookLoaded && (!m_engine.snapshottedTweakIds().isEmpty() || !undoCandidateKeys().isEmpty());

    const QList<PlaybookTweak> &steps = advancedStepTweaks();
    m_canUndoAdvanced = std::any_of(steps.cbegin(), steps.cend(), [this](const PlaybookTweak &step) { return m_engine.snapshotCount(step); });

    m_canUndoQuick = !orderQuickItemIds(keyMapIds(quickUndoableKeys())).isEmpty();

    emit undoStateChanged();
}
