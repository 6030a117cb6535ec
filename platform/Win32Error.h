#pragma once

// The Win32 error codes the program reads from the platform. The simulated machine answers
// with the same numbers Windows gives, so every caller's error path is reachable here too.
namespace platform::win32 {

constexpr long Success = 0;
constexpr long InvalidFunction = 1;
constexpr long FileNotFound = 2;
constexpr long PathNotFound = 3;
constexpr long AccessDenied = 5;
constexpr long InvalidHandle = 6;
constexpr long NotEnoughMemory = 8;
constexpr long InvalidData = 13;
constexpr long WriteProtect = 19;
constexpr long NotReady = 21;
constexpr long SharingViolation = 32;
constexpr long LockViolation = 33;
constexpr long HandleDiskFull = 39;
constexpr long NotSupported = 50;
constexpr long InvalidParameter = 87;
constexpr long DiskFull = 112;
constexpr long InsufficientBuffer = 122;
constexpr long InvalidName = 123;
constexpr long ModuleNotFound = 126;
constexpr long ProcNotFound = 127;
constexpr long DirNotEmpty = 145;
constexpr long FilenameExcedRange = 206;
constexpr long MoreData = 234;
constexpr long WaitTimeout = 258;
constexpr long NoMoreItems = 259;
constexpr long Directory = 267;
constexpr long IoPending = 997;
constexpr long RegistryCorrupt = 1015;
// An I/O operation of the registry's own store failed: on a full disk, its hive could not be
// written.
constexpr long RegistryIoFailed = 1016;
constexpr long KeyDeleted = 1018;
constexpr long ServiceDisabled = 1058;
constexpr long ServiceDoesNotExist = 1060;
constexpr long ServiceMarkedForDelete = 1072;
constexpr long Cancelled = 1223;
constexpr long NetworkUnreachable = 1231;
constexpr long DiskQuotaExceeded = 1295;
constexpr long FileCorrupt = 1392;
constexpr long HotkeyAlreadyRegistered = 1409;
constexpr long CantResolveFilename = 1921;
constexpr long Timeout = 1460;
// Winsock.
constexpr long WsaTimedOut = 10060;
constexpr long WsaCancelled = 10111;
constexpr long HostNotFound = 11001;

// What a failed file operation's code says kept the file as it was, one rule for every caller:
// its disk had no room for what the operation writes,
constexpr bool isDiskFullError(long error)
{
    return error == DiskFull || error == HandleDiskFull || error == DiskQuotaExceeded;
}
// another program holds it,
constexpr bool isInUseError(long error)
{
    return error == SharingViolation || error == LockViolation;
}
// or this user may not change it.
constexpr bool isAccessError(long error)
{
    return error == AccessDenied;
}

} // namespace platform::win32
