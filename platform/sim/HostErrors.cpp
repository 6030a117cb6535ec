#include "platform/sim/HostErrors.h"

#include "platform/Win32Error.h"

#include <cerrno>

namespace platform::sim {

long win32ErrorOf(int hostError)
{
    switch (hostError) {
    case 0:
        return win32::Success;
    case ENOENT:
        return win32::FileNotFound;
    case ENOTDIR:
        return win32::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return win32::AccessDenied;
    case ELOOP:
        return win32::CantResolveFilename;
    case EBUSY:
    case ETXTBSY:
        return win32::SharingViolation;
    case ENAMETOOLONG:
        return win32::FilenameExcedRange;
    case ENOSPC:
        return win32::DiskFull;
    case EDQUOT:
        return win32::DiskQuotaExceeded;
    default:
        return win32::InvalidFunction;
    }
}

} // namespace platform::sim
