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

namespace win32 = platform::win32;

namespace {

// The enabled state a task's snapshot records.
bool recordedTaskEnabled(const PlaybookSnapshot &snapshot)
{
    return snapshot.originalValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || snapshot.originalValue == QLatin1String("1");
}

// A power setting's snapshot read: the plan it was read in, the setting and the value then. False
// when the record or the action's GUIDs do not read.
struct RecordedPower
{
    QUuid plan;
    QUuid subgroup;
    QUuid setting;
    quint32 value = 0;
};

bool readRecordedPower(const PlaybookAction &action, const PlaybookSnapshot &snapshot, RecordedPower *power)
{
    const QStringList parts = snapshot.originalValue.split(QLatin1Char('|'));
    bool numberOk = false;
    power->value = parts.size() == 2 ? parts.at(1).toUInt(&numberOk, 10) : 0;
    return parts.size() == 2 && numberOk && parsePowerGuid(parts.at(0), &power->plan) && parsePowerGuid(action.powerSubgroup, &power->subgroup)
        && parsePowerGuid(action.powerSetting, &power->setting);
}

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

RestoreEffect restoreService(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    bool ok = false;
    const int startType = snapshot.originalValue.toInt(&ok, 10);
    if (!ok)
        return RestoreEffect::Unchanged;
    bool readable = false;
    long error = win32::Success;
    const int current = queryServiceStartType(action.serviceName, &readable, &error);
    if (readable && current == startType)
        return RestoreEffect::Unchanged;
    // A service uninstalled since the change took its start type with it; no retry can write it.
    if (!readable && error == win32::ServiceDoesNotExist)
        return RestoreEffect::TargetGone;
    setServiceStartType(action.serviceName, startType);
    return RestoreEffect::Changed;
}

RestoreEffect restoreScheduledTask(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    if (!snapshot.hasOriginalValue)
        return RestoreEffect::Unchanged;
    const bool enable = recordedTaskEnabled(snapshot);
    bool readable = false;
    try {
        QString failure;
        const bool enabled = queryScheduledTaskEnabled(action.taskPath, &readable, &failure);
        if (readable && enabled == enable)
            return RestoreEffect::Unchanged;
        // The query names no reason only when the task does not exist: a task deleted since the
        // change has no state left to put back.
        if (!readable && failure.isEmpty())
            return RestoreEffect::TargetGone;
    } catch (const QString &) {
        // A state that cannot be read is written all the same.
    }
    setScheduledTaskEnabled(action.taskPath, enable);
    return RestoreEffect::Changed;
}

RestoreEffect restorePowerSetting(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    RecordedPower power;
    if (!readRecordedPower(action, snapshot, &power))
        throw QStringLiteral("Invalid power setting snapshot");
    const auto &[plan, subgroup, setting, value] = power;
    const PowerApi api = loadPowerApi();
    if (!api.isComplete())
        throw QStringLiteral("Power management API unavailable");
    quint32 current = 0;
    if (api.readAcValueIndex(plan, subgroup, setting, &current) == 0 && current == value)
        return RestoreEffect::Unchanged;
    // The value goes back into the plan it was read from, whichever plan is active now.
    if (const quint32 error = api.writeAcValueIndex(plan, subgroup, setting, value); error != 0)
        throw QStringLiteral("Cannot restore the power setting %1 (error %2)").arg(action.powerSetting).arg(error);
    QUuid active;
    if (activePowerPlanGuid(&active) && active == plan)
        api.setActiveScheme(plan);
    return RestoreEffect::Changed;
}

} // namespace

// From the action's own key up to the outermost one the snapshot names: a key that holds a value
// or a subkey now (something else was written there since) stays, and so does every key above it.
bool removeCreatedKeys(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    if (snapshot.createdKey.isEmpty() || action.deleteValue)
        return false;
    platform::RegHive hive = platform::RegHive::LocalMachine;
    platform::RegHive createdHive = platform::RegHive::LocalMachine;
    QString subKey;
    QString createdSubKey;
    if (!parseRegistryPath(action.path, &hive, &subKey, nullptr)
        || !parseRegistryKeyPath(snapshot.createdKey, &createdHive, &createdSubKey, nullptr) || hive != createdHive) {
        return false;
    }
    QStringList parts = subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    const QStringList createdParts = createdSubKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // The created key must lie on the action's path: a record naming another one deletes nothing.
    if (createdParts.isEmpty() || parts.size() < createdParts.size()
        || parts.mid(0, createdParts.size()).join(QLatin1Char('\\')).compare(createdParts.join(QLatin1Char('\\')), Qt::CaseInsensitive) != 0) {
        return false;
    }
    platform::Registry &registry = platform::registry();
    bool deleted = false;
    for (; parts.size() >= createdParts.size(); parts.removeLast()) {
        const QString key = parts.join(QLatin1Char('\\'));
        if (registry.openKey(hive, key, platform::RegAccess::Read) == win32::FileNotFound)
            continue;
        QStringList subKeys;
        QList<platform::RegValueEntry> values;
        if (registry.enumSubKeys(hive, key, &subKeys) != win32::Success || registry.enumValues(hive, key, &values) != win32::Success
            || !subKeys.isEmpty() || !values.isEmpty()) {
            break;
        }
        if (registry.deleteKey(hive, key) != win32::Success)
            break;
        deleted = true;
    }
    return deleted;
}

bool targetHoldsSnapshot(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    try {
        switch (action.kind) {
        case PlaybookActionKind::RegistryValue: {
            platform::RegHive hive = platform::RegHive::LocalMachine;
            QString subKey;
            if (!parseRegistryPath(action.path, &hive, &subKey, nullptr))
                return false;
            platform::RegValue current;
            const long error = readRegistryValue(hive, subKey, action.valueName, &current);
            if (!snapshot.hasOriginalValue)
                return error == win32::FileNotFound;
            return error == win32::Success && current == recordedRegistryValue(action, snapshot);
        }
        case PlaybookActionKind::RegistryKey: {
            platform::RegHive hive = platform::RegHive::LocalMachine;
            QString subKey;
            if (!parseRegistryKeyPath(action.path, &hive, &subKey, nullptr))
                return false;
            const long error = platform::registry().openKey(hive, subKey, platform::RegAccess::Read);
            if (error != win32::Success && error != win32::FileNotFound)
                return false;
            return (error == win32::Success) == (snapshot.originalValue == QLatin1String("1"));
        }
        case PlaybookActionKind::Service: {
            bool ok = false;
            const int startType = snapshot.originalValue.toInt(&ok, 10);
            if (!ok)
                return true;
            bool readable = false;
            return queryServiceStartType(action.serviceName, &readable) == startType && readable;
        }
        case PlaybookActionKind::ScheduledTask: {
            if (!snapshot.hasOriginalValue)
                return true;
            bool readable = false;
            return queryScheduledTaskEnabled(action.taskPath, &readable) == recordedTaskEnabled(snapshot) && readable;
        }
        case PlaybookActionKind::PowerSetting: {
            RecordedPower power;
            if (!readRecordedPower(action, snapshot, &power))
                return false;
            const PowerApi api = loadPowerApi();
            quint32 current = 0;
            return api.readAcValueIndex && api.readAcValueIndex(power.plan, power.subgroup, power.setting, &current) == 0
                && current == power.value;
        }
        default:
            return false;
        }
    } catch (...) {
        // The process runner could not ask: not known to hold it.
        return false;
    }
}

void deleteRegistryKeyTree(const QString &path)
{
    QString subKey;
    const platform::RegHive hive = registryKeyPathOrThrow(path, &subKey);
    platform::registry().deleteTree(hive, subKey);
}

RestoreEffect restoreActionFromSnapshot(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    const auto effect = [](bool changed) { return changed ? RestoreEffect::Changed : RestoreEffect::Unchanged; };
    switch (action.kind) {
    case PlaybookActionKind::RegistryValue: {
        const bool changed = restoreRegistryValue(action, snapshot);
        return effect(removeCreatedKeys(action, snapshot) || changed);
    }
    case PlaybookActionKind::RegistryKey: {
        const bool changed = restoreRegistryKey(action, snapshot);
        return effect(removeCreatedKeys(action, snapshot) || changed);
    }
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
        return RestoreEffect::Changed;
    case PlaybookActionKind::PowerSetting:
        return restorePowerSetting(action, snapshot);
    default:
        return RestoreEffect::Unchanged;
    }
}
