#include "features/core/StartupApproved.h"

#include "platform/Machine.h"
#include "platform/Win32Error.h"

namespace {

constexpr qsizetype kMaxBytes = 64;

QString approvalKey(const QString &kind)
{
    return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\") + kind;
}

} // namespace

QByteArray readStartupApproved(platform::RegHive hive, const QString &kind, const QString &name)
{
    using namespace platform;
    const QString key = approvalKey(kind);
    if (registry().openKey(hive, key, RegAccess::QueryValue, RegView::Native) != win32::Success)
        return {};
    RegValue value;
    if (registry().queryValue(hive, key, name, &value, RegView::Native) != win32::Success)
        return {};
    // Only the binary switch Explorer writes counts: a value of another type, or one longer than
    // the 64 bytes Windows reads into its buffer, is not a switch at all, so the entry is on.
    if (value.type != RegType::Binary || value.data.size() > kMaxBytes)
        return {};
    return value.data;
}

bool writeStartupApproved(platform::RegHive hive, const QString &kind, const QString &name, const QByteArray &bytes)
{
    using namespace platform;
    const QString key = approvalKey(kind);
    if (registry().createKey(hive, key, RegAccess::SetValue, RegView::Native) != win32::Success)
        return false;
    return registry().setValue(hive, key, name, RegValue::fromBinary(bytes), RegView::Native) == win32::Success;
}
