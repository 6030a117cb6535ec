// powershell.exe: the program's update script, started elevated with -EncodedCommand once the
// program quits. A script is recognised only when every line is the installer's own, with its
// literals read by PowerShell's rules, so a path quoted wrongly leaves a script this handler
// does not know. The steps are acted out on the machine's drive: wait for the program, copy the
// package into a folder of the script's own under ProgramData, check its SHA-256, unpack it, back
// up and copy over the program folder, put the backup back on failure, log the failure in the
// administrators' folder ProgramData\Pacefire (never through a link in its place), clean up
// its own folder and start the program again (as a process of the machine). The package, in the
// user's folder, stays. A folder of the administrators' own is one the elevated script made,
// readable by others where the script lets them, not a link, and owned by Administrators (the
// machine's record of owners, SimFiles.h).
// Faults: facility "powershell", op "Wait-Process" with the process id as target ends the wait
// at once, as if its 90 seconds had passed; op "Copy-Item" with a destination's Windows path as
// target makes that copy fail.

#include "Invocation.h"
#include "PowerShellScript.h"
#include "ZipArchive.h"

#include "platform/Files.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <optional>

namespace standin {

namespace {

namespace ps = PowerShellScript;
using platform::WinPath::toLocal;

// The installer's lines; %Q is a single-quoted literal and %N a number, read in this order:
// package, program folder, executable, digest, version, process id.
const QStringList &scriptTemplate()
{
    static const QStringList lines{
        QStringLiteral("$ErrorActionPreference = 'Stop'"),
        QStringLiteral("$zip = %Q"),
        QStringLiteral("$target = %Q"),
        QStringLiteral("$exe = %Q"),
        QStringLiteral("$expectedHash = %Q"),
        QStringLiteral("$version = %Q"),
        QStringLiteral("$pidToWait = %N"),
        QStringLiteral("$copyStarted = $false"),
        QStringLiteral("$attempt = [guid]::NewGuid().ToString()"),
        QStringLiteral("$programData = [Environment]::GetFolderPath('CommonApplicationData')"),
        QStringLiteral("$work = Join-Path $programData ('Pacefire-update-' + $attempt)"),
        QStringLiteral("$package = Join-Path $work 'package.zip'"),
        QStringLiteral("$staging = Join-Path $work 'staging'"),
        QStringLiteral("$backup = Join-Path $work 'backup'"),
        QStringLiteral("$logFolder = Join-Path $programData 'Pacefire'"),
        QStringLiteral("$log = Join-Path $logFolder 'Pacefire-update-error.log'"),
        QStringLiteral("function Test-AdminFolder([string]$path) {"),
        QStringLiteral("  $item = Get-Item -LiteralPath $path -Force -ErrorAction SilentlyContinue"),
        QStringLiteral("  if (-not $item -or -not $item.PSIsContainer -or ($item.Attributes -band [System.IO.FileAttributes]::ReparsePoint)) "
                       "{ return $false }"),
        QStringLiteral("  $owner = $item.GetAccessControl('Owner').GetOwner([System.Security.Principal.SecurityIdentifier]).Value"),
        QStringLiteral("  return ($owner -eq 'S-1-5-32-544' -or $owner -eq 'S-1-5-18')"),
        QStringLiteral("}"),
        QStringLiteral("function New-AdminFolder([string]$path, [string[]]$readers) {"),
        QStringLiteral("  $security = New-Object System.Security.AccessControl.DirectorySecurity"),
        QStringLiteral("  $security.SetAccessRuleProtection($true, $false)"),
        QStringLiteral("  foreach ($sid in 'S-1-5-32-544', 'S-1-5-18') { $security.AddAccessRule((New-Object "
                       "System.Security.AccessControl.FileSystemAccessRule((New-Object System.Security.Principal.SecurityIdentifier($sid)), "
                       "'FullControl', 'ContainerInherit, ObjectInherit', 'None', 'Allow'))) }"),
        QStringLiteral("  foreach ($sid in $readers) { $security.AddAccessRule((New-Object "
                       "System.Security.AccessControl.FileSystemAccessRule((New-Object System.Security.Principal.SecurityIdentifier($sid)), "
                       "'ReadAndExecute', 'ContainerInherit, ObjectInherit', 'None', 'Allow'))) }"),
        QStringLiteral("  [System.IO.Directory]::CreateDirectory($path, $security) | Out-Null"),
        QStringLiteral("  if (-not (Test-AdminFolder $path)) { throw \"Access to the path '$path' is denied.\" }"),
        QStringLiteral("}"),
        QStringLiteral("try {"),
        QStringLiteral("  Wait-Process -Id $pidToWait -Timeout 90 -ErrorAction SilentlyContinue"),
        QStringLiteral("  if (Get-Process -Id $pidToWait -ErrorAction SilentlyContinue) { throw 'Pacefire is still running' }"),
        QStringLiteral("  New-AdminFolder $work @()"),
        QStringLiteral("  Copy-Item -LiteralPath $zip -Destination $package -Force"),
        QStringLiteral("  $actualHash = (Get-FileHash -LiteralPath $package -Algorithm SHA256).Hash.ToLowerInvariant()"),
        QStringLiteral("  if ($actualHash -ne $expectedHash) { throw 'Update package hash mismatch' }"),
        QStringLiteral("  Expand-Archive -LiteralPath $package -DestinationPath $staging -Force"),
        QStringLiteral("  $source = $staging"),
        QStringLiteral("  if (-not (Test-Path -LiteralPath (Join-Path $source 'Pacefire.exe'))) {"),
        QStringLiteral("    $candidate = Get-ChildItem -LiteralPath $staging -Filter 'Pacefire.exe' -Recurse | Select-Object -First 1"),
        QStringLiteral("    if (-not $candidate) { throw 'Pacefire.exe not found in update package' }"),
        QStringLiteral("    $source = $candidate.Directory.FullName"),
        QStringLiteral("  }"),
        QStringLiteral("  New-Item -ItemType Directory -Path $backup -Force | Out-Null"),
        QStringLiteral("  Get-ChildItem -LiteralPath $source -Force | ForEach-Object {"),
        QStringLiteral("    $existing = Join-Path $target $_.Name"),
        QStringLiteral("    if (Test-Path -LiteralPath $existing) { Copy-Item -LiteralPath $existing -Destination $backup -Recurse -Force }"),
        QStringLiteral("  }"),
        QStringLiteral("  $copyStarted = $true"),
        QStringLiteral("  Get-ChildItem -LiteralPath $source -Force | ForEach-Object { Copy-Item -LiteralPath $_.FullName "
                       "-Destination $target -Recurse -Force }"),
        QStringLiteral("  if (Test-AdminFolder $logFolder) { Remove-Item -LiteralPath $log -Force -ErrorAction SilentlyContinue }"),
        QStringLiteral("} catch {"),
        QStringLiteral("  $failure = $_"),
        QStringLiteral("  try {"),
        QStringLiteral("    New-AdminFolder $logFolder @('S-1-5-32-545')"),
        QStringLiteral("    @(\"version: $version\", \"attempt: $attempt\", ($failure | Out-String)) | Out-File -LiteralPath $log -Encoding utf8"),
        QStringLiteral("  } catch {}"),
        QStringLiteral("  if ($copyStarted) {"),
        QStringLiteral("    Get-ChildItem -LiteralPath $backup -Force | ForEach-Object { try { Copy-Item -LiteralPath $_.FullName "
                       "-Destination $target -Recurse -Force } catch {} }"),
        QStringLiteral("  }"),
        QStringLiteral("} finally {"),
        QStringLiteral("  Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue"),
        QStringLiteral("  if (-not (Get-Process -Id $pidToWait -ErrorAction SilentlyContinue)) { Start-Process -FilePath $exe "
                       "-WorkingDirectory $target }"),
        QStringLiteral("}"),
    };
    return lines;
}

constexpr QDir::Filters kAllEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// A terminating error: its text is what the error record, and so the log, says.
struct ScriptError
{
    QString text;
};

bool hostProcessRuns(qint64 pid)
{
    return pid > 0 && pid <= 0xffffffffLL && platform::HostProcesses::isRunning(quint32(pid));
}

// Test-AdminFolder.
bool isAdminFolder(const QString &path)
{
    return platform::isAdministratorsFolder(platform::files(), path);
}

// New-AdminFolder: only an elevated script gets that far on Windows. A folder that exists keeps
// its owner, as CreateDirectory with an access list leaves an existing folder as it is, so one
// the user made fails the check that follows. Readers stand for the users the script lets read.
bool makeAdminFolder(platform::sim::SimMachine &machine, const QString &path, bool readers)
{
    if (!platform::systemInfo().isElevated() || QFileInfo(path).isSymLink())
        return false;
    if (!QFileInfo(path).exists()) {
        if (!QDir().mkpath(path) || !machine.simFiles().setOwner(path, QStringLiteral("S-1-5-32-544")))
            return false;
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (readers)
            permissions |= QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        if (!QFile::setPermissions(path, permissions))
            return false;
    }
    return isAdminFolder(path);
}

QString programDataFolder()
{
    return toLocal(platform::systemInfo().knownFolder(platform::KnownFolder::ProgramData));
}

struct UpdateRun
{
    explicit UpdateRun(platform::sim::SimMachine &m)
        : machine(m)
    {
    }

    platform::sim::SimMachine &machine;
    QString zipWindows;
    QString targetWindows;
    QString exeWindows;
    QString expectedHash;
    QString version;
    qint64 pid = 0;
    QString attempt = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QString work;
    QString package;
    QString staging;
    QString backup;
    bool copyStarted = false;

    QString windowsOf(const QString &local) const
    {
        const QString path = platform::WinPath::toWindows(local);
        return path.isEmpty() ? local : path;
    }

    // Copy-Item -Recurse -Force of one file or folder into a folder, merging folders.
    void copyInto(const QString &item, const QString &folder)
    {
        const QFileInfo info(item);
        const QString destination = QDir(folder).filePath(info.fileName());
        if (auto fault = machine.faults().take(QStringLiteral("powershell"), QStringLiteral("Copy-Item"), windowsOf(destination));
            fault && fault->error != 0) {
            throw ScriptError{QStringLiteral("Access to the path '%1' is denied.").arg(windowsOf(destination))};
        }
        if (info.isDir()) {
            if (!QDir().mkpath(destination))
                throw ScriptError{QStringLiteral("Access to the path '%1' is denied.").arg(windowsOf(destination))};
            for (const QFileInfo &child : QDir(item).entryInfoList(kAllEntries, QDir::Name))
                copyInto(child.absoluteFilePath(), destination);
            return;
        }
        QFile::remove(destination);
        if (!QFile::copy(item, destination))
            throw ScriptError{QStringLiteral("Access to the path '%1' is denied.").arg(windowsOf(destination))};
    }

    void waitForProgram()
    {
        if (machine.faults().take(QStringLiteral("powershell"), QStringLiteral("Wait-Process"), QString::number(pid)))
            return;
        if (hostProcessRuns(pid))
            platform::HostProcesses::waitForExit(quint32(pid), 90000);
    }

    void expand()
    {
        QFile file(package);
        if (!file.open(QIODevice::ReadOnly))
            throw ScriptError{QStringLiteral("Cannot find path '%1' because it does not exist.").arg(windowsOf(package))};
        QList<ZipArchive::Entry> entries;
        QString error;
        if (!ZipArchive::read(file.readAll(), &entries, &error))
            throw ScriptError{QStringLiteral("Expand-Archive : %1.").arg(error)};
        for (const ZipArchive::Entry &entry : entries) {
            const QString name = QString(entry.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')) || parts.contains(QStringLiteral("..")))
                throw ScriptError{QStringLiteral("Expand-Archive : The path '%1' is outside the destination folder.").arg(entry.name)};
            const QString path = QDir(staging).filePath(parts.join(QLatin1Char('/')));
            if (name.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path);
                continue;
            }
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(entry.data) != entry.data.size())
                throw ScriptError{QStringLiteral("Access to the path '%1' is denied.").arg(windowsOf(path))};
        }
    }

    // The staging folder when it holds the program, else the folder of the first one below it,
    // in the order Get-ChildItem -Recurse lists them: a folder's items before its subfolders'.
    static QString folderWithProgram(const QString &folder)
    {
        QDir dir(folder);
        for (const QFileInfo &entry : dir.entryInfoList(kAllEntries, QDir::Name)) {
            if (entry.isFile() && entry.fileName().compare(QLatin1String("Pacefire.exe"), Qt::CaseInsensitive) == 0)
                return folder;
        }
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
            const QString found = folderWithProgram(entry.absoluteFilePath());
            if (!found.isEmpty())
                return found;
        }
        return {};
    }

    void install()
    {
        waitForProgram();
        if (hostProcessRuns(pid))
            throw ScriptError{QStringLiteral("Pacefire is still running")};

        work = QDir(programDataFolder()).filePath(QStringLiteral("Pacefire-update-") + attempt);
        package = QDir(work).filePath(QStringLiteral("package.zip"));
        staging = QDir(work).filePath(QStringLiteral("staging"));
        backup = QDir(work).filePath(QStringLiteral("backup"));
        if (!makeAdminFolder(machine, work, false))
            throw ScriptError{QStringLiteral("Access to the path '%1' is denied.").arg(windowsOf(work))};
        const QString zip = toLocal(zipWindows);
        if (!QFileInfo(zip).isFile())
            throw ScriptError{QStringLiteral("Cannot find path '%1' because it does not exist.").arg(zipWindows)};
        if (!QFile::copy(zip, package))
            throw ScriptError{QStringLiteral("Access to the path '%1' is denied.").arg(windowsOf(package))};

        QFile copy(package);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!copy.open(QIODevice::ReadOnly) || !hash.addData(&copy))
            throw ScriptError{QStringLiteral("Cannot read '%1'.").arg(windowsOf(package))};
        copy.close();
        if (QString::fromLatin1(hash.result().toHex()) != expectedHash)
            throw ScriptError{QStringLiteral("Update package hash mismatch")};

        expand();
        const QString source = folderWithProgram(staging);
        if (source.isEmpty())
            throw ScriptError{QStringLiteral("Pacefire.exe not found in update package")};

        QDir().mkpath(backup);
        const QString target = toLocal(targetWindows);
        const QFileInfoList items = QDir(source).entryInfoList(kAllEntries, QDir::Name);
        for (const QFileInfo &item : items) {
            const QString existing = toLocal(platform::WinPath::join(targetWindows, item.fileName()));
            if (QFileInfo::exists(existing))
                copyInto(existing, backup);
        }
        copyStarted = true;
        for (const QFileInfo &item : items)
            copyInto(item.absoluteFilePath(), target);
    }

    void rollBack()
    {
        const QString target = toLocal(targetWindows);
        for (const QFileInfo &item : QDir(backup).entryInfoList(kAllEntries, QDir::Name)) {
            try {
                copyInto(item.absoluteFilePath(), target);
            } catch (const ScriptError &) {
            }
        }
    }
};

} // namespace

bool updaterScriptHandler(const Invocation &invocation, Reply &)
{
    const QStringList lines = invocation.commandText.split(QStringLiteral("\r\n"));
    const QStringList &pattern = scriptTemplate();
    // The script ends with a line break, which leaves one empty line after the last.
    if (lines.size() != pattern.size() + 1 || !lines.last().isEmpty())
        return false;
    QStringList values;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QStringList found;
        if (!ps::match(pattern.at(i), lines.at(i), &found))
            return false;
        values += found;
    }

    UpdateRun run{*invocation.machine};
    run.zipWindows = values.at(0);
    run.targetWindows = values.at(1);
    run.exeWindows = values.at(2);
    run.expectedHash = values.at(3);
    run.version = values.at(4);
    run.pid = values.at(5).toLongLong();
    const QString logFolder = QDir(programDataFolder()).filePath(QStringLiteral("Pacefire"));
    const QString log = QDir(logFolder).filePath(QStringLiteral("Pacefire-update-error.log"));
    try {
        run.install();
        if (isAdminFolder(logFolder))
            QFile::remove(log);
    } catch (const ScriptError &error) {
        QFile file(log);
        if (makeAdminFolder(run.machine, logFolder, true) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write("\xEF\xBB\xBF" + QStringLiteral("version: %1\r\nattempt: %2\r\n%3\r\n").arg(run.version, run.attempt, error.text).toUtf8());
        }
        if (run.copyStarted)
            run.rollBack();
    }
    if (!run.work.isEmpty())
        QDir(run.work).removeRecursively();
    if (!hostProcessRuns(run.pid))
        run.machine.simProcesses().startProcess(run.exeWindows);
    return true;
}

} // namespace standin
