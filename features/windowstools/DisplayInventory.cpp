#include "features/windowstools/DisplayInventory.h"

#include "platform/Graphics.h"
#include "platform/Machine.h"
#include "platform/PowerManagement.h"

#include <QHash>

namespace {

struct TargetEntry
{
    QString friendlyName;
    bool internal = false;
};

bool isInternalTechnology(quint32 technology)
{
    return technology == platform::OutputTechnology::Internal || technology == platform::OutputTechnology::DisplayPortEmbedded
        || technology == platform::OutputTechnology::UdiEmbedded;
}

// The monitors' friendly names by source: a later path of the same source (a clone) wins.
QHash<QString, TargetEntry> friendlyNames(platform::Graphics &graphics)
{
    QHash<QString, TargetEntry> names;
    QList<platform::DisplayConfigPath> paths;
    if (graphics.queryActivePaths(&paths) != 0)
        return names;
    for (const platform::DisplayConfigPath &path : std::as_const(paths)) {
        QString source;
        platform::DisplayTargetName target;
        if (graphics.sourceName(path, &source) != 0 || graphics.targetName(path, &target) != 0)
            continue;
        names.insert(source, {target.monitorFriendlyName, isInternalTechnology(target.outputTechnology)});
    }
    return names;
}

DisplayMode modeOf(const platform::DisplayDeviceMode &m)
{
    return {qint32(m.width), qint32(m.height), qint32(m.bitsPerPixel), qint32(m.frequency),
            (m.displayFlags & platform::DisplayFlagInterlaced) != 0};
}

} // namespace

QList<DisplayInfo> enumerateDisplays()
{
    platform::Graphics &graphics = platform::graphics();
    const QHash<QString, TargetEntry> names = friendlyNames(graphics);
    QList<DisplayInfo> displays;
    platform::DisplayDevice source;
    for (quint32 index = 0; graphics.displayDevice(QString(), index, &source); ++index) {
        if (!(source.stateFlags & platform::DisplayDeviceFlag::AttachedToDesktop))
            continue;
        platform::DisplayDeviceMode current;
        if (!graphics.displaySettings(source.deviceName, platform::CurrentSettings, &current))
            continue;
        DisplayInfo info;
        info.device = source.deviceName;
        info.adapter = source.deviceString;
        info.primary = source.stateFlags & platform::DisplayDeviceFlag::PrimaryDevice;
        if (const auto entry = names.constFind(info.device); entry != names.cend()) {
            info.internalPanel = entry->internal;
            info.name = entry->friendlyName;
        }
        if (info.name.isEmpty()) {
            platform::DisplayDevice monitor;
            info.name = graphics.displayDevice(info.device, 0, &monitor) ? monitor.deviceString : info.adapter;
        }
        info.current = modeOf(current);
        platform::DisplayDeviceMode saved;
        if (graphics.displaySettings(info.device, platform::RegistrySettings, &saved))
            info.saved = modeOf(saved);
        info.best = info.current;
        platform::DisplayDeviceMode offered;
        for (int modeIndex = 0; graphics.displaySettings(info.device, modeIndex, &offered); ++modeIndex) {
            const DisplayMode m = modeOf(offered);
            if (!m.interlaced && m.width == info.current.width && m.height == info.current.height
                && m.bitsPerPixel == info.current.bitsPerPixel && m.hz > info.best.hz) {
                info.best = m;
            }
        }
        displays.append(info);
    }
    return displays;
}

int setDisplayMode(const QString &device, qint32 width, qint32 height, qint32 bitsPerPixel, qint32 hz,
                   platform::DisplayModeChange change)
{
    platform::Graphics &graphics = platform::graphics();
    platform::DisplayDeviceMode offered;
    for (int modeIndex = 0; graphics.displaySettings(device, modeIndex, &offered); ++modeIndex) {
        const DisplayMode m = modeOf(offered);
        if (m.interlaced || m.width != width || m.height != height || m.bitsPerPixel != bitsPerPixel || m.hz != hz)
            continue;
        offered.displayFlags = 0;
        return graphics.changeDisplaySettings(device, offered, change) == platform::DisplayChange::Successful ? 0 : 2;
    }
    return 1;
}

bool displayImprovable(const DisplayInfo &display)
{
    return display.current.hz > 1 && display.best.width == display.current.width && display.best.height == display.current.height
        && display.best.hz >= display.current.hz + 10;
}

bool onBatteryPower()
{
    platform::SystemPowerStatus status;
    return platform::power().getSystemPowerStatus(&status) && status.acLineStatus == 0;
}

QVariantMap displayRow(const DisplayInfo &display, bool onBattery, int restoreHz)
{
    const bool improvable = displayImprovable(display);
    const bool batteryInfo = improvable && display.internalPanel && onBattery;
    return {{QStringLiteral("device"), display.device},
            {QStringLiteral("name"), display.name},
            {QStringLiteral("adapter"), display.adapter},
            {QStringLiteral("primary"), display.primary},
            {QStringLiteral("width"), display.current.width},
            {QStringLiteral("height"), display.current.height},
            {QStringLiteral("hz"), display.current.hz},
            {QStringLiteral("maxHz"), display.best.hz},
            {QStringLiteral("canImprove"), improvable && !batteryInfo},
            {QStringLiteral("batteryInfo"), batteryInfo},
            {QStringLiteral("restoreHz"), restoreHz}};
}
