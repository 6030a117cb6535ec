// Starts a refresh-rate trial of the first display on the simulated machine in its first argument
// and says "trial" once it runs; the test kills this process during the trial.

#include "features/windowstools/WindowsTools.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"
#include "platform/sim/SimMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QString error;
    auto machine = platform::sim::SimMachine::open(QString::fromLocal8Bit(argv[1]),
                                                   QCoreApplication::applicationDirPath() + QStringLiteral("/pacefire-winstub"), {}, &error);
    if (!machine)
        return 3;
    platform::useMachine(machine);
    WindowsTools tools([] { return false; });
    QTimer::singleShot(0, &tools, [&tools] {
        tools.applyBestRefresh(QStringLiteral("\\\\.\\DISPLAY1"), true);
        std::printf("%s\n", tools.refreshPending() ? "trial" : qPrintable(tools.statusCode()));
        std::fflush(stdout);
    });
    return app.exec();
}
