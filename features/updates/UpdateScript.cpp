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
        QStringLiteral("$pidToWait = ") + QString::number(inputs.processId),
        QStringLiteral("$log = Join-Path $env:TEMP 'Pacefire-update-error.log'"),
        QStringLiteral("$copyStarted = $false"),
        // A name nobody can know before the script runs, under the machine's program data.
        QStringLiteral("$work = Join-Path ([Environment]::GetFolderPath('CommonApplicationData')) "
                       "('Pacefire-update-' + [guid]::NewGuid().ToString())"),
        QStringLiteral("$package = Join-Path $work 'package.zip'"),
        QStringLiteral("$staging = Join-Path $work 'staging'"),
        QStringLiteral("$backup = Join-Path $work 'backup'"),
        QStringLiteral("try {"),
        QStringLiteral("  Wait-Process -Id $pidToWait -Timeout 90 -ErrorAction SilentlyContinue"),
        QStringLiteral("  if (Get-Process -Id $pidToWait -ErrorAction SilentlyContinue) { throw 'Pacefire is still running' }"),
        // Created with its access list in one step: only Administrators and SYSTEM, nothing
        // inherited, so no one else can add or swap a file inside it at any moment.
        QStringLiteral("  $security = New-Object System.Security.AccessControl.DirectorySecurity"),
        QStringLiteral("  $security.SetAccessRuleProtection($true, $false)"),
        QStringLiteral("  foreach ($sid in 'S-1-5-32-544', 'S-1-5-18') { $security.AddAccessRule((New-Object "
                       "System.Security.AccessControl.FileSystemAccessRule((New-Object System.Security.Principal.SecurityIdentifier($sid)), "
                       "'FullControl', 'ContainerInherit, ObjectInherit', 'None', 'Allow'))) }"),
        QStringLiteral("  [System.IO.Directory]::CreateDirectory($work, $security) | Out-Null"),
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
        QStringLiteral("  Remove-Item -LiteralPath $log -Force -ErrorAction SilentlyContinue"),
        QStringLiteral("} catch {"),
        QStringLiteral("  $_ | Out-File -LiteralPath $log -Encoding utf8"),
        QStringLiteral("  if ($copyStarted) {"),
        QStringLiteral("    Get-ChildItem -LiteralPath $backup -Force | ForEach-Object { try { Copy-Item -LiteralPath $_.FullName "
                       "-Destination $target -Recurse -Force } catch {} }"),
        QStringLiteral("  }"),
        QStringLiteral("} finally {"),
        QStringLiteral("  Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue"),
        QStringLiteral("  Remove-Item -LiteralPath $zip -Force -ErrorAction SilentlyContinue"),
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
