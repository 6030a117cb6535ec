#include "playbook/SnapshotRestore.h"

#include "playbook/EngineProcess.h"
#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookNoRollback.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PlaybookSnapshot.h"
#include "playbook/PowerSettings.h"
#include "playbook/ServicesAndTasks.h"

#include "platform/Machine.h"
#include "platform/Win32Error.h"

namespace {

bool restoreRegistryKey(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    QString subKey;
    const platform::RegHive hive = registryKeyPathOrThrow(action.path, &subKey);
    const bool existed = snapshot.originalValue == QLatin1String("1");
    if (existed && action.deleteValue) {
        throw PlaybookNoRollback{QStringLiteral("A deleted registry key cannot be restored automatically; use the Windows "
                                                "restore point made before this change.")};
    }
    // A key that existed and was only created again, or one deleted where none existed, needs
    // nothing; a key the action created where none existed goes again.
    if (existed || action.deleteValue)
        return false;
    if (platform::registry().openKey(hive, subKey, platform::RegAccess::Read) == platform::win32::FileNotFound)
        return false;
    platform::registry().deleteTree(hive, subKey);
    return true;
}

bool restoreService(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    bool ok = false;
    const int startType = snapshot.originalValue.toInt(&ok, 10);
    if (!ok)
        return false;
    bool readable = false;
    if (queryServiceStartType(action.serviceName, &readable) == startType && readable)
        return false;
    setServiceStartType(action.serviceName, startType);
    return true;
}

bool restoreScheduledTask(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    if (!snapshot.hasOriginalValue)
        return false;
    const bool enable = snapshot.originalValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
        || snapshot.originalValue == QLatin1String("1");
    bool readable = false;
    try {
        if (queryScheduledTaskEnabled(action.taskPath, &readable) == enable && readable)
            return false;
    } catch (const QString &) {
        // A state that cannot be read is written all the same.
    }
    setScheduledTaskEnabled(action.taskPath, enable);
    return true;
}

bool restorePowerSetting(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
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
    quint32 current = 0;
    if (api.readAcValueIndex(plan, subgroup, setting, &current) == 0 && current == value)
        return false;
    // The value goes back into the plan it was read from, whichever plan is active now.
    if (const quint32 error = api.writeAcValueIndex(plan, subgroup, setting, value); error != 0)
        throw QStringLiteral("Cannot restore the power setting %1 (error %2)").arg(action.powerSetting).arg(error);
    QUuid active;
    if (activePowerPlanGuid(&active) && active == plan)
        api.setActiveScheme(plan);
    return true;
}

} // namespace

void deleteRegistryKeyTree(const QString &path)
{
    QString subKey;
    const platform::RegHive hive = registryKeyPathOrThrow(path, &subKey);
    platform::registry().deleteTree(hive, subKey);
}

bool restoreActionFromSnapshot(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    switch (action.kind) {
    case PlaybookActionKind::RegistryValue:
        return restoreRegistryValue(action, snapshot);
    case PlaybookActionKind::RegistryKey:
        return restoreRegistryKey(action, snapshot);
    case PlaybookActionKind::Service:
        return restoreService(action, snapshot);
    case PlaybookActionKind::ScheduledTask:
        return restoreScheduledTask(action, snapshot);
    case PlaybookActionKind::Command:
        if (action.revertCommand.trimmed().isEmpty()) {
            throw PlaybookNoRollback{QStringLiteral("Command has no automatic rollback; use the Windows restore point made "
                                                    "before this change.")};
        }
        runPlaybookCommand(action.revertCommand, false, action.powerShell);
        return true;
    case PlaybookActionKind::PowerSetting:
        return restorePowerSetting(action, snapshot);
    default:
        return false;
    }
}
