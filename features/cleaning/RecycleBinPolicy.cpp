#include "features/cleaning/RecycleBinPolicy.h"

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Volumes.h"
#include "platform/Win32Error.h"

#include <algorithm>

namespace {

constexpr qint64 kMegabyte = 1048576;

bool valueIsOne(platform::RegHive hive, const QString &key, const QString &name)
{
    platform::RegValue value;
    if (platform::registry().queryValue(hive, key, name, &value) != platform::win32::Success)
        return false;
    return value.type == platform::RegType::Dword ? value.toDword() == 1 : value.toString().trimmed() == QLatin1String("1");
}

} // namespace

RecycleBinPolicy recycleBinPolicy(const QString &path)
{
    RecycleBinPolicy policy;
    const QString policies = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
    for (const platform::RegHive hive : {platform::RegHive::CurrentUser, platform::RegHive::LocalMachine}) {
        if (valueIsOne(hive, policies, QStringLiteral("NoRecycleFiles"))) {
            policy.allowed = false;
            return policy;
        }
    }
    platform::Volumes &volumes = platform::volumes();
    QString root;
    if (volumes.volumePathName(path, &root) != platform::win32::Success)
        return policy;

    qint64 limitMb = 0;
    QString volumeName;
    if (volumes.volumeNameForMountPoint(root, 64, &volumeName) == platform::win32::Success) {
        const qsizetype open = volumeName.indexOf(QLatin1Char('{'));
        const qsizetype close = open >= 0 ? volumeName.indexOf(QLatin1Char('}'), open) : -1;
        if (close > open) {
            const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\")
                                + volumeName.mid(open, close - open + 1);
            if (valueIsOne(platform::RegHive::CurrentUser, key, QStringLiteral("NukeOnDelete"))) {
                policy.allowed = false;
                return policy;
            }
            platform::RegValue capacity;
            if (platform::registry().queryValue(platform::RegHive::CurrentUser, key, QStringLiteral("MaxCapacity"), &capacity)
                == platform::win32::Success) {
                const qint64 mb = capacity.type == platform::RegType::Dword   ? qint64(capacity.toDword())
                                  : capacity.type == platform::RegType::Qword ? qint64(capacity.toQword())
                                                                              : capacity.toString().trimmed().toLongLong();
                if (mb > 0)
                    limitMb = mb;
            }
        }
    }
    if (limitMb <= 0) {
        qint64 total = 0;
        qint64 free = 0;
        if (volumes.diskSpace(root, &total, &free) != platform::win32::Success)
            return policy;
        limitMb = (total / kMegabyte) / 20;
    }
    qint64 used = 0;
    qint64 items = 0;
    if (platform::shell().queryRecycleBin(root, &used, &items) != platform::win32::Success)
        used = 0;
    policy.freeBytes = std::max<qint64>(0, limitMb * kMegabyte - used);
    return policy;
}
