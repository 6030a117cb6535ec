#include "WindowsToolsTestSupport.h"

#include "features/windowstools/WindowsTools.h"
#include "platform/Machine.h"
#include "tests/support/TestMachine.h"

#include <QTest>

namespace WindowsToolsTest {

bool waitIdle(WindowsTools &tools, int timeoutMs)
{
    return QTest::qWaitFor([&] { return !tools.busy(); }, timeoutMs);
}

bool runToEnd(WindowsTools &tools, const QString &action)
{
    return tools.run(action, true) && waitIdle(tools);
}

std::optional<platform::RegValue> userValue(const QString &key, const QString &name)
{
    platform::RegValue value;
    if (platform::registry().queryValue(platform::RegHive::CurrentUser, key, name, &value) != 0)
        return std::nullopt;
    return value;
}

void setUserValue(const QString &key, const QString &name, const platform::RegValue &value)
{
    platform::registry().createKey(platform::RegHive::CurrentUser, key, platform::RegAccess::AllAccess);
    platform::registry().setValue(platform::RegHive::CurrentUser, key, name, value);
}

void setMachineValue(const QString &key, const QString &name, const platform::RegValue &value)
{
    // What an administrator or a policy set before the program ran.
    auto &system = dynamic_cast<platform::sim::SimMachine &>(platform::Machine::current()).simSystem();
    const int previous = system.elevationOverride();
    system.setElevationOverride(1);
    platform::registry().createKey(platform::RegHive::LocalMachine, key, platform::RegAccess::AllAccess);
    platform::registry().setValue(platform::RegHive::LocalMachine, key, name, value);
    system.setElevationOverride(previous);
}

void shellUnderOtherAccount(TestMachine &machine)
{
    const quint32 explorer = machine.sim().simProcesses().startProcess(QStringLiteral("C:\\Windows\\explorer.exe"), 0,
                                                                       QStringLiteral("S-1-5-21-1-2-3-500"));
    platform::WindowInfo shell;
    shell.processId = explorer;
    shell.visible = true;
    machine.sim().simDesktop().setShellWindow(machine.sim().simDesktop().addWindow(shell));
}

} // namespace WindowsToolsTest
