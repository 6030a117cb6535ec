#include "platform/sim/SimWindowsUpdate.h"

#include "platform/sim/SimMachine.h"

#include <QJsonObject>

namespace platform::sim {

namespace {

const QString kCurrentVersion = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");

long setDefault(Registry &registry, const WindowsDefault &reset)
{
    if (!reset.value)
        return registry.deleteValue(reset.hive, reset.key, reset.valueName);
    registry.createKey(reset.hive, reset.key, RegAccess::AllAccess);
    return registry.setValue(reset.hive, reset.key, reset.valueName, *reset.value);
}

} // namespace

bool installWindowsUpdate(SimMachine &machine, quint32 build, quint32 ubr, const QList<WindowsDefault> &resets)
{
    // Windows' servicing stack is not this process: it writes whatever this process may write.
    const int previous = machine.simSystem().elevationOverride();
    machine.simSystem().setElevationOverride(1);
    Registry &registry = machine.registry();
    const QString buildText = QString::number(build);
    bool ok = registry.setValue(RegHive::LocalMachine, kCurrentVersion, QStringLiteral("CurrentBuild"), RegValue::fromString(buildText)) == 0
        && registry.setValue(RegHive::LocalMachine, kCurrentVersion, QStringLiteral("CurrentBuildNumber"), RegValue::fromString(buildText)) == 0
        && registry.setValue(RegHive::LocalMachine, kCurrentVersion, QStringLiteral("UBR"), RegValue::fromDword(ubr)) == 0;
    for (const WindowsDefault &reset : resets) {
        const long error = setDefault(registry, reset);
        // A value that is already gone is as the update wants it.
        ok = ok && (error == 0 || (!reset.value && error == 2));
    }
    machine.simSystem().setElevationOverride(previous);
    ok = ok && machine.updateMachineFile([&](QJsonObject &m) {
        QJsonObject windows = m.value(QStringLiteral("windows")).toObject();
        windows.insert(QStringLiteral("build"), qint64(build));
        windows.insert(QStringLiteral("ubr"), qint64(ubr));
        m.insert(QStringLiteral("windows"), windows);
        return true;
    });
    return ok;
}

} // namespace platform::sim
