// wevtutil.exe: gl (get-log) and sl (set-log) /e:true|false for an event log channel. Windows
// keeps each channel's configuration under WINEVT\Channels\<channel>, whether it is enabled in
// the DWORD "Enabled".

#include "Invocation.h"

#include "platform/Machine.h"
#include "platform/Registry.h"

namespace standin {

namespace {

QString channelKey(const QString &channel)
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WINEVT\\Channels\\") + channel;
}

// The true or false of an "/e:" (or "/enabled:") option; nothing for any other argument.
std::optional<bool> enabledOption(const QString &argument)
{
    const QString a = argument.toLower();
    const qsizetype colon = a.indexOf(QLatin1Char(':'));
    if (colon < 0 || (a.left(colon) != QLatin1String("/e") && a.left(colon) != QLatin1String("/enabled")))
        return std::nullopt;
    const QString word = a.mid(colon + 1);
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

} // namespace

bool wevtutilHandler(const Invocation &invocation, Reply &reply)
{
    const QStringList &args = invocation.arguments;
    if (args.size() < 2)
        return false;
    const QString verb = args[0].toLower();
    const QString &channel = args[1];
    std::optional<bool> enable;
    if ((verb == QLatin1String("sl") || verb == QLatin1String("set-log")) && args.size() == 3)
        enable = enabledOption(args[2]);
    const bool get = (verb == QLatin1String("gl") || verb == QLatin1String("get-log")) && args.size() == 2;
    if (!get && !enable)
        return false;

    platform::Registry &registry = platform::registry();
    const auto hklm = platform::RegHive::LocalMachine;
    const QString key = channelKey(channel);
    platform::RegValue value;
    const long read = registry.queryValue(hklm, key, QStringLiteral("Enabled"), &value);
    if (read != 0) {
        fail(reply, 15007,
             QStringLiteral("Failed to read configuration for log %1. The specified channel could not be found.\r\n").arg(channel));
        return true;
    }
    if (get) {
        writeOutput(reply, QStringLiteral("name: %1\r\nenabled: %2\r\n").arg(channel, value.toDword() != 0 ? QStringLiteral("true") : QStringLiteral("false")));
        return true;
    }
    if (registry.setValue(hklm, key, QStringLiteral("Enabled"), platform::RegValue::fromDword(*enable ? 1 : 0)) != 0)
        fail(reply, 5, QStringLiteral("Failed to save configuration or activate log %1. Access is denied.\r\n").arg(channel));
    return true;
}

} // namespace standin
