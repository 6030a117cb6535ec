// How long a Windows-tools action takes from the request to its status: run("scan") on a fresh
// simulated machine until the service reports the scan's answer, against a bare start of the same
// stand-in for PowerShell that answers at once (the floor: starting a process and opening the
// machine). Both are measured in the same run, interleaved, and reported as medians.
//
//   bench_tool_run [rounds]

#include "features/core/ProcessRunner.h"
#include "features/windowstools/WindowsTools.h"
#include "platform/Machine.h"
#include "platform/WindowsProgram.h"
#include "platform/sim/SimMachine.h"
#include "platform/MachineSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// A start of PowerShell's stand-in that it answers without running anything.
double bareStart()
{
    QProcess process;
    platform::WindowsProgram::setUp(process, powerShellPath(), {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                                                                QStringLiteral("-Command"), QStringLiteral("exit")});
    QElapsedTimer clock;
    clock.start();
    process.start();
    process.waitForFinished(30000);
    return clock.nsecsElapsed() / 1e6;
}

double scanToStatus(WindowsTools &tools)
{
    QEventLoop loop;
    const auto connection = QObject::connect(&tools, &WindowsTools::changed, &loop, [&] {
        if (!tools.busy())
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    tools.scan();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    if (tools.statusCode() != QLatin1String("scan.done"))
        std::fprintf(stderr, "scan ended with %s\n", qPrintable(tools.statusCode()));
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 20;
    QTemporaryDir root;
    QString error;
    auto machine = platform::sim::SimMachine::open(root.path(), QCoreApplication::applicationDirPath() + QStringLiteral("/pacefire-winstub"),
                                                   {}, &error);
    if (!machine) {
        std::fprintf(stderr, "no simulated machine: %s\n", qPrintable(error));
        return 1;
    }
    platform::useMachine(machine);
    WindowsTools tools([] { return false; });

    QList<double> floor;
    QList<double> scan;
    bareStart();
    scanToStatus(tools);
    for (int i = 0; i < rounds; ++i) {
        floor << bareStart();
        scan << scanToStatus(tools);
    }
    const double f = median(floor);
    const double s = median(scan);
    std::printf("bare stand-in start      %8.1f ms (median of %d)\n", f, rounds);
    std::printf("run(\"scan\") to status   %8.1f ms (median of %d)\n", s, rounds);
    std::printf("ratio                    %8.2f x\n", f > 0 ? s / f : 0.0);
    return 0;
}
