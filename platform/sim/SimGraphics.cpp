#include "platform/sim/SimGraphics.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"

#include <QJsonArray>

#include <algorithm>

namespace platform::sim {

namespace {

const QString kAdapters = QStringLiteral("adapters");
const QString kDisplays = QStringLiteral("displays");

QJsonObject modeToJson(const DisplayDeviceMode &m)
{
    return {{QStringLiteral("width"), qint64(m.width)},
            {QStringLiteral("height"), qint64(m.height)},
            {QStringLiteral("bpp"), qint64(m.bitsPerPixel)},
            {QStringLiteral("hz"), qint64(m.frequency)},
            {QStringLiteral("interlaced"), (m.displayFlags & DisplayFlagInterlaced) != 0}};
}

DisplayDeviceMode modeFromJson(const QJsonObject &o)
{
    DisplayDeviceMode m;
    m.width = quint32(o.value(QStringLiteral("width")).toInteger());
    m.height = quint32(o.value(QStringLiteral("height")).toInteger());
    m.bitsPerPixel = quint32(o.value(QStringLiteral("bpp")).toInteger());
    m.frequency = quint32(o.value(QStringLiteral("hz")).toInteger());
    m.displayFlags = o.value(QStringLiteral("interlaced")).toBool() ? DisplayFlagInterlaced : 0;
    return m;
}

// "32.0.15.6094" as the 64-bit version DXGI reports: four 16-bit parts, most significant first.
quint64 packedVersion(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    quint64 version = 0;
    for (const QString &part : parts)
        version = (version << 16) | (part.toULongLong() & 0xffff);
    return version;
}

QJsonObject adapterToJson(const SimGraphics::Adapter &a)
{
    return {{QStringLiteral("description"), a.desc.description},
            {QStringLiteral("vendorId"), qint64(a.desc.vendorId)},
            {QStringLiteral("deviceId"), qint64(a.desc.deviceId)},
            {QStringLiteral("subSysId"), qint64(a.desc.subSysId)},
            {QStringLiteral("revision"), qint64(a.desc.revision)},
            {QStringLiteral("dedicatedVideoMemory"), qint64(a.desc.dedicatedVideoMemory)},
            {QStringLiteral("dedicatedSystemMemory"), qint64(a.desc.dedicatedSystemMemory)},
            {QStringLiteral("sharedSystemMemory"), qint64(a.desc.sharedSystemMemory)},
            {QStringLiteral("luid"), qint64(a.desc.luid)},
            {QStringLiteral("software"), a.desc.software},
            {QStringLiteral("driverVersion"), a.driverVersion},
            {QStringLiteral("driverDate"), a.driverDate}};
}

SimGraphics::Adapter adapterFromJson(const QJsonObject &o)
{
    SimGraphics::Adapter a;
    a.desc.description = o.value(QStringLiteral("description")).toString();
    a.desc.vendorId = quint32(o.value(QStringLiteral("vendorId")).toInteger());
    a.desc.deviceId = quint32(o.value(QStringLiteral("deviceId")).toInteger());
    a.desc.subSysId = quint32(o.value(QStringLiteral("subSysId")).toInteger());
    a.desc.revision = quint32(o.value(QStringLiteral("revision")).toInteger());
    a.desc.dedicatedVideoMemory = quint64(o.value(QStringLiteral("dedicatedVideoMemory")).toInteger());
    a.desc.dedicatedSystemMemory = quint64(o.value(QStringLiteral("dedicatedSystemMemory")).toInteger());
    a.desc.sharedSystemMemory = quint64(o.value(QStringLiteral("sharedSystemMemory")).toInteger());
    a.desc.luid = quint64(o.value(QStringLiteral("luid")).toInteger());
    a.desc.software = o.value(QStringLiteral("software")).toBool();
    a.driverVersion = o.value(QStringLiteral("driverVersion")).toString();
    a.driverDate = o.value(QStringLiteral("driverDate")).toString();
    a.desc.driverVersion = packedVersion(a.driverVersion);
    return a;
}

QJsonObject displayToJson(const SimGraphics::Display &d)
{
    QJsonArray monitors;
    for (const SimGraphics::Monitor &m : d.monitors) {
        monitors.append(QJsonObject{{QStringLiteral("friendlyName"), m.friendlyName},
                                    {QStringLiteral("deviceString"), m.deviceString},
                                    {QStringLiteral("technology"), qint64(m.outputTechnology)}});
    }
    QJsonArray modes;
    for (const DisplayDeviceMode &m : d.modes)
        modes.append(modeToJson(m));
    return {{QStringLiteral("device"), d.device},
            {QStringLiteral("adapter"), d.adapter},
            {QStringLiteral("attached"), d.attached},
            {QStringLiteral("primary"), d.primary},
            {QStringLiteral("monitors"), monitors},
            {QStringLiteral("current"), modeToJson(d.current)},
            {QStringLiteral("saved"), d.saved ? QJsonValue(modeToJson(*d.saved)) : QJsonValue()},
            {QStringLiteral("modes"), modes}};
}

SimGraphics::Display displayFromJson(const QJsonObject &o)
{
    SimGraphics::Display d;
    d.device = o.value(QStringLiteral("device")).toString();
    d.adapter = o.value(QStringLiteral("adapter")).toInt();
    d.attached = o.value(QStringLiteral("attached")).toBool(true);
    d.primary = o.value(QStringLiteral("primary")).toBool();
    for (const QJsonValue &v : o.value(QStringLiteral("monitors")).toArray()) {
        const QJsonObject m = v.toObject();
        d.monitors.append({m.value(QStringLiteral("friendlyName")).toString(), m.value(QStringLiteral("deviceString")).toString(),
                           quint32(m.value(QStringLiteral("technology")).toInteger())});
    }
    d.current = modeFromJson(o.value(QStringLiteral("current")).toObject());
    if (o.value(QStringLiteral("saved")).isObject())
        d.saved = modeFromJson(o.value(QStringLiteral("saved")).toObject());
    for (const QJsonValue &v : o.value(QStringLiteral("modes")).toArray())
        d.modes.append(modeFromJson(v.toObject()));
    return d;
}

QString vendorCompatibility(quint32 vendorId)
{
    switch (vendorId) {
    case 0x10DE:
        return QStringLiteral("NVIDIA");
    case 0x1002:
        return QStringLiteral("Advanced Micro Devices, Inc.");
    case 0x8086:
        return QStringLiteral("Intel Corporation");
    default:
        return QStringLiteral("(Standard display types)");
    }
}

// The adapter and target identifiers the configuration gives a display: the adapter's LUID (its
// index plus one when it has none) and the source's position.
quint64 adapterLuid(const QList<SimGraphics::Adapter> &adapters, int index)
{
    if (index >= 0 && index < adapters.size() && adapters.at(index).desc.luid != 0)
        return adapters.at(index).desc.luid;
    return quint64(index) + 1;
}

} // namespace

SimGraphics::SimGraphics(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

DisplayDeviceMode SimGraphics::mode(quint32 width, quint32 height, quint32 hz, quint32 bitsPerPixel, bool interlaced)
{
    return {width, height, bitsPerPixel, hz, interlaced ? DisplayFlagInterlaced : 0};
}

QJsonObject SimGraphics::defaultContent()
{
    Adapter adapter;
    adapter.desc.description = QStringLiteral("NVIDIA GeForce RTX 4060");
    adapter.desc.vendorId = 0x10DE;
    adapter.desc.deviceId = 0x2882;
    adapter.desc.subSysId = 0x40C01458;
    adapter.desc.revision = 0xA1;
    adapter.desc.dedicatedVideoMemory = 8ULL << 30;
    adapter.desc.sharedSystemMemory = 8ULL << 30;
    adapter.desc.luid = 0x1B6C4;
    adapter.driverVersion = QStringLiteral("32.0.15.6094");
    adapter.driverDate = QStringLiteral("2024-08-14");

    Display display;
    display.device = QStringLiteral("\\\\.\\DISPLAY1");
    display.primary = true;
    display.monitors = {Monitor{QStringLiteral("PF27 Gaming"), QStringLiteral("Generic PnP Monitor"), OutputTechnology::DisplayPortExternal}};
    display.current = mode(1920, 1080, 60);
    display.saved = display.current;
    display.modes = {mode(1280, 720, 60), mode(1920, 1080, 60), mode(1920, 1080, 144)};

    return {{QStringLiteral("schemaVersion"), 1},
            {QStringLiteral("dxgi"), true},
            {QStringLiteral("displayConfig"), true},
            {kAdapters, QJsonArray{adapterToJson(adapter)}},
            {kDisplays, QJsonArray{displayToJson(display)}}};
}

long SimGraphics::fault(const char *op, const QString &target)
{
    if (const auto f = m_faults.take(QStringLiteral("graphics"), QLatin1String(op), target))
        return f->error != 0 ? f->error : DisplayChange::Failed;
    return 0;
}

bool SimGraphics::enumerateAdapters(QList<GpuAdapterDesc> *adapters)
{
    adapters->clear();
    const QJsonObject content = m_file.read();
    if (!content.value(QStringLiteral("dxgi")).toBool(true) || fault("dxgi", QString()))
        return false;
    for (const QJsonValue &v : content.value(kAdapters).toArray())
        adapters->append(adapterFromJson(v.toObject()).desc);
    return true;
}

bool SimGraphics::videoControllers(QList<VideoControllerInfo> *controllers)
{
    controllers->clear();
    if (fault("cim", QString()))
        return false;
    for (const QJsonValue &v : m_file.read().value(kAdapters).toArray()) {
        const Adapter a = adapterFromJson(v.toObject());
        if (a.desc.software)
            continue;
        VideoControllerInfo info;
        info.name = a.desc.description;
        info.pnpDeviceId = QStringLiteral("PCI\\VEN_%1&DEV_%2&SUBSYS_%3&REV_%4\\4&2B1A6C3D&0&0008")
                               .arg(a.desc.vendorId, 4, 16, QLatin1Char('0'))
                               .arg(a.desc.deviceId, 4, 16, QLatin1Char('0'))
                               .arg(a.desc.subSysId, 8, 16, QLatin1Char('0'))
                               .arg(a.desc.revision, 2, 16, QLatin1Char('0'))
                               .toUpper();
        info.adapterCompatibility = vendorCompatibility(a.desc.vendorId);
        info.driverVersion = a.driverVersion;
        info.driverDate = a.driverDate;
        controllers->append(info);
    }
    return true;
}

long SimGraphics::queryActivePaths(QList<DisplayConfigPath> *paths)
{
    paths->clear();
    const QJsonObject content = m_file.read();
    if (!content.value(QStringLiteral("displayConfig")).toBool(true))
        return win32::NotSupported;
    if (const long error = fault("queryDisplayConfig", QString()))
        return error;
    QList<Adapter> adapters;
    for (const QJsonValue &v : content.value(kAdapters).toArray())
        adapters.append(adapterFromJson(v.toObject()));
    const QJsonArray displays = content.value(kDisplays).toArray();
    for (qsizetype i = 0; i < displays.size(); ++i) {
        const Display d = displayFromJson(displays.at(i).toObject());
        if (!d.attached)
            continue;
        const quint64 luid = adapterLuid(adapters, d.adapter);
        for (qsizetype m = 0; m < d.monitors.size(); ++m)
            paths->append({luid, quint32(i), luid, quint32(i * 16 + m)});
    }
    return win32::Success;
}

long SimGraphics::sourceName(const DisplayConfigPath &path, QString *gdiDeviceName)
{
    const QJsonArray displays = m_file.read().value(kDisplays).toArray();
    if (path.sourceId >= quint32(displays.size()))
        return win32::InvalidParameter;
    const Display d = displayFromJson(displays.at(path.sourceId).toObject());
    if (const long error = fault("sourceName", d.device))
        return error;
    *gdiDeviceName = d.device;
    return win32::Success;
}

long SimGraphics::targetName(const DisplayConfigPath &path, DisplayTargetName *name)
{
    const QJsonArray displays = m_file.read().value(kDisplays).toArray();
    const quint32 source = path.targetId / 16;
    const quint32 monitor = path.targetId % 16;
    if (source >= quint32(displays.size()))
        return win32::InvalidParameter;
    const Display d = displayFromJson(displays.at(source).toObject());
    if (monitor >= quint32(d.monitors.size()))
        return win32::InvalidParameter;
    if (const long error = fault("targetName", d.device))
        return error;
    name->monitorFriendlyName = d.monitors.at(monitor).friendlyName;
    name->outputTechnology = d.monitors.at(monitor).outputTechnology;
    return win32::Success;
}

bool SimGraphics::displayDevice(const QString &device, quint32 index, DisplayDevice *result)
{
    const QJsonObject content = m_file.read();
    const QJsonArray displays = content.value(kDisplays).toArray();
    if (device.isEmpty()) {
        if (index >= quint32(displays.size()))
            return false;
        const Display d = displayFromJson(displays.at(index).toObject());
        const QJsonArray adapters = content.value(kAdapters).toArray();
        result->deviceName = d.device;
        result->deviceString = d.adapter >= 0 && d.adapter < adapters.size()
            ? adapterFromJson(adapters.at(d.adapter).toObject()).desc.description
            : QString();
        result->stateFlags = (d.attached ? DisplayDeviceFlag::AttachedToDesktop : 0) | (d.primary ? DisplayDeviceFlag::PrimaryDevice : 0);
        return true;
    }
    const std::optional<Display> d = sourceOf(device);
    if (!d || index >= quint32(d->monitors.size()))
        return false;
    result->deviceName = d->device + QStringLiteral("\\Monitor%1").arg(index);
    result->deviceString = d->monitors.at(index).deviceString;
    result->stateFlags = DisplayDeviceFlag::AttachedToDesktop;
    return true;
}

bool SimGraphics::displaySettings(const QString &device, int modeIndex, DisplayDeviceMode *mode)
{
    const std::optional<Display> d = sourceOf(device);
    if (!d)
        return false;
    if (modeIndex == CurrentSettings) {
        if (!d->attached || fault("currentSettings", device))
            return false;
        *mode = d->current;
        return true;
    }
    if (modeIndex == RegistrySettings) {
        if (!d->saved || fault("registrySettings", device))
            return false;
        *mode = *d->saved;
        return true;
    }
    if (modeIndex < 0 || modeIndex >= d->modes.size())
        return false;
    *mode = d->modes.at(modeIndex);
    return true;
}

long SimGraphics::changeDisplaySettings(const QString &device, const DisplayDeviceMode &mode, DisplayModeChange change)
{
    const std::optional<Display> d = sourceOf(device);
    if (!d || !d->attached)
        return DisplayChange::BadParam;
    const char *op = change == DisplayModeChange::Test ? "test" : change == DisplayModeChange::Temporary ? "temporary" : "persistent";
    if (const long error = fault(op, device))
        return error;
    const bool offered = std::any_of(d->modes.cbegin(), d->modes.cend(), [&](const DisplayDeviceMode &m) {
        return m.width == mode.width && m.height == mode.height && m.bitsPerPixel == mode.bitsPerPixel && m.frequency == mode.frequency
            && (m.displayFlags & DisplayFlagInterlaced) == (mode.displayFlags & DisplayFlagInterlaced);
    });
    if (!offered)
        return DisplayChange::BadMode;
    if (change == DisplayModeChange::Test)
        return DisplayChange::Successful;
    const bool stored = change == DisplayModeChange::Persistent;
    const bool written = m_file.update([&](QJsonObject &content) {
        QJsonArray displays = content.value(kDisplays).toArray();
        for (qsizetype i = 0; i < displays.size(); ++i) {
            QJsonObject o = displays.at(i).toObject();
            if (o.value(QStringLiteral("device")).toString() != device)
                continue;
            o.insert(QStringLiteral("current"), modeToJson(mode));
            if (stored)
                o.insert(QStringLiteral("saved"), modeToJson(mode));
            displays[i] = o;
        }
        content.insert(kDisplays, displays);
        return true;
    });
    return written ? DisplayChange::Successful : (stored ? DisplayChange::NotUpdated : DisplayChange::Failed);
}

std::optional<SimGraphics::Display> SimGraphics::sourceOf(const QString &device)
{
    for (const QJsonValue &v : m_file.read().value(kDisplays).toArray()) {
        if (v.toObject().value(QStringLiteral("device")).toString() == device)
            return displayFromJson(v.toObject());
    }
    return std::nullopt;
}

void SimGraphics::setAdapters(const QList<Adapter> &adapters)
{
    m_file.update([&](QJsonObject &content) {
        QJsonArray list;
        for (const Adapter &a : adapters)
            list.append(adapterToJson(a));
        content.insert(kAdapters, list);
        return true;
    });
}

void SimGraphics::setDisplays(const QList<Display> &displays)
{
    m_file.update([&](QJsonObject &content) {
        QJsonArray list;
        for (const Display &d : displays)
            list.append(displayToJson(d));
        content.insert(kDisplays, list);
        return true;
    });
}

QList<SimGraphics::Display> SimGraphics::displays()
{
    QList<Display> list;
    for (const QJsonValue &v : m_file.read().value(kDisplays).toArray())
        list.append(displayFromJson(v.toObject()));
    return list;
}

std::optional<SimGraphics::Display> SimGraphics::display(const QString &device)
{
    return sourceOf(device);
}

void SimGraphics::setModes(const QString &device, const DisplayDeviceMode &current, const std::optional<DisplayDeviceMode> &saved)
{
    m_file.update([&](QJsonObject &content) {
        QJsonArray list = content.value(kDisplays).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject o = list.at(i).toObject();
            if (o.value(QStringLiteral("device")).toString() != device)
                continue;
            o.insert(QStringLiteral("current"), modeToJson(current));
            o.insert(QStringLiteral("saved"), saved ? QJsonValue(modeToJson(*saved)) : QJsonValue());
            list[i] = o;
        }
        content.insert(kDisplays, list);
        return true;
    });
}

void SimGraphics::setDxgiAvailable(bool available)
{
    m_file.update([&](QJsonObject &content) {
        content.insert(QStringLiteral("dxgi"), available);
        return true;
    });
}

void SimGraphics::setDisplayConfigAvailable(bool available)
{
    m_file.update([&](QJsonObject &content) {
        content.insert(QStringLiteral("displayConfig"), available);
        return true;
    });
}

} // namespace platform::sim
