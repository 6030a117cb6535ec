// Applies the crash test's tweaks on the simulated machine its command line names
// (--machine-root=), with the snapshot store in the machine's application-data folder, as the
// program would. It writes one line per action before the action starts ("step <n> Applying:
// <target>") and one per tweak, so that the test can kill it at a point it chooses.

#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookEngine.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"
#include "tests/support/SnapshotCrashPlan.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const std::shared_ptr<platform::Machine> machine = platform::setUpMachine(QCoreApplication::arguments(), &error);
    if (!machine) {
        std::fprintf(stderr, "snapshot_crash_helper: %s\n", qPrintable(error));
        return 2;
    }

    PlaybookEngine engine;
    engine.setSnapshotsPath(QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.json")));
    engine.loadSnapshots();
    engine.loadCatalogue();

    int step = 0;
    const PlaybookProgress progress = [&step](const QString &message) {
        std::printf("step %d %s\n", ++step, qPrintable(message));
        std::fflush(stdout);
    };
    for (const PlaybookTweak &tweak : SnapshotCrashPlan::tweaks(engine)) {
        const PlaybookResult result = engine.applyTweak(tweak, progress);
        std::printf("tweak %s ok=%d new=%d err=%d\n", qPrintable(tweak.id), result.okCount, result.newCount, int(result.errors.size()));
        for (const ActionOutcome &outcome : result.errors)
            std::printf("error %s: %s\n", qPrintable(outcome.key), qPrintable(outcome.message));
        std::fflush(stdout);
    }
    std::printf("done\n");
    return 0;
}
