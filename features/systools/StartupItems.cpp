#include "features/systools/StartupItems.h"

#include "features/core/StartupApproved.h"
#include "platform/Machine.h"
#include "platform/ShellLinks.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

const QString kStartupDisabledSuffix = QStringLiteral(".pacefire-disabled");

namespace {

const QStringList kSecurityExecutables = {
    QStringLiteral("securityhealthsystray.exe"), QStringLiteral("msascuil.exe"), QStringLiteral("ecmds.exe"),
    QStringLiteral("egui.exe"),  QStringLiteral("avastui.exe"), QStringLiteral("avgui.exe"),
    QStringLiteral("bdagent.exe"), QStringLiteral("mbamtray.exe"), QStringLiteral("avpui.exe"),
    QStringLiteral("ccsvchst.exe"), QStringLiteral("uiseagnt.exe"), QStringLiteral("wrsa.exe"),
};

// The executable part of a command line: the quoted part, else up to the first ".exe", else up to
// the first blank.
QString executableOf(const QString &command)
{
    const QString trimmed = command.trimmed();
    if (trimmed.startsWith(QLatin1Char('"'))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char('"'), 1);
        return close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
    }
    const qsizetype exe = trimmed.indexOf(QLatin1String(".exe"), 0, Qt::CaseInsensitive);
    if (exe >= 0)
        return trimmed.left(exe + 4);
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    return blank < 0 ? trimmed : trimmed.left(blank);
}

QString runValueText(const platform::RegValue &value)
{
    QString text;
    text.reserve(value.data.size() / 2);
    for (qsizetype i = 0; i + 1 < value.data.size(); i += 2)
        text.append(QChar(char16_t(quint8(value.data[i]) | (quint8(value.data[i + 1]) << 8))));
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text.trimmed();
}

void collectRunKey(int index, const StartupRunKey &row, QVariantList *items)
{
    using namespace platform;
    QList<RegValueEntry> values;
    if (registry().enumValues(row.hive, row.subKey, &values) != win32::Success)
        return;
    const bool machine = row.hive == RegHive::LocalMachine;
    for (const RegValueEntry &entry : std::as_const(values)) {
        if (entry.name.isEmpty() || (entry.value.type != RegType::Sz && entry.value.type != RegType::ExpandSz))
            continue;
        const QString command = runValueText(entry.value);
        items->append(QVariantMap{
            {QStringLiteral("id"), startupItemId({QStringLiteral("registry"), row.location, entry.name})},
            {QStringLiteral("name"), entry.name},
            {QStringLiteral("valueName"), entry.name},
            {QStringLiteral("command"), command},
            {QStringLiteral("source"), QStringLiteral("registry")},
            {QStringLiteral("runKey"), index},
            {QStringLiteral("scope"), machine ? QStringLiteral("machine") : QStringLiteral("user")},
            {QStringLiteral("approved"), row.approved},
            {QStringLiteral("location"), row.location},
            {QStringLiteral("enabled"), startupApprovedEnabled(readStartupApproved(row.hive, row.approved, entry.name))},
            {QStringLiteral("legacy"), false},
            {QStringLiteral("needsAdmin"), machine},
            {QStringLiteral("protected"), isSecuritySoftwareEntry(entry.name, command)},
        });
    }
}

// A path of the machine as Windows writes it, with backslashes.
QString windowsForm(const QString &localPath)
{
    const QString windows = platform::WinPath::toWindows(localPath);
    return windows.isEmpty() ? QString(localPath).replace(QLatin1Char('/'), QLatin1Char('\\')) : windows;
}

// What a Startup-folder file starts: a shortcut's target, else the file itself, quoted as a
// command line.
QString quotedTarget(const QFileInfo &file)
{
    QString target;
    if (platform::shellLinks().target(file.absoluteFilePath(), &target) != 0 || target.isEmpty())
        target = windowsForm(file.absoluteFilePath());
    return QStringLiteral("\"%1\"").arg(target.replace(QLatin1Char('/'), QLatin1Char('\\')));
}

void collectFolder(platform::KnownFolder known, bool machine, QVariantList *items)
{
    const QString folder = platform::systemInfo().knownFolder(known);
    if (folder.isEmpty())
        return;
    const platform::RegHive hive = machine ? platform::RegHive::LocalMachine : platform::RegHive::CurrentUser;
    const QString folderText = windowsForm(folder);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        const QString fileName = file.fileName();
        const bool marked = fileName.endsWith(kStartupDisabledSuffix, Qt::CaseInsensitive);
        const QString displayName = marked ? fileName.chopped(kStartupDisabledSuffix.size()) : fileName;
        if (displayName.isEmpty() || displayName.compare(QLatin1String("desktop.ini"), Qt::CaseInsensitive) == 0)
            continue;
        const bool enabled = !marked
            && startupApprovedEnabled(readStartupApproved(hive, QStringLiteral("StartupFolder"), displayName));
        const QString path = file.absoluteFilePath();
        const qsizetype dot = displayName.lastIndexOf(QLatin1Char('.'));
        items->append(QVariantMap{
            {QStringLiteral("id"), startupItemId({QStringLiteral("file"), path})},
            {QStringLiteral("name"), dot > 0 ? displayName.left(dot) : displayName},
            {QStringLiteral("valueName"), displayName},
            {QStringLiteral("command"), windowsForm(path)},
            {QStringLiteral("source"), QStringLiteral("file")},
            {QStringLiteral("path"), path},
            {QStringLiteral("scope"), machine ? QStringLiteral("machine") : QStringLiteral("user")},
            {QStringLiteral("approved"), QStringLiteral("StartupFolder")},
            {QStringLiteral("location"), folderText},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("legacy"), marked},
            {QStringLiteral("needsAdmin"), machine},
            {QStringLiteral("protected"), isSecuritySoftwareEntry(displayName, quotedTarget(file))},
        });
    }
}

} // namespace

const QList<StartupRunKey> &startupRunKeys()
{
    static const QList<StartupRunKey> keys = {
        {platform::RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), QStringLiteral("Run"),
         QStringLiteral("HKCU\\Run")},
        {platform::RegHive::LocalMachine, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), QStringLiteral("Run"),
         QStringLiteral("HKLM\\Run")},
        {platform::RegHive::LocalMachine, QStringLiteral("Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"),
         QStringLiteral("Run32"), QStringLiteral("HKLM\\Run (32-bit)")},
    };
    return keys;
}

QString startupItemId(const QStringList &parts)
{
    return parts.join(QChar(0x1F));
}

bool startupApprovedEnabled(const QByteArray &bytes)
{
    return bytes.isEmpty() || (quint8(bytes[0]) & 0x01) == 0;
}

QVariantList collectStartupItems()
{
    QVariantList items;
    const QList<StartupRunKey> &keys = startupRunKeys();
    for (int i = 0; i < keys.size(); ++i)
        collectRunKey(i, keys[i], &items);
    collectFolder(platform::KnownFolder::Startup, false, &items);
    collectFolder(platform::KnownFolder::CommonStartup, true, &items);
    std::sort(items.begin(), items.end(),
              [](const QVariant &a, const QVariant &b) { return startupItemNameLess(a.toMap(), b.toMap()); });
    return items;
}

bool isSecuritySoftwareEntry(const QString &name, const QString &command)
{
    const QString executable = executableOf(command).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString file = executable.mid(executable.lastIndexOf(QLatin1Char('\\')) + 1).toLower();
    if (kSecurityExecutables.contains(file))
        return true;
    if (name.compare(QLatin1String("SecurityHealth"), Qt::CaseInsensitive) == 0)
        return true;
    return command.contains(QLatin1String("\\Windows Defender\\"), Qt::CaseInsensitive);
}

bool startupItemNameLess(const QVariantMap &a, const QVariantMap &b)
{
    return a.value(QStringLiteral("name")).toString().compare(b.value(QStringLiteral("name")).toString(), Qt::CaseInsensitive) < 0;
}
