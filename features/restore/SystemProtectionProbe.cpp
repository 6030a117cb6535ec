#include "features/restore/SystemProtectionProbe.h"

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Volumes.h"
#include "platform/Win32Error.h"

namespace {

using platform::RegHive;
namespace RegType = platform::RegType;
using platform::RegValue;
namespace win32 = platform::win32;

const QString kPolicyKey = QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows NT\\SystemRestore");
const QString kSppClients = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SPP\\Clients");
// The protected-volume list of System Restore under SPP\Clients.
const QString kSystemRestoreClient = QStringLiteral("{09F7EDC5-294E-4180-AF6A-FB0E6A0E9513}");
const QString kSystemRestoreKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore");
constexpr int kVolumeNameChars = 64;
constexpr int kGuidChars = 38;

bool readDword(const QString &key, const QString &name, quint32 *data)
{
    RegValue value;
    if (platform::registry().queryValue(RegHive::LocalMachine, key, name, &value) != win32::Success || value.type != RegType::Dword)
        return false;
    *data = value.toDword();
    return true;
}

// The protected-volume list's answer: "on", "off", or "unknown" when it cannot say.
QString protectedVolumeState(const QString &volumeName)
{
    platform::Registry &registry = platform::registry();
    const long opened = registry.openKey(RegHive::LocalMachine, kSppClients, platform::RegAccess::QueryValue);
    if (opened == win32::FileNotFound)
        return QStringLiteral("off");
    if (opened != win32::Success)
        return QStringLiteral("unknown");
    RegValue value;
    const long queried = registry.queryValue(RegHive::LocalMachine, kSppClients, kSystemRestoreClient, &value);
    if (queried == win32::FileNotFound)
        return QStringLiteral("off");
    if (queried != win32::Success || value.type != RegType::MultiSz)
        return QStringLiteral("unknown");
    const qsizetype brace = volumeName.indexOf(QLatin1Char('{'));
    const QString needle = brace < 0 ? volumeName : volumeName.mid(brace, kGuidChars);
    const QStringList volumes = value.toStringList();
    for (const QString &volume : volumes) {
        if (volume.contains(needle, Qt::CaseInsensitive))
            return QStringLiteral("on");
    }
    return QStringLiteral("off");
}

} // namespace

QString readSystemProtectionState(const QString &driveRoot)
{
    quint32 disabled = 0;
    if (readDword(kPolicyKey, QStringLiteral("DisableSR"), &disabled) && disabled == 1)
        return QStringLiteral("off");

    QString mountPoint = QString(driveRoot).replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!mountPoint.endsWith(QLatin1Char('\\')))
        mountPoint += QLatin1Char('\\');
    QString volumeName;
    if (platform::volumes().volumeNameForMountPoint(mountPoint, kVolumeNameChars, &volumeName) != win32::Success)
        return QStringLiteral("unknown");

    const QString state = protectedVolumeState(volumeName);
    if (state != QLatin1String("unknown"))
        return state;
    // The list cannot say: System Restore's own interval tells whether it runs at all.
    quint32 interval = 0;
    if (!readDword(kSystemRestoreKey, QStringLiteral("RPSessionInterval"), &interval))
        return QStringLiteral("unknown");
    return interval == 0 ? QStringLiteral("off") : QStringLiteral("on");
}
