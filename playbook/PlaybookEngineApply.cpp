// Applying a tweak: each target's previous state is stored (and on disk) before its first
// change, and a failure takes back the changes of the call, newest first.

#include "playbook/PlaybookEngine.h"

#include "playbook/EngineFailure.h"
#include "playbook/EngineProcess.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PowerSettings.h"
#include "playbook/ServicesAndTasks.h"
#include "playbook/SnapshotCapture.h"
#include "playbook/SnapshotKeys.h"
#include "playbook/SnapshotRestore.h"

#include "platform/Machine.h"
#include "platform/statefile/StateFileWriter.h"
#include "platform/Win32Error.h"

#include <QPair>

namespace {

void createRegistryKey(const QString &path)
{
    QString subKey;
    const platform::RegHive hive = registryKeyPathOrThrow(path, &subKey);
    if (platform::registry().createKey(hive, subKey, platform::RegAccess::Write) != platform::win32::Success)
        throw QStringLiteral("Unable to create registry key: %1").arg(path);
}

void applyPowerSetting(const PlaybookAction &action)
{
    QUuid scheme;
    QUuid subgroup;
    QUuid setting;
    if (!activePowerPlanGuid(&scheme) || !parsePowerGuid(action.powerSubgroup, &subgroup) || !parsePowerGuid(action.powerSetting, &setting))
        throw QStringLiteral("Cannot read the active power plan");
    const PowerApi api = loadPowerApi();
    if (const quint32 error = api.writeAcValueIndex(scheme, subgroup, setting, quint32(action.powerAcValue)); error != 0)
        throw QStringLiteral("Windows refused the power setting %1 (error %2)").arg(action.powerSetting).arg(error);
    // Making the plan active again makes the new value take effect at once.
    api.setActiveScheme(scheme);
}

// The change one action makes.
void applyActionChange(const PlaybookAction &action)
{
    switch (action.kind) {
    case PlaybookActionKind::RegistryValue:
        applyRegistryValue(action);
        break;
    case PlaybookActionKind::RegistryKey:
        if (action.deleteValue)
            deleteRegistryKeyTree(action.path);
        else
            createRegistryKey(action.path);
        break;
    case PlaybookActionKind::Service:
        setServiceStartType(action.serviceName, action.serviceStartType);
        break;
    case PlaybookActionKind::ScheduledTask:
        setScheduledTaskEnabled(action.taskPath, action.taskEnable);
        break;
    case PlaybookActionKind::Command:
        runPlaybookCommand(action.command, action.ignoreErrors, action.powerShell);
        break;
    case PlaybookActionKind::PowerSetting:
        applyPowerSetting(action);
        break;
    default:
        throw QStringLiteral("Unknown action kind");
    }
}

// ignoreErrors forgives a failed change of a service or a task; a command hands it to its runner,
// and the other kinds never forgive.
bool changeFailureForgiven(const PlaybookAction &action)
{
    return action.ignoreErrors
        && (action.kind == PlaybookActionKind::Service || action.kind == PlaybookActionKind::ScheduledTask);
}

} // namespace

PlaybookResult PlaybookEngine::applyTweak(const PlaybookTweak &tweak, const PlaybookProgress &progress)
{
    PlaybookResult result;
    result.tweakId = tweak.id;
    // What the program said of its work before this change (a run's journal, the one-click
    // record) is on disk before the change begins.
    StateFileWriter::instance().flush();
    // The changes of this call whose snapshots this call created, in the order they were made.
    QList<QPair<PlaybookAction, QString>> applied;

    for (const PlaybookAction &action : tweak.actions) {
        bool isNew = false;
        QString key;
        try {
            if (progress)
                progress(QStringLiteral("Applying: %1").arg(actionTargetText(action)));
            key = activePlanSnapshotKey(action);
            if (!hasSnapshot(key)) {
                PlaybookSnapshot previous = captureActionSnapshot(action);
                previous.recordedFor = tweak.id;
                StateFileWriter::Outcome failure;
                if (!recordSnapshot(key, previous, &failure)) {
                    result.recordNotSaved = true;
                    result.diskFull = failure.diskFull;
                    throw QStringLiteral("The previous state of %1 could not be saved in the snapshot store; nothing was "
                                         "changed")
                        .arg(actionTargetText(action));
                }
                isNew = true;
            }
            try {
                applyActionChange(action);
            } catch (...) {
                if (!changeFailureForgiven(action))
                    throw;
            }
            ++result.okCount;
            if (isNew) {
                applied.append({action, key});
                ++result.newCount;
            }
        } catch (...) {
            result.errors.append(recordActionOutcome(action, caughtEngineFailure().message, ActionOutcomeStatus::Failed));
            if (isNew) {
                bool found = false;
                const PlaybookSnapshot snapshot = snapshotFor(key, &found);
                bool restored = true;
                if (found) {
                    try {
                        restoreActionFromSnapshot(action, snapshot);
                    } catch (...) {
                        restored = false;
                    }
                }
                // A command whose revert failed may have done its work: its snapshot stays, so that
                // the change still shows and undo can try again.
                if (restored || action.kind != PlaybookActionKind::Command)
                    removeSnapshot(key);
            }
            for (auto it = applied.crbegin(); it != applied.crend(); ++it) {
                bool found = false;
                const PlaybookSnapshot snapshot = snapshotFor(it->second, &found);
                if (!found)
                    continue;
                try {
                    restoreActionFromSnapshot(it->first, snapshot);
                    removeSnapshot(it->second);
                    --result.okCount;
                    --result.newCount;
                } catch (...) {
                    result.errors.append(
                        recordActionOutcome(it->first, QStringLiteral("Automatic rollback failed"), ActionOutcomeStatus::Failed));
                }
            }
            return result;
        }
    }
    return result;
}
