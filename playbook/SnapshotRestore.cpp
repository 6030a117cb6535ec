#include "playbook/SnapshotRestore.h"

#include "playbook/EngineProcess.h"
#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookNoRollback.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PlaybookSnapshot.h"
#include "playbook/PowerSettings.h"
#include "playbook/ServicesAndTasks.h"

#include "platform/Machine.h"

namespace {

void restoreRegistryKey(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    registryKeyPathOrThrow(action.path, nullptr);
    const bool existed = snapshot.originalValue == QLatin1String("1");
    if (existed && action.deleteValue) {
        throw PlaybookNoRollback{QStringLiteral("A deleted registry key cannot be restored automatically; use the Windows "
                                                "restore point made before this change.")};
    }
    // A key that existed and was only created again, or one deleted where none existed, needs
    // nothing; a key the action created where none existed goes again.
    if (!existed && !action.deleteValue)
        deleteRegistryKeyTree(action.path);
}

void restorePowerSetting(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    const QStringList parts = snapshot.originalValue.split(QLatin1Char('|'));
    bool numberOk = false;
    const quint32 value = parts.size() == 2 ? parts.at(1).toUInt(&numberOk, 10) : 0;
    QUuid plan;
    QUuid subgroup;
    QUuid setting;
    if (parts.size() != 2 || !numberOk || !parsePowerGuid(parts.at(0), &plan) || !parsePowerGuid(action.powerSubgroup, &subgroup)
        || !parsePowerGuid(action.powerSetting, &setting)) {
        throw QStringLiteral("Invalid power setting snapshot");
    }
    const PowerApi api = loadPowerApi();
    if (!api.isComplete())
        throw QStringLiteral("Power management API unavailable");
    // The value goes back into the plan it was read from, whichever plan is active now.
    if (const quint32 error = api.writeAcValueIndex(plan, subgroup, setting, value); error != 0)
        throw QStringLiteral("Cannot restore the power setting %1 (error %2)").arg(action.powerSetting).arg(error);
    QUuid active;
    if (activePowerPlanGuid(&active) && active == plan)
        api.setActiveScheme(plan);
}

} // namespace

void deleteRegistryKeyTree(const QString &path)
{
    QString subKey;
    const platform::RegHive hive = registryKeyPathOrThrow(path, &subKey);
    platform::registry().deleteTree(hive, subKey);
}

void restoreActionFromSnapshot(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    switch (action.kind) {
    case PlaybookActionKind::RegistryValue:
        restoreRegistryValue(action, snapshot);
        break;
    case PlaybookActionKind::RegistryKey:
        restoreRegistryKey(action, snapshot);
        break;
    case PlaybookActionKind::Service: {
        bool ok = false;
        const int startType = snapshot.originalValue.toInt(&ok, 10);
        if (ok)
            setServiceStartType(action.serviceName, startType);
        break;
    }
    case PlaybookActionKind::ScheduledTask:
        if (snapshot.hasOriginalValue) {
            const bool enable = snapshot.originalValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                || snapshot.originalValue == QLatin1String("1");
            setScheduledTaskEnabled(action.taskPath, enable);
        }
        break;
    case PlaybookActionKind::Command:
        if (action.revertCommand.trimmed().isEmpty()) {
            throw PlaybookNoRollback{QStringLiteral("Command has no automatic rollback; use the Windows restore point made "
                                                    "before this change.")};
        }
        runPlaybookCommand(action.revertCommand, false, action.powerShell);
        break;
    case PlaybookActionKind::PowerSetting:
        restorePowerSetting(action, snapshot);
        break;
    default:
        break;
    }
}
