// Tunes the processes its command line names (--pids=a,b: lowered with efficiency mode and low
// memory priority) on the simulated machine it names (--machine-root=), as a boost session's
// pass would, and kills itself (and its process group) at the moment --kill= names: "save",
// right after the journal listed the claims and before any process was changed, or "change",
// right after the pass changed the processes. It writes "saved" after each save of the journal.

#include "features/booster/ProcessTuner.h"
#include "features/core/AppPaths.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const std::shared_ptr<platform::Machine> machine = platform::setUpMachine(QCoreApplication::arguments(), &error);
    if (!machine) {
        std::fprintf(stderr, "tuner_crash_helper: %s\n", qPrintable(error));
        return 2;
    }
    QList<ProcessTuningRequest> requests;
    QString killAt;
    for (const QString &argument : QCoreApplication::arguments()) {
        if (argument.startsWith(QLatin1String("--pids="))) {
            for (const QString &pid : argument.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts))
                requests.append({pid.toUInt(), platform::PriorityClass::BelowNormal, 2, true, 0});
        } else if (argument.startsWith(QLatin1String("--kill="))) {
            killAt = argument.mid(7);
        }
    }

    ProcessTuner tuner(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json")));
    tuner.recoverJournal();
    tuner.setJournalSavedHook([&] {
        std::printf("saved\n");
        std::fflush(stdout);
        if (killAt == QLatin1String("save"))
            ::kill(0, SIGKILL);
    });
    tuner.applyRequests(requests);
    if (killAt == QLatin1String("change"))
        ::kill(0, SIGKILL);
    return 0;
}
