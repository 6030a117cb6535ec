# Pacefire's Windows tools: one action per run, named by $Action, which the caller defines before
# this text runs. Every action answers with exactly one line of compact JSON on standard output;
# the caller reads that line, never the exit code. The script holds no text for the user: it
# answers with codes, and the program turns them into sentences.
#
# Changes go to the current user's registry hive only, through Set-Tweak and Set-TokenTweak,
# which back up each value before its first change. Undo takes its targets from $TweakMap alone,
# never from a backup file, so an edited backup cannot redirect an undo.
#
# The program reads this text too: the path variables below (one line each, a single-quoted
# registry path) and the Path-then-Name entries of $TweakMap tell it which values the Windows
# tools change. Keep both shapes, and give no other hash table that shape.

$ErrorActionPreference = 'Stop'
$ProgressPreference = 'SilentlyContinue'
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false

$Advanced = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced'
$RunKey = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Run'
$StartupRun = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
$GameDvr = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\GameDVR'
$GameStore = 'HKCU:\System\GameConfigStore'
$GameBar = 'HKCU:\Software\Microsoft\GameBar'
$DxPrefs = 'HKCU:\Software\Microsoft\DirectX\UserGpuPreferences'
$MenuKey = 'HKCU:\Software\Classes\CLSID\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\InprocServer32'

$stateRoot = Join-Path $env:APPDATA 'Pacefire\WindowsTools'

# The undo whitelist: backup id → the one value it may restore.
$TweakMap = [ordered]@{
    onedriveStartup = @{Path=$StartupRun; Name='OneDrive'}
    onedrive = @{Path=$RunKey; Name='OneDrive'}
    classicMenu = @{Path=$MenuKey; Name=''}
    taskbarLeft = @{Path=$Advanced; Name='TaskbarAl'}
    extensions = @{Path=$Advanced; Name='HideFileExt'}
    gamebarDvr = @{Path=$GameStore; Name='GameDVR_Enabled'}
    gamebarCapture = @{Path=$GameDvr; Name='AppCaptureEnabled'}
    gamebarNexus = @{Path=$GameBar; Name='UseNexusForGameBarEnabled'}
    gameMode = @{Path=$GameBar; Name='AutoGameModeEnabled'}
    gameModeAllow = @{Path=$GameBar; Name='AllowAutoGameMode'}
    bgRecord = @{Path=$GameDvr; Name='HistoricalCaptureEnabled'}
    windowed = @{Path=$DxPrefs; Name='DirectXUserGlobalSettings'; Token='SwapEffectUpgradeEnable'}
}

# The undo actions, the ids each takes back in this order, and whether the answer carries the
# tools state.
$UndoGroups = [ordered]@{
    onedriveUndo = @{Ids = @('onedriveStartup', 'onedrive'); State = $true}
    classicMenuUndo = @{Ids = @('classicMenu'); State = $true}
    taskbarLeftUndo = @{Ids = @('taskbarLeft'); State = $true}
    extensionsUndo = @{Ids = @('extensions'); State = $true}
    gamebarHooksUndo = @{Ids = @('gamebarNexus', 'gamebarCapture', 'gamebarDvr'); State = $true}
    gameModeUndo = @{Ids = @('gameModeAllow', 'gameMode'); State = $false}
    bgRecordUndo = @{Ids = @('bgRecord'); State = $false}
    windowedUndo = @{Ids = @('windowed'); State = $false}
}

# ---- Answers and errors ---------------------------------------------------------------------------

function Stop-Tool([string]$Code, [string]$Detail = '') {
    $exception = New-Object System.Exception $Detail
    $exception.Data['ToolCode'] = $Code
    throw $exception
}

function Get-BackupIds {
    if (-not (Test-Path -LiteralPath $stateRoot -PathType Container)) { return @() }
    return @(Get-ChildItem -LiteralPath $stateRoot | Where-Object { $_.Extension -eq '.json' } |
        ForEach-Object { [IO.Path]::GetFileNameWithoutExtension($_.Name) })
}

function Write-Result([System.Collections.IDictionary]$Result) {
    if (-not $Result.Contains('ok')) { $Result['ok'] = $true }
    if (-not $Result.Contains('detail')) { $Result['detail'] = '' }
    $Result['backups'] = @(Get-BackupIds)
    [Console]::Out.WriteLine(($Result | ConvertTo-Json -Depth 8 -Compress))
}

# ---- Windows and the registry ------------------------------------------------------------------

function Get-Build {
    $text = (Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\Microsoft\Windows NT\CurrentVersion' -Name 'CurrentBuildNumber').CurrentBuildNumber
    return [int]$text
}

function Assert-Build([int]$Min) {
    if ((Get-Build) -lt $Min) {
        if ($Min -le 22000) { Stop-Tool 'win11Required' }
        Stop-Tool 'buildRequired'
    }
}

function Test-Admin {
    $identity = [Security.Principal.WindowsIdentity]::GetCurrent()
    return (New-Object Security.Principal.WindowsPrincipal $identity).IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)
}

function Get-SubKey([string]$Path) {
    if (-not $Path.StartsWith('HKCU:\', [StringComparison]::OrdinalIgnoreCase)) { throw 'Unsupported registry root' }
    return $Path.Substring(6)
}

function Assert-UserPath([string]$Path) {
    [void](Get-SubKey $Path)
}

function Open-UserKey([string]$Path, [bool]$Writable) {
    return [Microsoft.Win32.Registry]::CurrentUser.OpenSubKey((Get-SubKey $Path), $Writable)
}

function Test-KeyExists([string]$Path) {
    $key = Open-UserKey $Path $false
    if ($null -eq $key) { return $false }
    $key.Close()
    return $true
}

function Get-RegValue([string]$Path, [string]$Name) {
    $key = Get-Item -LiteralPath $Path -ErrorAction SilentlyContinue
    if ($null -eq $key -or $key.GetValueNames() -notcontains $Name) { return $null }
    return , $key.GetValue($Name, $null, [Microsoft.Win32.RegistryValueOptions]::DoNotExpandEnvironmentNames)
}

# The value as it stands: whether the key and the value exist, the data and the kind's .NET name.
function Get-RegState([string]$Path, [string]$Name) {
    $state = @{KeyExists = $false; Present = $false; Data = $null; Kind = $null}
    $key = Open-UserKey $Path $false
    if ($null -eq $key) { return $state }
    try {
        $state.KeyExists = $true
        if ($key.GetValueNames() -contains $Name) {
            $state.Present = $true
            $state.Data = $key.GetValue($Name, $null, [Microsoft.Win32.RegistryValueOptions]::DoNotExpandEnvironmentNames)
            $state.Kind = $key.GetValueKind($Name).ToString()
        }
    } finally { $key.Close() }
    return $state
}

function Test-SameValue($A, $B) {
    if ($null -eq $A -and $null -eq $B) { return $true }
    if ($null -eq $A -or $null -eq $B) { return $false }
    if ($A -is [array] -or $B -is [array]) { return ((@($A) -join ',') -ceq (@($B) -join ',')) }
    return ([string]$A -ceq [string]$B)
}

function Get-CreatedRoot([string]$Path) {
    $missing = $null
    $current = $Path
    while (-not (Test-KeyExists $current)) {
        $missing = $current
        $cut = $current.LastIndexOf('\')
        if ($cut -le 5) { break }
        $current = $current.Substring(0, $cut)
    }
    return $missing
}

function ConvertTo-Kind($Data, [string]$Kind) {
    switch ($Kind) {
        'DWord' { return [int32]$Data }
        'QWord' { return [int64]$Data }
        'Binary' { return , [byte[]]@($Data) }
        'MultiString' { return , [string[]]@($Data) }
        default { return [string]$Data }
    }
}

# The HRESULTs of a disk without room: ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL and
# ERROR_DISK_QUOTA_EXCEEDED.
$DiskFullResults = @(-2147024784, -2147024857, -2147023601)
# A hive that could not be written (ERROR_REGISTRY_IO_FAILED), and the room below which the
# system drive, where Windows keeps the registry, counts as full (16 MB).
$RegistryIoFailed = -2147023880
$RegistryRoomBytes = 16777216

function Set-RegValue([string]$Path, [string]$Name, $Data, [string]$Kind) {
    try {
        $key = [Microsoft.Win32.Registry]::CurrentUser.CreateSubKey((Get-SubKey $Path))
        try { $key.SetValue($Name, (ConvertTo-Kind $Data $Kind), [Microsoft.Win32.RegistryValueKind]$Kind) } finally { $key.Close() }
    } catch {
        # A registry that cannot write its hive while the system drive has no room is that drive
        # being full, which the user can mend, not access refused.
        for ($e = $_.Exception; $e; $e = $e.InnerException) {
            if ($e.HResult -eq $RegistryIoFailed -or $DiskFullResults -contains $e.HResult) {
                $drive = $env:SystemDrive + '\'
                $free = $null
                try { $free = (New-Object System.IO.DriveInfo $drive).AvailableFreeSpace } catch { }
                if ($null -ne $free -and $free -lt $RegistryRoomBytes) { Stop-Tool 'registryFull' $drive }
            }
        }
        throw
    }
}

function Save-JsonAtomic([string]$Path, $Data) {
    $json = $Data | ConvertTo-Json -Depth 8
    $temp = $Path + '.tmp'
    try {
        [IO.File]::WriteAllText($temp, $json, (New-Object System.Text.UTF8Encoding $false))
    } catch {
        # Nothing half-written stays, and no change follows a backup that is not on disk. A full
        # disk is answered as such, with the folder the backup belongs in.
        Remove-Item -LiteralPath $temp -Force -ErrorAction SilentlyContinue
        for ($e = $_.Exception; $e; $e = $e.InnerException) {
            if ($DiskFullResults -contains $e.HResult) { Stop-Tool 'diskFull' (Split-Path -Parent $Path) }
        }
        throw
    }
    Move-Item -LiteralPath $temp -Destination $Path -Force
}

function Get-BackupPath([string]$Id) {
    return Join-Path $stateRoot ($Id + '.json')
}

# A backup is a few short fields. A folder in its place, a file far larger than a backup, text
# that is not one JSON object, or one without the members an undo reads, is damaged: null, and
# an undo never guesses what it held.
$BackupLimit = 65536

# What an undo reads of a backup, each as member:type (the type's .NET name): the whitelist's path
# and name, and whether the value (for a token value: the value and the token) was there before
# the change, which decides what the undo writes. The program reads these two lines too, and
# judges the backups by them as the tools start.
$ValueBackupMembers = @('Path:String', 'Name:String', 'Present:Boolean')
$TokenBackupMembers = @('Path:String', 'Name:String', 'Token:String', 'ValuePresent:Boolean', 'TokenPresent:Boolean')

function Read-BackupFile([string]$File) {
    $item = Get-Item -LiteralPath $File -Force
    if ($item.PSIsContainer -or $item.Length -gt $BackupLimit) { return $null }
    $backup = $null
    try { $backup = [IO.File]::ReadAllText($File, [Text.Encoding]::UTF8) | ConvertFrom-Json } catch { return $null }
    if ($backup -isnot [System.Management.Automation.PSCustomObject]) { return $null }
    $members = if ($backup.Type -ceq 'token') { $TokenBackupMembers } else { $ValueBackupMembers }
    foreach ($member in $members) {
        $name, $type = $member.Split(':')
        $found = $backup.PSObject.Properties[$name]
        if ($null -eq $found -or $null -eq $found.Value -or $found.Value.GetType().Name -cne $type) { return $null }
    }
    return $backup
}

# ---- Token texts ("A=1;B=2;") --------------------------------------------------------------------

function ConvertFrom-TokenText([string]$Text) {
    $map = New-Object System.Collections.Specialized.OrderedDictionary ([StringComparer]::OrdinalIgnoreCase)
    if ($null -eq $Text) { return , $map }
    foreach ($part in $Text.Split(';')) {
        $trimmed = $part.Trim()
        if ($trimmed.Length -eq 0) { continue }
        $at = $trimmed.IndexOf('=')
        if ($at -le 0) { $map[$trimmed] = $null; continue }
        $map[$trimmed.Substring(0, $at).Trim()] = $trimmed.Substring($at + 1).Trim()
    }
    return , $map
}

function ConvertTo-TokenText($Map) {
    $text = ''
    foreach ($name in $Map.Keys) {
        if ($null -eq $Map[$name]) { $text += $name + ';' } else { $text += $name + '=' + $Map[$name] + ';' }
    }
    return $text
}

function Get-TokenName($Map, [string]$Token) {
    foreach ($name in $Map.Keys) { if ($name -eq $Token) { return $name } }
    return $Token
}

# ---- Backups and changes -----------------------------------------------------------------------

# A backup whose value was changed since by someone else (the user, after an undo conflict) no
# longer holds what an undo should bring back: the value now stands for the setting before the
# change, so the backup is taken again from it.
function Test-BackupStale([string]$File, [string]$Path, [string]$Name, $Now) {
    if (-not (Test-Path -LiteralPath $File)) { return $true }
    try { $backup = Read-BackupFile $File } catch { return $false }
    if ($null -eq $backup -or $backup.Path -cne $Path -or $backup.Name -cne $Name) { return $false }
    if ($Now.Present -and $backup.AppliedKind -ceq $Now.Kind -and (Test-SameValue $Now.Data $backup.Applied)) { return $false }
    if ($backup.Present) {
        if ($Now.Present -and $backup.Kind -ceq $Now.Kind -and (Test-SameValue $Now.Data $backup.Old)) { return $false }
    } elseif (-not $Now.Present) { return $false }
    return $true
}

function Set-Tweak([string]$Id, [string]$Path, [string]$Name, $Value, [string]$Kind) {
    Assert-UserPath $Path
    $now = Get-RegState $Path $Name
    if ($now.Present -and $now.Kind -ceq $Kind -and (Test-SameValue $now.Data $Value)) { return $false }
    $file = Get-BackupPath $Id
    if (Test-BackupStale $file $Path $Name $now) {
        [void](New-Item -ItemType Directory -Path $stateRoot -Force)
        # Byte arrays are kept as arrays of numbers, which is how the undo reads them back.
        $old = $now.Data
        if ($old -is [byte[]]) { $old = @($old | ForEach-Object { [int]$_ }) }
        $applied = $Value
        if ($applied -is [byte[]]) { $applied = @($applied | ForEach-Object { [int]$_ }) }
        Save-JsonAtomic $file ([ordered]@{
            Path = $Path
            Name = $Name
            KeyExisted = $now.KeyExists
            CreatedRoot = (Get-CreatedRoot $Path)
            Present = $now.Present
            Old = $old
            Kind = $now.Kind
            Applied = $applied
            AppliedKind = $Kind
            Time = (Get-Date).ToString('o')
        })
    }
    Set-RegValue $Path $Name $Value $Kind
    return $true
}

function Test-TokenBackupStale([string]$File, [string]$Path, [string]$Name, [string]$Token, $Now, $Map) {
    if (-not (Test-Path -LiteralPath $File)) { return $true }
    try { $backup = Read-BackupFile $File } catch { return $false }
    if ($null -eq $backup -or $backup.Path -cne $Path -or $backup.Name -cne $Name -or $backup.Token -cne $Token) { return $false }
    $present = $Now.Present -and $Map.Contains($Token)
    $value = if ($present) { $Map[$Token] } else { $null }
    if ($present -and $value -ceq $backup.TokenApplied) { return $false }
    if ($backup.TokenPresent) { if ($present -and $value -ceq $backup.TokenOld) { return $false } }
    elseif (-not $present) { return $false }
    return $true
}

function Set-TokenTweak([string]$Id, [string]$Path, [string]$Name, [string]$Token, [string]$TokenValue) {
    Assert-UserPath $Path
    $now = Get-RegState $Path $Name
    $text = if ($now.Present) { [string]$now.Data } else { $null }
    $map = ConvertFrom-TokenText $text
    $present = $map.Contains($Token)
    if ($present -and $map[$Token] -ceq $TokenValue) { return $false }
    $file = Get-BackupPath $Id
    if (Test-TokenBackupStale $file $Path $Name $Token $now $map) {
        [void](New-Item -ItemType Directory -Path $stateRoot -Force)
        Save-JsonAtomic $file ([ordered]@{
            Type = 'token'
            Path = $Path
            Name = $Name
            Token = $Token
            KeyExisted = $now.KeyExists
            CreatedRoot = (Get-CreatedRoot $Path)
            ValuePresent = $now.Present
            ValueOld = $text
            TokenPresent = $present
            TokenOld = $(if ($present) { $map[$Token] } else { $null })
            TokenApplied = $TokenValue
            Time = (Get-Date).ToString('o')
        })
    }
    $map[(Get-TokenName $map $Token)] = $TokenValue
    Set-RegValue $Path $Name (ConvertTo-TokenText $map) 'String'
    return $true
}

function Read-Backup([string]$Id, [string]$Path, [string]$Name) {
    $file = Get-BackupPath $Id
    if (-not (Test-Path -LiteralPath $file)) { Stop-Tool 'undo.noBackup' $Id }
    $backup = $null
    try { $backup = Read-BackupFile $file } catch { }
    # The program keeps a damaged backup aside and tells the user; the setting stays as it is.
    if ($null -eq $backup) { Stop-Tool 'undo.damaged' $Id }
    if ($backup.Path -cne $Path -or $backup.Name -cne $Name -or -not $Path.StartsWith('HKCU:\', [StringComparison]::OrdinalIgnoreCase)) {
        Stop-Tool 'undo.mismatch' $Id
    }
    if ($backup.CreatedRoot) {
        $root = [string]$backup.CreatedRoot
        if (-not ($Path -eq $root -or $Path.StartsWith($root + '\', [StringComparison]::OrdinalIgnoreCase))) { Stop-Tool 'undo.mismatch' $Id }
    }
    return $backup
}

function Test-KeyEmpty([string]$Path) {
    $key = Open-UserKey $Path $false
    if ($null -eq $key) { return $false }
    try { return ($key.ValueCount -eq 0 -and $key.SubKeyCount -eq 0) } finally { $key.Close() }
}

function Remove-UserKey([string]$Path) {
    [Microsoft.Win32.Registry]::CurrentUser.DeleteSubKey((Get-SubKey $Path), $false)
}

function Remove-CreatedKeys($Backup, [string]$Path) {
    if (-not $Backup.KeyExisted -and (Test-KeyEmpty $Path)) { Remove-UserKey $Path }
    if (-not $Backup.CreatedRoot) { return }
    $root = [string]$Backup.CreatedRoot
    $current = $Path
    while ($current -eq $root -or $current.StartsWith($root + '\', [StringComparison]::OrdinalIgnoreCase)) {
        if (Test-KeyExists $current) {
            if (-not (Test-KeyEmpty $current)) { break }
            Remove-UserKey $current
        }
        $cut = $current.LastIndexOf('\')
        if ($cut -le 5) { break }
        $current = $current.Substring(0, $cut)
    }
}

function Undo-Tweak([string]$Id, [string]$Path, [string]$Name) {
    $backup = Read-Backup $Id $Path $Name
    $file = Get-BackupPath $Id
    $now = Get-RegState $Path $Name
    if (-not $now.Present -or -not (Test-SameValue $now.Data $backup.Applied)) {
        $original = if ($backup.Present) { $now.Present -and $now.Kind -ceq $backup.Kind -and (Test-SameValue $now.Data $backup.Old) } else { -not $now.Present }
        if ($original) {
            Remove-CreatedKeys $backup $Path
            Remove-Item -LiteralPath $file -Force
            Stop-Tool 'undo.alreadyOriginal' $Id
        }
        Stop-Tool 'undo.conflict' $Id
    }
    if ($backup.Present) {
        Set-RegValue $Path $Name $backup.Old ([string]$backup.Kind)
    } else {
        $key = Open-UserKey $Path $true
        if ($null -ne $key) { try { $key.DeleteValue($Name, $false) } finally { $key.Close() } }
    }
    Remove-CreatedKeys $backup $Path
    Remove-Item -LiteralPath $file -Force
}

function Undo-TokenTweak([string]$Id, [string]$Path, [string]$Name, [string]$Token) {
    $backup = Read-Backup $Id $Path $Name
    if ($backup.Token -cne $Token) { Stop-Tool 'undo.mismatch' $Id }
    $file = Get-BackupPath $Id
    $now = Get-RegState $Path $Name
    $map = ConvertFrom-TokenText $(if ($now.Present) { [string]$now.Data } else { $null })
    if (-not $now.Present -or -not $map.Contains($Token) -or $map[$Token] -cne $backup.TokenApplied) {
        $present = $now.Present -and $map.Contains($Token)
        $original = if ($backup.TokenPresent) { $present -and $map[$Token] -ceq $backup.TokenOld } else { -not $present }
        if ($original) {
            Remove-CreatedKeys $backup $Path
            Remove-Item -LiteralPath $file -Force
            Stop-Tool 'undo.alreadyOriginal' $Id
        }
        Stop-Tool 'undo.conflict' $Id
    }
    $name = Get-TokenName $map $Token
    # A bare token (no "=") has no value: it comes back bare, not as "Name=".
    if ($backup.TokenPresent) { $map[$name] = $(if ($null -eq $backup.TokenOld) { $null } else { [string]$backup.TokenOld }) } else { $map.Remove($name) }
    if ($map.Count -eq 0 -and -not $backup.ValuePresent) {
        $key = Open-UserKey $Path $true
        if ($null -ne $key) { try { $key.DeleteValue($Name, $false) } finally { $key.Close() } }
    } else {
        $text = ConvertTo-TokenText $map
        $oldText = ConvertTo-TokenText (ConvertFrom-TokenText ([string]$backup.ValueOld))
        if ($backup.ValuePresent -and $text -ceq $oldText) { $text = [string]$backup.ValueOld }
        Set-RegValue $Path $Name $text 'String'
    }
    Remove-CreatedKeys $backup $Path
    Remove-Item -LiteralPath $file -Force
}

function Invoke-Undo([string[]]$Ids, [string]$ActionName, [bool]$WithState) {
    $rows = New-Object System.Collections.ArrayList
    $tried = 0; $failed = 0; $undone = 0
    foreach ($id in $Ids) {
        if (-not $TweakMap.Contains($id) -or -not (Test-Path -LiteralPath (Get-BackupPath $id))) { continue }
        $target = $TweakMap[$id]
        $tried++
        try {
            if ($target.Contains('Token')) { Undo-TokenTweak $id $target.Path $target.Name $target.Token }
            else { Undo-Tweak $id $target.Path $target.Name }
            [void]$rows.Add([ordered]@{id = $id; code = 'undo.done'})
            $undone++
        } catch {
            $code = $_.Exception.Data['ToolCode']
            if (-not $code) { $code = 'error' }
            [void]$rows.Add([ordered]@{id = $id; code = [string]$code; detail = [string]$_.Exception.Message})
            if ($code -cne 'undo.alreadyOriginal') { $failed++ }
        }
    }
    $result = [ordered]@{}
    if ($tried -eq 0) {
        $result.ok = $false; $result.code = 'undo.noBackup'; $result.changed = $false
    } elseif ($tried -eq 1 -and $failed -eq 1) {
        $result.ok = $false; $result.code = $rows[0].code; $result.detail = $rows[0].detail; $result.changed = $false
    } elseif ($failed -gt 0 -and $undone -eq 0) {
        $result.ok = $false; $result.code = 'undo.failed'; $result.changed = $false
    } elseif ($failed -gt 0) {
        $result.ok = $false; $result.code = 'undo.partial'; $result.changed = $true
    } elseif ($undone -eq 0) {
        $result.ok = $true; $result.code = 'undo.alreadyOriginal'; $result.changed = $false
    } else {
        $result.ok = $true; $result.code = $ActionName + '.done'; $result.changed = $true
    }
    $result.results = @($rows)
    if ($WithState) { $result.state = Get-ToolsState }
    Write-Result $result
}

function Invoke-UndoAll {
    $ids = @()
    if (Test-Path -LiteralPath $stateRoot -PathType Container) {
        # A folder in a backup's place is listed too: its undo reports it as damaged rather than
        # the run passing over the change it stood for.
        $ids = @(Get-ChildItem -LiteralPath $stateRoot | Where-Object {
                $_.Extension -eq '.json' -and $TweakMap.Contains([IO.Path]::GetFileNameWithoutExtension($_.Name)) } |
            Sort-Object LastWriteTime -Descending | ForEach-Object { [IO.Path]::GetFileNameWithoutExtension($_.Name) })
    }
    Invoke-Undo $ids 'undoAll' $true
}

# ---- The tools state ---------------------------------------------------------------------------

function Get-OneDriveExe([bool]$TrustedOnly) {
    $candidates = @()
    # A program in the user's own folder may be replaced by anything the user runs: an elevated
    # process never starts it from there.
    if (-not $TrustedOnly) { $candidates += (Join-Path $env:LOCALAPPDATA 'Microsoft\OneDrive\OneDrive.exe') }
    $candidates += (Join-Path $env:ProgramFiles 'Microsoft OneDrive\OneDrive.exe')
    $candidates += (Join-Path ${env:ProgramFiles(x86)} 'Microsoft OneDrive\OneDrive.exe')
    foreach ($candidate in $candidates) { if (Test-Path -LiteralPath $candidate -PathType Leaf) { return $candidate } }
    return $null
}

function Test-StartupDisabled {
    $data = Get-RegValue $StartupRun 'OneDrive'
    return ($data -is [byte[]] -and $data.Length -gt 0 -and ($data[0] -band 1) -eq 1)
}

function Get-AppInstalled([string]$Package) {
    try { return (@(Get-AppxPackage -Name $Package).Count -gt 0) } catch { return $null }
}

function Test-ValueIs([string]$Path, [string]$Name, [int64]$Expected) {
    $data = Get-RegValue $Path $Name
    if ($null -eq $data -or $data -is [array]) { return $false }
    try { return ([int64]$data -eq $Expected) } catch { return $false }
}

function Get-ToolsState {
    $build = Get-Build
    $runValue = Get-RegValue $RunKey 'OneDrive'
    $hasRun = -not [string]::IsNullOrEmpty([string]$runValue)
    return [ordered]@{
        build = $build
        windows11 = ($build -ge 22000)
        extensions = (Test-ValueIs $Advanced 'HideFileExt' 0)
        taskbarLeft = (Test-ValueIs $Advanced 'TaskbarAl' 0)
        classicMenu = (Test-KeyExists $MenuKey)
        oneDriveInstalled = ($hasRun -or $null -ne (Get-OneDriveExe $false))
        oneDriveAutostart = ($hasRun -and -not (Test-StartupDisabled))
        oneDriveRunning = ($null -ne (Get-Process -Name 'OneDrive' -ErrorAction SilentlyContinue))
        xboxInstalled = (Get-AppInstalled 'Microsoft.GamingApp')
        gamebarInstalled = (Get-AppInstalled 'Microsoft.XboxGamingOverlay')
        captureHooks = (-not (Test-ValueIs $GameStore 'GameDVR_Enabled' 0) -or -not (Test-ValueIs $GameDvr 'AppCaptureEnabled' 0))
    }
}

function Get-Result([string]$ActionName, [bool]$Changed, [bool]$WithState) {
    $result = [ordered]@{}
    $result.code = if ($Changed) { $ActionName + '.done' } else { 'alreadySet' }
    $result.changed = $Changed
    if ($WithState) { $result.state = Get-ToolsState }
    return $result
}

# ---- Actions -----------------------------------------------------------------------------------

function Get-GpuVendor($Controller) {
    $id = [string]$Controller.PNPDeviceID
    $maker = [string]$Controller.AdapterCompatibility
    if ($id -match 'VEN_10DE' -or $maker -match 'NVIDIA') { return 'nvidia' }
    if ($id -match 'VEN_1002' -or $maker -match 'AMD|Advanced Micro Devices') { return 'amd' }
    if ($id -match 'VEN_8086' -or $maker -match 'Intel') { return 'intel' }
    return 'other'
}

function Nvidia-Version([string]$Version) {
    if ([string]::IsNullOrWhiteSpace($Version)) { return '' }
    $parts = $Version.Split('.')
    if ($parts.Count -ne 4) { return $Version }
    $digits = $parts[2].Substring($parts[2].Length - 1) + $parts[3].PadLeft(4, '0')
    return $digits.Substring(0, 3) + '.' + $digits.Substring(3, 2)
}

function Invoke-Scan {
    $gpus = @()
    foreach ($controller in @(Get-CimInstance -ClassName Win32_VideoController)) {
        $vendor = Get-GpuVendor $controller
        $date = ''
        if ($controller.DriverDate) { $date = ([datetime]$controller.DriverDate).ToString('yyyy-MM-dd') }
        $gpus += [ordered]@{
            name = [string]$controller.Name
            vendor = $vendor
            nvidia = ($vendor -eq 'nvidia')
            driver = [string]$controller.DriverVersion
            geforceVersion = $(if ($vendor -eq 'nvidia') { Nvidia-Version ([string]$controller.DriverVersion) } else { '' })
            driverDate = $date
        }
    }
    $appPath = ''
    foreach ($candidate in @((Join-Path $env:ProgramFiles 'NVIDIA Corporation\NVIDIA App\CEF\NVIDIA App.exe'),
                             (Join-Path $env:ProgramFiles 'NVIDIA Corporation\NVIDIA App\NVIDIA App.exe'),
                             (Join-Path ${env:ProgramFiles(x86)} 'NVIDIA Corporation\NVIDIA GeForce Experience\NVIDIA GeForce Experience.exe'))) {
        if (Test-Path -LiteralPath $candidate -PathType Leaf) { $appPath = $candidate; break }
    }
    $appVersion = ''
    if ($appPath) { $appVersion = [string](Get-Item -LiteralPath $appPath).VersionInfo.ProductVersion }
    $adapters = @()
    try {
        foreach ($adapter in @(Get-NetAdapter | Where-Object { $_.Status -eq 'Up' })) {
            $adapters += [ordered]@{name = [string]$adapter.Name; link = [string]$adapter.LinkSpeed}
        }
    } catch { $adapters = @() }
    $disks = @()
    foreach ($disk in @(Get-CimInstance -ClassName Win32_LogicalDisk -Filter 'DriveType=3')) {
        $disks += [ordered]@{drive = [string]$disk.DeviceID; freeGB = [math]::Round([double]$disk.FreeSpace / 1GB, 1, [MidpointRounding]::ToEven)}
    }
    Write-Result ([ordered]@{
        code = 'scan.done'
        gpus = @($gpus)
        nvidiaAppPath = $appPath
        nvidiaAppVersion = $appVersion
        adapters = @($adapters)
        disks = @($disks)
        state = Get-ToolsState
    })
}

function Invoke-DriverCheck {
    $nvidia = @(Get-CimInstance -ClassName Win32_VideoController | Where-Object { (Get-GpuVendor $_) -eq 'nvidia' })
    if ($nvidia.Count -eq 0) { Stop-Tool 'driver.noNvidia' }
    $session = New-Object -ComObject 'Microsoft.Update.Session'
    $searcher = $session.CreateUpdateSearcher()
    $searcher.Online = $true
    $search = $searcher.Search("IsInstalled=0 and Type='Driver' and IsHidden=0")
    if ($search.ResultCode -ne 2) { Stop-Tool 'driver.wuFailed' ([string]$search.ResultCode) }
    $titles = @()
    foreach ($update in $search.Updates) { if ($update.Title -match 'NVIDIA') { $titles += [string]$update.Title } }
    Write-Result ([ordered]@{code = $(if ($titles.Count -gt 0) { 'driver.wuOffers' } else { 'driver.wuNone' }); updates = @($titles)})
}

function Invoke-Components {
    if (-not (Test-Admin)) { Stop-Tool 'needsAdmin' }
    $dism = Join-Path $env:SystemRoot 'System32\Dism.exe'
    $process = Start-Process -FilePath $dism -ArgumentList @('/Online', '/Cleanup-Image', '/StartComponentCleanup', '/NoRestart') -WindowStyle Hidden -Wait -PassThru
    $exit = $process.ExitCode
    if ($exit -eq 3010) { Write-Result ([ordered]@{code = 'components.reboot'}); return }
    if ($exit -ne 0) { Stop-Tool 'components.dismError' ([string]$exit + ' ' + (Join-Path $env:WINDIR 'Logs\DISM\dism.log')) }
    Write-Result ([ordered]@{code = 'components.done'})
}

function Invoke-OneDriveOff {
    if ([string]::IsNullOrEmpty([string](Get-RegValue $RunKey 'OneDrive'))) {
        Write-Result ([ordered]@{code = 'onedrive.notInstalled'; changed = $false; state = Get-ToolsState})
        return
    }
    $changed = $false
    if (-not (Test-StartupDisabled)) {
        $changed = Set-Tweak 'onedriveStartup' $StartupRun 'OneDrive' ([byte[]](3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)) 'Binary'
    }
    $exe = Get-OneDriveExe (Test-Admin)
    if ($null -ne $exe -and $null -ne (Get-Process -Name 'OneDrive' -ErrorAction SilentlyContinue)) {
        & $exe '/shutdown' | Out-Null
    }
    Write-Result (Get-Result 'onedriveOff' $changed $true)
}

function Set-CaptureHooksOff {
    $a = Set-Tweak 'gamebarDvr' $GameStore 'GameDVR_Enabled' 0 'DWord'
    $b = Set-Tweak 'gamebarCapture' $GameDvr 'AppCaptureEnabled' 0 'DWord'
    $c = Set-Tweak 'gamebarNexus' $GameBar 'UseNexusForGameBarEnabled' 0 'DWord'
    return ($a -or $b -or $c)
}

function Invoke-AppRemoval([string]$ActionName) {
    if ($ActionName -ceq 'xboxRemove') { $package = 'Microsoft.GamingApp'; $processName = 'XboxPcApp' }
    else { $package = 'Microsoft.XboxGamingOverlay'; $processName = 'GameBar' }
    if ($null -ne (Get-Process -Name $processName -ErrorAction SilentlyContinue)) { Stop-Tool 'app.running' $processName }
    $hooks = $false
    if ($ActionName -ceq 'gamebarRemove') { $hooks = Set-CaptureHooksOff }
    $installed = @(Get-AppxPackage -Name $package)
    if ($installed.Count -eq 0) {
        Write-Result ([ordered]@{code = $(if ($hooks) { 'gamebar.hooksOnly' } else { 'app.notInstalled' }); changed = $hooks; state = Get-ToolsState})
        return
    }
    foreach ($item in $installed) { Remove-AppxPackage -Package $item.PackageFullName }
    if (@(Get-AppxPackage -Name $package).Count -gt 0) { Stop-Tool 'app.removeFailed' $package }
    Write-Result ([ordered]@{
        code = $(if ($ActionName -ceq 'xboxRemove') { 'xboxRemove.done' } else { 'gamebarRemove.done' })
        hooks = $hooks
        changed = $true
        state = Get-ToolsState
    })
}

function Invoke-GameModeOn {
    $changed = $false
    $auto = Get-RegValue $GameBar 'AutoGameModeEnabled'
    if ($null -ne $auto -and [int64]$auto -eq 0) { $changed = (Set-Tweak 'gameMode' $GameBar 'AutoGameModeEnabled' 1 'DWord') -or $changed }
    $allow = Get-RegValue $GameBar 'AllowAutoGameMode'
    if ($null -ne $allow -and [int64]$allow -eq 0) { $changed = (Set-Tweak 'gameModeAllow' $GameBar 'AllowAutoGameMode' 1 'DWord') -or $changed }
    Write-Result (Get-Result 'gameModeOn' $changed $false)
}

function Invoke-BgRecordOff {
    $policy = Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\Policies\Microsoft\Windows\GameDVR' -Name 'AllowGameDVR' -ErrorAction SilentlyContinue
    if ($null -ne $policy -and [int64]$policy.AllowGameDVR -eq 0) { Stop-Tool 'policyManaged' }
    $changed = $false
    $history = Get-RegValue $GameDvr 'HistoricalCaptureEnabled'
    if ($null -ne $history -and [int64]$history -ne 0) { $changed = Set-Tweak 'bgRecord' $GameDvr 'HistoricalCaptureEnabled' 0 'DWord' }
    Write-Result (Get-Result 'bgRecordOff' $changed $false)
}

# ---- Dispatch ----------------------------------------------------------------------------------

try {
    switch -CaseSensitive ($Action) {
        'test' { }
        'scan' { Invoke-Scan }
        'driverCheck' { Invoke-DriverCheck }
        'components' { Invoke-Components }
        'onedriveOff' { Invoke-OneDriveOff }
        'classicMenu' {
            Assert-Build 22000
            Write-Result (Get-Result 'classicMenu' (Set-Tweak 'classicMenu' $MenuKey '' '' 'String') $true)
        }
        'taskbarLeft' {
            Assert-Build 22000
            Write-Result (Get-Result 'taskbarLeft' (Set-Tweak 'taskbarLeft' $Advanced 'TaskbarAl' 0 'DWord') $true)
        }
        'extensions' { Write-Result (Get-Result 'extensions' (Set-Tweak 'extensions' $Advanced 'HideFileExt' 0 'DWord') $true) }
        'xboxRemove' { Invoke-AppRemoval 'xboxRemove' }
        'gamebarRemove' { Invoke-AppRemoval 'gamebarRemove' }
        'gamebarRemoveOnly' { Invoke-AppRemoval 'gamebarRemoveOnly' }
        'gameModeOn' { Invoke-GameModeOn }
        'bgRecordOff' { Invoke-BgRecordOff }
        'windowedOn' {
            Assert-Build 22621
            Write-Result (Get-Result 'windowedOn' (Set-TokenTweak 'windowed' $DxPrefs 'DirectXUserGlobalSettings' 'SwapEffectUpgradeEnable' '1') $false)
        }
        'undoAll' { Invoke-UndoAll }
        default {
            if (@($UndoGroups.Keys) -ccontains $Action) {
                $group = $UndoGroups[$Action]
                Invoke-Undo $group.Ids $Action $group.State
            } else {
                Stop-Tool 'unknownAction' $Action
            }
        }
    }
} catch {
    try {
        $code = $_.Exception.Data['ToolCode']
        if (-not $code) { $code = 'error' }
        Write-Result ([ordered]@{ok = $false; code = [string]$code; detail = [string]$_.Exception.Message})
    } catch {
        [Console]::Out.WriteLine('{"ok":false,"code":"error","backups":[]}')
    }
    exit 1
}
