#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class Clock;
class CpuSets;
class DataProtection;
class Files;
class FrameSource;
class PowerManagement;
class Registry;
class Shell;
class ServiceManager;
class Desktop;
class DiskCleanupHandlers;
class Graphics;
class Icmp;
class NativeLibraries;
class NetworkConfiguration;
class Processes;
class RecycleBin;
class ShellLinks;
class SystemCounters;
class TaskbarManager;
class SystemInfo;
class Volumes;

// The Windows machine the program works on: its registry, its facts about system and user,
// its clock and its drives. One is installed per process before any service exists; code
// reaches it through the accessors below and never through a concrete machine type.
class Machine
{
public:
    virtual ~Machine() = default;

    virtual Registry &registry() = 0;
    virtual SystemInfo &system() = 0;
    virtual Clock &clock() = 0;
    virtual Shell &shell() = 0;
    virtual ServiceManager &services() = 0;
    virtual PowerManagement &power() = 0;
    virtual Desktop &desktop() = 0;
    virtual Processes &processes() = 0;
    virtual SystemCounters &counters() = 0;
    virtual NativeLibraries &libraries() = 0;
    virtual Icmp &icmp() = 0;
    virtual DiskCleanupHandlers &diskCleanupHandlers() = 0;
    virtual RecycleBin &recycleBin() = 0;
    virtual NetworkConfiguration &network() = 0;
    virtual CpuSets &cpuSets() = 0;
    virtual DataProtection &dataProtection() = 0;
    virtual Volumes &volumes() = 0;
    virtual Files &files() = 0;
    virtual Graphics &graphics() = 0;
    virtual TaskbarManager &taskbar() = 0;
    virtual ShellLinks &shellLinks() = 0;
    virtual FrameSource &frameSource() = 0;

    // Reads the Windows state the machine keeps that the program reads only later or never
    // itself (a simulated machine's scheduled tasks, which only the Windows programs it starts
    // read…), so that such state that cannot be read is told at the start, through the process's
    // state-file reporter, rather than met by a later change that fails. Nothing to read on a
    // real Windows.
    virtual void checkStateAtStart() {}

    // The local folder that holds the root of a drive ('C' → …/C); empty for a drive the
    // machine does not have.
    virtual QString driveRoot(QChar letter) const = 0;

    // Points this process's environment (APPDATA, LOCALAPPDATA, ProgramData, SystemRoot,
    // TEMP…) at the machine, so that code reading them and the programs it starts use the
    // machine's folders.
    virtual void applyProcessEnvironment() = 0;
    // The environment of a program this process starts: this process's environment, with what
    // a child inherits from this process's token (its elevation).
    virtual QProcessEnvironment childProcessEnvironment() = 0;

    static Machine &current();
    static bool isInstalled();
    static void install(std::shared_ptr<Machine> machine);
};

// Opens the machine this process runs on, as the command line and the environment say.
// Returns null with a message in *error when it cannot be opened.
std::shared_ptr<Machine> openMachine(const QStringList &arguments, QString *error);

inline Registry &registry() { return Machine::current().registry(); }
inline SystemInfo &systemInfo() { return Machine::current().system(); }
inline Clock &clock() { return Machine::current().clock(); }
inline Shell &shell() { return Machine::current().shell(); }
inline ServiceManager &services() { return Machine::current().services(); }
inline PowerManagement &power() { return Machine::current().power(); }
inline Desktop &desktop() { return Machine::current().desktop(); }
inline Processes &processes() { return Machine::current().processes(); }
inline SystemCounters &counters() { return Machine::current().counters(); }
inline NativeLibraries &libraries() { return Machine::current().libraries(); }
inline Icmp &icmp() { return Machine::current().icmp(); }
inline DiskCleanupHandlers &diskCleanupHandlers() { return Machine::current().diskCleanupHandlers(); }
inline RecycleBin &recycleBin() { return Machine::current().recycleBin(); }
inline NetworkConfiguration &network() { return Machine::current().network(); }
inline CpuSets &cpuSets() { return Machine::current().cpuSets(); }
inline DataProtection &dataProtection() { return Machine::current().dataProtection(); }
inline Volumes &volumes() { return Machine::current().volumes(); }
inline Files &files() { return Machine::current().files(); }
inline Graphics &graphics() { return Machine::current().graphics(); }
inline TaskbarManager &taskbar() { return Machine::current().taskbar(); }
inline ShellLinks &shellLinks() { return Machine::current().shellLinks(); }
inline FrameSource &frameSource() { return Machine::current().frameSource(); }

} // namespace platform
