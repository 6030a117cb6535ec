#include "platform/sim/SimMachine.h"

#include "platform/WinPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUuid>

namespace platform::sim {

namespace {

// Why a machine cannot be set up in its folder, as the user is told it: a read-only disk, a
// folder this user may not write in or a full disk is named as what it is, rather than as the
// step (making the folder, taking its lock) that met it. error is the system's code; 0 when
// there is none to tell (the lock held by another process too long).
QString setUpRefusal(const QString &folder, int error, bool creating = false)
{
    switch (error) {
    case EROFS:
        return QStringLiteral("the simulated machine's folder %1 is on a read-only disk, so the machine cannot be set up there").arg(folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("this user may not write in the simulated machine's folder %1, so the machine cannot be set up there")
            .arg(folder);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk holding the simulated machine's folder %1 is full, so the machine cannot be set up there").arg(folder);
    default:
        break;
    }
    const QString step = creating ? QStringLiteral("cannot create the simulated machine's folder %1").arg(folder)
                                  : QStringLiteral("cannot lock the simulated machine's folder %1 to set it up").arg(folder);
    return error == 0 ? step : QStringLiteral("%1 (%2)").arg(step, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

SimMachine::SimMachine(const QString &root, const QString &standin)
    : m_root(root)
    , m_standin(standin)
    , m_system(root, root + QStringLiteral("/machine.json"))
    , m_faults(root + QStringLiteral("/faults.json"))
    , m_commands(root + QStringLiteral("/commands.json"))
    , m_registry(root + QStringLiteral("/registry.json"), m_system, m_faults)
    , m_shell(root, m_system, m_faults)
    , m_services(root + QStringLiteral("/services.json"), m_system, m_faults)
    , m_power(root + QStringLiteral("/power.json"), m_faults)
    , m_dataProtection(root + QStringLiteral("/dataprotection.json"), m_system, m_faults)
    , m_tasks(root + QStringLiteral("/tasks.json"))
    , m_desktop(root + QStringLiteral("/desktop.json"), m_faults, m_clock, m_system)
    , m_processes(root + QStringLiteral("/processes.json"), m_faults, m_system, m_clock)
    , m_counters(m_faults)
    , m_libraries(m_system, m_faults)
    , m_icmp(root + QStringLiteral("/network.json"), m_faults)
    , m_diskCleanup(root, m_system, m_faults)
    , m_recycleBin(root, m_system, m_faults)
    , m_network(root + QStringLiteral("/network.json"), m_faults)
    , m_cpuSets(root + QStringLiteral("/processor.json"), m_faults)
    , m_volumes(root + QStringLiteral("/volumes.json"), m_faults)
    , m_restorePoints(root, m_registry, m_volumes)
    , m_files(m_faults, m_system, root + QStringLiteral("/owners.json"), {root + QStringLiteral("/C")})
    , m_graphics(root + QStringLiteral("/graphics.json"), m_faults)
    , m_taskbar(root + QStringLiteral("/taskbar.json"), m_faults)
    , m_shellLinks(m_faults)
    , m_cmdlets(root + QStringLiteral("/cmdlets.json"), m_faults)
    , m_frameSource(root + QStringLiteral("/frames.json"), m_clock, m_desktop, m_graphics, m_faults)
    , m_assessment(root + QStringLiteral("/assessment.json"))
    , m_hardware(root + QStringLiteral("/hardware.json"))
{
}

std::shared_ptr<SimMachine> SimMachine::open(const QString &root, const QString &standin, const Options &options,
                                             QString *error)
{
    const QString absoluteRoot = QDir::cleanPath(QDir(root).absolutePath());
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(absoluteRoot).toStdString()), made);
    if (made || !QFileInfo(absoluteRoot).isDir()) {
        if (error)
            *error = setUpRefusal(absoluteRoot, made.value(), true);
        return nullptr;
    }
    std::shared_ptr<SimMachine> machine(new SimMachine(absoluteRoot, standin));
    const QString description = absoluteRoot + QStringLiteral("/machine.json");
    if (!machine->setUpWhole()) {
        // Set up under a lock of its own, which ends with its holder: two processes opening a new
        // machine at once set it up once, and a setup that was killed leaves the lock free and
        // the machine to be set up again, from the start.
        const SimStateFile::Lock lock(absoluteRoot + QStringLiteral("/setup"));
        if (!lock.isLocked()) {
            if (error)
                *error = setUpRefusal(absoluteRoot, lock.openError());
            return nullptr;
        }
        if (!machine->setUpWhole() && !machine->create(options, error))
            return nullptr;
    }
    // Without its user the machine has no profile, no data folder and no identity to tell
    // instances apart: a damaged description is named as such, never half used.
    if (machine->m_system.userSid().isEmpty() || machine->m_system.userName().isEmpty()) {
        if (error)
            *error = QStringLiteral("its description %1 is damaged (it names no user)").arg(description);
        return nullptr;
    }
    if (!standin.isEmpty() && !machine->linkPrograms(error))
        return nullptr;
    return machine;
}

bool SimMachine::setUpWhole()
{
    const QString description = m_root + QStringLiteral("/machine.json");
    if (!QFileInfo::exists(description))
        return false;
    // A description that cannot be read is told as damaged by the caller, never set up over.
    bool readable = true;
    const QJsonObject content = m_system.file().read(&readable);
    return !readable || content.contains(QStringLiteral("schemaVersion"));
}

bool SimMachine::create(const Options &options, QString *error)
{
    // Every step sets what a fresh installation holds, whatever an earlier setup that was killed
    // left: setting it up again makes it whole.
    seedDefaultMachine(*this, options);
    // The whole description (with its schema version, which only this write gives it) is
    // written last: until then the machine counts as not set up.
    const bool written = updateMachineFile([&](QJsonObject &m) {
        m = QJsonObject{
            {QStringLiteral("schemaVersion"), 1},
            {QStringLiteral("windows"), QJsonObject{
                 {QStringLiteral("major"), 10},
                 {QStringLiteral("minor"), 0},
                 {QStringLiteral("build"), qint64(options.build)},
                 {QStringLiteral("ubr"), qint64(options.ubr)},
                 {QStringLiteral("productName"), options.build >= 22000 ? QStringLiteral("Windows 11 Pro") : QStringLiteral("Windows 10 Pro")},
                 {QStringLiteral("displayVersion"), options.build >= 22631 ? QStringLiteral("23H2") : QStringLiteral("22H2")},
                 {QStringLiteral("editionId"), QStringLiteral("Professional")},
             }},
            {QStringLiteral("architecture"), options.architecture},
            {QStringLiteral("locale"), options.locale},
            {QStringLiteral("hostName"), options.hostName},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("name"), options.userName}, {QStringLiteral("sid"), options.userSid}}},
            // How the user answers the elevation prompt: "accept", "decline" or "fail".
            {QStringLiteral("session"), QJsonObject{{QStringLiteral("elevated"), options.elevated},
                                                    {QStringLiteral("elevationPrompt"), QStringLiteral("accept")}}},
        };
        return true;
    });
    if (!written && error)
        *error = QStringLiteral("cannot write %1/machine.json").arg(m_root);
    return written;
}

bool SimMachine::updateMachineFile(const std::function<bool(QJsonObject &)> &change)
{
    return m_system.file().update(change);
}

int SimMachine::restart()
{
    return m_restorePoints.applyPendingRestore();
}

void SimMachine::checkStateAtStart()
{
    // The Windows state the program works on, beside the registry (which it reads as it starts):
    // some of it only the Windows programs the stand-in answers read, in processes of their own
    // (schtasks.exe, PowerShell), some only a page or a later check asks for. Without this read,
    // damage there would reach the user only as a change or a test that fails (or, for the
    // restore points, which PowerShell lists with its errors silenced, as points gone from the
    // list). The owners of what elevated programs made are read only when an owner is asked for.
    for (const char *name : {"services.json", "tasks.json", "power.json", "network.json", "desktop.json", "cmdlets.json", "owners.json",
                             "restorepoints.json"})
        SimStateFile(m_root + QLatin1Char('/') + QLatin1String(name)).readable();
}

QString SimMachine::driveRoot(QChar letter) const
{
    if (letter.toUpper() == QLatin1Char('C'))
        return m_root + QStringLiteral("/C");
    return {};
}

QStringList SimMachine::windowsPrograms()
{
    return {
        QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"),
        QStringLiteral("C:\\Windows\\System32\\cmd.exe"),
        QStringLiteral("C:\\Windows\\System32\\schtasks.exe"),
        QStringLiteral("C:\\Windows\\System32\\reg.exe"),
        QStringLiteral("C:\\Windows\\System32\\sc.exe"),
        QStringLiteral("C:\\Windows\\System32\\ipconfig.exe"),
        QStringLiteral("C:\\Windows\\System32\\powercfg.exe"),
        QStringLiteral("C:\\Windows\\System32\\winsat.exe"),
        QStringLiteral("C:\\Windows\\System32\\Dism.exe"),
        QStringLiteral("C:\\Windows\\System32\\sfc.exe"),
        QStringLiteral("C:\\Windows\\System32\\chkdsk.exe"),
        QStringLiteral("C:\\Windows\\System32\\netsh.exe"),
        QStringLiteral("C:\\Windows\\System32\\lodctr.exe"),
        QStringLiteral("C:\\Windows\\System32\\bcdedit.exe"),
        QStringLiteral("C:\\Windows\\System32\\fsutil.exe"),
        QStringLiteral("C:\\Windows\\System32\\cleanmgr.exe"),
        QStringLiteral("C:\\Windows\\System32\\rundll32.exe"),
        QStringLiteral("C:\\Windows\\System32\\wevtutil.exe"),
        QStringLiteral("C:\\Windows\\System32\\w32tm.exe"),
        QStringLiteral("C:\\Windows\\System32\\wbem\\winmgmt.exe"),
        QStringLiteral("C:\\Windows\\explorer.exe"),
    };
}

bool SimMachine::linkPrograms(QString *error)
{
    // Each Windows program is a link to the stand-in, which tells from the name it was started
    // under which program it answers for. Links are renewed on every open, so a moved build
    // still finds its stand-in.
    const QString target = QFileInfo(m_standin).absoluteFilePath();
    for (const QString &program : windowsPrograms()) {
        const QString rest = QString(program).mid(3).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString link = m_root + QStringLiteral("/C/") + rest;
        const QFileInfo info(link);
        if (info.isSymLink() && info.symLinkTarget() == target)
            continue;
        QDir().mkpath(info.path());
        // The new link is made beside the old one and renamed over it, which replaces it at once:
        // another process opening the same machine (the program and a test looking at it, two
        // starts at once) never finds the link missing, nor fails because one was made first.
        const QString fresh = QStringLiteral("%1.%2.%3").arg(link, QUuid::createUuid().toString(QUuid::Id128), QStringLiteral("new"));
        std::error_code failure;
        std::filesystem::create_symlink(QFile::encodeName(target).toStdString(), QFile::encodeName(fresh).toStdString(), failure);
        if (!failure)
            std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(link).toStdString(), failure);
        if (failure) {
            QFile::remove(fresh);
            if (error)
                *error = QStringLiteral("cannot link %1 to the stand-in %2: %3").arg(link, target, QString::fromStdString(failure.message()));
            return false;
        }
    }
    return true;
}

void SimMachine::applyProcessEnvironment()
{
    const auto set = [this](const char *name, const QString &value, bool makeFolder) {
        if (makeFolder)
            QDir().mkpath(value);
        const QByteArray bytes = QFile::encodeName(value);
        std::optional<QByteArray> before;
        if (qEnvironmentVariableIsSet(name))
            before = qgetenv(name);
        // Applied twice, the first value before stays the one to put back.
        const auto known = std::find_if(m_replaced.begin(), m_replaced.end(),
                                        [&](const ReplacedVariable &v) { return v.name == name; });
        if (known == m_replaced.end())
            m_replaced.append({QByteArray(name), before, bytes});
        else
            known->set = bytes;
        qputenv(name, bytes);
    };
    set("PACEFIRE_MACHINE_ROOT", m_root, false);
    set("SystemRoot", m_system.knownFolder(KnownFolder::Windows), true);
    set("windir", m_system.knownFolder(KnownFolder::Windows), true);
    set("ProgramData", m_system.knownFolder(KnownFolder::ProgramData), true);
    set("ALLUSERSPROFILE", m_system.knownFolder(KnownFolder::ProgramData), true);
    set("ProgramFiles", m_system.knownFolder(KnownFolder::ProgramFiles), true);
    set("ProgramW6432", m_system.knownFolder(KnownFolder::ProgramFiles), true);
    set("ProgramFiles(x86)", m_system.knownFolder(KnownFolder::ProgramFilesX86), true);
    set("USERPROFILE", m_system.knownFolder(KnownFolder::UserProfile), true);
    set("APPDATA", m_system.knownFolder(KnownFolder::RoamingAppData), true);
    set("LOCALAPPDATA", m_system.knownFolder(KnownFolder::LocalAppData), true);
    const QString temp = m_system.knownFolder(KnownFolder::Temp);
    set("TEMP", temp, true);
    set("TMP", temp, true);
    set("TMPDIR", temp, true);
    // The trash of QFile::moveToTrash is the machine's Recycle Bin.
    set("XDG_DATA_HOME", m_root + QStringLiteral("/C/$Recycle.Bin/") + m_system.userSid(), true);
    set("USERNAME", m_system.userName(), false);
    set("COMPUTERNAME", m_system.hostName(), false);
    set("SystemDrive", QStringLiteral("C:"), false);
}

void SimMachine::restoreProcessEnvironment()
{
    for (const ReplacedVariable &variable : std::as_const(m_replaced)) {
        // Another machine applied since: its values stay.
        if (qgetenv(variable.name.constData()) != variable.set)
            continue;
        if (variable.before)
            qputenv(variable.name.constData(), *variable.before);
        else
            qunsetenv(variable.name.constData());
    }
    m_replaced.clear();
}

QProcessEnvironment SimMachine::childProcessEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PACEFIRE_MACHINE_ROOT"), m_root);
    // A child inherits the token of its parent: its elevation is this process's, however this
    // process came by it.
    environment.insert(QStringLiteral("PACEFIRE_SIM_ELEVATED"), m_system.isElevated() ? QStringLiteral("1") : QStringLiteral("0"));
    return environment;
}

namespace {

QString defaultRoot()
{
    // Computed before the environment is pointed at the machine, which moves XDG_DATA_HOME.
    QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Pacefire/SimulatedWindows");
}

QString standinBesideProgram()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
    return dir + QStringLiteral("/pacefire-winstub");
}

} // namespace

} // namespace platform::sim

namespace platform {

std::shared_ptr<Machine> openMachine(const QStringList &arguments, QString *error)
{
    QString root;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--machine-root=")))
            root = argument.mid(int(qstrlen("--machine-root=")));
    }
    if (root.isEmpty())
        root = QString::fromLocal8Bit(qgetenv("PACEFIRE_MACHINE_ROOT"));
    if (root.isEmpty())
        root = sim::defaultRoot();

    sim::SimMachine::Options options;
    // A new machine speaks the language of the desktop it is simulated on.
    options.locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (options.locale == QLatin1String("C"))
        options.locale = QStringLiteral("en-US");
    return sim::SimMachine::open(root, sim::standinBesideProgram(), options, error);
}

} // namespace platform
