#include "features/updates/UpdateScript.h"

#include "features/core/ProcessRunner.h"

QString quotePowerShellLiteral(const QString &text)
{
    return QLatin1Char('\'') + escapePowerShellSingleQuoted(text) + QLatin1Char('\'');
}

QString buildUpdateScript(const UpdateScriptInputs &inputs)
{
    const auto q = quotePowerShellLiteral;
    const QStringList lines{
        QStringLiteral("$ErrorActionPreference = 'Stop'"),
        QStringLiteral("$zip = ") + q(inputs.packagePath),
        QStringLiteral("$target = ") + q(inputs.programFolder),
        QStringLiteral("$exe = ") + q(inputs.executable),
        QStringLiteral("$expectedHash = ") + q(inputs.sha256),
        QStringLiteral("$version = ") + q(inputs.version),
        QStringLiteral("$pidToWait = ") + QString::number(inputs.processId),
        QStringLiteral("$copyStarted = $false"),
        // A name nobody can know before the script runs, under the machine's program data.
        QStringLiteral("$attempt = [guid]::NewGuid().ToString()"),
        QStringLiteral("$programData = [Environment]::GetFolderPath('CommonApplicationData')"),
        QStringLiteral("$work = Join-Path $programData ('Pacefire-update-' + $attempt)"),
        QStringLiteral("$package = Join-Path $work 'package.zip'"),
        QStringLiteral("$staging = Join-Path $work 'staging'"),
        QStringLiteral("$backup = Join-Path $work 'backup'"),
        // The log outlives the script, so its folder has a name the program knows; what the
        // script writes there it writes only once that folder is the administrators' own.
        QStringLiteral("$logFolder = Join-Path $programData 'Pacefire'"),
        QStringLiteral("$log = Join-Path $logFolder 'Pacefire-update-error.log'"),
        // A folder of the administrators' own: a real folder, not a link (a junction the user
        // made would lead the script's writes anywhere), owned by Administrators or SYSTEM,
        // which no one else can make it.
        QStringLiteral("function Test-AdminFolder([string]$path) {"),
        QStringLiteral("  $item = Get-Item -LiteralPath $path -Force -ErrorAction SilentlyContinue"),
        QStringLiteral("  if (-not $item -or -not $item.PSIsContainer -or ($item.Attributes -band [System.IO.FileAttributes]::ReparsePoint)) "
                       "{ return $false }"),
        QStringLiteral("  $owner = $item.GetAccessControl('Owner').GetOwner([System.Security.Principal.SecurityIdentifier]).Value"),
        QStringLiteral("  return ($owner -eq 'S-1-5-32-544' -or $owner -eq 'S-1-5-18')"),
        QStringLiteral("}"),
        // Created with its access list in one step: Administrators and SYSTEM, the readers given,
        // nothing inherited, so no one else can add or swap a file inside it at any moment.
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
        // The program, not elevated, reads the log; the version and the attempt tell it which
        // version not to install again by itself, and one failure from the next.
        QStringLiteral("  try {"),
        QStringLiteral("    New-AdminFolder $logFolder @('S-1-5-32-545')"),
        QStringLiteral("    @(\"version: $version\", \"attempt: $attempt\", ($failure | Out-String)) | Out-File -LiteralPath $log -Encoding utf8"),
        QStringLiteral("  } catch {}"),
        QStringLiteral("  if ($copyStarted) {"),
        QStringLiteral("    Get-ChildItem -LiteralPath $backup -Force | ForEach-Object { try { Copy-Item -LiteralPath $_.FullName "
                       "-Destination $target -Recurse -Force } catch {} }"),
        QStringLiteral("  }"),
        // The package stays: it lies in the user's folder, where a delete could be led through a
        // link the user planted; the program removes it at its next start.
        QStringLiteral("} finally {"),
        QStringLiteral("  Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue"),
        QStringLiteral("  if (-not (Get-Process -Id $pidToWait -ErrorAction SilentlyContinue)) { Start-Process -FilePath $exe "
                       "-WorkingDirectory $target }"),
        QStringLiteral("}"),
    };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QStringList updateScriptArguments(const QString &script)
{
    return {QStringLiteral("-NoProfile"),      QStringLiteral("-NonInteractive"), QStringLiteral("-ExecutionPolicy"),
            QStringLiteral("Bypass"),          QStringLiteral("-EncodedCommand"), encodePowerShellCommand(script)};
}

bool fitsCommandLine(const QString &program, const QStringList &arguments)
{
    // The program in quotes, then each argument after a blank; none of ours needs quoting.
    qsizetype length = program.size() + 2;
    for (const QString &argument : arguments)
        length += 1 + argument.size();
    return length < 32767;
}
