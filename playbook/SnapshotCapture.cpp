#include "playbook/SnapshotCapture.h"

#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookRegistry.h"
#include "playbook/PowerSettings.h"
#include "playbook/ServicesAndTasks.h"
#include "playbook/SnapshotKeys.h"

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"

namespace win32 = platform::win32;

QString captureKindName(int actionKind)
{
    switch (actionKind) {
    case PlaybookActionKind::RegistryValue:
        return QStringLiteral("RegistryValueAction");
    case PlaybookActionKind::RegistryKey:
        return QStringLiteral("RegistryKeyAction");
    case PlaybookActionKind::Service:
        return QStringLiteral("ServiceAction");
    case PlaybookActionKind::ScheduledTask:
        return QStringLiteral("ScheduledTaskAction");
    case PlaybookActionKind::Command:
        return QStringLiteral("CommandAction");
    case PlaybookActionKind::PowerSetting:
        return QStringLiteral("PowerSettingAction");
    default:
        return {};
    }
}

namespace {

void setOriginal(PlaybookSnapshot &snapshot, const QString &value, const QString &kind = QString())
{
    snapshot.originalValue = value;
    snapshot.originalKind = kind;
    snapshot.hasOriginalValue = true;
}

void captureRegistryValue(const PlaybookAction &action, PlaybookSnapshot &snapshot)
{
    platform::RegHive hive = platform::RegHive::LocalMachine;
    QString subKey;
    if (!parseRegistryPath(action.path, &hive, &subKey, nullptr))
        return;
    platform::RegValue value;
    if (readRegistryValue(hive, subKey, action.valueName, &value) != win32::Success)
        return;
    // A value with no data is recorded as present and empty, so that a revert writes it back
    // instead of deleting it.
    const int kind = registryKindOfType(value.type);
    setOriginal(snapshot, registryValueText(value.data, kind), registryValueKindName(kind));
}

void capturePowerSetting(const PlaybookAction &action, PlaybookSnapshot &snapshot)
{
    QUuid scheme;
    QUuid subgroup;
    QUuid setting;
    if (!activePowerPlanGuid(&scheme) || !parsePowerGuid(action.powerSubgroup, &subgroup) || !parsePowerGuid(action.powerSetting, &setting))
        throw QStringLiteral("Cannot read the active power plan");
    quint32 value = 0;
    if (loadPowerApi().readAcValueIndex(scheme, subgroup, setting, &value) != 0)
        throw QStringLiteral("This power setting is not available on this PC: %1").arg(action.powerSetting);
    setOriginal(snapshot, powerPlanText(scheme) + QLatin1Char('|') + QString::number(value), QStringLiteral("PowerAC"));
}

} // namespace

PlaybookSnapshot captureActionSnapshot(const PlaybookAction &action)
{
    if (action.kind < PlaybookActionKind::RegistryValue || action.kind > PlaybookActionKind::PowerSetting)
        throw QStringLiteral("Unknown action kind");
    PlaybookSnapshot snapshot;
    snapshot.kind = captureKindName(action.kind);
    snapshot.target = actionTargetText(action);
    snapshot.capturedAt = platform::clock().currentDateTimeUtc();

    switch (action.kind) {
    case PlaybookActionKind::RegistryValue:
        captureRegistryValue(action, snapshot);
        break;
    case PlaybookActionKind::RegistryKey: {
        platform::RegHive hive = platform::RegHive::LocalMachine;
        QString subKey;
        const bool exists = parseRegistryPath(action.path, &hive, &subKey, nullptr)
            && platform::registry().openKey(hive, subKey, platform::RegAccess::Read) == win32::Success;
        setOriginal(snapshot, exists ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    }
    case PlaybookActionKind::Service: {
        bool ok = false;
        const int startType = queryServiceStartType(action.serviceName, &ok);
        if (ok)
            setOriginal(snapshot, QString::number(startType));
        break;
    }
    case PlaybookActionKind::ScheduledTask: {
        bool ok = false;
        const bool enabled = queryScheduledTaskEnabled(action.taskPath, &ok);
        if (ok)
            setOriginal(snapshot, enabled ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    }
    case PlaybookActionKind::PowerSetting:
        capturePowerSetting(action, snapshot);
        break;
    default: // a command has no state to read
        break;
    }
    return snapshot;
}
