#include "features/systools/GpuInventory.h"

#include "features/systools/SystemInfoRows.h"
#include "platform/Graphics.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"

namespace {

// The display adapter device class: its subkeys are the installed display driver instances.
const QString kAdapterClassKey = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}");
constexpr int kMaxDriverInstances = 64;
constexpr quint64 kGiB = 1ULL << 30;
constexpr quint64 kMiB = 1ULL << 20;

QString driverVersionText(quint64 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 48)
        .arg((version >> 32) & 0xffff)
        .arg((version >> 16) & 0xffff)
        .arg(version & 0xffff);
}

struct DriverRegistryFacts
{
    quint64 memoryBytes = 0;
    QString driverVersion;
};

// The first driver instance installed for the adapter's hardware identifier.
DriverRegistryFacts driverRegistryFacts(const GpuAdapterInfo &adapter)
{
    using namespace platform;
    DriverRegistryFacts facts;
    const QString hardwareKey = QStringLiteral("ven_%1&dev_%2")
                                    .arg(adapter.vendorId, 4, 16, QLatin1Char('0'))
                                    .arg(adapter.deviceId, 4, 16, QLatin1Char('0'))
                                    .toLower();
    QStringList instances;
    if (registry().enumSubKeys(RegHive::LocalMachine, kAdapterClassKey, &instances) != win32::Success)
        return facts;
    for (const QString &instance : instances.mid(0, kMaxDriverInstances)) {
        const QString key = kAdapterClassKey + QLatin1Char('\\') + instance;
        RegValue matching;
        if (registry().queryValue(RegHive::LocalMachine, key, QStringLiteral("MatchingDeviceId"), &matching) != win32::Success
            || (matching.type != RegType::Sz && matching.type != RegType::ExpandSz))
            continue;
        if (!matching.toString().toLower().contains(hardwareKey))
            continue;
        RegValue size;
        if (registry().queryValue(RegHive::LocalMachine, key, QStringLiteral("HardwareInformation.qwMemorySize"), &size) == win32::Success
            && (size.type == RegType::Qword || size.type == RegType::Binary) && size.data.size() == 8)
            facts.memoryBytes = size.toQword();
        RegValue version;
        if (registry().queryValue(RegHive::LocalMachine, key, QStringLiteral("DriverVersion"), &version) == win32::Success
            && (version.type == RegType::Sz || version.type == RegType::ExpandSz))
            facts.driverVersion = version.toString().trimmed();
        break;
    }
    return facts;
}

} // namespace

QList<GpuAdapterInfo> enumerateGpuAdapters(QStringList *driverVersions)
{
    QList<platform::GpuAdapterDesc> descs;
    if (!platform::graphics().enumerateAdapters(&descs))
        return {};
    QList<GpuAdapterInfo> adapters;
    for (const platform::GpuAdapterDesc &desc : std::as_const(descs)) {
        adapters.append({desc.description.simplified(), desc.vendorId, desc.deviceId, desc.dedicatedVideoMemory,
                         desc.sharedSystemMemory, desc.software});
        if (driverVersions)
            driverVersions->append(desc.driverVersion != 0 ? driverVersionText(desc.driverVersion) : QString());
    }
    return adapters;
}

int mainGpuAdapterIndex(const QList<GpuAdapterInfo> &adapters)
{
    int best = -1;
    for (int i = 0; i < adapters.size(); ++i) {
        const GpuAdapterInfo &a = adapters[i];
        if (a.isSoftware)
            continue;
        if (best < 0 || a.dedicatedVideoMemory > adapters[best].dedicatedVideoMemory
            || (a.dedicatedVideoMemory == adapters[best].dedicatedVideoMemory
                && a.sharedSystemMemory > adapters[best].sharedSystemMemory))
            best = i;
    }
    return best;
}

QString videoMemoryText(quint64 bytes)
{
    if (bytes < kGiB)
        return QStringLiteral("%1 MB").arg((bytes + kMiB / 2) / kMiB);
    // Tenths of a GiB, rounded half up, in integers so that 8 GiB stays exactly 80.
    const quint64 tenths = (bytes * 10 + kGiB / 2) / kGiB;
    if (tenths % 10 == 0)
        return QStringLiteral("%1 GB").arg(tenths / 10);
    return QStringLiteral("%1.%2 GB").arg(tenths / 10).arg(tenths % 10);
}

QVariantMap gpuRowOf(const GpuAdapterInfo &adapter, quint64 memoryBytes, const QString &driver)
{
    QStringList pl;
    QStringList en;
    if (memoryBytes == 0) {
        pl << QStringLiteral("pamięć współdzielona");
        en << QStringLiteral("shared memory");
    } else {
        pl << QStringLiteral("VRAM ") + videoMemoryText(memoryBytes);
        en << pl.last();
    }
    if (!driver.isEmpty()) {
        pl << QStringLiteral("sterownik ") + driver;
        en << QStringLiteral("driver ") + driver;
    }
    return makeSystemInfoRow(QStringLiteral("GPU"), adapter.name, joinDetailParts(pl), joinDetailParts(en));
}

QVariantMap displayRowOf(const QList<DisplayInfo> &displays)
{
    if (displays.isEmpty())
        return makeSystemInfoRow(QStringLiteral("DISPLAY"), QStringLiteral("N/A"), QString(), QString());
    const auto primary = std::find_if(displays.cbegin(), displays.cend(), [](const DisplayInfo &d) { return d.primary; });
    const DisplayInfo &main = primary != displays.cend() ? *primary : displays.first();
    QString value = QStringLiteral("%1x%2").arg(main.current.width).arg(main.current.height);
    QStringList pl;
    QStringList en;
    if (!main.name.isEmpty()) {
        pl << main.name;
        en << main.name;
    }
    if (main.current.hz > 1) {
        value += QStringLiteral(" @ %1 Hz").arg(main.current.hz);
        if (displayImprovable(main)) {
            pl << QStringLiteral("obsługuje do %1 Hz").arg(main.best.hz);
            en << QStringLiteral("supports up to %1 Hz").arg(main.best.hz);
        } else {
            pl << QStringLiteral("maksymalne odświeżanie");
            en << QStringLiteral("maximum refresh rate");
        }
    }
    if (displays.size() > 1) {
        pl << QStringLiteral("monitory: %1").arg(displays.size());
        en << QStringLiteral("%1 displays").arg(displays.size());
    }
    return makeSystemInfoRow(QStringLiteral("DISPLAY"), value, joinDetailParts(pl), joinDetailParts(en));
}

QVariantMap buildGpuRow()
{
    QStringList versions;
    const QList<GpuAdapterInfo> adapters = enumerateGpuAdapters(&versions);
    const int index = mainGpuAdapterIndex(adapters);
    if (index < 0)
        return {};
    const GpuAdapterInfo &adapter = adapters[index];
    QString driver = versions.value(index);
    const DriverRegistryFacts facts = driverRegistryFacts(adapter);
    if (driver.isEmpty())
        driver = facts.driverVersion;
    return gpuRowOf(adapter, facts.memoryBytes != 0 ? facts.memoryBytes : adapter.dedicatedVideoMemory, driver);
}

QVariantMap buildDisplayRow()
{
    return displayRowOf(enumerateDisplays());
}
