// What can be undone, as the interface shows it: recomputed from the snapshot store whenever a
// job that changes the system or the store starts or ends.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/core/BusyRegistry.h"

#include "features/optimization/AdvancedSteps.h"
#include "features/restore/AdvancedStepChangeKeys.h"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"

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
    return engine().undoCandidates(advancedStepChangeKeys());
}

void Backend::refreshUndoState()
{
    m_canUndo = m_playbookLoaded && (!engine().snapshottedTweakIds().isEmpty() || !undoCandidateKeys().isEmpty());

    const QList<PlaybookTweak> &steps = advancedStepTweaks();
    m_canUndoAdvanced = std::any_of(steps.cbegin(), steps.cend(), [this](const PlaybookTweak &step) { return engine().snapshotCount(step); });

    m_canUndoQuick = !orderQuickItemIds(keyMapIds(m_quick->undoableKeys())).isEmpty();

    emit undoStateChanged();
}

void Backend::attachRestore()
{
    const BusyGates changing = BusyGate::ChangeTask | BusyGate::SystemChange | BusyGate::AutomaticTasks
        | BusyGate::StartupSettling | BusyGate::OtherServices;
    busyRegistry().add(QStringLiteral("restore"), changing, [this] { return m_restoreWorking; });
    busyRegistry().add(QStringLiteral("undo"), changing, [this] { return m_undoWorking; });

    m_context->addRecoveryStep([this] {
        recoverRestoreFrequency();
        noticeWithdrawnChanges();
    });
}
