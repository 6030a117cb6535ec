// The status probe: reads the live system and compares it with what an action wants and with the
// state recorded before the engine first changed it.

#include "playbook/PlaybookEngine.h"

#include "playbook/EngineProcess.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PowerSettings.h"
#include "playbook/ServicesAndTasks.h"
#include "playbook/SnapshotKeys.h"

#include "platform/Machine.h"
#include "platform/Win32Error.h"

namespace win32 = platform::win32;

int PlaybookEngine::probeAction(const PlaybookAction &action) const
{
    switch (action.kind) {
    case PlaybookActionKind::RegistryValue:
        return probeRegistryValue(action);
    case PlaybookActionKind::RegistryKey: {
        platform::RegHive hive = platform::RegHive::LocalMachine;
        QString subKey;
        if (!parseRegistryPath(action.path, &hive, &subKey, nullptr))
            return TweakStatus::Unknown;
        // A key that cannot be opened for reading counts as absent.
        const bool present = platform::registry().openKey(hive, subKey, platform::RegAccess::Read) == win32::Success;
        return present != action.deleteValue ? TweakStatus::Applied : TweakStatus::Default;
    }
    case PlaybookActionKind::Service: {
        bool ok = false;
        const int startType = queryServiceStartType(action.serviceName, &ok);
        if (!ok)
            return TweakStatus::Unknown;
        return startType == action.serviceStartType ? TweakStatus::Applied : TweakStatus::Default;
    }
    case PlaybookActionKind::ScheduledTask: {
        bool ok = false;
        const bool enabled = queryScheduledTaskEnabled(action.taskPath, &ok);
        if (!ok)
            return TweakStatus::Unknown;
        return enabled == action.taskEnable ? TweakStatus::Applied : TweakStatus::Default;
    }
    case PlaybookActionKind::Command:
        if (action.statusCommand.trimmed().isEmpty())
            return TweakStatus::Unknown;
        // A command the engine ran stays applied: there is nothing else to compare it with.
        if (hasSnapshot(actionSnapshotKey(action)))
            return TweakStatus::Applied;
        return runEngineProcess(QStringLiteral("cmd.exe"), {}, nullptr, nullptr, cmdArgumentsFor(action.statusCommand)) == 0
            ? TweakStatus::Applied
            : TweakStatus::Default;
    case PlaybookActionKind::PowerSetting:
        return probePowerSetting(action);
    default:
        return TweakStatus::Unknown;
    }
}

int PlaybookEngine::probeRegistryValue(const PlaybookAction &action) const
{
    bool recorded = false;
    const PlaybookSnapshot snapshot = snapshotFor(actionSnapshotKey(action), &recorded);
    platform::RegHive hive = platform::RegHive::LocalMachine;
    QString subKey;
    if (!parseRegistryPath(action.path, &hive, &subKey, nullptr))
        return TweakStatus::Unknown;
    platform::RegValue current;
    // A key or value that cannot be read counts as absent.
    const bool present = readRegistryValue(hive, subKey, action.valueName, &current) == win32::Success;
    const int currentKind = registryKindOfType(current.type);
    if (!action.deleteValue) {
        if (!present)
            return action.data.isEmpty() ? TweakStatus::Applied : TweakStatus::Default;
        if (registryValuesEqual(current.data, currentKind, action.data, action.valueType))
            return TweakStatus::Applied;
    } else if (!present) {
        return TweakStatus::Applied;
    }
    // The value is there and is not what the action wants: the recorded previous value decides.
    if (!recorded)
        return TweakStatus::Default;
    if (!snapshot.hasOriginalValue)
        return TweakStatus::Modified;
    const int recordedKind = snapshot.originalKind.isEmpty() ? action.valueType : registryValueKindFromName(snapshot.originalKind);
    return registryValuesEqual(current.data, currentKind, storedValueBytes(snapshot.originalValue, recordedKind), recordedKind)
        ? TweakStatus::Default
        : TweakStatus::Modified;
}

int PlaybookEngine::probePowerSetting(const PlaybookAction &action) const
{
    QString key;
    try {
        key = activePlanSnapshotKey(action);
    } catch (const QString &) {
        return TweakStatus::Unknown;
    }
    bool recorded = false;
    const PlaybookSnapshot snapshot = snapshotFor(key, &recorded);
    QUuid scheme;
    QUuid subgroup;
    QUuid setting;
    if (!activePowerPlanGuid(&scheme) || !parsePowerGuid(action.powerSubgroup, &subgroup) || !parsePowerGuid(action.powerSetting, &setting))
        return TweakStatus::Unknown;
    const PowerApi api = loadPowerApi();
    quint32 current = 0;
    if (!api.readAcValueIndex || api.readAcValueIndex(scheme, subgroup, setting, &current) != 0)
        return TweakStatus::Unknown;
    if (current == quint32(action.powerAcValue))
        return TweakStatus::Applied;
    if (!recorded)
        return TweakStatus::Default;
    // The recorded state is "<plan>|<value>".
    bool readable = false;
    uint previous = snapshot.originalValue.section(QLatin1Char('|'), 1).toUInt(&readable, 10);
    if (!readable)
        previous = 0;
    return current == previous ? TweakStatus::Default : TweakStatus::Modified;
}
