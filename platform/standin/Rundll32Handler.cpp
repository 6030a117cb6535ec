// rundll32.exe fthsvc.dll,FthSysprepSpecialize: empties the Fault Tolerant Heap's list of the
// programs it watches (the values under FTH\State). rundll32 reports nothing and exits with 0
// whatever the function did.

#include "Invocation.h"

#include "platform/Machine.h"
#include "platform/Registry.h"

namespace standin {

bool rundll32Handler(const Invocation &invocation, Reply &reply)
{
    Q_UNUSED(reply);
    if (invocation.arguments.size() != 1
        || invocation.arguments[0].compare(QLatin1String("fthsvc.dll,FthSysprepSpecialize"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    platform::Registry &registry = platform::registry();
    const auto hklm = platform::RegHive::LocalMachine;
    const QString state = QStringLiteral("SOFTWARE\\Microsoft\\FTH\\State");
    QList<platform::RegValueEntry> values;
    if (registry.enumValues(hklm, state, &values) == 0) {
        for (const platform::RegValueEntry &entry : std::as_const(values))
            registry.deleteValue(hklm, state, entry.name);
    }
    return true;
}

} // namespace standin
