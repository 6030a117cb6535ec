#include "playbook/ActionOutcome.h"

#include "playbook/SnapshotKeys.h"

ActionOutcome recordActionOutcome(const PlaybookAction &action, const QString &message, int status)
{
    return {actionSnapshotKey(action), actionTargetText(action), message, status};
}
