// Runs one change of the program on the simulated machine its command line names
// (--machine-root=), as the program would, for the crash campaign that kills it at a moment of
// its choosing: --operation= "selective" (the tweaks --items= names), "undo" (of the last
// optimization), "quick" (a one-click run of the items), "clean" (the old downloads, which go
// to the Recycle Bin), "leftovers" (every game leftover a scan finds: caches deleted, the game's
// folder to the Recycle Bin), "trial" (a refresh-rate trial of the first display, kept after a short
// while) or "boost" (the game booster switched on until the running game is boosted, then off); --days-later=n runs the machine's clock n days ahead. It writes "started" once the change runs and "done" when it has ended.

#include "features/core/Backend.h"
#include "features/leftovers/GameLeftovers.h"
#include "features/windowstools/WindowsTools.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/Patience.h"
#include "tests/support/QuickTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

QString argumentValue(const QString &name)
{
    const QString prefix = QStringLiteral("--") + name + QLatin1Char('=');
    for (const QString &argument : QCoreApplication::arguments()) {
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    }
    return {};
}

bool scanned(GameLeftovers &leftovers)
{
    leftovers.scan();
    return QTest::qWaitFor([&] { return !leftovers.busy(); }, kPatienceMs) && !leftovers.groups().isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const std::shared_ptr<platform::Machine> machine = platform::setUpMachine(QCoreApplication::arguments(), &error);
    if (!machine) {
        std::fprintf(stderr, "crash_campaign_helper: %s\n", qPrintable(error));
        return 2;
    }
    const QString operation = argumentValue(QStringLiteral("operation"));
    // The downloads the test wrote are old only on a machine whose clock runs weeks ahead.
    if (const int days = argumentValue(QStringLiteral("days-later")).toInt(); days > 0) {
        if (auto *sim = dynamic_cast<platform::sim::SimMachine *>(machine.get()))
            sim->simClock().setManual(QDateTime::currentDateTimeUtc().addDays(days).toMSecsSinceEpoch(), 1000);
    }
    const QStringList items = argumentValue(QStringLiteral("items")).split(QLatin1Char(','), Qt::SkipEmptyParts);

    // The Windows tools and the game leftovers are services of their own beside the facade.
    const bool needsBackend = operation != QLatin1String("trial") && operation != QLatin1String("leftovers");
    std::unique_ptr<Backend> backend;
    std::unique_ptr<WindowsTools> tools;
    std::unique_ptr<GameLeftovers> leftovers;
    if (operation == QLatin1String("quick")) {
        backend = QuickTestSupport::readyBackend();
    } else if (needsBackend) {
        backend = std::make_unique<Backend>();
        BackendTestAccess::setLanguage(*backend, QStringLiteral("en"));
        backend->reloadPlaybook();
    }
    if (needsBackend && !backend) {
        std::fprintf(stderr, "crash_campaign_helper: the one-click plan did not become ready\n");
        return 3;
    }

    const QString display = QStringLiteral("\\\\.\\DISPLAY1");
    // Starts the change; then, polled, whether it still runs.
    std::function<void()> start;
    std::function<bool()> running;
    if (operation == QLatin1String("selective")) {
        start = [&] { backend->startOptimizationChecked(items); };
        running = [&] { return backend->isOptimizing() || backend->optimizationPreflight(); };
    } else if (operation == QLatin1String("undo")) {
        start = [&] { backend->undoLastOptimization(); };
        running = [&] { return backend->undoWorking(); };
    } else if (operation == QLatin1String("quick")) {
        start = [&] { backend->startQuickOptimization(items); };
        running = [&] { return backend->quickOptimizing(); };
    } else if (operation == QLatin1String("clean")) {
        start = [&] {
            backend->cleanSystemChecked({QStringLiteral("Folder Pobrane")}, {true});
            backend->startClean();
        };
        running = [&] { return backend->cleanWorking(); };
    } else if (operation == QLatin1String("trial")) {
        tools = std::make_unique<WindowsTools>([] { return false; });
        start = [&] {
            tools->applyBestRefresh(display, true);
            // The user keeps the new rate a moment later.
            QTimer::singleShot(150, tools.get(), [&] { tools->keepRefresh(); });
        };
        running = [&] { return tools->refreshPending(); };
    } else if (operation == QLatin1String("leftovers")) {
        // Every leftover the scan finds, the game's folder included, once the scan has ended.
        leftovers = std::make_unique<GameLeftovers>();
        start = [&] {
            QStringList ids;
            for (const QVariant &group : leftovers->groups()) {
                for (const QVariant &item : group.toMap().value(QStringLiteral("items")).toList())
                    ids.append(item.toMap().value(QStringLiteral("id")).toString());
            }
            leftovers->clean(ids, true);
        };
        running = [&] { return leftovers->busy(); };
    } else if (operation == QLatin1String("boost")) {
        // The booster is switched off again a moment after the game was boosted.
        start = [&] {
            const auto switchOffSoon = [&, once = std::make_shared<bool>(false)] {
                if (*once || backend->gameModeStatus() != QLatin1String("boosting"))
                    return;
                *once = true;
                QTimer::singleShot(300, backend.get(), [&] {
                    if (backend->gameModeActive())
                        backend->toggleGameMode();
                });
            };
            QObject::connect(backend.get(), &Backend::gameModeStatusChanged, backend.get(), switchOffSoon);
            backend->toggleGameMode();
        };
        running = [&] { return backend->gameModeActive(); };
    } else {
        std::fprintf(stderr, "crash_campaign_helper: unknown operation %s\n", qPrintable(operation));
        return 4;
    }

    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (running())
            return;
        say("done");
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, &app, [&] {
        if (leftovers && !scanned(*leftovers)) {
            std::fprintf(stderr, "crash_campaign_helper: the leftover scan did not end\n");
            QCoreApplication::exit(6);
            return;
        }
        start();
        if (!running()) {
            std::fprintf(stderr, "crash_campaign_helper: the %s did not start\n", qPrintable(operation));
            QCoreApplication::exit(5);
            return;
        }
        say("started");
        poll.start();
    });
    return app.exec();
}
