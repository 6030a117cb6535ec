// The Windows tools' script on the simulated machine: its actions, the tools state and the
// one-line answer.

#include "Invocation.h"
#include "ToolScriptRun.h"

#include "platform/Graphics.h"
#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/sim/SimHardware.h"
#include "platform/sim/SimMachine.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace standin {

namespace {

[[noreturn]] void stop(const QString &code, const QString &detail = QString())
{
    throw ToolStop{code, detail};
}

// A CIM property PowerShell reads as a number: a JSON number or a numeric text; 0 otherwise, as
// $null divides.
double cimNumber(const QJsonValue &value)
{
    return value.isString() ? value.toString().trimmed().toDouble() : value.toDouble();
}

QString vendorOf(const platform::VideoControllerInfo &controller)
{
    const auto has = [](const QString &text, const char *pattern) {
        return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption).match(text).hasMatch();
    };
    if (has(controller.pnpDeviceId, "VEN_10DE") || has(controller.adapterCompatibility, "NVIDIA"))
        return QStringLiteral("nvidia");
    if (has(controller.pnpDeviceId, "VEN_1002") || has(controller.adapterCompatibility, "AMD|Advanced Micro Devices"))
        return QStringLiteral("amd");
    if (has(controller.pnpDeviceId, "VEN_8086") || has(controller.adapterCompatibility, "Intel"))
        return QStringLiteral("intel");
    return QStringLiteral("other");
}

// A driver version in NVIDIA's own form: 32.0.15.6094 is 560.94.
QString geforceVersion(const QString &version)
{
    if (version.trimmed().isEmpty())
        return {};
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.at(2).isEmpty())
        return version;
    const QString digits = parts.at(2).right(1) + parts.at(3).rightJustified(4, QLatin1Char('0'));
    return digits.left(3) + QLatin1Char('.') + digits.mid(3, 2);
}

QList<platform::VideoControllerInfo> videoControllers()
{
    QList<platform::VideoControllerInfo> controllers;
    if (!platform::graphics().videoControllers(&controllers))
        stop(QStringLiteral("error"), QStringLiteral("Get-CimInstance : Invalid class \"Win32_VideoController\""));
    return controllers;
}

// The local folder and the Windows path of a file below a known folder.
struct Candidate
{
    platform::KnownFolder folder;
    const char *relative;
};

std::optional<QString> firstExisting(std::initializer_list<Candidate> candidates)
{
    for (const Candidate &c : candidates) {
        const QString local = platform::systemInfo().knownFolder(c.folder) + QLatin1Char('/') + QLatin1String(c.relative);
        if (QFileInfo(local).isFile())
            return platform::WinPath::toWindows(local);
    }
    return std::nullopt;
}

} // namespace

ToolScriptRun::ToolScriptRun(const ToolScriptModel &model, platform::sim::SimMachine &machine)
    : m_model(model)
    , m_machine(machine)
{
}

std::optional<QString> ToolScriptRun::oneDriveExe(bool trustedOnly)
{
    using platform::KnownFolder;
    // A program in the user's own folder may have been replaced by anything the user ran: an
    // elevated process never starts it from there.
    if (!trustedOnly) {
        if (auto found = firstExisting({{KnownFolder::LocalAppData, "Microsoft/OneDrive/OneDrive.exe"}}))
            return found;
    }
    return firstExisting({{KnownFolder::ProgramFiles, "Microsoft OneDrive/OneDrive.exe"},
                          {KnownFolder::ProgramFilesX86, "Microsoft OneDrive/OneDrive.exe"}});
}

bool ToolScriptRun::startupDisabled()
{
    // Bit 0 of the first byte switches the entry off, as the start-up list of Windows Settings
    // and Task Manager do.
    const RegState state = regState(m_model.pathVariable(QStringLiteral("StartupRun")), QStringLiteral("OneDrive"));
    const QJsonArray bytes = state.data.toArray();
    return state.kind == QLatin1String("Binary") && !bytes.isEmpty() && (bytes.first().toInt() & 1) == 1;
}

bool ToolScriptRun::processRuns(const QString &name)
{
    QList<platform::ProcessSnapshotEntry> processes;
    platform::processes().snapshot(&processes);
    for (const platform::ProcessSnapshotEntry &p : std::as_const(processes)) {
        if (p.exeFile.compare(name + QStringLiteral(".exe"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QJsonObject ToolScriptRun::toolsState()
{
    const QString advanced = m_model.pathVariable(QStringLiteral("Advanced"));
    const QString runKey = m_model.pathVariable(QStringLiteral("RunKey"));
    const int windowsBuild = build();
    const bool hasRun = !regValue(runKey, QStringLiteral("OneDrive")).toVariant().toString().isEmpty();
    platform::sim::SimCmdlets &cmdlets = m_machine.cmdlets();
    const bool packagesFail = cmdlets.packageQueryFails();
    const auto installed = [&](const char *name) -> QJsonValue {
        if (packagesFail)
            return QJsonValue();
        const QList<platform::sim::SimCmdlets::Package> packages = cmdlets.packages();
        return std::any_of(packages.cbegin(), packages.cend(), [&](const auto &p) { return p.name == QLatin1String(name); });
    };
    return {{QStringLiteral("build"), windowsBuild},
            {QStringLiteral("windows11"), windowsBuild >= 22000},
            {QStringLiteral("extensions"), valueIs(advanced, QStringLiteral("HideFileExt"), 0)},
            {QStringLiteral("taskbarLeft"), valueIs(advanced, QStringLiteral("TaskbarAl"), 0)},
            {QStringLiteral("classicMenu"), keyExists(m_model.pathVariable(QStringLiteral("MenuKey")))},
            {QStringLiteral("oneDriveInstalled"), hasRun || oneDriveExe(false).has_value()},
            {QStringLiteral("oneDriveAutostart"), hasRun && !startupDisabled()},
            {QStringLiteral("oneDriveRunning"), processRuns(QStringLiteral("OneDrive"))},
            {QStringLiteral("xboxInstalled"), installed("Microsoft.GamingApp")},
            {QStringLiteral("gamebarInstalled"), installed("Microsoft.XboxGamingOverlay")},
            {QStringLiteral("captureHooks"), !valueIs(m_model.pathVariable(QStringLiteral("GameStore")), QStringLiteral("GameDVR_Enabled"), 0)
                                                 || !valueIs(m_model.pathVariable(QStringLiteral("GameDvr")), QStringLiteral("AppCaptureEnabled"), 0)}};
}

QJsonObject ToolScriptRun::result(const QString &actionName, bool changed, bool withState)
{
    QJsonObject r{{QStringLiteral("code"), changed ? actionName + QStringLiteral(".done") : QStringLiteral("alreadySet")},
                  {QStringLiteral("changed"), changed}};
    if (withState)
        r.insert(QStringLiteral("state"), toolsState());
    return r;
}

QJsonObject ToolScriptRun::scan()
{
    QJsonArray gpus;
    for (const platform::VideoControllerInfo &controller : videoControllers()) {
        const QString vendor = vendorOf(controller);
        const bool nvidia = vendor == QLatin1String("nvidia");
        gpus.append(QJsonObject{{QStringLiteral("name"), controller.name},
                                {QStringLiteral("vendor"), vendor},
                                {QStringLiteral("nvidia"), nvidia},
                                {QStringLiteral("driver"), controller.driverVersion},
                                {QStringLiteral("geforceVersion"), nvidia ? geforceVersion(controller.driverVersion) : QString()},
                                {QStringLiteral("driverDate"), controller.driverDate}});
    }
    using platform::KnownFolder;
    const QString appPath = firstExisting({{KnownFolder::ProgramFiles, "NVIDIA Corporation/NVIDIA App/CEF/NVIDIA App.exe"},
                                           {KnownFolder::ProgramFiles, "NVIDIA Corporation/NVIDIA App/NVIDIA App.exe"},
                                           {KnownFolder::ProgramFilesX86,
                                            "NVIDIA Corporation/NVIDIA GeForce Experience/NVIDIA GeForce Experience.exe"}})
                                .value_or(QString());
    QJsonArray adapters;
    if (!m_machine.cmdlets().netAdapterQueryFails()) {
        for (const auto &adapter : m_machine.cmdlets().netAdapters()) {
            if (adapter.status == QLatin1String("Up"))
                adapters.append(QJsonObject{{QStringLiteral("name"), adapter.name}, {QStringLiteral("link"), adapter.linkSpeed}});
        }
    }
    // The local disks as CIM lists them, from the machine's hardware (where its disk health and
    // inventory answers come from too), never the host's file system that holds the machine.
    QJsonArray disks;
    for (const QJsonValue &disk : m_machine.hardware().cimInstances(QStringLiteral("Win32_LogicalDisk"))) {
        if (cimNumber(disk[QStringLiteral("DriveType")]) != 3)
            continue;
        const double gib = cimNumber(disk[QStringLiteral("FreeSpace")]) / double(1ULL << 30);
        disks.append(QJsonObject{{QStringLiteral("drive"), disk[QStringLiteral("DeviceID")].toString()},
                                 {QStringLiteral("freeGB"), std::nearbyint(gib * 10) / 10}});
    }
    return {{QStringLiteral("code"), QStringLiteral("scan.done")},
            {QStringLiteral("gpus"), gpus},
            {QStringLiteral("nvidiaAppPath"), appPath},
            {QStringLiteral("nvidiaAppVersion"), appPath.isEmpty() ? QString() : m_machine.cmdlets().productVersion(appPath)},
            {QStringLiteral("adapters"), adapters},
            {QStringLiteral("disks"), disks},
            {QStringLiteral("state"), toolsState()}};
}

QJsonObject ToolScriptRun::driverCheck()
{
    const QList<platform::VideoControllerInfo> controllers = videoControllers();
    if (std::none_of(controllers.cbegin(), controllers.cend(), [](const auto &c) { return vendorOf(c) == QLatin1String("nvidia"); }))
        stop(QStringLiteral("driver.noNvidia"));
    if (const std::optional<QString> error = m_machine.cmdlets().driverSearchError())
        stop(QStringLiteral("error"), *error);
    const platform::sim::SimCmdlets::DriverSearch search = m_machine.cmdlets().driverSearch();
    if (search.resultCode != 2)
        stop(QStringLiteral("driver.wuFailed"), QString::number(search.resultCode));
    QJsonArray titles;
    for (const QString &title : search.titles) {
        if (title.contains(QLatin1String("NVIDIA"), Qt::CaseInsensitive))
            titles.append(title);
    }
    return {{QStringLiteral("code"), titles.isEmpty() ? QStringLiteral("driver.wuNone") : QStringLiteral("driver.wuOffers")},
            {QStringLiteral("updates"), titles}};
}

QJsonObject ToolScriptRun::components()
{
    if (!isElevated())
        stop(QStringLiteral("needsAdmin"));
    const QStringList arguments = {QStringLiteral("/Online"), QStringLiteral("/Cleanup-Image"), QStringLiteral("/StartComponentCleanup"),
                                   QStringLiteral("/NoRestart")};
    const Reply dism = answer({QStringLiteral("dism.exe"), arguments, arguments.join(QLatin1Char(' ')), &m_machine});
    if (dism.exitCode == 3010)
        return {{QStringLiteral("code"), QStringLiteral("components.reboot")}};
    if (dism.exitCode != 0) {
        stop(QStringLiteral("components.dismError"),
             QString::number(dism.exitCode) + QLatin1Char(' ') + platform::WinPath::join(QStringLiteral("C:\\Windows"), QStringLiteral("Logs\\DISM\\dism.log")));
    }
    return {{QStringLiteral("code"), QStringLiteral("components.done")}};
}

QJsonObject ToolScriptRun::oneDriveOff()
{
    if (regValue(m_model.pathVariable(QStringLiteral("RunKey")), QStringLiteral("OneDrive")).toVariant().toString().isEmpty()) {
        return {{QStringLiteral("code"), QStringLiteral("onedrive.notInstalled")}, {QStringLiteral("changed"), false},
                {QStringLiteral("state"), toolsState()}};
    }
    bool changed = false;
    if (!startupDisabled())
        changed = setTweak(QStringLiteral("onedriveStartup"), QJsonArray{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, QStringLiteral("Binary"));
    if (oneDriveExe(isElevated()) && processRuns(QStringLiteral("OneDrive"))) {
        // OneDrive.exe /shutdown ends the running client.
        QList<platform::ProcessSnapshotEntry> processes;
        platform::processes().snapshot(&processes);
        for (const platform::ProcessSnapshotEntry &p : std::as_const(processes)) {
            if (p.exeFile.compare(QLatin1String("OneDrive.exe"), Qt::CaseInsensitive) == 0)
                m_machine.simProcesses().endProcess(p.processId);
        }
    }
    return result(QStringLiteral("onedriveOff"), changed, true);
}

QJsonObject ToolScriptRun::appRemoval(const QString &actionName)
{
    const bool xbox = actionName == QLatin1String("xboxRemove");
    const QString package = xbox ? QStringLiteral("Microsoft.GamingApp") : QStringLiteral("Microsoft.XboxGamingOverlay");
    const QString processName = xbox ? QStringLiteral("XboxPcApp") : QStringLiteral("GameBar");
    if (processRuns(processName))
        stop(QStringLiteral("app.running"), processName);
    bool hooks = false;
    if (actionName == QLatin1String("gamebarRemove")) {
        // Without Game Bar, the capture hooks would still make Windows ask for an app for the
        // "ms-gamingoverlay" link.
        const bool dvr = setTweak(QStringLiteral("gamebarDvr"), 0, QStringLiteral("DWord"));
        const bool capture = setTweak(QStringLiteral("gamebarCapture"), 0, QStringLiteral("DWord"));
        const bool nexus = setTweak(QStringLiteral("gamebarNexus"), 0, QStringLiteral("DWord"));
        hooks = dvr || capture || nexus;
    }
    platform::sim::SimCmdlets &cmdlets = m_machine.cmdlets();
    const auto installed = [&] {
        if (cmdlets.packageQueryFails())
            stop(QStringLiteral("error"), QStringLiteral("Get-AppxPackage : The service cannot be started."));
        QList<platform::sim::SimCmdlets::Package> found;
        for (const auto &p : cmdlets.packages()) {
            if (p.name == package)
                found.append(p);
        }
        return found;
    };
    const QList<platform::sim::SimCmdlets::Package> packages = installed();
    if (packages.isEmpty()) {
        return {{QStringLiteral("code"), hooks ? QStringLiteral("gamebar.hooksOnly") : QStringLiteral("app.notInstalled")},
                {QStringLiteral("changed"), hooks},
                {QStringLiteral("state"), toolsState()}};
    }
    for (const auto &p : packages) {
        if (const std::optional<QString> error = cmdlets.removePackage(p.fullName))
            stop(QStringLiteral("error"), *error);
    }
    if (!installed().isEmpty())
        stop(QStringLiteral("app.removeFailed"), package);
    return {{QStringLiteral("code"), xbox ? QStringLiteral("xboxRemove.done") : QStringLiteral("gamebarRemove.done")},
            {QStringLiteral("hooks"), hooks},
            {QStringLiteral("changed"), true},
            {QStringLiteral("state"), toolsState()}};
}

QJsonObject ToolScriptRun::gameModeOn()
{
    const QString gameBar = m_model.pathVariable(QStringLiteral("GameBar"));
    bool changed = false;
    if (valueIs(gameBar, QStringLiteral("AutoGameModeEnabled"), 0))
        changed = setTweak(QStringLiteral("gameMode"), 1, QStringLiteral("DWord")) || changed;
    if (valueIs(gameBar, QStringLiteral("AllowAutoGameMode"), 0))
        changed = setTweak(QStringLiteral("gameModeAllow"), 1, QStringLiteral("DWord")) || changed;
    return result(QStringLiteral("gameModeOn"), changed, false);
}

QJsonObject ToolScriptRun::bgRecordOff()
{
    platform::RegValue policy;
    if (platform::registry().queryValue(platform::RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR"),
                                        QStringLiteral("AllowGameDVR"), &policy) == 0
        && policy.type == platform::RegType::Dword && policy.toDword() == 0) {
        stop(QStringLiteral("policyManaged"));
    }
    const QString gameDvr = m_model.pathVariable(QStringLiteral("GameDvr"));
    const QJsonValue history = regValue(gameDvr, QStringLiteral("HistoricalCaptureEnabled"));
    bool changed = false;
    if (!history.isNull() && !history.isUndefined() && !valueIs(gameDvr, QStringLiteral("HistoricalCaptureEnabled"), 0))
        changed = setTweak(QStringLiteral("bgRecord"), 0, QStringLiteral("DWord"));
    return result(QStringLiteral("bgRecordOff"), changed, false);
}

QJsonObject ToolScriptRun::dispatch(const QString &action)
{
    if (action == QLatin1String("scan"))
        return scan();
    if (action == QLatin1String("driverCheck"))
        return driverCheck();
    if (action == QLatin1String("components"))
        return components();
    if (action == QLatin1String("onedriveOff"))
        return oneDriveOff();
    if (action == QLatin1String("classicMenu")) {
        assertBuild(22000);
        return result(action, setTweak(QStringLiteral("classicMenu"), QString(), QStringLiteral("String")), true);
    }
    if (action == QLatin1String("taskbarLeft")) {
        assertBuild(22000);
        return result(action, setTweak(QStringLiteral("taskbarLeft"), 0, QStringLiteral("DWord")), true);
    }
    if (action == QLatin1String("extensions"))
        return result(action, setTweak(QStringLiteral("extensions"), 0, QStringLiteral("DWord")), true);
    if (action == QLatin1String("xboxRemove") || action == QLatin1String("gamebarRemove") || action == QLatin1String("gamebarRemoveOnly"))
        return appRemoval(action);
    if (action == QLatin1String("gameModeOn"))
        return gameModeOn();
    if (action == QLatin1String("bgRecordOff"))
        return bgRecordOff();
    if (action == QLatin1String("windowedOn")) {
        assertBuild(22621);
        return result(action, setTokenTweak(QStringLiteral("windowed"), QStringLiteral("1")), false);
    }
    if (action == QLatin1String("undoAll"))
        return undoAll();
    if (const UndoGroup *group = m_model.undoGroup(action))
        return invokeUndo(group->ids, action, group->withState);
    stop(QStringLiteral("unknownAction"), action);
}

QByteArray ToolScriptRun::answerLine(QJsonObject result) const
{
    if (!result.contains(QLatin1String("ok")))
        result.insert(QStringLiteral("ok"), true);
    if (!result.contains(QLatin1String("detail")))
        result.insert(QStringLiteral("detail"), QString());
    result.insert(QStringLiteral("backups"), backupIds());
    return QJsonDocument(result).toJson(QJsonDocument::Compact) + "\r\n";
}

QByteArray ToolScriptRun::run(const QString &action, int *exitCode)
{
    *exitCode = 0;
    if (action == QLatin1String("test"))
        return {};
    try {
        return answerLine(dispatch(action));
    } catch (const ToolStop &stopped) {
        *exitCode = 1;
        return answerLine({{QStringLiteral("ok"), false}, {QStringLiteral("code"), stopped.code}, {QStringLiteral("detail"), stopped.detail}});
    }
}

} // namespace standin
