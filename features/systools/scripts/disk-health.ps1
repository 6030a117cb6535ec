# The health of every physical disk and the space of every lettered drive. One line per disk:
# name|size in bytes|health|temperature|verdict|media|bus|wear|letters|read errors|write errors|
# power-on hours|state of the reliability counters ("ok", "failed", or "none" in the fallbacks);
# then "DRIVELETTER:<letter>|total|used|free" in GB with one decimal. What the machine names goes
# through Out-Field: "%", "|" and control characters as "%" and two hex digits, so that a "|" or a
# line break in a disk's name neither shifts its fields nor starts another line.
function Out-Field($value) { [regex]::Replace([string]$value, '[%|\x00-\x1F\x7F]', [Text.RegularExpressions.MatchEvaluator]{ param($m) '%{0:X2}' -f [int][char]$m.Value }) }
$physical = @(Get-PhysicalDisk -ErrorAction SilentlyContinue)
foreach ($d in $physical) {
$health = [string]$d.HealthStatus
$media = [string]$d.MediaType
if (-not $media -or $media -eq 'Unspecified') { $media = 'Unknown' }
$bus = [string]$d.BusType
if (-not $bus) { $bus = 'Other' }
$temp = 'N/A'
$wear = 'N/A'
$readErrors = 'N/A'
$writeErrors = 'N/A'
$hours = 'N/A'
$state = 'failed'
$smart = switch ($health) { 'Healthy' { 'Good' } '0' { 'Good' } 'Warning' { 'Warning' } '1' { 'Warning' } 'Unhealthy' { 'Bad' } '2' { 'Bad' } default { 'Unknown' } }
try {
$c = $d | Get-StorageReliabilityCounter -ErrorAction Stop
if ($c) {
$state = 'ok'
if ($c.Temperature -gt 0) { $temp = $c.Temperature }
if ($null -ne $c.Wear) { $wear = $c.Wear }
if ($null -ne $c.ReadErrorsUncorrected) { $readErrors = $c.ReadErrorsUncorrected }
if ($null -ne $c.WriteErrorsUncorrected) { $writeErrors = $c.WriteErrorsUncorrected }
if ($null -ne $c.PowerOnHours) { $hours = $c.PowerOnHours }
if ($smart -eq 'Good' -and ($c.ReadErrorsUncorrected -gt 0 -or $c.WriteErrorsUncorrected -gt 0)) { $smart = 'Warning' }
}
} catch {}
$letters = ''
try { $letters = @(Get-Partition -DiskNumber $d.DeviceId -ErrorAction Stop | Where-Object { [string]$_.DriveLetter -match '^[A-Za-z]$' } | ForEach-Object { [string]$_.DriveLetter }) -join ',' } catch {}
Write-Output ('{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}|{10}|{11}|{12}' -f (Out-Field $d.FriendlyName), (Out-Field $d.Size), (Out-Field $health), (Out-Field $temp), $smart, (Out-Field $media), (Out-Field $bus), (Out-Field $wear), $letters, (Out-Field $readErrors), (Out-Field $writeErrors), (Out-Field $hours), $state)
}
$fileSystems = @(Get-PSDrive -PSProvider FileSystem -ErrorAction SilentlyContinue | Where-Object { $_.Name -match '^[A-Za-z]$' })
if ($physical.Count -eq 0) {
$drives = @(Get-CimInstance Win32_DiskDrive -ErrorAction SilentlyContinue)
foreach ($dd in $drives) { Write-Output ('{0}|{1}|Unknown|N/A|Unknown|{2}|{3}|N/A||N/A|N/A|N/A|none' -f (Out-Field $dd.Model), (Out-Field $dd.Size), (Out-Field $dd.MediaType), (Out-Field $dd.InterfaceType)) }
if ($drives.Count -eq 0) {
foreach ($p in $fileSystems) { Write-Output ('{0}:|{1}|Unknown|N/A|Unknown|Unknown|FileSystem|N/A|{0}|N/A|N/A|N/A|none' -f $p.Name, ($p.Used + $p.Free)) }
}
}
$inv = [Globalization.CultureInfo]::InvariantCulture
foreach ($p in $fileSystems) {
$used = $p.Used / 1GB
$free = $p.Free / 1GB
Write-Output ('DRIVELETTER:' + $p.Name + '|' + ($used + $free).ToString('F1', $inv) + '|' + $used.ToString('F1', $inv) + '|' + $free.ToString('F1', $inv))
}
