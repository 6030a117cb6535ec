
# The games of this machine, as one compact JSON array of {name, platform, coverColor, exe, exePath,
# installPath}. Paths taken from launcher data are always literal (-LiteralPath): a library such as
# "D:\Games [SSD]" holds brackets that a wildcard path would read as a pattern. Any source that
# fails contributes nothing.
$ErrorActionPreference = 'SilentlyContinue'
# The Steam libraries, one a line of standard input in UTF-8, read to its end before anything else:
# the program reads Steam's library files (KeyValues text, where "\\" is one backslash, as the game
# leftovers read them) and hands the list here, where no command line's length limits how many
# there are.
$listed = New-Object System.IO.MemoryStream
try { [Console]::OpenStandardInput().CopyTo($listed) } catch {}
$steamLibraries = @([Text.Encoding]::UTF8.GetString($listed.ToArray()) -split "`n" | Where-Object { $_ })
$games = New-Object System.Collections.Generic.List[object]
$aliases = @{
    'counterstrike2' = 'cs2'; 'grandtheftautov' = 'gta5'; 'grandtheftauto5' = 'gta5'; 'gtav' = 'gta5'
    'assettocorsa' = 'acs'; 'assettocorsacompetizione' = 'acc'; 'eurotrucksimulator2' = 'eurotrucks2'
    'citycardriving' = 'citycardriving'; 'reddeadredemption2' = 'rdr2'; 'thewitcher3wildhunt' = 'witcher3'
    'baldursgate3' = 'bg3'; 'apexlegends' = 'r5apex'
}
$skipExe = 'unins|crash|report|launcher|setup|install|redist|vcredist|unitycrash|easyanticheat|battleye|vconsole|helper|server|editor|benchmark|cefprocess'

function Norm([string]$s) { return ($s -replace '[^A-Za-z0-9]', '').ToLowerInvariant() }

function ExesIn([string]$folder) {
    if ($folder -and (Test-Path -LiteralPath $folder -PathType Container)) { Get-ChildItem -LiteralPath $folder -Filter '*.exe' -File }
}

# A game's executable among eleven fixed layouts, one folder level deep at most: asset trees are
# never crawled.
function FindGameExe([string]$dir, [string]$name) {
    if (-not $dir -or -not (Test-Path -LiteralPath $dir -PathType Container)) { return '' }
    $n = Norm $name
    $want = if ($aliases.ContainsKey($n)) { $aliases[$n] } else { $n }
    $found = @()
    foreach ($rel in @('', 'bin', 'bin\x64', 'bin\win_x64', 'bin\win_x86', 'Binaries\Win64', 'game\bin\win64', 'x64', 'win64')) {
        $folder = if ($rel) { "$dir\$rel" } else { $dir }
        $found += @(ExesIn $folder)
    }
    foreach ($sub in @(Get-ChildItem -LiteralPath $dir -Directory)) {
        $found += @(ExesIn "$($sub.FullName)\Binaries\Win64")
        $found += @(ExesIn "$($sub.FullName)\bin\win64")
    }
    $candidates = @($found | Where-Object { $_.BaseName -notmatch $skipExe } | Sort-Object FullName -Unique)
    $matching = @($candidates | Where-Object {
            $b = Norm $_.BaseName
            ($b -eq $want) -or ($b -and $n.Length -ge 5 -and ($b.Contains($n) -or $n.Contains($b)))
        })
    if ($matching.Count -gt 0) { return ($matching | Sort-Object Length -Descending | Select-Object -First 1).FullName }
    if ($candidates.Count -eq 1) { return $candidates[0].FullName }
    return ''
}

function AG([string]$name, [string]$platform, [string]$color, [string]$exe = '', [string]$path = '') {
    if (-not $name -or $name -like 'ms-resource:*' -or $name -match '(uninstall|unins[0-9]*|uninstaller|deinstalator|odinstaluj)') { return }
    $exePath = $exe
    if ($exe -and -not [System.IO.Path]::IsPathRooted($exe) -and $path) { $exePath = [System.IO.Path]::Combine($path, $exe) }
    $file = if ($exe) { [System.IO.Path]::GetFileName($exe) } else { '' }
    $games.Add([pscustomobject][ordered]@{ name = $name; platform = $platform; coverColor = $color; exe = $file; exePath = $exePath; installPath = $path })
}

# The quoted value after a quoted key of a KeyValues text, read as Steam and the game leftovers
# read it: "\\" is one backslash, "\"" a quote, "\n" and "\t" a line feed and a tab; any other
# backslash stays.
function VdfValue([string]$text, [string]$key) {
    if ($text -notmatch ('"' + $key + '"\s+"((?:[^"\\]|\\.)*)"')) { return '' }
    return [regex]::Replace($Matches[1], '\\([\\"nt])', {
        param($m)
        switch -CaseSensitive ($m.Groups[1].Value) { 'n' { "`n" } 't' { "`t" } default { $m.Groups[1].Value } }
    })
}

function SteamLibrary([string]$library) {
    $apps = "$library\steamapps"
    foreach ($acf in @(Get-ChildItem -LiteralPath $apps -Filter '*.acf' -File)) {
        $text = Get-Content -LiteralPath $acf.FullName -Raw -Encoding UTF8
        $name = VdfValue $text 'name'
        $dir = VdfValue $text 'installdir'
        if (-not $name -or $name -match '^(Proton|Steam|Runtime|Linux)') { continue }
        $folder = if ($dir) { "$apps\common\$dir" } else { '' }
        AG $name 'Steam' '#1b2838' (FindGameExe $folder $name) $folder
    }
}

# Steam: its own library, then every library its library files name, as read above.
foreach ($library in @($steamLibraries)) {
    if ($library) { SteamLibrary $library }
}

# Epic Games.
$installed = "$env:PROGRAMDATA\Epic\UnrealEngineLauncher\LauncherInstalled.dat"
if (Test-Path -LiteralPath $installed -PathType Leaf) {
    $list = Get-Content -LiteralPath $installed -Raw | ConvertFrom-Json
    foreach ($item in @($list.InstallationList)) {
        $location = [string]$item.InstallLocation
        $name = [string]$item.DisplayName
        if (-not $name -or $name -match '^[a-f0-9]{24,}$') { $name = [System.IO.Path]::GetFileName($location.TrimEnd('\', '/')) }
        if ($name) { AG $name 'Epic Games' '#2a2a2a' (FindGameExe $location $name) $location }
    }
}

# GOG.
foreach ($root in @('HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games', 'HKLM:\SOFTWARE\GOG.com\Games')) {
    foreach ($key in @(Get-ChildItem -LiteralPath $root)) {
        $values = Get-ItemProperty -LiteralPath $key.PSPath
        $name = if ($values.gameName) { [string]$values.gameName } else { [string]$values.GAME }
        $location = [string]$values.path
        AG $name 'GOG' '#86328a' (FindGameExe $location $name) $location
    }
}

# EA app.
foreach ($root in @('HKLM:\SOFTWARE\WOW6432Node\EA Games', 'HKLM:\SOFTWARE\EA Games')) {
    foreach ($key in @(Get-ChildItem -LiteralPath $root)) {
        $location = [string](Get-ItemProperty -LiteralPath $key.PSPath).InstallDir
        AG $key.PSChildName 'EA app' '#ff4747' (FindGameExe $location $key.PSChildName) $location
    }
}

# Microsoft Store and Xbox.
$packages = @(Get-AppxPackage | Where-Object { -not $_.IsFramework -and $_.Name -match 'Game|Xbox|Minecraft|Forza|Halo|Flight|CallofDuty|FIFA|Racing|Shooter|Sports' } | Select-Object -First 40)
foreach ($package in $packages) {
    $name = [string]$package.Name
    $manifest = "$($package.InstallLocation)\AppxManifest.xml"
    if ($package.InstallLocation -and (Test-Path -LiteralPath $manifest -PathType Leaf)) {
        $display = [string]([xml](Get-Content -LiteralPath $manifest -Raw)).Package.Properties.DisplayName
        if ($display) { $name = $display }
    }
    if ($name -like 'ms-resource:*' -or $name -match '^(Microsoft\.|Xbox\.|Windows\.)') { continue }
    AG $name 'Microsoft Store' '#107c10'
}

# Riot Games.
$riot = "$env:LOCALAPPDATA\Riot Games"
if (Test-Path -LiteralPath "$riot\Riot Client\RiotClientServices.exe" -PathType Leaf) {
    foreach ($folder in @(Get-ChildItem -LiteralPath $riot -Directory)) {
        if ($folder.Name -ne 'Riot Client' -and $folder.Name -ne 'Metadata') { AG $folder.Name 'Riot Games' '#d13639' }
    }
}

# Battle.net.
$products = "$env:PROGRAMDATA\Battle.net\Agent\product.db"
if (Test-Path -LiteralPath $products -PathType Leaf) {
    foreach ($line in @(Get-Content -LiteralPath $products)) {
        if ($line -match 'name=(.+)') {
            $value = $Matches[1].Trim('"')
            if ($value -ne 'agent' -and $value -ne 'battle.net') { AG $value 'Battle.net' '#00aef0' }
        }
    }
}

# Running games.
$runningGames = @(
    @('cs2', 'Counter-Strike 2'), @('valorant-win64-shipping', 'VALORANT'), @('cyberpunk2077', 'Cyberpunk 2077'),
    @('fortniteclient-win64-shipping', 'Fortnite'), @('cod', 'Call of Duty'), @('gta5', 'GTA V'), @('eldenring', 'Elden Ring'),
    @('witcher3', 'The Witcher 3'), @('bg3', "Baldur's Gate 3"), @('r5apex', 'Apex Legends'), @('league of legends', 'League of Legends'),
    @('dota2', 'Dota 2'), @('overwatch', 'Overwatch 2'), @('rocketleague', 'Rocket League'), @('minecraft', 'Minecraft'),
    @('starfield', 'Starfield'), @('fivem', 'FiveM'), @('reddeadredemption2', 'Red Dead Redemption 2'),
    @('Minecraft.Windows', 'Minecraft'), @('FortniteClient-Win64-Shipping', 'Fortnite'))
foreach ($process in @(Get-Process | Select-Object -ExpandProperty ProcessName -Unique)) {
    foreach ($game in $runningGames) {
        if ($process -eq $game[0]) { AG $game[1] 'Running' '#39e991' "$process.exe" '' }
    }
}

# Start-menu shortcuts to games.
$shell = New-Object -ComObject WScript.Shell
foreach ($menu in @([Environment]::GetFolderPath('CommonStartMenu'), [Environment]::GetFolderPath('StartMenu'))) {
    if (-not $menu) { continue }
    foreach ($link in @(Get-ChildItem -LiteralPath "$menu\Programs" -Filter '*.lnk' -File -Recurse | Select-Object -First 400)) {
        try { $shortcut = $shell.CreateShortcut($link.FullName) } catch { continue }
        $target = [string]$shortcut.TargetPath
        $arguments = [string]$shortcut.Arguments
        $name = $link.BaseName
        $targetBase = [System.IO.Path]::GetFileNameWithoutExtension($target)
        if ($name -match 'launcher|klient|client|battle\.net|steam|epic games|ea app|ubisoft connect') { continue }
        if ($targetBase -match 'launcher|client|updater|bootstrap' -or $target -notmatch '\.exe$') { continue }
        if (-not ($target -match 'steamapps|epic|gog|riot games|ea games|ubisoft|battle\.net|\\games\\' -or $arguments -match 'steam://rungameid')) { continue }
        if ($arguments -match '://' -or $targetBase -in @('explorer', 'steam', 'cmd', 'powershell', 'pwsh', 'rundll32', 'upc', 'galaxyclient', 'epicgameslauncher')) {
            AG $name 'Shortcut' '#596275'
            continue
        }
        AG $name 'Shortcut' '#596275' ([System.IO.Path]::GetFileName($target)) ([System.IO.Path]::GetDirectoryName($target))
    }
}

# One entry per name, letter case ignored.
$out = @($games | Where-Object { $_.name } | Sort-Object { $_.name.ToLowerInvariant() } | Group-Object { $_.name.ToLowerInvariant() } | ForEach-Object { $_.Group[0] })
if ($out.Count -eq 0) { '[]' } else { ConvertTo-Json -InputObject $out -Depth 5 -Compress }
