#pragma once

#include <QString>

struct PlaybookAction;

// Why an action was not applied or not reverted: the value of `ActionOutcome::status`.
namespace ActionOutcomeStatus {
enum : qint32 {
    Failed = 0, // the change or the restore failed; the message says why
    NoSnapshot = 1, // nothing was stored to revert from
    RestorePointOnly = 2, // no automatic rollback: the Windows restore point is the way back
};
} // namespace ActionOutcomeStatus

// One action that went wrong in applying or reverting a tweak.
struct ActionOutcome
{
    // The action's snapshot key (applying: the plan-free key of a power action; reverting: the
    // stored key it was asked to revert).
    QString key;
    // The action's target text.
    QString target;
    QString message;
    qint32 status = ActionOutcomeStatus::Failed;
};

// The outcome {actionSnapshotKey, actionTargetText, message, status} of one action.
ActionOutcome recordActionOutcome(const PlaybookAction &action, const QString &message, int status);
