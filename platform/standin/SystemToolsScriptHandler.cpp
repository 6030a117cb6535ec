// powershell.exe running the system tools' read-only scripts: the inventory of the system
// information card and the disk health scan. A script is recognised when its statements are,
// one by one, those of the program's script; the answer comes from what the machine's hardware
// reports ("hardware.json": CIM instances, the storage cmdlets), its clock and its token.

#include "Invocation.h"
#include "PowerShellScript.h"

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/ScriptFields.h"
#include "platform/sim/SimMachine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace standin {

namespace {

namespace ps = PowerShellScript;
using platform::sim::SimMachine;

constexpr double kGiB = 1073741824.0;

const QStringList &systemInfoStatements()
{
    static const QStringList statements = {
        QStringLiteral(R"ps(function Out-Field($value) { [regex]::Replace([string]$value, '[%|\x00-\x1F\x7F]', [Text.RegularExpressions.MatchEvaluator]{ param($m) '%{0:X2}' -f [int][char]$m.Value }) })ps"),
        QStringLiteral(R"ps($os = Get-CimInstance Win32_OperatingSystem -ErrorAction SilentlyContinue | Select-Object -First 1)ps"),
        QStringLiteral(R"ps($cpu = Get-CimInstance Win32_Processor -ErrorAction SilentlyContinue | Select-Object -First 1)ps"),
        QStringLiteral(R"ps($bios = Get-CimInstance Win32_BIOS -ErrorAction SilentlyContinue | Select-Object -First 1)ps"),
        QStringLiteral(R"ps($memory = @(Get-CimInstance Win32_PhysicalMemory -ErrorAction SilentlyContinue))ps"),
        QStringLiteral(R"ps($disks = @(Get-CimInstance Win32_LogicalDisk -Filter 'DriveType=3' -ErrorAction SilentlyContinue))ps"),
        QStringLiteral(R"ps($sound = Get-CimInstance Win32_SoundDevice -ErrorAction SilentlyContinue | Select-Object -First 1)ps"),
        QStringLiteral(R"ps($net = Get-CimInstance Win32_NetworkAdapterConfiguration -ErrorAction SilentlyContinue | Where-Object { $_.IPEnabled -eq $true } | Select-Object -First 1)ps"),
        QStringLiteral(R"ps($uptime = if ($os.LastBootUpTime -is [datetime]) { (Get-Date) - $os.LastBootUpTime } else { $null })ps"),
        QStringLiteral(R"ps($installDate = if ($os.InstallDate -is [datetime]) { $os.InstallDate.ToString('dd.MM.yyyy HH:mm') } else { 'N/A' })ps"),
        QStringLiteral(R"ps($cpuName = ([string]$cpu.Name -replace '\s+', ' ').Trim())ps"),
        QStringLiteral(R"ps($cpuArchStr = switch ($cpu.Architecture) { 0 { 'x86' } 1 { 'MIPS' } 2 { 'Alpha' } 3 { 'PowerPC' } 5 { 'ARM' } 6 { 'IA64' } 9 { 'x64' } 12 { 'ARM64' } default { 'Unknown' } })ps"),
        QStringLiteral(R"ps($cpuSpeed = if ($cpu.MaxClockSpeed -gt 0) { [math]::Round($cpu.MaxClockSpeed / 1000, 2) } else { 'N/A' })ps"),
        QStringLiteral(R"ps($ramBytes = ($memory | Measure-Object -Property Capacity -Sum -ErrorAction SilentlyContinue).Sum)ps"),
        QStringLiteral(R"ps($ramTotal = if ($ramBytes -gt 0) { [math]::Round($ramBytes / 1GB, 1) } else { 'N/A' })ps"),
        QStringLiteral(R"ps($ramType = switch ($memory[0].SMBIOSMemoryType) { 18 { 'DDR' } 19 { 'DDR2' } 24 { 'DDR3' } 26 { 'DDR4' } 27 { 'LPDDR' } 28 { 'LPDDR2' } 29 { 'LPDDR3' } 30 { 'LPDDR4' } 34 { 'DDR5' } 35 { 'LPDDR5' } default { '' } })ps"),
        QStringLiteral(R"ps($ramConfigured = $memory[0].ConfiguredClockSpeed -as [int])ps"),
        QStringLiteral(R"ps($ramRated = $memory[0].Speed -as [int])ps"),
        QStringLiteral(R"ps($diskTotalAll = [math]::Round(($disks | Measure-Object -Property Size -Sum -ErrorAction SilentlyContinue).Sum / 1GB, 1))ps"),
        QStringLiteral(R"ps($diskFreeAll = [math]::Round(($disks | Measure-Object -Property FreeSpace -Sum -ErrorAction SilentlyContinue).Sum / 1GB, 1))ps"),
        QStringLiteral(R"ps($soundName = if ($sound) { ([string]$sound.Name -replace '\s+', ' ').Trim() } else { 'N/A' })ps"),
        QStringLiteral(R"ps($ip = if ($net -and $net.IPAddress) { @($net.IPAddress)[0] } else { 'N/A' })ps"),
        QStringLiteral(R"ps($mac = if ($net -and $net.MACAddress) { $net.MACAddress } else { 'N/A' })ps"),
        QStringLiteral(R"ps($osName = ([string]$os.Caption -replace '\s+', ' ').Trim())ps"),
        QStringLiteral(R"ps(Write-Output "OS|$(Out-Field $osName) (Build $(Out-Field $os.BuildNumber))|$(Out-Field $os.OSArchitecture)")ps"),
        QStringLiteral(R"ps(Write-Output "CPU|$(Out-Field $cpuName)|$(Out-Field $cpu.NumberOfCores)C/$(Out-Field $cpu.NumberOfLogicalProcessors)T @ ${cpuSpeed} GHz (${cpuArchStr})")ps"),
        QStringLiteral(R"ps(Write-Output "RAM|${ramTotal}|${ramType}|${ramConfigured}|${ramRated}|$($memory.Count)")ps"),
        QStringLiteral(R"ps(Write-Output "BIOS|$(Out-Field $bios.SMBIOSBIOSVersion)|$(Out-Field $bios.ReleaseDate)")ps"),
        QStringLiteral(R"ps(Write-Output "SOUND|$(Out-Field $soundName)")ps"),
        QStringLiteral(R"ps(Write-Output "NETWORK|$(Out-Field $ip)|$(Out-Field $mac)")ps"),
        QStringLiteral(R"ps(if ($uptime) { Write-Output "UPTIME|$($uptime.Days)d $($uptime.Hours)h $($uptime.Minutes)m" } else { Write-Output 'UPTIME|N/A' })ps"),
        QStringLiteral(R"ps(Write-Output "INSTALL|${installDate}|Windows install/reset estimate")ps"),
        QStringLiteral(R"ps(Write-Output "DISK|$([math]::Round($diskTotalAll - $diskFreeAll, 1))GB / ${diskTotalAll}GB|$($disks.Count)")ps")
    };
    return statements;
}

const QStringList &diskHealthStatements()
{
    static const QStringList statements = {
        QStringLiteral(R"ps(function Out-Field($value) { [regex]::Replace([string]$value, '[%|\x00-\x1F\x7F]', [Text.RegularExpressions.MatchEvaluator]{ param($m) '%{0:X2}' -f [int][char]$m.Value }) })ps"),
        QStringLiteral(R"ps($physical = @(Get-PhysicalDisk -ErrorAction SilentlyContinue))ps"),
        QStringLiteral(R"ps(foreach ($d in $physical) { $health = [string]$d.HealthStatus; $media = [string]$d.MediaType; )ps"
            R"ps(if (-not $media -or $media -eq 'Unspecified') { $media = 'Unknown' }; $bus = [string]$d.BusType; )ps"
            R"ps(if (-not $bus) { $bus = 'Other' }; $temp = 'N/A'; $wear = 'N/A'; $readErrors = 'N/A'; $writeErrors = 'N/A'; )ps"
            R"ps($hours = 'N/A'; $state = 'failed'; $smart = switch ($health) { 'Healthy' { 'Good' } '0' { 'Good' } 'Warning' { 'Warning' } '1' { 'Warning' } 'Unhealthy' { 'Bad' } '2' { 'Bad' } default { 'Unknown' } }; )ps"
            R"ps(try { $c = $d | Get-StorageReliabilityCounter -ErrorAction Stop; if ($c) { $state = 'ok'; if ($c.Temperature -gt 0) { $temp = $c.Temperature }; )ps"
            R"ps(if ($null -ne $c.Wear) { $wear = $c.Wear }; if ($null -ne $c.ReadErrorsUncorrected) { $readErrors = $c.ReadErrorsUncorrected }; )ps"
            R"ps(if ($null -ne $c.WriteErrorsUncorrected) { $writeErrors = $c.WriteErrorsUncorrected }; if ($null -ne $c.PowerOnHours) { $hours = $c.PowerOnHours }; )ps"
            R"ps(if ($smart -eq 'Good' -and ($c.ReadErrorsUncorrected -gt 0 -or $c.WriteErrorsUncorrected -gt 0)) { $smart = 'Warning' } } } catch {}; )ps"
            R"ps($letters = ''; try { $letters = @(Get-Partition -DiskNumber $d.DeviceId -ErrorAction Stop | Where-Object { [string]$_.DriveLetter -match '^[A-Za-z]$' } | ForEach-Object { [string]$_.DriveLetter }) -join ',' } catch {}; )ps"
            R"ps(Write-Output ('{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}|{10}|{11}|{12}' -f (Out-Field $d.FriendlyName), (Out-Field $d.Size), (Out-Field $health), (Out-Field $temp), $smart, (Out-Field $media), (Out-Field $bus), (Out-Field $wear), $letters, (Out-Field $readErrors), (Out-Field $writeErrors), (Out-Field $hours), $state) })ps"),
        QStringLiteral(R"ps($fileSystems = @(Get-PSDrive -PSProvider FileSystem -ErrorAction SilentlyContinue | Where-Object { $_.Name -match '^[A-Za-z]$' }))ps"),
        QStringLiteral(R"ps(if ($physical.Count -eq 0) { $drives = @(Get-CimInstance Win32_DiskDrive -ErrorAction SilentlyContinue); )ps"
            R"ps(foreach ($dd in $drives) { Write-Output ('{0}|{1}|Unknown|N/A|Unknown|{2}|{3}|N/A||N/A|N/A|N/A|none' -f (Out-Field $dd.Model), (Out-Field $dd.Size), (Out-Field $dd.MediaType), (Out-Field $dd.InterfaceType)) }; )ps"
            R"ps(if ($drives.Count -eq 0) { foreach ($p in $fileSystems) { Write-Output ('{0}:|{1}|Unknown|N/A|Unknown|Unknown|FileSystem|N/A|{0}|N/A|N/A|N/A|none' -f $p.Name, ($p.Used + $p.Free)) } } })ps"),
        QStringLiteral(R"ps($inv = [Globalization.CultureInfo]::InvariantCulture)ps"),
        QStringLiteral(R"ps(foreach ($p in $fileSystems) { $used = $p.Used / 1GB; $free = $p.Free / 1GB; Write-Output ('DRIVELETTER:' + $p.Name + '|' + ($used + $free).ToString('F1', $inv) + '|' + $used.ToString('F1', $inv) + '|' + $free.ToString('F1', $inv)) })ps")
    };
    return statements;
}

// The script's statements without the preamble the program puts before every script.
QStringList scriptStatements(const QString &script)
{
    QStringList list = ps::statements(script);
    if (!list.isEmpty() && ps::isPreamble(list.first()))
        list.removeFirst();
    return list;
}

// A property as PowerShell prints it in a string: numbers without a needless fraction, true and
// false capitalised, nothing for a missing property.
QString printed(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.isString() ? value.toString() : QString();
}

// A property PowerShell reads as a number: a JSON number or a numeric text.
std::optional<double> numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return value.isString() && ok ? std::optional<double>(d) : std::nullopt;
}

// A CIM date property; none when it holds no date.
std::optional<QDateTime> dateOf(const QJsonValue &value)
{
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

// A value as the script's Out-Field writes it into a line.
QString field(const QString &value)
{
    return platform::ScriptFields::escape(value);
}

QString collapsed(const QJsonValue &value)
{
    return printed(value).simplified();
}

QString rounded(double value, int decimals)
{
    return printed(QJsonValue(std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals)));
}

// Measure-Object -Sum over a property: the numeric values only; none when nothing was numeric.
std::optional<double> sumOf(const QJsonArray &objects, const QString &property)
{
    std::optional<double> sum;
    for (const QJsonValue &object : objects) {
        if (const auto n = numberOf(object[property]))
            sum = sum.value_or(0.0) + *n;
    }
    return sum;
}

QJsonObject firstOf(const QJsonArray &instances)
{
    return instances.isEmpty() ? QJsonObject() : instances.first().toObject();
}

QString systemInfoOutput(SimMachine &machine)
{
    platform::sim::SimHardware &hardware = machine.hardware();
    const QJsonObject os = firstOf(hardware.cimInstances(QStringLiteral("Win32_OperatingSystem")));
    const QJsonObject cpu = firstOf(hardware.cimInstances(QStringLiteral("Win32_Processor")));
    const QJsonObject bios = firstOf(hardware.cimInstances(QStringLiteral("Win32_BIOS")));
    const QJsonArray memory = hardware.cimInstances(QStringLiteral("Win32_PhysicalMemory"));
    QJsonArray disks;
    for (const QJsonValue &disk : hardware.cimInstances(QStringLiteral("Win32_LogicalDisk"))) {
        if (numberOf(disk[QStringLiteral("DriveType")]).value_or(0) == 3)
            disks.append(disk);
    }
    const QJsonArray sounds = hardware.cimInstances(QStringLiteral("Win32_SoundDevice"));
    QJsonObject net;
    for (const QJsonValue &config : hardware.cimInstances(QStringLiteral("Win32_NetworkAdapterConfiguration"))) {
        if (config[QStringLiteral("IPEnabled")].toBool()) {
            net = config.toObject();
            break;
        }
    }

    const QString archText = [&] {
        switch (numberOf(cpu[QStringLiteral("Architecture")]).has_value() ? int(*numberOf(cpu[QStringLiteral("Architecture")])) : -1) {
        case 0: return QStringLiteral("x86");
        case 1: return QStringLiteral("MIPS");
        case 2: return QStringLiteral("Alpha");
        case 3: return QStringLiteral("PowerPC");
        case 5: return QStringLiteral("ARM");
        case 6: return QStringLiteral("IA64");
        case 9: return QStringLiteral("x64");
        case 12: return QStringLiteral("ARM64");
        }
        return QStringLiteral("Unknown");
    }();
    const QJsonValue clock = cpu[QStringLiteral("MaxClockSpeed")];
    // A clock that is text but no number passes the script's test and fails its division: empty.
    const QString cpuSpeed = numberOf(clock).value_or(0) > 0 ? rounded(*numberOf(clock) / 1000.0, 2)
                                                             : clock.isString() && !numberOf(clock) ? QString() : QStringLiteral("N/A");
    const std::optional<double> ramBytes = sumOf(memory, QStringLiteral("Capacity"));
    const QString ramTotal = ramBytes.value_or(0) > 0 ? rounded(*ramBytes / kGiB, 1) : QStringLiteral("N/A");
    const QJsonObject module = firstOf(memory);
    const QString ramType = [&] {
        switch (int(numberOf(module[QStringLiteral("SMBIOSMemoryType")]).value_or(-1))) {
        case 18: return QStringLiteral("DDR");
        case 19: return QStringLiteral("DDR2");
        case 24: return QStringLiteral("DDR3");
        case 26: return QStringLiteral("DDR4");
        case 27: return QStringLiteral("LPDDR");
        case 28: return QStringLiteral("LPDDR2");
        case 29: return QStringLiteral("LPDDR3");
        case 30: return QStringLiteral("LPDDR4");
        case 34: return QStringLiteral("DDR5");
        case 35: return QStringLiteral("LPDDR5");
        }
        return QString();
    }();
    const auto asInt = [](const QJsonValue &v) {
        const std::optional<double> n = numberOf(v);
        return n ? QString::number(qint64(std::round(*n))) : QString();
    };
    const double diskTotal = std::round(sumOf(disks, QStringLiteral("Size")).value_or(0) / kGiB * 10.0) / 10.0;
    const double diskFree = std::round(sumOf(disks, QStringLiteral("FreeSpace")).value_or(0) / kGiB * 10.0) / 10.0;
    const QString soundName = sounds.isEmpty() ? QStringLiteral("N/A") : collapsed(sounds.first()[QStringLiteral("Name")]);
    const QJsonArray addresses = net[QStringLiteral("IPAddress")].toArray();
    const QString ip = addresses.isEmpty() ? QStringLiteral("N/A") : addresses.first().toString();
    const QString mac = net[QStringLiteral("MACAddress")].toString().isEmpty() ? QStringLiteral("N/A") : net[QStringLiteral("MACAddress")].toString();
    const std::optional<QDateTime> boot = dateOf(os[QStringLiteral("LastBootUpTime")]);
    const std::optional<QDateTime> installed = dateOf(os[QStringLiteral("InstallDate")]);
    QString uptime = QStringLiteral("N/A");
    if (boot) {
        const qint64 minutes = boot->secsTo(platform::clock().currentDateTimeUtc()) / 60;
        uptime = QStringLiteral("%1d %2h %3m").arg(minutes / 1440).arg(minutes / 60 % 24).arg(minutes % 60);
    }
    // A CIM date printed in a string: the local time in the invariant culture's form.
    const QJsonValue release = bios[QStringLiteral("ReleaseDate")];
    const std::optional<QDateTime> releaseDate = dateOf(release);
    const QString biosDate = releaseDate ? releaseDate->toLocalTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) : printed(release);

    QStringList lines;
    lines << QStringLiteral("OS|%1 (Build %2)|%3").arg(field(collapsed(os[QStringLiteral("Caption")])), field(printed(os[QStringLiteral("BuildNumber")])),
                                                       field(printed(os[QStringLiteral("OSArchitecture")])))
          << QStringLiteral("CPU|%1|%2C/%3T @ %4 GHz (%5)")
                 .arg(field(collapsed(cpu[QStringLiteral("Name")])), field(printed(cpu[QStringLiteral("NumberOfCores")])),
                      field(printed(cpu[QStringLiteral("NumberOfLogicalProcessors")])), cpuSpeed, archText)
          << QStringLiteral("RAM|%1|%2|%3|%4|%5")
                 .arg(ramTotal, ramType, asInt(module[QStringLiteral("ConfiguredClockSpeed")]), asInt(module[QStringLiteral("Speed")]))
                 .arg(memory.size())
          << QStringLiteral("BIOS|%1|%2").arg(field(printed(bios[QStringLiteral("SMBIOSBIOSVersion")])), field(biosDate))
          << QStringLiteral("SOUND|%1").arg(field(soundName))
          << QStringLiteral("NETWORK|%1|%2").arg(field(ip), field(mac))
          << QStringLiteral("UPTIME|%1").arg(uptime)
          << QStringLiteral("INSTALL|%1|Windows install/reset estimate")
                 .arg(installed ? installed->toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QStringLiteral("N/A"))
          << QStringLiteral("DISK|%1GB / %2GB|%3").arg(rounded(diskTotal - diskFree, 1), printed(QJsonValue(diskTotal))).arg(disks.size());
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString verdictOf(const QString &health)
{
    const QString h = health.toLower();
    if (h == QLatin1String("healthy") || h == QLatin1String("0"))
        return QStringLiteral("Good");
    if (h == QLatin1String("warning") || h == QLatin1String("1"))
        return QStringLiteral("Warning");
    if (h == QLatin1String("unhealthy") || h == QLatin1String("2"))
        return QStringLiteral("Bad");
    return QStringLiteral("Unknown");
}

bool storageFault(SimMachine &machine, const char *cmdlet, const QString &deviceId)
{
    return machine.faults().take(QStringLiteral("storage"), QLatin1String(cmdlet), deviceId).has_value();
}

QString physicalDiskLine(SimMachine &machine, const QJsonObject &disk, bool elevated)
{
    const QString deviceId = printed(disk[QStringLiteral("DeviceId")]);
    const QString health = printed(disk[QStringLiteral("HealthStatus")]);
    QString media = printed(disk[QStringLiteral("MediaType")]);
    if (media.isEmpty() || media == QLatin1String("Unspecified"))
        media = QStringLiteral("Unknown");
    QString bus = printed(disk[QStringLiteral("BusType")]);
    if (bus.isEmpty())
        bus = QStringLiteral("Other");
    QString temp = QStringLiteral("N/A");
    QString wear = temp;
    QString readErrors = temp;
    QString writeErrors = temp;
    QString hours = temp;
    QString state = QStringLiteral("failed");
    QString smart = verdictOf(health);
    // The reliability counters need an administrator's token, as on Windows.
    const QJsonValue counter = disk[QStringLiteral("reliability")];
    if (elevated && !storageFault(machine, "Get-StorageReliabilityCounter", deviceId) && counter.isObject()) {
        state = QStringLiteral("ok");
        const auto present = [&](const char *key) { return !counter[QLatin1String(key)].isNull() && !counter[QLatin1String(key)].isUndefined(); };
        if (numberOf(counter[QStringLiteral("Temperature")]).value_or(0) > 0)
            temp = printed(counter[QStringLiteral("Temperature")]);
        if (present("Wear"))
            wear = printed(counter[QStringLiteral("Wear")]);
        if (present("ReadErrorsUncorrected"))
            readErrors = printed(counter[QStringLiteral("ReadErrorsUncorrected")]);
        if (present("WriteErrorsUncorrected"))
            writeErrors = printed(counter[QStringLiteral("WriteErrorsUncorrected")]);
        if (present("PowerOnHours"))
            hours = printed(counter[QStringLiteral("PowerOnHours")]);
        if (smart == QLatin1String("Good")
            && (numberOf(counter[QStringLiteral("ReadErrorsUncorrected")]).value_or(0) > 0
                || numberOf(counter[QStringLiteral("WriteErrorsUncorrected")]).value_or(0) > 0))
            smart = QStringLiteral("Warning");
    }
    QStringList letters;
    if (!storageFault(machine, "Get-Partition", deviceId)) {
        static const QRegularExpression letter(QStringLiteral("^[A-Za-z]$"));
        for (const QJsonValue &partition : disk[QStringLiteral("partitions")].toArray()) {
            const QString l = printed(partition[QStringLiteral("DriveLetter")]);
            if (letter.match(l).hasMatch())
                letters << l;
        }
    }
    return QStringList{field(printed(disk[QStringLiteral("FriendlyName")])), field(printed(disk[QStringLiteral("Size")])), field(health),
                       field(temp), smart, field(media), field(bus), field(wear), letters.join(QLatin1Char(',')), field(readErrors),
                       field(writeErrors), field(hours), state}
        .join(QLatin1Char('|'));
}

QString diskHealthOutput(SimMachine &machine, bool elevated)
{
    platform::sim::SimHardware &hardware = machine.hardware();
    QStringList lines;
    const QJsonArray physical = storageFault(machine, "Get-PhysicalDisk", QString()) ? QJsonArray() : hardware.physicalDisks();
    for (const QJsonValue &disk : physical)
        lines << physicalDiskLine(machine, disk.toObject(), elevated);
    static const QRegularExpression letter(QStringLiteral("^[A-Za-z]$"));
    QJsonArray fileSystems;
    for (const QJsonValue &drive : hardware.psDrives()) {
        if (letter.match(drive[QStringLiteral("Name")].toString()).hasMatch())
            fileSystems.append(drive);
    }
    if (physical.isEmpty()) {
        const QJsonArray drives = hardware.cimInstances(QStringLiteral("Win32_DiskDrive"));
        for (const QJsonValue &d : drives) {
            lines << QStringLiteral("%1|%2|Unknown|N/A|Unknown|%3|%4|N/A||N/A|N/A|N/A|none")
                         .arg(field(printed(d[QStringLiteral("Model")])), field(printed(d[QStringLiteral("Size")])),
                              field(printed(d[QStringLiteral("MediaType")])), field(printed(d[QStringLiteral("InterfaceType")])));
        }
        if (drives.isEmpty()) {
            for (const QJsonValue &p : std::as_const(fileSystems)) {
                const double bytes = numberOf(p[QStringLiteral("Used")]).value_or(0) + numberOf(p[QStringLiteral("Free")]).value_or(0);
                lines << QStringLiteral("%1:|%2|Unknown|N/A|Unknown|Unknown|FileSystem|N/A|%1|N/A|N/A|N/A|none")
                             .arg(p[QStringLiteral("Name")].toString(), printed(QJsonValue(bytes)));
            }
        }
    }
    for (const QJsonValue &p : std::as_const(fileSystems)) {
        // A size that is text but no number fails the division, and the line with it.
        const QJsonValue usedValue = p[QStringLiteral("Used")];
        const QJsonValue freeValue = p[QStringLiteral("Free")];
        if ((usedValue.isString() && !numberOf(usedValue)) || (freeValue.isString() && !numberOf(freeValue)))
            continue;
        const double used = numberOf(usedValue).value_or(0) / kGiB;
        const double free = numberOf(freeValue).value_or(0) / kGiB;
        lines << QStringLiteral("DRIVELETTER:%1|%2|%3|%4")
                     .arg(p[QStringLiteral("Name")].toString(), QString::number(used + free, 'f', 1), QString::number(used, 'f', 1),
                          QString::number(free, 'f', 1));
    }
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

bool systemToolsScriptHandler(const Invocation &invocation, Reply &reply)
{
    const QStringList statements = scriptStatements(invocation.commandText);
    if (statements == systemInfoStatements()) {
        reply.output = systemInfoOutput(*invocation.machine).toUtf8();
        return true;
    }
    if (statements == diskHealthStatements()) {
        reply.output = diskHealthOutput(*invocation.machine, isElevated()).toUtf8();
        return true;
    }
    return false;
}

} // namespace standin
