// The cost of keeping the snapshot store on disk: every change of the store (the previous state
// recorded before a tweak changes a target, its removal when undo puts the target back) must be
// on disk before the program goes on. Prints the cost per change for stores of 100 to 1000
// records, recording and then undoing them all, with its ratio to the smallest store: a flat
// ratio means the total grows linearly. For comparison, the same with the whole store rewritten
// at every change. Then the whole catalogue applied and undone on a fresh simulated machine.
//   bench_snapshot_store [--skip-rewrite]

#include "features/optimization/TweakStatusProbe.h"
#include "playbook/PlaybookEngine.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/MachineSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

PlaybookSnapshot previousState(int i)
{
    PlaybookSnapshot snapshot;
    snapshot.kind = QStringLiteral("RegistryValueAction");
    snapshot.target = QStringLiteral("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection\\Value%1").arg(i);
    snapshot.originalValue = QString::number(i);
    snapshot.hasOriginalValue = true;
    snapshot.originalKind = QStringLiteral("DWord");
    snapshot.capturedAt = QDateTime::currentDateTimeUtc();
    return snapshot;
}

QString keyOf(int i)
{
    return QStringLiteral("reg|HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection|Value%1|set").arg(i);
}

struct Costs
{
    double recordUs = 0;
    double removeUs = 0;
};

// Records count previous states, then removes them all, in a store of its own; microseconds per
// change. With rewrite, the whole store is also written after every change, as a store without a
// journal must.
Costs measure(const QString &folder, int count, bool rewrite)
{
    PlaybookEngine engine;
    engine.setSnapshotsPath(QDir(folder).filePath(QStringLiteral("playbook_snapshots.json")));
    engine.loadSnapshots();
    Costs costs;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        engine.recordSnapshot(keyOf(i), previousState(i));
        if (rewrite)
            engine.saveSnapshots();
    }
    costs.recordUs = double(timer.nsecsElapsed()) / 1000.0 / count;
    timer.restart();
    for (int i = count - 1; i >= 0; --i) {
        engine.removeSnapshot(keyOf(i));
        if (rewrite)
            engine.saveSnapshots();
    }
    costs.removeUs = double(timer.nsecsElapsed()) / 1000.0 / count;
    return costs;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void storeCosts(const QString &base, bool rewrite, int runs)
{
    const int sizes[] = {100, 250, 500, 1000};
    double first = 0;
    std::printf("%s\n", rewrite ? "whole store rewritten at every change:" : "snapshot store (journal):");
    for (const int count : sizes) {
        QList<double> record;
        QList<double> remove;
        for (int run = 0; run < runs; ++run) {
            const QString folder = QDir(base).filePath(QStringLiteral("%1-%2-%3").arg(rewrite ? "rewrite" : "journal").arg(count).arg(run));
            const Costs costs = measure(folder, count, rewrite);
            record.append(costs.recordUs);
            remove.append(costs.removeUs);
        }
        const double perChange = (median(record) + median(remove)) / 2;
        if (first == 0)
            first = perChange;
        std::printf("  records=%-5d record_us=%-9.1f undo_us=%-9.1f per_change_us=%-9.1f ratio_to_100=%.2f\n", count, median(record),
                    median(remove), perChange, perChange / first);
    }
}

void catalogueCosts(const QString &base)
{
    PlaybookEngine engine;
    engine.setSnapshotsPath(QDir(base).filePath(QStringLiteral("catalogue/playbook_snapshots.json")));
    engine.loadSnapshots();
    QElapsedTimer loadClock;
    loadClock.start();
    engine.loadCatalogue();
    const qint64 loadMs = loadClock.elapsed();
    loadClock.restart();
    const QHash<QString, QString> statuses = probeTweakStatuses(engine, engine.tweaks());
    const qint64 probeMs = loadClock.elapsed();
    // The floor: reading every document of the catalogue, nothing more.
    loadClock.restart();
    int documents = 0;
    for (QDirIterator it(engine.catalogueRoot(), {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && !file.readAll().isEmpty())
            ++documents;
    }
    const double floorMs = std::max(loadClock.nsecsElapsed() / 1e6, 0.01);
    std::printf("whole catalogue: tweaks=%d documents=%d read_ms=%.1f (floor) load_ms=%lld ratio_to_floor=%.1f\n"
                "  probe_all_ms=%lld (%.2f ms/tweak) probed=%d ratio_to_floor=%.1f\n",
                int(engine.tweaks().size()), documents, floorMs, loadMs, loadMs / floorMs, probeMs,
                double(probeMs) / std::max<int>(int(engine.tweaks().size()), 1), int(statuses.size()), probeMs / floorMs);
    int actions = 0;
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    for (const PlaybookTweak &tweak : engine.tweaks()) {
        const PlaybookResult result = engine.applyTweak(tweak);
        actions += int(tweak.actions.size());
        failed += int(result.errors.size());
    }
    const qint64 applyMs = timer.elapsed();
    const int records = int(engine.snapshotKeys().size());
    timer.restart();
    PlaybookResult undone = engine.orphanActions(engine.undoCandidates({}));
    for (const QString &id : engine.snapshottedTweakIds()) {
        const PlaybookTweak *tweak = engine.findTweak(id);
        for (auto action = tweak->actions.crbegin(); action != tweak->actions.crend(); ++action) {
            for (const QString &key : engine.actionSnapshotKeys(*action))
                engine.revertAction(*action, key, undone);
        }
    }
    const qint64 undoMs = timer.elapsed();
    std::printf("whole catalogue on the simulated machine (registry, services, tasks and commands included):\n");
    std::printf("  tweaks=%d actions=%d failed=%d records=%d apply_ms=%lld (%.2f ms/action) undo_ms=%lld (%.2f ms/record) left=%d\n",
                int(engine.tweaks().size()), actions, failed, records, applyMs, double(applyMs) / std::max(actions, 1), undoMs,
                double(undoMs) / std::max(records, 1), int(engine.snapshotKeys().size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QString error;
    const auto machine = platform::openMachine({QStringLiteral("--machine-root=") + work.filePath(QStringLiteral("machine"))}, &error);
    if (!machine) {
        std::fprintf(stderr, "bench_snapshot_store: %s\n", qPrintable(error));
        return 1;
    }
    platform::useMachine(machine);
    qputenv("PACEFIRE_SIM_ELEVATED", "1");
    std::printf("store folder: %s\n", qPrintable(work.path()));

    storeCosts(work.path(), false, 5);
    if (!QCoreApplication::arguments().contains(QStringLiteral("--skip-rewrite")))
        storeCosts(work.path(), true, 1);
    catalogueCosts(work.path());
    return 0;
}
