# Windows' own repair tools one after another, each in a hidden window of its own: the Windows
# image (DISM), the protected system files (SFC) and the file system of the system drive (CHKDSK).
# %1 is DISM's operation, %2 SFC's. Each step prints "START|<name>" before it runs and
# "RESULT|<name>|ok or warning|Kod zakończenia: <exit code>" once its tool has ended, so a run
# cut short still shows which step it was in.
$ErrorActionPreference = 'Continue'
function Run-Step([string]$name, [string]$exe, [string]$arguments) {
Write-Output ('START|' + $name)
$code = ''
try {
$p = Start-Process -FilePath $exe -ArgumentList $arguments -Wait -PassThru -WindowStyle Hidden -ErrorAction Stop
$code = $p.ExitCode
} catch {}
$state = if ($code -is [int] -and $code -eq 0) { 'ok' } else { 'warning' }
Write-Output ('RESULT|' + $name + '|' + $state + '|Kod zakończenia: ' + $code)
}
Run-Step 'Obraz Windows (DISM)' (Join-Path $env:SystemRoot 'System32\Dism.exe') '/Online /Cleanup-Image %1'
Run-Step 'Pliki systemowe (SFC)' (Join-Path $env:SystemRoot 'System32\sfc.exe') '%2'
Run-Step 'System plików (CHKDSK)' (Join-Path $env:SystemRoot 'System32\chkdsk.exe') ($env:SystemDrive + ' /scan')
