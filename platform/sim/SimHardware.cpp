#include "platform/sim/SimHardware.h"

namespace platform::sim {

namespace {

const QString kCim = QStringLiteral("cim");
const QString kPhysicalDisks = QStringLiteral("physicalDisks");
const QString kPsDrives = QStringLiteral("psDrives");

constexpr qint64 kGiB = 1073741824LL;

} // namespace

SimHardware::SimHardware(const QString &path)
    : m_file(path)
{
}

QJsonObject SimHardware::defaultContent(const QString &bootTime, const HostHardware &host)
{
    const QJsonObject module{{QStringLiteral("Capacity"), 16 * kGiB},
                             {QStringLiteral("SMBIOSMemoryType"), 34},
                             {QStringLiteral("ConfiguredClockSpeed"), 6000},
                             {QStringLiteral("Speed"), 6000}};
    // Two modules that add up to the host's memory, to the byte, as the memory counters see it.
    QJsonArray modules{module, module};
    if (host.memoryBytes > 0) {
        QJsonObject first = module;
        QJsonObject second = module;
        first.insert(QStringLiteral("Capacity"), qint64(host.memoryBytes - host.memoryBytes / 2));
        second.insert(QStringLiteral("Capacity"), qint64(host.memoryBytes / 2));
        modules = QJsonArray{first, second};
    }
    QJsonObject processor{{QStringLiteral("Name"), QStringLiteral("AMD Ryzen 7 7800X3D 8-Core Processor           ")},
                          {QStringLiteral("NumberOfCores"), 8},
                          {QStringLiteral("NumberOfLogicalProcessors"), 16},
                          {QStringLiteral("MaxClockSpeed"), 4201},
                          {QStringLiteral("Architecture"), 9}};
    if (!host.processorName.isEmpty())
        processor.insert(QStringLiteral("Name"), host.processorName);
    if (host.logicalProcessors > 0) {
        processor.insert(QStringLiteral("NumberOfLogicalProcessors"), host.logicalProcessors);
        processor.insert(QStringLiteral("NumberOfCores"), host.cores > 0 ? host.cores : host.logicalProcessors);
    }
    if (host.maxClockMhz > 0)
        processor.insert(QStringLiteral("MaxClockSpeed"), host.maxClockMhz);
    const QJsonObject cim{
        {QStringLiteral("Win32_OperatingSystem"),
         QJsonArray{QJsonObject{{QStringLiteral("Caption"), QStringLiteral("Microsoft Windows 11 Pro")},
                                {QStringLiteral("BuildNumber"), QStringLiteral("22631")},
                                {QStringLiteral("OSArchitecture"), QStringLiteral("64-bit")},
                                {QStringLiteral("LastBootUpTime"), bootTime},
                                {QStringLiteral("InstallDate"), QStringLiteral("2024-03-14T17:42:00Z")}}}},
        {QStringLiteral("Win32_Processor"), QJsonArray{processor}},
        {QStringLiteral("Win32_BIOS"),
         QJsonArray{QJsonObject{{QStringLiteral("SMBIOSBIOSVersion"), QStringLiteral("F8")},
                                {QStringLiteral("ReleaseDate"), QStringLiteral("2023-09-21T00:00:00Z")}}}},
        {QStringLiteral("Win32_PhysicalMemory"), modules},
        {QStringLiteral("Win32_LogicalDisk"),
         QJsonArray{QJsonObject{{QStringLiteral("DeviceID"), QStringLiteral("C:")},
                                {QStringLiteral("DriveType"), 3},
                                {QStringLiteral("Size"), 1000202039296LL},
                                {QStringLiteral("FreeSpace"), 612032233472LL}}}},
        {QStringLiteral("Win32_SoundDevice"),
         QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("Realtek High Definition Audio")}}}},
        {QStringLiteral("Win32_NetworkAdapterConfiguration"),
         QJsonArray{QJsonObject{{QStringLiteral("IPEnabled"), false}, {QStringLiteral("MACAddress"), QStringLiteral("00:15:5D:01:02:03")}},
                    QJsonObject{{QStringLiteral("IPEnabled"), true},
                                {QStringLiteral("IPAddress"), QJsonArray{QStringLiteral("192.168.1.23"), QStringLiteral("fe80::5d1c:3a2b:9f0e:1a2b")}},
                                {QStringLiteral("MACAddress"), QStringLiteral("D8:BB:C1:4A:7E:19")}}}},
        {QStringLiteral("Win32_DiskDrive"),
         QJsonArray{QJsonObject{{QStringLiteral("Model"), QStringLiteral("Samsung SSD 980 PRO 1TB")},
                                {QStringLiteral("Size"), 1000202273280LL},
                                {QStringLiteral("MediaType"), QStringLiteral("Fixed hard disk media")},
                                {QStringLiteral("InterfaceType"), QStringLiteral("SCSI")}}}},
    };
    const QJsonObject disk{{QStringLiteral("FriendlyName"), QStringLiteral("Samsung SSD 980 PRO 1TB")},
                           {QStringLiteral("DeviceId"), QStringLiteral("0")},
                           {QStringLiteral("Size"), 1000204886016LL},
                           {QStringLiteral("HealthStatus"), QStringLiteral("Healthy")},
                           {QStringLiteral("MediaType"), QStringLiteral("SSD")},
                           {QStringLiteral("BusType"), QStringLiteral("NVMe")},
                           {QStringLiteral("reliability"), QJsonObject{{QStringLiteral("Temperature"), 41},
                                                                       {QStringLiteral("Wear"), 2},
                                                                       {QStringLiteral("ReadErrorsUncorrected"), 0},
                                                                       {QStringLiteral("WriteErrorsUncorrected"), 0},
                                                                       {QStringLiteral("PowerOnHours"), 1873}}},
                           {QStringLiteral("partitions"), QJsonArray{QJsonObject{{QStringLiteral("DriveLetter"), QJsonValue()}},
                                                                     QJsonObject{{QStringLiteral("DriveLetter"), QStringLiteral("C")}}}}};
    return {{QStringLiteral("schemaVersion"), 1},
            {kCim, cim},
            {kPhysicalDisks, QJsonArray{disk}},
            {kPsDrives, QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("C")},
                                               {QStringLiteral("Used"), 388169805824LL},
                                               {QStringLiteral("Free"), 612032233472LL}}}}};
}

QJsonValue SimHardware::member(const QString &name)
{
    const QJsonObject stored = m_file.read();
    return stored.contains(name) ? stored.value(name) : defaultContent().value(name);
}

void SimHardware::setMember(const QString &name, const QJsonValue &value)
{
    m_file.update([&](QJsonObject &c) {
        c.insert(QStringLiteral("schemaVersion"), 1);
        c.insert(name, value);
        return true;
    });
}

QJsonArray SimHardware::cimInstances(const QString &className)
{
    const QJsonObject classes = member(kCim).toObject();
    return classes.contains(className) ? classes.value(className).toArray()
                                       : defaultContent().value(kCim).toObject().value(className).toArray();
}

void SimHardware::setCimInstances(const QString &className, const QJsonArray &instances)
{
    QJsonObject classes = member(kCim).toObject();
    classes.insert(className, instances);
    setMember(kCim, classes);
}

QJsonArray SimHardware::physicalDisks()
{
    return member(kPhysicalDisks).toArray();
}

void SimHardware::setPhysicalDisks(const QJsonArray &disks)
{
    setMember(kPhysicalDisks, disks);
}

QJsonArray SimHardware::psDrives()
{
    return member(kPsDrives).toArray();
}

void SimHardware::setPsDrives(const QJsonArray &drives)
{
    setMember(kPsDrives, drives);
}

} // namespace platform::sim
