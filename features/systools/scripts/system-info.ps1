# The machine's inventory for the system information card: one line per topic, tag first, fields
# separated by "|", printed only once every query has run. A value that cannot be read prints as
# N/A (or empty where the line has no room for it). What the machine names goes through Out-Field:
# "%", "|" and control characters as "%" and two hex digits, so that a "|" in a name does not shift
# the line's fields.
function Out-Field($value) { [regex]::Replace([string]$value, '[%|\x00-\x1F\x7F]', [Text.RegularExpressions.MatchEvaluator]{ param($m) '%{0:X2}' -f [int][char]$m.Value }) }
$os = Get-CimInstance Win32_OperatingSystem -ErrorAction SilentlyContinue | Select-Object -First 1
$cpu = Get-CimInstance Win32_Processor -ErrorAction SilentlyContinue | Select-Object -First 1
$bios = Get-CimInstance Win32_BIOS -ErrorAction SilentlyContinue | Select-Object -First 1
$memory = @(Get-CimInstance Win32_PhysicalMemory -ErrorAction SilentlyContinue)
$disks = @(Get-CimInstance Win32_LogicalDisk -Filter 'DriveType=3' -ErrorAction SilentlyContinue)
$sound = Get-CimInstance Win32_SoundDevice -ErrorAction SilentlyContinue | Select-Object -First 1
$net = Get-CimInstance Win32_NetworkAdapterConfiguration -ErrorAction SilentlyContinue | Where-Object { $_.IPEnabled -eq $true } | Select-Object -First 1
$uptime = if ($os.LastBootUpTime -is [datetime]) { (Get-Date) - $os.LastBootUpTime } else { $null }
$installDate = if ($os.InstallDate -is [datetime]) { $os.InstallDate.ToString('dd.MM.yyyy HH:mm') } else { 'N/A' }
$cpuName = ([string]$cpu.Name -replace '\s+', ' ').Trim()
$cpuArchStr = switch ($cpu.Architecture) { 0 { 'x86' } 1 { 'MIPS' } 2 { 'Alpha' } 3 { 'PowerPC' } 5 { 'ARM' } 6 { 'IA64' } 9 { 'x64' } 12 { 'ARM64' } default { 'Unknown' } }
$cpuSpeed = if ($cpu.MaxClockSpeed -gt 0) { [math]::Round($cpu.MaxClockSpeed / 1000, 2) } else { 'N/A' }
$ramBytes = ($memory | Measure-Object -Property Capacity -Sum -ErrorAction SilentlyContinue).Sum
$ramTotal = if ($ramBytes -gt 0) { [math]::Round($ramBytes / 1GB, 1) } else { 'N/A' }
$ramType = switch ($memory[0].SMBIOSMemoryType) { 18 { 'DDR' } 19 { 'DDR2' } 24 { 'DDR3' } 26 { 'DDR4' } 27 { 'LPDDR' } 28 { 'LPDDR2' } 29 { 'LPDDR3' } 30 { 'LPDDR4' } 34 { 'DDR5' } 35 { 'LPDDR5' } default { '' } }
$ramConfigured = $memory[0].ConfiguredClockSpeed -as [int]
$ramRated = $memory[0].Speed -as [int]
$diskTotalAll = [math]::Round(($disks | Measure-Object -Property Size -Sum -ErrorAction SilentlyContinue).Sum / 1GB, 1)
$diskFreeAll = [math]::Round(($disks | Measure-Object -Property FreeSpace -Sum -ErrorAction SilentlyContinue).Sum / 1GB, 1)
$soundName = if ($sound) { ([string]$sound.Name -replace '\s+', ' ').Trim() } else { 'N/A' }
$ip = if ($net -and $net.IPAddress) { @($net.IPAddress)[0] } else { 'N/A' }
$mac = if ($net -and $net.MACAddress) { $net.MACAddress } else { 'N/A' }
$osName = ([string]$os.Caption -replace '\s+', ' ').Trim()
Write-Output "OS|$(Out-Field $osName) (Build $(Out-Field $os.BuildNumber))|$(Out-Field $os.OSArchitecture)"
Write-Output "CPU|$(Out-Field $cpuName)|$(Out-Field $cpu.NumberOfCores)C/$(Out-Field $cpu.NumberOfLogicalProcessors)T @ ${cpuSpeed} GHz (${cpuArchStr})"
Write-Output "RAM|${ramTotal}|${ramType}|${ramConfigured}|${ramRated}|$($memory.Count)"
Write-Output "BIOS|$(Out-Field $bios.SMBIOSBIOSVersion)|$(Out-Field $bios.ReleaseDate)"
Write-Output "SOUND|$(Out-Field $soundName)"
Write-Output "NETWORK|$(Out-Field $ip)|$(Out-Field $mac)"
if ($uptime) { Write-Output "UPTIME|$($uptime.Days)d $($uptime.Hours)h $($uptime.Minutes)m" } else { Write-Output 'UPTIME|N/A' }
Write-Output "INSTALL|${installDate}|Windows install/reset estimate"
Write-Output "DISK|$([math]::Round($diskTotalAll - $diskFreeAll, 1))GB / ${diskTotalAll}GB|$($disks.Count)"
