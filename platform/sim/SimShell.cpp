#include "platform/sim/SimShell.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QJsonObject>
#include <QProcess>

namespace platform::sim {

SimShell::SimShell(const QString &root, SimSystemInfo &system, SimFaults &faults)
    : m_root(root)
    , m_system(system)
    , m_faults(faults)
{
}

long SimShell::runElevated(const QString &program, const QStringList &arguments)
{
    if (const auto fault = m_faults.take(QStringLiteral("shell"), QStringLiteral("runas"), program); fault && fault->error != 0)
        return fault->error;

    const QString answer = m_system.file()
                               .read()
                               .value(QStringLiteral("session"))
                               .toObject()
                               .value(QStringLiteral("elevationPrompt"))
                               .toString(QStringLiteral("accept"));
    if (answer == QLatin1String("decline"))
        return win32::Cancelled;
    if (answer != QLatin1String("accept"))
        return win32::AccessDenied;

    // The elevated process inherits no token here: the environment marks it elevated, and it
    // opens the same machine whatever its command line says.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PACEFIRE_SIM_ELEVATED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PACEFIRE_MACHINE_ROOT"), m_root);
    process.setProcessEnvironment(environment);
    return process.startDetached() ? win32::Success : win32::FileNotFound;
}

} // namespace platform::sim
