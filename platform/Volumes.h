#pragma once

#include <QString>

namespace platform {

// What GetDriveTypeW answers for a root, with the values of the Windows SDK.
enum class DriveType {
    Unknown = 0,
    NoRootDir = 1, // no volume is mounted at that root
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// The volumes of the machine as the volume mount-point API names them.
class Volumes
{
public:
    virtual ~Volumes() = default;

    // GetVolumeNameForVolumeMountPointW: the volume GUID path ("\\?\Volume{…}\") of a mount
    // point, which must end with a backslash ("C:\"). 0 with the name; 123 for a mount point
    // without its trailing backslash, 2 for one the machine does not have, 206 when the name
    // and its terminating NUL do not fit bufferChars characters.
    virtual long volumeNameForMountPoint(const QString &mountPoint, int bufferChars, QString *volumeName) = 0;
    // GetVolumePathNameW: the root of the volume that holds a path (a local path of the
    // machine, or a Windows path), as "C:\". 0, or a Win32 error code.
    virtual long volumePathName(const QString &path, QString *root) = 0;
    // GetDiskFreeSpaceExW on a volume root ("C:\"): its total size and the bytes free.
    virtual long diskSpace(const QString &root, qint64 *totalBytes, qint64 *freeBytes) = 0;
    // GetDriveTypeW on a volume root ("C:\"): what kind of drive it is; NoRootDir for a root the
    // machine does not have.
    virtual DriveType driveType(const QString &root) = 0;
};

// The root of the drive that holds Windows as Windows names it ("C:\\"), not the folder that
// holds it on the machine; "C:\\" when it cannot be found.
QString systemVolumeRoot();
// The bytes free on a volume root of the installed machine; -1 when they cannot be read.
qint64 freeBytesOf(const QString &root);

} // namespace platform
