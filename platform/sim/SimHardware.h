#pragma once

#include "platform/sim/HostHardware.h"
#include "platform/sim/SimStateFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace platform::sim {

// What the hardware of the simulated machine tells PowerShell, kept in "hardware.json" of its
// folder as the answers come, field by field, so that a test can leave a field out or give it a
// value of the wrong kind:
// - "cim": per CIM class ("Win32_Processor", "Win32_PhysicalMemory", "Win32_LogicalDisk",
//   "Win32_DiskDrive"…) the list of its instances, each an object of the class's properties
//   (CIM dates as ISO 8601 text);
// - "physicalDisks": what Get-PhysicalDisk lists (FriendlyName, DeviceId, Size, HealthStatus,
//   MediaType, BusType), each with "reliability" (the Get-StorageReliabilityCounter object:
//   Temperature, Wear, ReadErrorsUncorrected, WriteErrorsUncorrected, PowerOnHours; null: the
//   cmdlet returns nothing) and "partitions" (Get-Partition: objects with DriveLetter);
// - "psDrives": the file-system drives of Get-PSDrive (Name, Used, Free in bytes).
// A new machine is a gaming PC with one NVMe disk, with the host's memory and processor where the
// host tells them (HostHardware.h); a member the file lacks has the value of that PC with its own
// memory and processor, so a machine keeps what it reported.
// Reading the reliability counters needs an elevated token, as on Windows. Faults of facility
// "storage": op "Get-StorageReliabilityCounter" or "Get-Partition" with the disk's DeviceId
// makes that cmdlet fail for the disk; op "Get-PhysicalDisk" makes the disk list come back empty.
class SimHardware
{
public:
    explicit SimHardware(const QString &path);

    QJsonArray cimInstances(const QString &className);
    void setCimInstances(const QString &className, const QJsonArray &instances);
    QJsonArray physicalDisks();
    void setPhysicalDisks(const QJsonArray &disks);
    QJsonArray psDrives();
    void setPsDrives(const QJsonArray &drives);

    // bootTime: the machine's last start, as Win32_OperatingSystem reports it; host: the memory
    // and processor it has in place of the PC's own 32 GB and 8-core processor.
    static QJsonObject defaultContent(const QString &bootTime = QStringLiteral("2025-01-06T08:00:00Z"),
                                      const HostHardware &host = {});

private:
    QJsonValue member(const QString &name);
    void setMember(const QString &name, const QJsonValue &value);

    SimStateFile m_file;
};

} // namespace platform::sim
