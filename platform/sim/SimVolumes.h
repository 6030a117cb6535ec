#pragma once

#include "platform/Volumes.h"
#include "platform/sim/SimStateFile.h"

namespace platform::sim {

class SimFaults;

// The volumes of the simulated machine, kept in "volumes.json" of its folder: each mount point
// ("C:\") with its volume GUID path. A machine without the file has its drive C on a volume of
// a fixed GUID, and the size of the file system that holds its folder unless "diskSpace" gives
// one. Every drive is fixed unless "driveTypes" says otherwise. Faults: facility "volume", op
// "GetVolumeNameForVolumeMountPoint" or "GetDiskFreeSpaceEx" with the mount point as target makes
// the call fail with the fault's error.
class SimVolumes final : public Volumes
{
public:
    SimVolumes(const QString &path, SimFaults &faults);

    long volumeNameForMountPoint(const QString &mountPoint, int bufferChars, QString *volumeName) override;
    long volumePathName(const QString &path, QString *root) override;
    long diskSpace(const QString &root, qint64 *totalBytes, qint64 *freeBytes) override;
    DriveType driveType(const QString &root) override;

    // Makes a drive report this size instead of the size of the file system that holds it.
    void setDiskSpace(QChar letter, qint64 totalBytes, qint64 freeBytes);
    // Makes a drive removable, a network drive… instead of fixed.
    void setDriveType(QChar letter, DriveType type);

    // Raises a drive's free space by bytes (lowers it for a negative count), within 0 and its
    // size, in the volume file at path: what a Disk Cleanup handler does when it frees space. A
    // drive without a set size first takes the size of the file system that holds it. Static,
    // so that a handler thread that outlives its machine object keeps working on the file.
    static bool addFreeBytes(const QString &path, QChar letter, qint64 bytes);

    // The volume GUID path of a drive letter's root; empty when the machine has no such drive.
    QString volumeOfDrive(QChar letter);
    // Gives the drive's root a volume with this GUID (in braces or not).
    void setVolume(QChar letter, const QString &guid);

    // The content of a new machine's file: drive C on a volume of the given GUID.
    static QJsonObject defaultContent(const QString &guid);

private:
    QJsonObject mountPoints();
    // Sets the drive's entry of a member that maps mount points to values.
    void setDriveValue(const QString &member, QChar letter, const QJsonValue &value);

    SimStateFile m_file;
    SimFaults &m_faults;
};

} // namespace platform::sim
