#include "platform/sim/SimMachine.h"

#include <QDir>
#include <QJsonObject>
#include <QUuid>

namespace platform::sim {

namespace {

void setValue(Registry &reg, RegHive hive, const QString &key, const QString &name, const RegValue &value)
{
    reg.createKey(hive, key, RegAccess::AllAccess);
    reg.setValue(hive, key, name, value);
}

void seedFolders(SimMachine &machine)
{
    SystemInfo &sys = machine.system();
    for (const KnownFolder folder : {KnownFolder::Windows, KnownFolder::System32, KnownFolder::ProgramData,
                                     KnownFolder::ProgramFiles, KnownFolder::ProgramFilesX86, KnownFolder::RoamingAppData,
                                     KnownFolder::LocalAppData, KnownFolder::LocalAppDataLow, KnownFolder::Temp,
                                     KnownFolder::Desktop, KnownFolder::Documents, KnownFolder::Downloads,
                                     KnownFolder::StartMenuPrograms, KnownFolder::Startup, KnownFolder::CommonStartup}) {
        QDir().mkpath(sys.knownFolder(folder));
    }
    const QString windows = sys.knownFolder(KnownFolder::Windows);
    for (const char *sub : {"Temp", "Prefetch", "SoftwareDistribution/Download", "SoftwareDistribution/DeliveryOptimization", "Logs",
                            "Logs/CBS", "LiveKernelReports", "System32/drivers/etc", "System32/spool/PRINTERS"})
        QDir().mkpath(windows + QLatin1Char('/') + QLatin1String(sub));
    for (const char *sub : {"ReportArchive", "ReportQueue", "Temp"})
        QDir().mkpath(sys.knownFolder(KnownFolder::ProgramData) + QStringLiteral("/Microsoft/Windows/WER/") + QLatin1String(sub));
    QDir().mkpath(sys.knownFolder(KnownFolder::LocalAppData) + QStringLiteral("/Microsoft/Windows/Explorer"));
    QDir().mkpath(sys.knownFolder(KnownFolder::RoamingAppData) + QStringLiteral("/Microsoft/Windows/Recent"));
    QDir().mkpath(sys.knownFolder(KnownFolder::UserProfile) + QStringLiteral("/Pictures"));
    QDir().mkpath(sys.knownFolder(KnownFolder::UserProfile) + QStringLiteral("/Videos"));
}

void seedWindowsBasics(SimMachine &machine, const SimMachine::Options &options)
{
    Registry &reg = machine.registry();
    const auto hklm = RegHive::LocalMachine;
    const auto hkcu = RegHive::CurrentUser;
    const QString cv = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    setValue(reg, hklm, cv, QStringLiteral("CurrentBuild"), RegValue::fromString(QString::number(options.build)));
    setValue(reg, hklm, cv, QStringLiteral("CurrentBuildNumber"), RegValue::fromString(QString::number(options.build)));
    setValue(reg, hklm, cv, QStringLiteral("UBR"), RegValue::fromDword(options.ubr));
    // Windows 11 keeps "Windows 10" in ProductName; programs must read the build instead.
    setValue(reg, hklm, cv, QStringLiteral("ProductName"), RegValue::fromString(QStringLiteral("Windows 10 Pro")));
    setValue(reg, hklm, cv, QStringLiteral("DisplayVersion"), RegValue::fromString(options.build >= 22631 ? QStringLiteral("23H2") : QStringLiteral("22H2")));
    setValue(reg, hklm, cv, QStringLiteral("EditionID"), RegValue::fromString(QStringLiteral("Professional")));
    setValue(reg, hklm, cv, QStringLiteral("CurrentMajorVersionNumber"), RegValue::fromDword(10));
    setValue(reg, hklm, cv, QStringLiteral("CurrentMinorVersionNumber"), RegValue::fromDword(0));
    setValue(reg, hklm, cv, QStringLiteral("SystemRoot"), RegValue::fromString(QStringLiteral("C:\\Windows")));
    setValue(reg, hklm, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName"),
             QStringLiteral("ComputerName"), RegValue::fromString(options.hostName));
    setValue(reg, hklm, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"),
             QStringLiteral("PROCESSOR_ARCHITECTURE"),
             RegValue::fromString(options.architecture == QLatin1String("x64") ? QStringLiteral("AMD64") : options.architecture.toUpper()));
    reg.createKey(hklm, QStringLiteral("SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion"), RegAccess::AllAccess);
    reg.createKey(hklm, QStringLiteral("SOFTWARE\\Classes"), RegAccess::AllAccess);

    // The user's hive and the keys every profile has.
    reg.createKey(RegHive::Users, QStringLiteral(".DEFAULT\\Software"), RegAccess::AllAccess);
    setValue(reg, hkcu, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
             QStringLiteral("AppsUseLightTheme"), RegValue::fromDword(options.lightTheme ? 1 : 0));
    setValue(reg, hkcu, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
             QStringLiteral("SystemUsesLightTheme"), RegValue::fromDword(0));
    reg.createKey(hkcu, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), RegAccess::AllAccess);
    reg.createKey(hkcu, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run"), RegAccess::AllAccess);
    reg.createKey(hkcu, QStringLiteral("Software\\Classes"), RegAccess::AllAccess);
    setValue(reg, hkcu, QStringLiteral("Control Panel\\International"), QStringLiteral("LocaleName"), RegValue::fromString(options.locale));
}

constexpr RegHive Hklm = RegHive::LocalMachine;
constexpr RegHive Hkcu = RegHive::CurrentUser;
constexpr RegHive Hkcr = RegHive::ClassesRoot;

// A value as a fresh installation holds it: DWORDs in decimal, strings as they are, binary data in
// hexadecimal.
struct DefaultValue
{
    RegHive hive;
    const char *key;
    const char *name;
    quint32 type;
    const char *data;
};

void seedValues(Registry &reg, const DefaultValue *begin, const DefaultValue *end)
{
    for (const DefaultValue *v = begin; v != end; ++v) {
        const QString data = QString::fromUtf8(v->data);
        RegValue value;
        switch (v->type) {
        case RegType::Dword:
            value = RegValue::fromDword(data.toUInt());
            break;
        case RegType::Binary:
            value = RegValue::fromBinary(QByteArray::fromHex(data.toLatin1()));
            break;
        default:
            value = RegValue::fromString(data, v->type);
            break;
        }
        setValue(reg, v->hive, QString::fromUtf8(v->key), QString::fromUtf8(v->name), value);
    }
}

// Where the tweak documents make their changes, a fresh Windows 11 holds these values; every
// other value they set does not exist until someone sets it (policies above all; Windows 11
// writes no TaskbarAl until the user moves the taskbar). So every tweak reads as not applied on
// a new machine.
const DefaultValue kTweakTargetValues[] = {
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "ContentDeliveryAllowed", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "OemPreInstalledAppsEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "PreInstalledAppsEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "PreInstalledAppsEverEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SilentInstalledAppsEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SubscribedContentEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SystemPaneSuggestionsEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SubscribedContent-310093Enabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SubscribedContent-338387Enabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SubscribedContent-338388Enabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SubscribedContent-338393Enabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SubscribedContent-353694Enabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SubscribedContent-353696Enabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "RotatingLockScreenOverlayEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\StorageSense\\Parameters\\StoragePolicy", "01", RegType::Dword, "1"},
    {Hklm, "System\\CurrentControlSet\\Control\\Ubpm", "CriticalMaintenance_UsageDataReporting", RegType::Sz, "\\Microsoft\\Windows\\Flighting\\FeatureConfig\\UsageDataReporting"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Services\\W32Time\\TimeProviders\\NtpClient", "SpecialPollInterval", RegType::Dword, "604800"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\Lsa", "RestrictAnonymous", RegType::Dword, "0"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile", "SystemResponsiveness", RegType::Dword, "20"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile", "NetworkThrottlingIndex", RegType::Dword, "10"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games", "Priority", RegType::Dword, "2"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games", "Scheduling Category", RegType::Sz, "Medium"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games", "SFIO Priority", RegType::Sz, "Normal"},
    {Hklm, "SOFTWARE\\Microsoft\\FTH", "Enabled", RegType::Dword, "1"},
    {Hkcu, "System\\GameConfigStore", "GameDVR_Enabled", RegType::Dword, "1"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management", "DisablePagingExecutive", RegType::Dword, "0"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation", RegType::Dword, "2"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo", "Enabled", RegType::Dword, "1"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\userAccountInformation", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\contacts", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\appointments", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\phoneCall", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\phoneCallHistory", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\email", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\userDataTasks", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\chat", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\radios", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\bluetoothSync", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\appDiagnostics", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\userNotificationListener", "Value", RegType::Sz, "Allow"},
    {Hklm, "SOFTWARE\\Microsoft\\PolicyManager\\default\\System\\AllowExperimentation", "value", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Speech_OneCore\\Settings\\OnlineSpeechPrivacy", "HasAccepted", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Privacy", "TailoredExperiencesWithDiagnosticDataEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\SearchSettings", "IsDeviceSearchHistoryEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\SearchSettings", "IsDynamicSearchBoxEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\SearchSettings", "IsMSACloudSearchEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\SearchSettings", "IsAADCloudSearchEnabled", RegType::Dword, "1"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\WMI\\Autologger\\AutoLogger-Diagtrack-Listener", "Start", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Input\\TIPC", "Enabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\InputPersonalization", "RestrictImplicitInkCollection", RegType::Dword, "0"},
    {Hkcu, "Software\\Microsoft\\InputPersonalization", "RestrictImplicitTextCollection", RegType::Dword, "0"},
    {Hkcu, "Software\\Microsoft\\InputPersonalization\\TrainedDataStore", "HarvestContacts", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Personalization\\Settings", "AcceptedPrivacyPolicy", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\CPSS\\Store\\InkingAndTypingPersonalization", "Value", RegType::Dword, "1"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\DataCollection", "AllowTelemetry", RegType::Dword, "3"},
    {Hkcu, "Control Panel\\Colors", "InfoWindow", RegType::Sz, "255 255 225"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Themes", "ThemeChangesDesktopIcons", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Themes", "ThemeChangesMousePointers", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Lighting", "AmbientLightingEnabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Lighting", "ControlledByForegroundApp", RegType::Dword, "1"},
    {Hkcu, "Control Panel\\Mouse", "MouseSpeed", RegType::Sz, "1"},
    {Hkcu, "Control Panel\\Mouse", "MouseThreshold1", RegType::Sz, "6"},
    {Hkcu, "Control Panel\\Mouse", "MouseThreshold2", RegType::Sz, "10"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SubscribedContent-338389Enabled", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "SoftLandingEnabled", RegType::Dword, "1"},
    {Hkcu, "Control Panel\\Cursors", "ContactVisualization", RegType::Dword, "1"},
    {Hkcu, "Control Panel\\Cursors", "GestureVisualization", RegType::Dword, "31"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager", "RotatingLockScreenEnabled", RegType::Dword, "1"},
    {Hkcu, "Control Panel\\Accessibility\\StickyKeys", "Flags", RegType::Sz, "510"},
    {Hkcu, "Control Panel\\Accessibility\\Keyboard Response", "Flags", RegType::Sz, "126"},
    {Hkcu, "Control Panel\\Accessibility\\ToggleKeys", "Flags", RegType::Sz, "62"},
    {Hkcu, "Control Panel\\Accessibility\\MouseKeys", "Flags", RegType::Sz, "62"},
    {Hkcu, "Control Panel\\Accessibility\\HighContrast", "Flags", RegType::Sz, "126"},
    {Hkcu, "Control Panel\\Accessibility\\SlateLaunch", "LaunchAT", RegType::Dword, "1"},
    {Hkcu, "Control Panel\\Accessibility", "Warning Sounds", RegType::Dword, "1"},
    {Hkcu, "Control Panel\\Accessibility", "Sound on Activation", RegType::Dword, "1"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{f42ee2d3-909f-4907-8871-4c22fc0bf756}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{7d83ee9b-2244-4e70-b1f5-5393042af1e4}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{a0c69a99-21c8-4671-8703-7934162fcf1d}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{0ddd015d-b06c-45d5-8c4c-f59713854639}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{35286a68-3c57-41a1-bbb1-0eae73d76c95}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{f42ee2d3-909f-4907-8871-4c22fc0bf756}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{7d83ee9b-2244-4e70-b1f5-5393042af1e4}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{a0c69a99-21c8-4671-8703-7934162fcf1d}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{0ddd015d-b06c-45d5-8c4c-f59713854639}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FolderDescriptions\\{35286a68-3c57-41a1-bbb1-0eae73d76c95}\\PropertyBag", "ThisPCPolicy", RegType::Sz, "Show"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "LongPathsEnabled", RegType::Dword, "0"},
    {Hkcu, "Control Panel\\Mouse", "MouseHoverTime", RegType::Sz, "400"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "Hidden", RegType::Dword, "2"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "HideFileExt", RegType::Dword, "1"},
    {Hkcu, "Control Panel\\Desktop", "MenuShowDelay", RegType::Sz, "400"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\CDP", "CdpSessionUserAuthzPolicy", RegType::Dword, "1"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control", "WaitToKillServiceTimeout", RegType::Sz, "5000"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "ShowCopilotButton", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Feeds", "ShellFeedsTaskbarViewMode", RegType::Dword, "0"},
    {Hkcu, "Control Panel\\Desktop", "UserPreferencesMask", RegType::Binary, "9E1E078012000000"},
    {Hkcu, "Control Panel\\Desktop\\WindowMetrics", "MinAnimate", RegType::Sz, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "ListviewShadow", RegType::Dword, "1"},
    {Hkcu, "Software\\Microsoft\\Windows\\DWM", "EnableAeroPeek", RegType::Dword, "1"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power", "HiberbootEnabled", RegType::Dword, "1"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\Remote Assistance", "fAllowToGetHelp", RegType::Dword, "1"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\Remote Assistance", "fAllowFullControl", RegType::Dword, "1"},
};

// Keys a fresh installation has that tweaks delete. The "3D Edit" verbs are those of Paint 3D,
// which a PC upgraded from Windows 10 still carries.
const struct
{
    RegHive hive;
    const char *key;
} kTweakTargetKeys[] = {
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Subscriptions"},
    {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\SuggestedApps"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace\\DelegateFolders\\{F5FB2C77-0E2F-4A16-A381-3E560C68BC83}"},
    {Hklm, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace\\DelegateFolders\\{F5FB2C77-0E2F-4A16-A381-3E560C68BC83}"},
    {Hkcr, "Folder\\ShellEx\\ContextMenuHandlers\\Library Location"},
    {Hkcr, ".bmp\\ShellNew"},
    {Hkcr, ".rtf\\ShellNew"},
    {Hkcr, "SystemFileAssociations\\.3mf\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.bmp\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.fbx\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.gif\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.jfif\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.jpe\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.jpeg\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.jpg\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.png\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.tif\\Shell\\3D Edit"},
    {Hkcr, "SystemFileAssociations\\.tiff\\Shell\\3D Edit"},
    {Hkcr, "AllFilesystemObjects\\shellex\\ContextMenuHandlers\\{596AB062-B4D2-4215-9F74-E9109B0A8153}"},
    {Hkcr, "CLSID\\{450D8FBA-AD25-11D0-98A8-0800361B1103}\\shellex\\ContextMenuHandlers\\{596AB062-B4D2-4215-9F74-E9109B0A8153}"},
    {Hkcr, "Directory\\shellex\\ContextMenuHandlers\\{596AB062-B4D2-4215-9F74-E9109B0A8153}"},
    {Hkcr, "Drive\\shellex\\ContextMenuHandlers\\{596AB062-B4D2-4215-9F74-E9109B0A8153}"},
};

void seedTweakTargets(SimMachine &machine)
{
    Registry &reg = machine.registry();
    seedValues(reg, std::begin(kTweakTargetValues), std::end(kTweakTargetValues));
    for (const auto &key : kTweakTargetKeys)
        reg.createKey(key.hive, QString::fromUtf8(key.key), RegAccess::AllAccess);
    // The policy keys exist; the policies the tweaks set do not.
    reg.createKey(Hklm, QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows"), RegAccess::AllAccess);
    reg.createKey(Hklm, QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows NT"), RegAccess::AllAccess);
}

// The state kept by the system programs that tweaks start, where Windows keeps it: the boot
// configuration store (a registry hive of its own, loaded at HKLM\BCD00000000: the boot manager
// starts one Windows, with a 30 s menu and the standard boot menu), the NTFS switches of fsutil
// (last-access updates on and managed by the system, short names set per volume), the event log
// channels of wevtutil, reserved storage (on), and the programs the Fault Tolerant Heap watches
// (none yet).
const DefaultValue kProgramStateValues[] = {
    {Hklm, "BCD00000000\\Objects\\{9dea862c-5cdd-4e70-acc1-f32b344d4795}\\Description", "Type", RegType::Dword, "269484034"},
    {Hklm, "BCD00000000\\Objects\\{9dea862c-5cdd-4e70-acc1-f32b344d4795}\\Elements\\23000003", "Element", RegType::Sz,
     "{1d4c4b5e-6f3a-11ee-9c2b-8c8caa1f0a11}"},
    {Hklm, "BCD00000000\\Objects\\{9dea862c-5cdd-4e70-acc1-f32b344d4795}\\Elements\\25000004", "Element", RegType::Binary,
     "1e00000000000000"},
    {Hklm, "BCD00000000\\Objects\\{1d4c4b5e-6f3a-11ee-9c2b-8c8caa1f0a11}\\Description", "Type", RegType::Dword, "270532611"},
    {Hklm, "BCD00000000\\Objects\\{1d4c4b5e-6f3a-11ee-9c2b-8c8caa1f0a11}\\Elements\\12000004", "Element", RegType::Sz,
     "Windows 11"},
    {Hklm, "BCD00000000\\Objects\\{1d4c4b5e-6f3a-11ee-9c2b-8c8caa1f0a11}\\Elements\\250000c2", "Element", RegType::Binary,
     "0100000000000000"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsDisableLastAccessUpdate", RegType::Dword, "2147483650"},
    {Hklm, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsDisable8dot3NameCreation", RegType::Dword, "2"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WINEVT\\Channels\\Microsoft-Windows-SleepStudy/Diagnostic", "Enabled",
     RegType::Dword, "1"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WINEVT\\Channels\\Microsoft-Windows-Kernel-Processor-Power/Diagnostic",
     "Enabled", RegType::Dword, "1"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WINEVT\\Channels\\Microsoft-Windows-UserModePowerService/Diagnostic",
     "Enabled", RegType::Dword, "1"},
    {Hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ReserveManager", "ShippedWithReserves", RegType::Dword, "1"},
};

void seedProgramState(SimMachine &machine)
{
    Registry &reg = machine.registry();
    seedValues(reg, std::begin(kProgramStateValues), std::end(kProgramStateValues));
    reg.createKey(Hklm, QStringLiteral("SOFTWARE\\Microsoft\\FTH\\State"), RegAccess::AllAccess);
}

// What games and the storage stack find on a fresh installation: the multimedia scheduler's
// settings for games, and one drive on the Windows NVMe driver.
void seedGamingDefaults(SimMachine &machine)
{
    Registry &reg = machine.registry();
    const auto hklm = RegHive::LocalMachine;
    const QString profile = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile");
    setValue(reg, hklm, profile, QStringLiteral("NetworkThrottlingIndex"), RegValue::fromDword(10));
    setValue(reg, hklm, profile, QStringLiteral("SystemResponsiveness"), RegValue::fromDword(20));
    const QString games = profile + QStringLiteral("\\Tasks\\Games");
    setValue(reg, hklm, games, QStringLiteral("GPU Priority"), RegValue::fromDword(8));
    setValue(reg, hklm, games, QStringLiteral("Priority"), RegValue::fromDword(2));
    setValue(reg, hklm, games, QStringLiteral("Scheduling Category"), RegValue::fromString(QStringLiteral("Medium")));
    setValue(reg, hklm, games, QStringLiteral("SFIO Priority"), RegValue::fromString(QStringLiteral("Normal")));
    setValue(reg, hklm, QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\stornvme\\Enum"), QStringLiteral("Count"),
             RegValue::fromDword(1));
    // The display driver instance of the graphics card graphics.json describes.
    const QString adapterClass = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\0000");
    setValue(reg, hklm, adapterClass, QStringLiteral("MatchingDeviceId"), RegValue::fromString(QStringLiteral("pci\\ven_10de&dev_2882")));
    setValue(reg, hklm, adapterClass, QStringLiteral("HardwareInformation.qwMemorySize"), RegValue::fromQword(8ULL << 30));
    setValue(reg, hklm, adapterClass, QStringLiteral("DriverVersion"), RegValue::fromString(QStringLiteral("32.0.15.6094")));
}

void seedServices(SimMachine &machine)
{
    using namespace ServiceStartType;
    machine.simServices().add({
        {QStringLiteral("DiagTrack"), QStringLiteral("Connected User Experiences and Telemetry"), Automatic},
        {QStringLiteral("dmwappushservice"), QStringLiteral("Device Management Wireless Application Protocol (WAP) Push message Routing Service"), OnDemand},
        {QStringLiteral("SysMain"), QStringLiteral("SysMain"), Automatic},
        {QStringLiteral("WSearch"), QStringLiteral("Windows Search"), Automatic},
        {QStringLiteral("Spooler"), QStringLiteral("Print Spooler"), Automatic},
        {QStringLiteral("wuauserv"), QStringLiteral("Windows Update"), OnDemand},
        {QStringLiteral("BITS"), QStringLiteral("Background Intelligent Transfer Service"), OnDemand},
        {QStringLiteral("MapsBroker"), QStringLiteral("Downloaded Maps Manager"), Automatic},
        {QStringLiteral("XblGameSave"), QStringLiteral("Xbox Live Game Save"), OnDemand},
    });
}

void seedScheduledTasks(SimMachine &machine)
{
    QList<SimScheduledTasks::Task> tasks;
    for (const char *path : {
             "\\Microsoft\\Windows\\Application Experience\\PcaPatchDbTask",
             "\\Microsoft\\Windows\\AppxDeploymentClient\\UCPD velocity",
             "\\Microsoft\\Windows\\DiskDiagnostic\\Microsoft-Windows-DiskDiagnosticDataCollector",
             "\\Microsoft\\Windows\\Customer Experience Improvement Program\\Consolidator",
             "\\Microsoft\\Windows\\Customer Experience Improvement Program\\UsbCeip",
             "\\Microsoft\\Windows\\Flighting\\FeatureConfig\\UsageDataReporting",
             "\\Microsoft\\Windows\\Windows Error Reporting\\QueueReporting",
             "\\Microsoft\\Windows\\Autochk\\Proxy",
             "\\Microsoft\\Windows\\Defrag\\ScheduledDefrag",
         }) {
        tasks.append({QString::fromUtf8(path), true, true});
    }
    machine.tasks().add(tasks);
}

void seedPowerSchemes(SimMachine &machine)
{
    struct Row
    {
        const char *subgroup;
        const char *setting;
        quint32 values[3][2]; // AC and DC in Balanced, High performance, Power saver
    };
    static const Row rows[] = {
        // Processor: minimum and maximum processor state.
        {"54533251-82be-4824-96c1-47b60b740d00", "893dee8e-2bef-41e0-89c6-b55d0929964c", {{5, 5}, {100, 5}, {5, 5}}},
        {"54533251-82be-4824-96c1-47b60b740d00", "bc5038f7-23e0-4960-96da-33abaf5935ec", {{100, 100}, {100, 100}, {100, 70}}},
        // Processor performance core parking minimum cores (percent). The class-1 twins of these
        // settings exist only on a hybrid processor's plans, which a test seeds when it needs them.
        {"54533251-82be-4824-96c1-47b60b740d00", "0cc5b647-c1df-4637-891a-dec35c318583", {{10, 10}, {100, 100}, {5, 5}}},
        // System cooling policy: 1 active, 0 passive.
        {"54533251-82be-4824-96c1-47b60b740d00", "94d3a615-a899-4ac5-ae2b-e4d8f634367f", {{1, 0}, {1, 1}, {0, 0}}},
        // Sleep after (seconds).
        {"238c9fa8-0aad-41ed-83f4-97be242c8f20", "29f6c1db-86da-48c5-9fdb-f2b67b1f44da", {{1800, 900}, {0, 1800}, {900, 600}}},
        // Turn off the display after (seconds).
        {"7516b95f-f776-4464-8c53-06167f40cc99", "3c0bc021-c8a8-4e07-a973-6b14cbcb2b7e", {{600, 300}, {900, 600}, {300, 120}}},
        // Turn off the hard disk after (seconds).
        {"0012ee47-9041-4b5d-9b77-535fba8b1442", "6738e2c4-e8a5-4a42-b16a-e040e769756e", {{1200, 600}, {1200, 600}, {1200, 600}}},
        // USB selective suspend.
        {"2a737441-1930-4402-8d77-b2bebba308a3", "48e6b7a6-50f5-4782-a5d4-53bb8f07e226", {{1, 1}, {0, 0}, {1, 1}}},
        // PCI Express link state power management.
        {"501a4d13-42af-4429-9fd1-a8218c268e20", "ee12f906-d277-404b-b6da-e5fa1a576df5", {{1, 2}, {0, 0}, {2, 2}}},
        // USB 3 link power management.
        {"2a737441-1930-4402-8d77-b2bebba308a3", "d4e98f31-5ffe-4ce1-be31-1b38b384c009", {{2, 3}, {0, 0}, {3, 3}}},
        // Processor energy performance preference (percent toward efficiency).
        {"54533251-82be-4824-96c1-47b60b740d00", "36687f9e-e3a5-4dbf-b1dc-15eb381c6863", {{33, 50}, {0, 25}, {60, 80}}},
        // Primary and secondary NVMe power-state transition latency tolerance (ms).
        {"0012ee47-9041-4b5d-9b77-535fba8b1442", "fc95af4d-40e7-4b6d-835a-56d131dbc80e", {{15, 100}, {0, 15}, {100, 200}}},
        {"0012ee47-9041-4b5d-9b77-535fba8b1442", "dbc9e238-6de9-49e3-92cd-8c2b4946b472", {{100, 200}, {0, 100}, {200, 200}}},
    };
    const struct
    {
        const char *guid;
        const char *name;
    } schemes[] = {
        {"381b4222-f694-41f0-9685-ff5bb260df2e", "Balanced"},
        {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", "High performance"},
        {"a1841308-3334-4df9-a47b-6c7e2f1fbbc4", "Power saver"},
    };
    SimPower &power = machine.simPower();
    for (int i = 0; i < 3; ++i) {
        QList<SimPower::Setting> settings;
        for (const Row &row : rows)
            settings.append({QUuid(QLatin1String(row.subgroup)), QUuid(QLatin1String(row.setting)), row.values[i][0], row.values[i][1]});
        power.addScheme(QUuid(QLatin1String(schemes[i].guid)), QLatin1String(schemes[i].name), settings);
    }
    power.setActiveSchemeDirect(QUuid(QLatin1String(schemes[0].guid)));
}

// System Restore as a fresh installation on a large enough system drive has it: drive C on a
// volume of its own GUID, System Protection on for it, no restore point yet and Windows' own
// creation interval (no SystemRestorePointCreationFrequency value, so 1440 minutes apply).
void seedSystemRestore(SimMachine &machine)
{
    machine.simVolumes().setVolume(QLatin1Char('C'), QUuid::createUuid().toString());
    Registry &reg = machine.registry();
    const auto hklm = RegHive::LocalMachine;
    setValue(reg, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SPP\\Clients"),
             QStringLiteral("{09F7EDC5-294E-4180-AF6A-FB0E6A0E9513}"),
             RegValue::fromMultiString({machine.simVolumes().volumeOfDrive(QLatin1Char('C')) + QStringLiteral(":(C%3A)")}));
    setValue(reg, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore"), QStringLiteral("RPSessionInterval"),
             RegValue::fromDword(1));
    reg.createKey(hklm, QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows NT"), RegAccess::AllAccess);
}

// The desktop, the process list and the network start as a fresh session has them: one monitor,
// no window and no program of the user, and a wired network behind a home router that answers
// echo requests.
void seedSessionFiles(SimMachine &machine)
{
    const auto seed = [&](const char *name, const QJsonObject &content) {
        SimStateFile(machine.root() + QLatin1Char('/') + QLatin1String(name)).update([&](QJsonObject &c) {
            c = content;
            return true;
        });
    };
    seed("desktop.json", SimDesktop::defaultContent());
    seed("processes.json", SimProcesses::defaultContent());
    QJsonObject network = SimIcmp::defaultContent();
    const QJsonObject configuration = SimNetworkConfiguration::defaultContent();
    for (auto it = configuration.begin(); it != configuration.end(); ++it)
        network.insert(it.key(), it.value());
    seed("network.json", network);
    seed("graphics.json", SimGraphics::defaultContent());
    seed("taskbar.json", SimTaskbarManager::defaultContent());
    seed("cmdlets.json", SimCmdlets::defaultContent());
    // Started three hours ago, with the host's memory and processor: the memory and load the
    // host's counters measure are then those of the hardware the machine reports.
    const QDateTime boot = machine.clock().currentDateTimeUtc().addSecs(-3 * 3600);
    seed("hardware.json", SimHardware::defaultContent(boot.toString(Qt::ISODate), readHostHardware()));
}

// The program as its installer leaves it: its Start-menu shortcut for all users, which the
// installer then stamps with the program's identifier (--register-shortcut).
void seedInstalledProgram(SimMachine &machine)
{
    const QString programs = machine.system().knownFolder(KnownFolder::CommonStartMenuPrograms);
    machine.shellLinks().create(programs + QStringLiteral("/Pacefire/Pacefire.lnk"), QStringLiteral("C:\\Program Files\\Pacefire\\Pacefire.exe"));
}

// The Disk Cleanup handlers a Windows 11 installation registers under VolumeCaches, each with a
// class id of its own, and what each finds on a gaming PC some months old: driver packages, a
// crash dump and upgrade logs, no previous installation.
void seedDiskCleanupHandlers(SimMachine &machine)
{
    struct Handler
    {
        const char *key;
        qint64 bytes;
        bool needsAdmin;
    };
    static const Handler handlers[] = {
        {"Active Setup Temp Folders", 0, true},
        {"BranchCache", 0, true},
        {"D3D Shader Cache", 268435456, false},
        {"Delivery Optimization Files", 536870912, true},
        {"Device Driver Packages", 1288490188, true},
        {"Diagnostic Data Viewer database files", 0, true},
        {"DownloadsFolder", 0, false},
        {"Feedback Hub Archive log files", 3145728, false},
        {"Internet Cache Files", 104857600, false},
        {"Language Pack", 0, true},
        {"Old ChkDsk Files", 0, true},
        {"Previous Installations", 0, true},
        {"Recycle Bin", 0, false},
        {"RetailDemo Offline Content", 0, true},
        {"Setup Log Files", 2097152, true},
        {"System error memory dump files", 805306368, true},
        {"System error minidump files", 1048576, true},
        {"Temporary Files", 73400320, false},
        {"Temporary Setup Files", 0, true},
        {"Thumbnail Cache", 52428800, false},
        {"Update Cleanup", 0, true},
        {"Upgrade Discarded Files", 0, true},
        {"User file versions", 0, false},
        {"Windows Defender", 4194304, true},
        {"Windows Error Reporting Files", 6291456, true},
        {"Windows ESD installation files", 0, true},
        {"Windows Reset Log Files", 0, true},
        {"Windows Upgrade Log Files", 41943040, true},
    };
    const QUuid space(QStringLiteral("{5b0d7c1e-3f4a-4e8b-9c2d-6a1f0e7b3c95}"));
    const QString volumeCaches = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches\\");
    QList<QPair<QString, QJsonObject>> entries;
    for (const Handler &handler : handlers) {
        const QString key = QString::fromUtf8(handler.key);
        const QString classId = QUuid::createUuidV5(space, key).toString(QUuid::WithBraces).toUpper();
        setValue(machine.registry(), RegHive::LocalMachine, volumeCaches + key, QString(), RegValue::fromString(classId));
        entries.append({classId, QJsonObject{{QStringLiteral("name"), key},
                                             {QStringLiteral("bytes"), handler.bytes},
                                             {QStringLiteral("needsAdmin"), handler.needsAdmin}}});
    }
    machine.simDiskCleanup().setHandlers(entries);
}

} // namespace

void seedDefaultMachine(SimMachine &machine, const SimMachine::Options &options)
{
    // A new machine is set up as its owner: the writes below HKEY_LOCAL_MACHINE need it.
    machine.simSystem().setElevationOverride(1);
    machine.updateMachineFile([&](QJsonObject &m) {
        // The user must be known before HKEY_CURRENT_USER can be written.
        m.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("name"), options.userName}, {QStringLiteral("sid"), options.userSid}});
        return true;
    });
    seedFolders(machine);
    seedSessionFiles(machine);
    machine.simRegistry().beginBatch();
    seedWindowsBasics(machine, options);
    seedTweakTargets(machine);
    seedSystemRestore(machine);
    seedGamingDefaults(machine);
    seedProgramState(machine);
    seedDiskCleanupHandlers(machine);
    machine.simRegistry().endBatch();
    seedServices(machine);
    seedScheduledTasks(machine);
    seedPowerSchemes(machine);
    seedInstalledProgram(machine);
    machine.simSystem().setElevationOverride(-1);
}

} // namespace platform::sim
