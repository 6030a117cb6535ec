#pragma once

#include "platform/Machine.h"
#include "platform/sim/SimAssessment.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimCmdlets.h"
#include "platform/sim/SimCommands.h"
#include "platform/sim/SimCpuSets.h"
#include "platform/sim/SimDataProtection.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimFiles.h"
#include "platform/sim/SimFrameSource.h"
#include "platform/sim/SimGraphics.h"
#include "platform/sim/SimHardware.h"
#include "platform/sim/SimPower.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimShellLinks.h"
#include "platform/sim/SimScheduledTasks.h"
#include "platform/sim/SimServices.h"
#include "platform/sim/SimIcmp.h"
#include "platform/sim/SimDiskCleanupHandlers.h"
#include "platform/sim/SimRecycleBin.h"
#include "platform/sim/SimNetworkConfiguration.h"
#include "platform/sim/SimNativeLibraries.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/SimRestorePoints.h"
#include "platform/sim/SimSystemCounters.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimTaskbarManager.h"
#include "platform/sim/SimVolumes.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform::sim {

// A Windows machine simulated in one folder: its drives as folders ("C/Windows", "C/Users/…")
// and its state as files beside them ("machine.json", "registry.json", "faults.json",
// "desktop.json", "processes.json", "network.json", "processor.json", "volumes.json", "restorepoints.json",
// "graphics.json", "taskbar.json", "frames.json", "hardware.json"…). It
// outlives the program: a restart, an undo and a second process see the same machine.
class SimMachine final : public Machine
{
public:
    // How a new machine is set up.
    struct Options
    {
        QString userName = QStringLiteral("Player");
        QString userSid = QStringLiteral("S-1-5-21-3623811015-3361044348-30300820-1001");
        QString hostName = QStringLiteral("GAMING-PC");
        QString locale = QStringLiteral("en-US");
        QString architecture = QStringLiteral("x64");
        quint32 build = 22631;
        quint32 ubr = 2861;
        bool elevated = false;
        bool lightTheme = false;
    };

    // Opens the machine kept in root, setting up a new default machine when the folder holds
    // none. standin is the program that answers for the Windows programs the machine has.
    static std::shared_ptr<SimMachine> open(const QString &root, const QString &standin, const Options &options,
                                            QString *error);

    QString root() const { return m_root; }
    QString standinPath() const { return m_standin; }

    Registry &registry() override { return m_registry; }
    SystemInfo &system() override { return m_system; }
    Clock &clock() override { return m_clock; }
    Shell &shell() override { return m_shell; }
    ServiceManager &services() override { return m_services; }
    PowerManagement &power() override { return m_power; }
    Desktop &desktop() override { return m_desktop; }
    Processes &processes() override { return m_processes; }
    SystemCounters &counters() override { return m_counters; }
    NativeLibraries &libraries() override { return m_libraries; }
    Icmp &icmp() override { return m_icmp; }
    DiskCleanupHandlers &diskCleanupHandlers() override { return m_diskCleanup; }
    RecycleBin &recycleBin() override { return m_recycleBin; }
    NetworkConfiguration &network() override { return m_network; }
    CpuSets &cpuSets() override { return m_cpuSets; }
    DataProtection &dataProtection() override { return m_dataProtection; }
    Volumes &volumes() override { return m_volumes; }
    Files &files() override { return m_files; }
    Graphics &graphics() override { return m_graphics; }
    TaskbarManager &taskbar() override { return m_taskbar; }
    ShellLinks &shellLinks() override { return m_shellLinks; }
    FrameSource &frameSource() override { return m_frameSource; }
    QString driveRoot(QChar letter) const override;
    void checkStateAtStart() override;
    void applyProcessEnvironment() override;
    // Puts back the variables applyProcessEnvironment() replaced, those that still hold what it
    // set: a process that outlives the machine (a test going on to its next machine) must not
    // keep TMPDIR and the rest pointing into a folder that is gone.
    void restoreProcessEnvironment();
    QProcessEnvironment childProcessEnvironment() override;

    SimRegistry &simRegistry() { return m_registry; }
    SimShell &simShell() { return m_shell; }
    SimSystemInfo &simSystem() { return m_system; }
    SimFiles &simFiles() { return m_files; }
    SimClock &simClock() { return m_clock; }
    SimFaults &faults() { return m_faults; }
    SimCommands &commands() { return m_commands; }
    SimServices &simServices() { return m_services; }
    SimPower &simPower() { return m_power; }
    SimScheduledTasks &tasks() { return m_tasks; }
    SimDesktop &simDesktop() { return m_desktop; }
    SimProcesses &simProcesses() { return m_processes; }
    SimSystemCounters &simCounters() { return m_counters; }
    SimIcmp &simIcmp() { return m_icmp; }
    SimDiskCleanupHandlers &simDiskCleanup() { return m_diskCleanup; }
    SimRecycleBin &simRecycleBin() { return m_recycleBin; }
    SimNetworkConfiguration &simNetwork() { return m_network; }
    SimCpuSets &simCpuSets() { return m_cpuSets; }
    SimVolumes &simVolumes() { return m_volumes; }
    SimRestorePoints &restorePoints() { return m_restorePoints; }
    SimGraphics &simGraphics() { return m_graphics; }
    SimTaskbarManager &simTaskbar() { return m_taskbar; }
    SimCmdlets &cmdlets() { return m_cmdlets; }
    SimFrameSource &simFrameSource() { return m_frameSource; }
    SimAssessment &assessment() { return m_assessment; }
    // What CIM and the storage cmdlets report of the hardware.
    SimHardware &hardware() { return m_hardware; }
    // The machine restarts, as far as its stored state goes: a system restore that Windows
    // accepted (Restore-Computer) takes its point's state back. Returns the restored point's
    // sequence number, or 0 when none was pending.
    int restart();
    // Changes "machine.json" (the session's elevation, the Windows build…).
    bool updateMachineFile(const std::function<bool(QJsonObject &)> &change);

    // The Windows programs the stand-in answers for, as Windows paths.
    static QStringList windowsPrograms();

private:
    SimMachine(const QString &root, const QString &standin);
    // Whether the machine's setup ran to its end (or its description cannot be read, which the
    // opening tells as damage).
    bool setUpWhole();
    bool create(const Options &options, QString *error);
    bool linkPrograms(QString *error);

    QString m_root;
    QString m_standin;
    SimSystemInfo m_system;
    SimFaults m_faults;
    SimCommands m_commands;
    SimRegistry m_registry;
    SimClock m_clock;
    SimShell m_shell;
    SimServices m_services;
    SimPower m_power;
    SimDataProtection m_dataProtection;
    SimScheduledTasks m_tasks;
    SimDesktop m_desktop;
    SimProcesses m_processes;
    SimSystemCounters m_counters;
    SimNativeLibraries m_libraries;
    SimIcmp m_icmp;
    SimDiskCleanupHandlers m_diskCleanup;
    SimRecycleBin m_recycleBin;
    SimNetworkConfiguration m_network;
    SimCpuSets m_cpuSets;
    SimVolumes m_volumes;
    SimRestorePoints m_restorePoints;
    // What applyProcessEnvironment() replaced: name, the value before (none when unset) and the
    // value set.
    struct ReplacedVariable
    {
        QByteArray name;
        std::optional<QByteArray> before;
        QByteArray set;
    };
    QList<ReplacedVariable> m_replaced;
    SimFiles m_files;
    SimGraphics m_graphics;
    SimTaskbarManager m_taskbar;
    SimShellLinks m_shellLinks;
    SimCmdlets m_cmdlets;
    SimFrameSource m_frameSource;
    SimAssessment m_assessment;
    SimHardware m_hardware;
};

// Fills a new machine with what a fresh Windows installation holds.
void seedDefaultMachine(SimMachine &machine, const SimMachine::Options &options);

} // namespace platform::sim
