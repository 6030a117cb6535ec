#include "platform/sim/SimMachine.h"

#include <QDir>
#include <QJsonObject>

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
                                     KnownFolder::StartMenuPrograms, KnownFolder::Startup}) {
        QDir().mkpath(sys.knownFolder(folder));
    }
    const QString windows = sys.knownFolder(KnownFolder::Windows);
    for (const char *sub : {"Temp", "Prefetch", "SoftwareDistribution/Download", "Logs", "System32/drivers/etc"})
        QDir().mkpath(windows + QLatin1Char('/') + QLatin1String(sub));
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

// The registry values a fresh installation has where the tweak documents make their changes, so
// that every tweak reads as not applied on a new machine.
void seedTweakTargets(SimMachine &machine)
{
    Registry &reg = machine.registry();
    const auto hklm = RegHive::LocalMachine;
    const auto hkcu = RegHive::CurrentUser;
    setValue(reg, hklm, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\FileSystem"), QStringLiteral("LongPathsEnabled"),
             RegValue::fromDword(0));
    setValue(reg, hklm, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Ubpm"),
             QStringLiteral("CriticalMaintenance_UsageDataReporting"), RegValue::fromDword(1));
    // The policy keys exist; the policies the tweaks set do not.
    reg.createKey(hklm, QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows"), RegAccess::AllAccess);
    reg.createKey(hklm, QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows NT"), RegAccess::AllAccess);
    setValue(reg, hkcu, QStringLiteral("Control Panel\\Desktop"), QStringLiteral("MenuShowDelay"), RegValue::fromString(QStringLiteral("400")));
    // Explorer's options; the taskbar is centred, as Windows 11 writes no TaskbarAl until the user
    // moves it.
    setValue(reg, hkcu, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced"),
             QStringLiteral("HideFileExt"), RegValue::fromDword(1));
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

// The desktop, the process list and the network start as a fresh session has them: one monitor,
// no window and no program of the user, and a network that answers echo requests.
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
    seed("network.json", SimIcmp::defaultContent());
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
    seedGamingDefaults(machine);
    machine.simRegistry().endBatch();
    seedServices(machine);
    seedScheduledTasks(machine);
    seedPowerSchemes(machine);
    machine.simSystem().setElevationOverride(-1);
}

} // namespace platform::sim
