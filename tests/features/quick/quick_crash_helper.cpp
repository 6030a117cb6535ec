// Runs a one-click optimization of the items its command line names (--items=a,b,c) on the
// simulated machine it names (--machine-root=), as the program would, and kills itself (and the
// programs it started) right after the n-th save of the one-click state file
// (--kill-after-save=n; 0 never), once that save is on disk. It writes "saved <n>" after each save
// and "done <n>" at the end of a run that was not killed.

#include "features/core/Backend.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"
#include "platform/statefile/StateFileWriter.h"
#include "tests/support/QuickTestAccess.h"
#include "tests/support/QuickTestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const std::shared_ptr<platform::Machine> machine = platform::setUpMachine(QCoreApplication::arguments(), &error);
    if (!machine) {
        std::fprintf(stderr, "quick_crash_helper: %s\n", qPrintable(error));
        return 2;
    }
    QStringList items;
    int killAfter = 0;
    for (const QString &argument : QCoreApplication::arguments()) {
        if (argument.startsWith(QLatin1String("--items=")))
            items = argument.mid(8).split(QLatin1Char(','));
        else if (argument.startsWith(QLatin1String("--kill-after-save=")))
            killAfter = argument.mid(18).toInt();
    }

    const std::unique_ptr<Backend> backend = QuickTestSupport::readyBackend();
    if (!backend) {
        std::fprintf(stderr, "quick_crash_helper: the one-click plan did not become ready\n");
        return 3;
    }
    std::atomic<int> saves = 0;
    QuickTestAccess::setQuickStateSaved(*backend, [&] {
        const int saved = ++saves;
        std::printf("saved %d\n", saved);
        std::fflush(stdout);
        if (saved == killAfter)
            ::kill(0, SIGKILL);
    });
    QObject::connect(backend.get(), &Backend::quickOptimizationFinished, &app, [&] {
        // The saves asked for until the finish are counted once they are on disk.
        StateFileWriter::instance().flush();
        std::printf("done %d\n", saves.load());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, backend.get(), [&] {
        backend->startQuickOptimization(items);
        if (!backend->quickOptimizing()) {
            std::fprintf(stderr, "quick_crash_helper: the run did not start\n");
            QCoreApplication::exit(4);
        }
    });
    return app.exec();
}
