#pragma once

#include <QList>
#include <QString>

namespace platform {

struct WindowsVersion
{
    quint32 major = 10;
    quint32 minor = 0;
    quint32 build = 0;
    quint32 ubr = 0; // update build revision
    QString productName;
    QString displayVersion;
    QString editionId;
};

// The folders Windows names (SHGetKnownFolderPath and friends), as local paths the
// program can open.
enum class KnownFolder {
    SystemDrive,
    Windows,
    System32,
    ProgramData,
    ProgramFiles,
    ProgramFilesX86,
    UserProfile,
    RoamingAppData,
    LocalAppData,
    LocalAppDataLow,
    Temp,
    Desktop,
    Documents,
    Downloads,
    StartMenuPrograms,
    Startup,
    // The Programs folder of the all-users Start menu (CSIDL_COMMON_PROGRAMS).
    CommonStartMenuPrograms,
    // The all-users Startup folder (FOLDERID_CommonStartup).
    CommonStartup,
};

// What the program asks of Windows about the machine, the user and its own process.
class SystemInfo
{
public:
    virtual ~SystemInfo() = default;

    // Whether this process's token is elevated.
    virtual bool isElevated() = 0;
    // The user's security identifier, "S-1-5-21-…".
    virtual QString userSid() = 0;
    virtual QString userName() = 0;
    virtual QString hostName() = 0;
    // What RtlGetVersion and the CurrentVersion key report.
    virtual WindowsVersion windowsVersion() = 0;
    // "x64", "arm64" or "x86".
    virtual QString processorArchitecture() = 0;
    // The system locale as a BCP 47 name ("pl-PL", "en-US").
    virtual QString systemLocaleName() = 0;
    // The code page console programs write in (GetOEMCP): 852 on a Polish system, 437 on an
    // English one.
    virtual quint32 oemCodePage() = 0;
    virtual QString knownFolder(KnownFolder folder) = 0;
};

} // namespace platform
