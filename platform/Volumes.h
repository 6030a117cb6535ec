#pragma once

#include <QString>

namespace platform {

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
};

} // namespace platform
