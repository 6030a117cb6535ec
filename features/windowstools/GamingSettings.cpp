#include "features/windowstools/GamingSettings.h"

#include "features/windowstools/WindowsToolsFiles.h"
#include "platform/Machine.h"

namespace {

using platform::RegHive;

// A REG_DWORD as RegGetValueW with RRF_RT_REG_DWORD reads it: nothing unless the value is one.
bool readDword(RegHive hive, const QString &key, const QString &name, quint32 *value)
{
    platform::RegValue data;
    if (platform::registry().queryValue(hive, key, name, &data) != 0 || data.type != platform::RegType::Dword || data.data.size() != 4)
        return false;
    *value = data.toDword();
    return true;
}

QString switchWord(const QString &token)
{
    if (token == QLatin1String("1"))
        return QStringLiteral("on");
    if (token == QLatin1String("0"))
        return QStringLiteral("off");
    return QStringLiteral("default");
}

} // namespace

QVariantMap readGamingSettings()
{
    const QString gameBar = QStringLiteral("Software\\Microsoft\\GameBar");
    quint32 autoGameMode = 1;
    quint32 allowGameMode = 1;
    const bool autoRead = readDword(RegHive::CurrentUser, gameBar, QStringLiteral("AutoGameModeEnabled"), &autoGameMode);
    const bool allowRead = readDword(RegHive::CurrentUser, gameBar, QStringLiteral("AllowAutoGameMode"), &allowGameMode);
    const bool gameModeOff = (autoRead && autoGameMode == 0) || (allowRead && allowGameMode == 0);

    QString bgRecording;
    quint32 policy = 1;
    if (readDword(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR"), QStringLiteral("AllowGameDVR"), &policy)
        && policy == 0) {
        bgRecording = QStringLiteral("policyOff");
    } else {
        const QString gameDvr = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR");
        quint32 historical = 0;
        quint32 capture = 1;
        const bool historicalRead = readDword(RegHive::CurrentUser, gameDvr, QStringLiteral("HistoricalCaptureEnabled"), &historical);
        readDword(RegHive::CurrentUser, gameDvr, QStringLiteral("AppCaptureEnabled"), &capture);
        bgRecording = historicalRead && historical != 0 && capture != 0 ? QStringLiteral("on") : QStringLiteral("off");
    }

    bool numeric = false;
    int build = readRegistryString(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                                   QStringLiteral("CurrentBuildNumber"))
                    .toInt(&numeric, 10);
    if (!numeric)
        build = 0;

    QString windowed = QStringLiteral("unsupported");
    QString vrr = QStringLiteral("unsupported");
    if (build > 22620) {
        const QString tokens = readRegistryString(RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\DirectX\\UserGpuPreferences"),
                                                  QStringLiteral("DirectXUserGlobalSettings"));
        windowed = switchWord(tokenValue(tokens, QStringLiteral("SwapEffectUpgradeEnable")));
        vrr = switchWord(tokenValue(tokens, QStringLiteral("VRROptimizeEnable")));
    }

    QString hags = QStringLiteral("default");
    quint32 schedulerMode = 0;
    if (readDword(RegHive::LocalMachine, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers"), QStringLiteral("HwSchMode"),
                  &schedulerMode)) {
        hags = schedulerMode == 2 ? QStringLiteral("on") : QStringLiteral("off");
    }

    return {{QStringLiteral("gameMode"), gameModeOff ? QStringLiteral("off") : QStringLiteral("on")},
            {QStringLiteral("bgRecording"), bgRecording},
            {QStringLiteral("build"), build},
            {QStringLiteral("windowed"), windowed},
            {QStringLiteral("vrr"), vrr},
            {QStringLiteral("hags"), hags}};
}

QString powerModeText(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("batterySaver");
    case 1:
        return QStringLiteral("betterBattery");
    case 2:
        return QStringLiteral("balanced");
    case 3:
        return QStringLiteral("highPerformance");
    case 4:
        return QStringLiteral("maxPerformance");
    case 5:
        return QStringLiteral("gameMode");
    case 6:
        return QStringLiteral("mixedReality");
    default:
        return QStringLiteral("unknown");
    }
}
