#include "playbook/PlaybookAction.h"

#include <iterator>

QString actionKindName(int kind)
{
    static const char *const names[] = {"RegistryValue", "RegistryKey", "Service", "ScheduledTask", "Command", "PowerSetting"};
    if (kind < 0 || kind >= int(std::size(names)))
        return QStringLiteral("Unknown");
    return QLatin1String(names[kind]);
}

QString registryValueKindName(int kind)
{
    static const char *const names[] = {"String", "ExpandString", "Binary", "DWord", "QWord", "MultiString"};
    if (kind < 0 || kind >= int(std::size(names)))
        return {};
    return QLatin1String(names[kind]);
}
