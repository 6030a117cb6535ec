#include "features/systools/GameReadiness.h"

#include "features/booster/ProcessList.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Volumes.h"
#include "platform/Win32Error.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr qint64 kGiB = 1073741824LL;
constexpr qint64 kReadinessWaitMs = 50000;
// Windows' power-mode overlay "best power efficiency" and its "Power saver" plan.
const QString kEfficiencyOverlay = QStringLiteral("961cc777-2547-4f9d-8174-7d86181b8a7a");
const QUuid kPowerSaverScheme(QStringLiteral("{a1841308-3334-4df9-a47b-6c7e2f1fbbc4}"));
const QStringList kOverlayPrograms = {QStringLiteral("discord.exe"), QStringLiteral("gamebar.exe"),
                                      QStringLiteral("nvidia share.exe"), QStringLiteral("rtss.exe"),
                                      QStringLiteral("overwolf.exe"), QStringLiteral("steamwebhelper.exe")};
const QStringList kShaderCacheItems = {QStringLiteral("Shader Cache DirectX"), QStringLiteral("Shader Cache NVIDIA/AMD"),
                                       QStringLiteral("Pamięć podręczna sterowników")};

struct Rows
{
    QVariantList problems;
    QVariantList info;
    int ok = 0;
    int total = 0;

    void add(const QString &id, const QString &severity, const QString &icon, const QStringList &args, const QString &action)
    {
        const QVariantMap row{{QStringLiteral("id"), id},
                              {QStringLiteral("severity"), severity},
                              {QStringLiteral("icon"), icon},
                              {QStringLiteral("titleKey"), QStringLiteral("gh.") + id},
                              {QStringLiteral("detailKey"), QStringLiteral("gh.") + id + QLatin1Char('D')},
                              {QStringLiteral("args"), args},
                              {QStringLiteral("action"), action}};
        (severity == QLatin1String("info") ? info : problems).append(row);
    }
    void count(bool passed)
    {
        ++total;
        if (passed)
            ++ok;
    }
};

QString rounded(double value)
{
    return QString::number(qint64(value + 0.5));
}

void checkLoad(Rows &rows, bool measured, double load, const QString &id)
{
    if (!measured)
        return;
    rows.count(load < 0.85);
    if (load >= 0.85)
        rows.add(id, QStringLiteral("warning"), id, {rounded(load * 100.0)}, QString());
}

// Battery and power mode; true when the machine runs on its battery.
bool checkPower(Rows &rows, const ReadinessInputs &in)
{
    if (!in.powerStatus)
        return false;
    const platform::SystemPowerStatus &status = *in.powerStatus;
    const bool battery = status.batteryFlag != 128 && status.batteryFlag != 255;
    if (battery) {
        rows.count(status.acLineStatus != 0);
        if (status.acLineStatus == 0) {
            rows.add(QStringLiteral("battery"), QStringLiteral("warning"), QStringLiteral("bolt"), {}, QString());
            return true;
        }
    }
    QString overlay = in.acPowerOverlay.trimmed().toLower();
    overlay.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    if (status.systemStatusFlag == 1) {
        rows.count(false);
        rows.add(QStringLiteral("energySaver"), QStringLiteral("warning"), QStringLiteral("bolt"), {}, QStringLiteral("windowsGaming"));
    } else if (overlay == kEfficiencyOverlay) {
        rows.count(false);
        rows.add(QStringLiteral("efficiency"), QStringLiteral("warning"), QStringLiteral("bolt"), {}, QStringLiteral("windowsGaming"));
    } else {
        rows.count(true);
    }
    return false;
}

void checkDisplays(Rows &rows, const QList<DisplayInfo> &displays, bool onBattery)
{
    if (displays.isEmpty())
        return;
    bool fine = true;
    for (const DisplayInfo &d : displays) {
        if (!displayImprovable(d))
            continue;
        const QStringList args{d.name.isEmpty() ? d.device : d.name, QString::number(d.current.hz), QString::number(d.best.hz)};
        if (onBattery && d.internalPanel) {
            rows.add(QStringLiteral("refreshBattery"), QStringLiteral("info"), QStringLiteral("display"), args, QString());
        } else {
            rows.add(QStringLiteral("refresh"), QStringLiteral("warning"), QStringLiteral("display"), args, QStringLiteral("windowsGaming"));
            fine = false;
        }
    }
    rows.count(fine);
}

void checkVolumes(Rows &rows, const QList<ReadinessVolume> &volumes)
{
    bool fine = true;
    int measured = 0;
    for (const ReadinessVolume &v : volumes) {
        if (v.totalBytes <= 0 || v.totalBytes < v.freeBytes || v.freeBytes < 0)
            continue;
        ++measured;
        const double usedFraction = 1.0 - double(v.freeBytes) / double(v.totalBytes);
        if (usedFraction >= 0.9 && v.freeBytes < 50 * kGiB) {
            rows.add(QStringLiteral("disk"), QStringLiteral("warning"), QStringLiteral("storage"),
                     {v.root, QString::number(double(v.freeBytes) / double(kGiB), 'f', 1)}, QStringLiteral("cleaning"));
            fine = false;
        }
    }
    if (measured > 0)
        rows.count(fine);
}

void checkDiskHealth(Rows &rows, const QVariantList &disks)
{
    bool measured = false;
    bool fine = true;
    for (const QVariant &value : disks) {
        const QVariantMap disk = value.toMap();
        const QString smart = disk.value(QStringLiteral("smart")).toString();
        if (smart == QLatin1String("Good")) {
            measured = true;
        } else if (smart == QLatin1String("Warning") || smart == QLatin1String("Bad")) {
            measured = true;
            fine = false;
            rows.add(QStringLiteral("diskHealth"), smart == QLatin1String("Bad") ? QStringLiteral("danger") : QStringLiteral("warning"),
                     QStringLiteral("storage"), {disk.value(QStringLiteral("name")).toString()}, QString());
        }
    }
    if (measured)
        rows.count(fine);
}

void checkInformation(Rows &rows, const ReadinessInputs &in)
{
    if (in.gameModeOff)
        rows.add(QStringLiteral("gameMode"), QStringLiteral("info"), QStringLiteral("gamepad"), {}, QStringLiteral("windowsGaming"));
    QStringList overlays;
    for (const QString &process : in.processNames) {
        const QString name = process + QStringLiteral(".exe");
        if (kOverlayPrograms.contains(name) && !overlays.contains(name))
            overlays.append(name);
    }
    if (!overlays.isEmpty())
        rows.add(QStringLiteral("overlays"), QStringLiteral("info"), QStringLiteral("gamepad"), {overlays.join(QStringLiteral(", "))}, QString());
    if (in.shaderCacheMb > 1024.0) {
        rows.add(QStringLiteral("shader"), QStringLiteral("info"), QStringLiteral("storage"),
                 {QString::number(in.shaderCacheMb / 1024.0, 'f', 1)}, QStringLiteral("cleaning"));
    }
    int enabled = 0;
    for (const QVariant &item : in.startupItems) {
        if (item.toMap().value(QStringLiteral("enabled")).toBool())
            ++enabled;
    }
    if (enabled > 11)
        rows.add(QStringLiteral("startup"), QStringLiteral("info"), QStringLiteral("list"), {QString::number(enabled)}, QString());
}

std::optional<quint32> gameBarDword(const QString &name)
{
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\GameBar"), name, &value)
            != platform::win32::Success
        || value.type != platform::RegType::Dword || value.data.size() < 4)
        return std::nullopt;
    return value.toDword();
}

} // namespace

ReadinessResult evaluateGameReadiness(const ReadinessInputs &in)
{
    Rows rows;
    checkLoad(rows, in.cpuSampleValid, in.cpuUsage, QStringLiteral("cpu"));
    checkLoad(rows, in.ramTotalGb > 0, in.ramUsage, QStringLiteral("ram"));
    if (in.gpuTempFresh) {
        rows.count(in.gpuTemp < 80);
        if (in.gpuTemp >= 80) {
            rows.add(QStringLiteral("gpu"), in.gpuTemp >= 88 ? QStringLiteral("danger") : QStringLiteral("warning"), QStringLiteral("thermo"),
                     {rounded(in.gpuTemp)}, QString());
        }
    }
    if (in.latencyFresh) {
        rows.count(in.networkLatency <= 70);
        if (in.networkLatency > 70)
            rows.add(QStringLiteral("net"), QStringLiteral("warning"), QStringLiteral("wifi"), {rounded(in.networkLatency)}, QString());
    }
    const bool onBattery = checkPower(rows, in);
    if (in.activePowerScheme) {
        const bool saver = *in.activePowerScheme == kPowerSaverScheme;
        rows.count(!saver);
        if (saver)
            rows.add(QStringLiteral("powerSaver"), QStringLiteral("warning"), QStringLiteral("bolt"), {}, QStringLiteral("power"));
    }
    checkDisplays(rows, in.displays, onBattery);
    checkVolumes(rows, in.volumes);
    checkDiskHealth(rows, in.diskHealth);
    checkInformation(rows, in);

    std::stable_sort(rows.problems.begin(), rows.problems.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("severity")).toString() == QLatin1String("danger")
            && b.toMap().value(QStringLiteral("severity")).toString() != QLatin1String("danger");
    });
    if (rows.problems.isEmpty())
        rows.add(QStringLiteral("ok"), QStringLiteral("success"), QStringLiteral("check"), {}, QString());
    return {rows.problems + rows.info, rows.ok, rows.total};
}

void readReadinessMachineState(const QStringList &diskCandidates, ReadinessInputs *in)
{
    platform::SystemPowerStatus status;
    if (platform::power().getSystemPowerStatus(&status))
        in->powerStatus = status;
    platform::RegValue overlay;
    // The value is read into 128 bytes: anything longer is no overlay this check knows.
    if (platform::registry().queryValue(platform::RegHive::LocalMachine, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes"),
                                        QStringLiteral("ActiveOverlayAcPowerScheme"), &overlay) == platform::win32::Success
        && overlay.type == platform::RegType::Sz && overlay.data.size() <= 128)
        in->acPowerOverlay = overlay.toString();
    QUuid scheme;
    if (platform::power().hasFunction(platform::PowerFunction::GetActiveScheme) && platform::power().getActiveScheme(&scheme) == 0)
        in->activePowerScheme = scheme;
    in->displays = enumerateDisplays();
    const std::optional<quint32> autoGameMode = gameBarDword(QStringLiteral("AutoGameModeEnabled"));
    const std::optional<quint32> allowGameMode = gameBarDword(QStringLiteral("AllowAutoGameMode"));
    in->gameModeOff = (autoGameMode && *autoGameMode == 0) || (allowGameMode && *allowGameMode == 0);
    for (const ProcessEntry &process : listProcesses())
        in->processNames.append(process.name);
    QSet<QString> seen;
    for (const QString &path : diskCandidates) {
        if (path.isEmpty())
            continue;
        QString root;
        if (platform::volumes().volumePathName(path, &root) != platform::win32::Success || root.isEmpty() || seen.contains(root))
            continue;
        seen.insert(root);
        ReadinessVolume volume{root, 0, 0};
        if (platform::volumes().diskSpace(root, &volume.totalBytes, &volume.freeBytes) == platform::win32::Success)
            in->volumes.append(volume);
    }
}

bool readinessStillWaiting(bool probeRunning, bool diskScanRunning, bool startupScanRunning, qint64 elapsedMs)
{
    return (probeRunning || diskScanRunning || startupScanRunning) && elapsedMs < kReadinessWaitMs;
}

QStringList readinessShaderCacheItems()
{
    return kShaderCacheItems;
}
