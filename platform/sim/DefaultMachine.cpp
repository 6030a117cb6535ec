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
    machine.simRegistry().endBatch();
    machine.simSystem().setElevationOverride(-1);
}

} // namespace platform::sim
