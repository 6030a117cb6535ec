// Runs a selective optimization of the tweaks its command line names (--tweaks=a,b,c) on the
// simulated machine it names (--machine-root=), as the program would, without a protection step.
// It writes one line per step event ("step <index> <status>", once what the program wrote before
// it is on disk) and "done" at the end, so that the test can kill it in the middle of the run.

#include "features/core/Backend.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"
#include "platform/statefile/StateFileWriter.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const std::shared_ptr<platform::Machine> machine = platform::setUpMachine(QCoreApplication::arguments(), &error);
    if (!machine) {
        std::fprintf(stderr, "optimization_kill_helper: %s\n", qPrintable(error));
        return 2;
    }
    QStringList tweaks;
    for (const QString &argument : QCoreApplication::arguments()) {
        if (argument.startsWith(QLatin1String("--tweaks=")))
            tweaks = argument.mid(9).split(QLatin1Char(','));
    }

    Backend backend;
    backend.setSetting(QStringLiteral("restoreBeforeChanges"), false);
    backend.reloadPlaybook();
    QObject::connect(&backend, &Backend::optimizationStep, [](int index, const QString &status) {
        // What the program wrote of the run before this step is on disk when the test reads it.
        StateFileWriter::instance().flush();
        std::printf("step %d %s\n", index, qPrintable(status));
        std::fflush(stdout);
    });
    QObject::connect(&backend, &Backend::isOptimizingChanged, &app, [&backend] {
        if (backend.isOptimizing())
            return;
        std::printf("done\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, &backend, [&backend, tweaks] { backend.startOptimizationChecked(tweaks); });
    return app.exec();
}
