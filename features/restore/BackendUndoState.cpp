// What can be undone, as the interface shows it: recomputed from the snapshot store whenever a
// job that changes the system or the store starts or ends.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/core/BusyRegistry.h"
#include "features/restore/AdvancedStepChangeKeys.h"
#include "features/restore/RestoreController.h"
#include "playbook/PlaybookEngine.h"


bool Backend::restoreWorking() const
{
    return m_restore->restoreWorking;
}

bool Backend::restoreDone() const
{
    return m_restore->restoreDone;
}

QVariantList Backend::restorePoints() const
{
    return m_restore->restorePoints;
}

QString Backend::systemProtectionState() const
{
    return m_restore->systemProtectionState;
}

bool Backend::undoWorking() const
{
    return m_restore->undoWorking;
}

bool Backend::undoStored(UndoScope scope) const
{
    switch (scope) {
    case UndoScope::Normal:
        return m_restore->canUndo;
    case UndoScope::Advanced:
        return m_restore->canUndoAdvanced;
    case UndoScope::Quick:
        return m_restore->canUndoQuick;
    }
    return false;
}

bool Backend::canUndo() const
{
    return m_restore->canUndo && !changeTaskRunning();
}

bool Backend::canUndoAdvanced() const
{
    return m_restore->canUndoAdvanced && !changeTaskRunning();
}

QStringList Backend::undoCandidateKeys()
{
    return engine().undoCandidates(advancedStepChangeKeys());
}

void Backend::refreshUndoState()
{
    m_restore->canUndo = playbookLoaded() && (!engine().snapshottedTweakIds().isEmpty() || !undoCandidateKeys().isEmpty());

    m_restore->canUndoAdvanced = !advancedUndoEntries(engine(), playbookLoaded()).isEmpty();

    m_restore->canUndoQuick = !quickUndoableItemIds().isEmpty();

    emit undoStateChanged();
}

void Backend::attachRestore()
{
    m_restore.reset(new RestoreController(*m_context));
    const BusyGates changing = BusyGate::ChangeTask | BusyGate::SystemChange | BusyGate::AutomaticTasks
        | BusyGate::StartupSettling | BusyGate::OtherServices;
    busyRegistry().add(QStringLiteral("restore"), changing, [this] { return m_restore->restoreWorking; });
    busyRegistry().add(QStringLiteral("undo"), changing, [this] { return m_restore->undoWorking; });

    m_context->addRecoveryStep([this] {
        recoverRestoreFrequency();
        noticeWithdrawnChanges();
        settleAfterSystemRestore();
    });
}
