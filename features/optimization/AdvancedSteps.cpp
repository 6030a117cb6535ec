#include "features/optimization/AdvancedSteps.h"

#include "features/booster/PowerQueries.h"
#include "platform/Machine.h"
#include "platform/Registry.h"

#include <QtEndian>

namespace {

const QString kGamesTask = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games");
const QString kSystemProfile = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile");
const QString kGameConfigStore = QStringLiteral("HKCU\\System\\GameConfigStore");
const QString kGraphicsDrivers = QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers");

constexpr char kProcessorSubgroup[] = "54533251-82be-4824-96c1-47b60b740d00";
constexpr char kPciExpressSubgroup[] = "501a4d13-42af-4429-9fd1-a8218c268e20";
constexpr char kUsbSubgroup[] = "2a737441-1930-4402-8d77-b2bebba308a3";
constexpr char kDiskSubgroup[] = "0012ee47-9041-4b5d-9b77-535fba8b1442";
constexpr char kNvmeLatencyPrimary[] = "fc95af4d-40e7-4b6d-835a-56d131dbc80e";
constexpr char kNvmeLatencySecondary[] = "dbc9e238-6de9-49e3-92cd-8c2b4946b472";

QList<PlaybookAction> stepActions(int index, bool efficiencyClasses)
{
    switch (index) {
    case 0: // mmcss
        return {registryDwordAction(kGamesTask, QStringLiteral("GPU Priority"), 8),
                registryDwordAction(kGamesTask, QStringLiteral("Priority"), 6),
                registryStringAction(kGamesTask, QStringLiteral("Scheduling Category"), QStringLiteral("High")),
                registryStringAction(kGamesTask, QStringLiteral("SFIO Priority"), QStringLiteral("High"))};
    case 1: // netthrottle
        return {registryDwordAction(kSystemProfile, QStringLiteral("NetworkThrottlingIndex"), 0xFFFFFFFFu)};
    case 2: // fso
        return {registryDwordAction(kGameConfigStore, QStringLiteral("GameDVR_FSEBehaviorMode"), 2),
                registryDwordAction(kGameConfigStore, QStringLiteral("GameDVR_HonorUserFSEBehaviorMode"), 1),
                registryDwordAction(kGameConfigStore, QStringLiteral("GameDVR_DXGIHonorFSEWindowsCompatible"), 1)};
    case 3: // hags
        return {registryDwordAction(kGraphicsDrivers, QStringLiteral("HwSchMode"), 2)};
    case 4: // aspm
        return {powerSettingAction(kPciExpressSubgroup, "ee12f906-d277-404b-b6da-e5fa1a576df5", 0)};
    case 5: // cpumin
        return processorPowerActions("893dee8e-2bef-41e0-89c6-b55d0929964c", "893dee8e-2bef-41e0-89c6-b55d0929964d", 100,
                                     efficiencyClasses);
    case 6: // usb
        return {powerSettingAction(kUsbSubgroup, "48e6b7a6-50f5-4782-a5d4-53bb8f07e226", 0)};
    case 7: // usb3lpm
        return {powerSettingAction(kUsbSubgroup, "d4e98f31-5ffe-4ce1-be31-1b38b384c009", 0)};
    case 8: // disksleep
        return {powerSettingAction(kDiskSubgroup, "6738e2c4-e8a5-4a42-b16a-e040e769756e", 0)};
    case 9: // epp
        return processorPowerActions("36687f9e-e3a5-4dbf-b1dc-15eb381c6863", "36687f9e-e3a5-4dbf-b1dc-15eb381c6864", 0,
                                     efficiencyClasses);
    case 10: // nvme
        return {powerSettingAction(kDiskSubgroup, kNvmeLatencyPrimary, 0), powerSettingAction(kDiskSubgroup, kNvmeLatencySecondary, 0)};
    default:
        return {};
    }
}

// At least one drive runs on the Windows NVMe driver.
bool nvmeDriverHasDevices()
{
    platform::RegValue count;
    return platform::registry().queryValue(platform::RegHive::LocalMachine,
                                           QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\stornvme\\Enum"),
                                           QStringLiteral("Count"), &count)
        == 0
        && count.type == platform::RegType::Dword && count.toDword() != 0;
}

} // namespace

const AdvancedStepDef advancedStepTable[kAdvancedStepCount] = {
    {"mmcss", "gamepad", "low"},   {"netthrottle", "wifi", "low"}, {"fso", "monitor", "medium"}, {"hags", "chip", "medium"},
    {"aspm", "bolt", "low"},       {"cpumin", "cpu", "medium"},    {"usb", "speed", "low"},      {"usb3lpm", "tune", "low"},
    {"disksleep", "disk", "low"}, {"epp", "thermo", "medium"},    {"nvme", "storage", "low"},
};

QString advancedStepId(int index)
{
    return QStringLiteral("advanced.%1").arg(QLatin1String(advancedStepTable[index].id));
}

PlaybookAction registryDwordAction(const QString &path, const QString &valueName, quint32 value)
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::RegistryValue;
    action.path = path;
    action.valueName = valueName;
    action.valueType = RegistryValueKind::DWord;
    action.data.resize(4);
    qToLittleEndian(value, action.data.data());
    return action;
}

PlaybookAction registryStringAction(const QString &path, const QString &valueName, const QString &text)
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::RegistryValue;
    action.path = path;
    action.valueName = valueName;
    action.valueType = RegistryValueKind::String;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        action.data.append(char(unit & 0xff));
        action.data.append(char(unit >> 8));
    }
    action.data.append(2, '\0');
    return action;
}

PlaybookAction powerSettingAction(const QByteArray &subgroup, const QByteArray &setting, int acValue)
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::PowerSetting;
    action.powerSubgroup = QString::fromLatin1(subgroup);
    action.powerSetting = QString::fromLatin1(setting);
    action.powerAcValue = acValue;
    return action;
}

QList<PlaybookAction> processorPowerActions(const QByteArray &setting, const QByteArray &settingClass1, int acValue,
                                            bool efficiencyClasses)
{
    QList<PlaybookAction> actions{powerSettingAction(kProcessorSubgroup, setting, acValue)};
    if (efficiencyClasses && readAcPowerValue(kProcessorSubgroup, settingClass1))
        actions.append(powerSettingAction(kProcessorSubgroup, settingClass1, acValue));
    return actions;
}

QList<PlaybookTweak> buildAdvancedStepTweaks(bool efficiencyClasses)
{
    QList<PlaybookTweak> steps;
    for (int index = 0; index < kAdvancedStepCount; ++index) {
        PlaybookTweak step;
        step.id = advancedStepId(index);
        step.title = step.id;
        step.category = PlaybookCategory::Performance;
        step.risk = qstrcmp(advancedStepTable[index].risk, "low") == 0 ? PlaybookRisk::Safe : PlaybookRisk::Moderate;
        step.actions = stepActions(index, efficiencyClasses);
        step.unsupportedCount = 0;
        steps.append(step);
    }
    return steps;
}

const QList<PlaybookTweak> &advancedStepTweaks()
{
    static const QList<PlaybookTweak> steps = buildAdvancedStepTweaks(cpuHasEfficiencyClasses());
    return steps;
}

QList<bool> queryAdvancedStepApplicability()
{
    QList<bool> flags(kAdvancedStepCount, true);
    for (int index = 0; index < kAdvancedStepCount; ++index) {
        if (qstrcmp(advancedStepTable[index].id, "nvme") != 0)
            continue;
        flags[index] = readAcPowerValue(kDiskSubgroup, kNvmeLatencyPrimary) && readAcPowerValue(kDiskSubgroup, kNvmeLatencySecondary)
            && nvmeDriverHasDevices();
        break;
    }
    return flags;
}

bool advancedStepApplicable(int index)
{
    static const QList<bool> flags = queryAdvancedStepApplicability();
    return index >= 0 && index < kAdvancedStepCount && flags.at(index);
}

QList<int> advancedStepQueue(const QList<int> &steps, bool (*applicable)(int))
{
    QList<int> queue;
    for (const int index : steps) {
        if (index >= 0 && index < kAdvancedStepCount && applicable(index) && !queue.contains(index))
            queue.append(index);
    }
    return queue;
}
