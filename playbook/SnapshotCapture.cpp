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

// The outermost key on the path of a key that does not exist, which creating that key creates
// along with every key below it: the hive's name as the path writes it and the subkey. Empty when
// the key exists. A key that cannot be opened for another reason than its absence exists.
QString outermostMissingKey(const QString &path)
{
    platform::RegHive hive = platform::RegHive::LocalMachine;
    QString subKey;
    if (!parseRegistryPath(path, &hive, &subKey, nullptr))
        return {};
    const QString normalised = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString hiveText = normalised.left(normalised.indexOf(QLatin1Char('\\')));
    const QStringList parts = subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (qsizetype depth = 1; depth <= parts.size(); ++depth) {
        const QString prefix = parts.mid(0, depth).join(QLatin1Char('\\'));
        if (platform::registry().openKey(hive, prefix, platform::RegAccess::Read) == win32::FileNotFound)
            return hiveText + QLatin1Char('\\') + prefix;
    }
    return {};
}

// Only a target that is not there counts as having no previous state. Any other failure to read
// it fails the action before it changes anything: recording "absent" for a value that merely
// could not be read would make the undo delete it.
void captureRegistryValue(const PlaybookAction &action, PlaybookSnapshot &snapshot)
{
    platform::RegHive hive = platform::RegHive::LocalMachine;
    QString subKey;
    if (!parseRegistryPath(action.path, &hive, &subKey, nullptr))
        return;
    platform::RegValue value;
    const long error = readRegistryValue(hive, subKey, action.valueName, &value);
    if (error == win32::FileNotFound) {
        if (!action.deleteValue)
            snapshot.createdKey = outermostMissingKey(action.path);
        return;
    }
    if (error != win32::Success) {
        throw QStringLiteral("Cannot read the previous value of %1 (error %2); nothing was changed")
            .arg(actionTargetText(action), QString::number(error));
    }
    // A value with no data is recorded as present and empty, so that a revert writes it back
    // instead of deleting it.
    const int kind = registryKindOfType(value.type);
    setOriginal(snapshot, registryValueText(value.data, kind), registryValueKindName(kind));
    snapshot.hasOriginalData = true;
    snapshot.originalType = value.type;
    snapshot.originalData = value.data;
}

void captureRegistryKey(const PlaybookAction &action, PlaybookSnapshot &snapshot)
{
    platform::RegHive hive = platform::RegHive::LocalMachine;
    QString subKey;
    if (!parseRegistryPath(action.path, &hive, &subKey, nullptr)) {
        setOriginal(snapshot, QStringLiteral("0"));
        return;
    }
    const long error = platform::registry().openKey(hive, subKey, platform::RegAccess::Read);
    if (error != win32::Success && error != win32::FileNotFound) {
        // Recording "did not exist" would make the undo delete a key that was there.
        throw QStringLiteral("Cannot tell whether the registry key %1 exists (error %2); nothing was changed")
            .arg(action.path, QString::number(error));
    }
    setOriginal(snapshot, error == win32::Success ? QStringLiteral("1") : QStringLiteral("0"));
    if (error == win32::FileNotFound && !action.deleteValue)
        snapshot.createdKey = outermostMissingKey(action.path);
}

void captureService(const PlaybookAction &action, PlaybookSnapshot &snapshot)
{
    bool ok = false;
    long error = win32::Success;
    const int startType = queryServiceStartType(action.serviceName, &ok, &error);
    if (ok) {
        setOriginal(snapshot, QString::number(startType));
        return;
    }
    if (error != win32::ServiceDoesNotExist) {
        throw QStringLiteral("Cannot read the start type of service '%1' (error %2); nothing was changed")
            .arg(action.serviceName, QString::number(quint32(error)));
    }
}

void captureScheduledTask(const PlaybookAction &action, PlaybookSnapshot &snapshot)
{
    bool ok = false;
    QString failure;
    const bool enabled = queryScheduledTaskEnabled(action.taskPath, &ok, &failure);
    if (ok) {
        setOriginal(snapshot, enabled ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    if (!failure.isEmpty()) {
        throw QStringLiteral("Cannot read the state of the scheduled task '%1': %2; nothing was changed")
            .arg(action.taskPath, failure);
    }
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
    case PlaybookActionKind::RegistryKey:
        captureRegistryKey(action, snapshot);
        break;
    case PlaybookActionKind::Service:
        captureService(action, snapshot);
        break;
    case PlaybookActionKind::ScheduledTask:
        captureScheduledTask(action, snapshot);
        break;
    case PlaybookActionKind::PowerSetting:
        capturePowerSetting(action, snapshot);
        break;
    default: // a command has no state to read
        break;
    }
    return snapshot;
}
