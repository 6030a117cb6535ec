// powershell.exe running the system repair (DISM, SFC and CHKDSK one after another) and the six
// repair actions, acted out statement by statement on the simulated machine. The tools the
// scripts start are answered by the stand-in's own handlers, in this process, so the fault table
// and the commands table reach them as they reach a tool started on its own. The repair's lines
// go out as each step prints them, so a run killed in the middle shows the step it was in.

#include "Invocation.h"
#include "PowerShellScript.h"

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace standin {

namespace {

namespace ps = PowerShellScript;

const QString kPolicies = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\");

struct ScriptRun
{
    explicit ScriptRun(const Invocation &i)
        : invocation(i)
    {
    }

    const Invocation &invocation;
    int lastExitCode = 0;
    QString dir; // $dir of the registry policies' backup
    QByteArray errorOutput;

    // Standard output goes out at once, line by line, as PowerShell writes it.
    void write(const QString &line)
    {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        fflush(stdout);
    }
    void writeError(const QString &text) { errorOutput += text.toUtf8() + "\r\n"; }
    // A terminating error: the script ends here.
    bool fail(const QString &text)
    {
        writeError(text);
        return false;
    }
    // A native program, answered by its handler in this process.
    int run(const QString &program, const QStringList &arguments)
    {
        Invocation tool{program.toLower(), arguments, arguments.join(QLatin1Char(' ')), invocation.machine};
        lastExitCode = answer(tool).exitCode;
        return lastExitCode;
    }
};

// One recognised statement: false ends the script with its terminating error.
using Step = std::function<bool(ScriptRun &)>;

const QString &runStepDefinition()
{
    static const QString text = QStringLiteral(
        R"ps(function Run-Step([string]$name, [string]$exe, [string]$arguments) { Write-Output ('START|' + $name); )ps"
            R"ps($code = ''; try { $p = Start-Process -FilePath $exe -ArgumentList $arguments -Wait -PassThru -WindowStyle Hidden -ErrorAction Stop; )ps"
            R"ps($code = $p.ExitCode } catch {}; $state = if ($code -is [int] -and $code -eq 0) { 'ok' } else { 'warning' }; )ps"
            R"ps(Write-Output ('RESULT|' + $name + '|' + $state + '|Kod zakończenia: ' + $code) })ps");
    return text;
}

const QString &policyBackupLoop()
{
    static const QString text = QStringLiteral(
        R"ps(foreach ($k in @('Explorer', 'System')) { if (Test-Path ('Registry::HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\' + $k)) { & (Join-Path $env:WINDIR 'System32\reg.exe') export ('HKCU\Software\Microsoft\Windows\CurrentVersion\Policies\' + $k) (Join-Path $dir ($k + '.reg')) /y | Out-Null; )ps"
            R"ps(if ($LASTEXITCODE -ne 0) { throw ('reg export failed: ' + $k) } } })ps");
    return text;
}

Step runStep(const QString &name, const QString &executable, const QString &arguments)
{
    return [=](ScriptRun &run) {
        run.write(QStringLiteral("START|") + name);
        const int code = run.run(platform::WinPath::fileName(executable), arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        run.write(QStringLiteral("RESULT|%1|%2|Kod zakończenia: %3").arg(name, code == 0 ? QStringLiteral("ok") : QStringLiteral("warning")).arg(code));
        return true;
    };
}

// Start-Service with -ErrorAction Stop: a service that cannot start ends the script.
bool startService(ScriptRun &run, const QString &name, bool stopOnError)
{
    platform::ServiceManager &scm = platform::services();
    long error = scm.openService(name, platform::ServiceAccess::Start);
    platform::ServiceConfig config;
    if (error == platform::win32::Success && scm.queryConfig(name, &config) == platform::win32::Success
        && config.startType == platform::ServiceStartType::Disabled)
        error = platform::win32::ServiceDisabled;
    if (error == platform::win32::Success || !stopOnError)
        return true;
    if (error == platform::win32::ServiceDoesNotExist)
        return run.fail(QStringLiteral("Start-Service : Cannot find any service with service name '%1'.").arg(name));
    return run.fail(QStringLiteral("Start-Service : Service '%1' cannot be started due to the following error: "
                                   "Cannot start service %1 on computer '.'. (error %2)").arg(name).arg(error));
}

// Empties a folder of the machine's Windows folder, as Remove-Item -Force on "<folder>\*" does.
void removeContents(const QString &relative, bool recurse)
{
    QDir folder(platform::systemInfo().knownFolder(platform::KnownFolder::Windows) + QLatin1Char('/') + relative);
    for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink()) {
            if (recurse)
                QDir(entry.absoluteFilePath()).removeRecursively();
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

// The local folder of $dir, a Windows path or already one of the machine.
QString localOf(const QString &path)
{
    return platform::WinPath::isAbsolute(path) ? platform::WinPath::toLocal(path) : path;
}

bool backUpPolicies(ScriptRun &run)
{
    for (const QString &key : {QStringLiteral("Explorer"), QStringLiteral("System")}) {
        if (platform::registry().openKey(platform::RegHive::CurrentUser, kPolicies + key, platform::RegAccess::Read) != platform::win32::Success)
            continue;
        const QString file = platform::WinPath::isAbsolute(run.dir) ? platform::WinPath::join(run.dir, key + QStringLiteral(".reg"))
                                                                    : run.dir + QLatin1Char('/') + key + QStringLiteral(".reg");
        if (run.run(QStringLiteral("reg.exe"), {QStringLiteral("export"), QStringLiteral("HKCU\\") + kPolicies + key, file, QStringLiteral("/y")}) != 0)
            return run.fail(QStringLiteral("reg export failed: ") + key);
    }
    return true;
}

void removePolicyValues(const QString &key, const QStringList &names)
{
    for (const QString &name : names)
        platform::registry().deleteValue(platform::RegHive::CurrentUser, kPolicies + key, name);
}

// The step of one statement, or an empty function when the statement is not known.
Step stepFor(const QString &statement)
{
    QStringList v;
    if (ps::isPreamble(statement) || statement == QLatin1String("$ErrorActionPreference = 'Continue'") || statement == runStepDefinition())
        return [](ScriptRun &) { return true; };
    if (ps::match(QStringLiteral("Run-Step %Q (Join-Path $env:SystemRoot %Q) %Q"), statement, &v))
        return runStep(v.value(0), v.value(1), v.value(2));
    if (ps::match(QStringLiteral("Run-Step %Q (Join-Path $env:SystemRoot %Q) ($env:SystemDrive + %Q)"), statement, &v))
        return runStep(v.value(0), v.value(1), qEnvironmentVariable("SystemDrive", QStringLiteral("C:")) + v.value(2));
    for (const char *tool : {"ipconfig /flushdns", "netsh winsock reset", "lodctr.exe /R", "winmgmt.exe /resyncperf"}) {
        if (statement == QLatin1String(tool) + QLatin1String(" | Out-Null")) {
            return [command = QString::fromLatin1(tool)](ScriptRun &run) {
                QStringList parts = command.split(QLatin1Char(' '));
                QString program = parts.takeFirst();
                if (!program.endsWith(QLatin1String(".exe")))
                    program += QLatin1String(".exe");
                run.run(program, parts);
                return true;
            };
        }
    }
    if (ps::match(QStringLiteral("if ($LASTEXITCODE -ne 0) { [Console]::Error.WriteLine(%Q + $LASTEXITCODE) }"), statement, &v)) {
        return [text = v.value(0)](ScriptRun &run) {
            if (run.lastExitCode != 0)
                run.writeError(text + QString::number(run.lastExitCode));
            return true;
        };
    }
    for (const char *services : {"Spooler", "wuauserv,bits", "WSearch"}) {
        if (statement == QStringLiteral("Stop-Service %1 -Force -ErrorAction SilentlyContinue").arg(QLatin1String(services)))
            return [](ScriptRun &) { return true; };
    }
    if (statement == QLatin1String(R"(Remove-Item -Path "$env:WINDIR\System32\spool\PRINTERS\*" -Force -ErrorAction SilentlyContinue)")) {
        return [](ScriptRun &) {
            removeContents(QStringLiteral("System32/spool/PRINTERS"), false);
            return true;
        };
    }
    if (statement == QLatin1String(R"(Remove-Item -Path "$env:WINDIR\SoftwareDistribution\Download\*" -Recurse -Force -ErrorAction SilentlyContinue)")) {
        return [](ScriptRun &) {
            removeContents(QStringLiteral("SoftwareDistribution/Download"), true);
            return true;
        };
    }
    if (statement == QLatin1String("Start-Service Spooler -ErrorAction Stop"))
        return [](ScriptRun &run) { return startService(run, QStringLiteral("Spooler"), true); };
    if (statement == QLatin1String("Start-Service WSearch -ErrorAction Stop"))
        return [](ScriptRun &run) { return startService(run, QStringLiteral("WSearch"), true); };
    if (statement == QLatin1String("Start-Service bits,wuauserv -ErrorAction SilentlyContinue"))
        return [](ScriptRun &) { return true; };
    if (ps::match(QStringLiteral("$dir = %Q"), statement, &v)) {
        return [dir = v.value(0)](ScriptRun &run) {
            run.dir = dir;
            return true;
        };
    }
    if (statement == QLatin1String("New-Item -ItemType Directory -Path $dir -Force -ErrorAction Stop | Out-Null")) {
        return [](ScriptRun &run) {
            const QString local = localOf(run.dir);
            if (run.dir.isEmpty() || !QDir::isAbsolutePath(local) || !QDir().mkpath(local))
                return run.fail(QStringLiteral("New-Item : Could not find a part of the path '%1'.").arg(run.dir));
            return true;
        };
    }
    if (statement == policyBackupLoop())
        return backUpPolicies;
    if (statement == QLatin1String(R"(Remove-ItemProperty -Path 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer' )"
                                   R"(-Name NoControlPanel, NoRun, NoViewContextMenu, NoFolderOptions -ErrorAction SilentlyContinue)")) {
        return [](ScriptRun &) {
            removePolicyValues(QStringLiteral("Explorer"), {QStringLiteral("NoControlPanel"), QStringLiteral("NoRun"),
                                                            QStringLiteral("NoViewContextMenu"), QStringLiteral("NoFolderOptions")});
            return true;
        };
    }
    if (statement == QLatin1String(R"(Remove-ItemProperty -Path 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Policies\System' )"
                                   R"(-Name DisableTaskMgr, DisableRegistryTools, DisableCMD -ErrorAction SilentlyContinue)")) {
        return [](ScriptRun &) {
            removePolicyValues(QStringLiteral("System"),
                               {QStringLiteral("DisableTaskMgr"), QStringLiteral("DisableRegistryTools"), QStringLiteral("DisableCMD")});
            return true;
        };
    }
    return {};
}

// Whether a statement belongs to the repair's scripts at all: the other scripts' handlers answer
// for the rest.
bool isRepairScript(const QStringList &statements)
{
    for (const QString &s : statements) {
        if (s == runStepDefinition() || s.startsWith(QLatin1String("$dir = ")) || s.endsWith(QLatin1String("| Out-Null"))
            || s.startsWith(QLatin1String("Stop-Service ")) || s.startsWith(QLatin1String("Start-Service ")))
            return true;
    }
    return false;
}

} // namespace

bool repairScriptHandler(const Invocation &invocation, Reply &reply)
{
    const QStringList statements = ps::statements(invocation.commandText);
    if (statements.isEmpty() || !isRepairScript(statements))
        return false;
    QList<Step> steps;
    for (const QString &statement : statements) {
        Step step = stepFor(statement);
        if (!step)
            return false;
        steps.append(step);
    }
    ScriptRun run(invocation);
    for (const Step &step : std::as_const(steps)) {
        if (!step(run)) {
            reply.exitCode = 1;
            break;
        }
    }
    reply.errorOutput = run.errorOutput;
    return true;
}

} // namespace standin
