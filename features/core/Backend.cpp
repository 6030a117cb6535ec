#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/core/AppPaths.h"
#include "features/core/BusyRegistry.h"
#include "features/core/CauseNotices.h"
#include "features/core/NvmlSessions.h"
#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookEngine.h"
#include "features/core/SlowProbe.h"
#include "features/core/StatsController.h"
#include "platform/Machine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

QTimer *makeTimer(QObject *owner, int intervalMs, bool singleShot)
{
    auto *timer = new QTimer(owner);
    if (intervalMs > 0)
        timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    return timer;
}

} // namespace

Backend::Backend(QObject *parent)
    : QObject(parent)
    , m_context(std::make_unique<AppContext>(*this, prepareSettingsFile()))
    , m_stats(new StatsController(*m_context))
    , m_causes(std::make_unique<CauseNotices>())
{
    // The snapshot store is opened before anything else. What it has to report (a store file
    // that could not be read, kept aside; a write that failed, maybe on a worker) reaches the
    // user on this thread once the interface is up.
    engine().setStoreReporter(stateFileReporter());
    engine().setSnapshotsPath(QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.json")));
    engine().loadSnapshots();
    // Journals an interrupted run left, and copies a damaged file cost, are made whole at once.
    if (engine().snapshotsNeedSettling())
        settleSnapshotStore();

    const StateFileReporter reporter = stateFileReporter();
    checkAuditLogAtStart(reporter);

    // What the machine keeps that only the Windows programs this one starts read (scheduled
    // tasks…) is read now, so that state of it that cannot be read is told at the start.
    if (platform::Machine::isInstalled())
        platform::Machine::current().checkStateAtStart();

    m_stats->probeClock.start();
    m_nvml = std::make_unique<NvmlSessions>();
    m_stats->nvml = m_nvml.get();

    checkSettingsFile();
    importOlderSettingsStore();

    m_stats->statsTimer = makeTimer(this, 15000, false);
    connect(m_stats->statsTimer, &QTimer::timeout, this, [this] { m_stats->sample(); });
    m_stats->slowProbeTimer = makeTimer(this, 10000, false);
    connect(m_stats->slowProbeTimer, &QTimer::timeout, this, [this] { m_stats->maybeStartSlowProbe(false); });

    // Work started from outside the facade (the Windows tools, Windows cleanup, game leftovers)
    // holds the automatic tasks.
    busyRegistry().add(QStringLiteral("outsideWork"), BusyGate::AutomaticTasks, [this] { return m_externalWorkActive; });
    // A program on its way out, waiting for a review to reach the service, starts nothing of
    // its own.
    busyRegistry().add(QStringLiteral("quitting"), BusyGate::AutomaticTasks, [this] { return m_quitDeferred; });
    attachOptimization();
    attachQuick();
    attachRestore();
    attachCleaning();
    attachSystemTools();
    attachUpdates();

    applyStartupSettingsEarly();

    QTimer::singleShot(1200, this, &Backend::syncAutostartAtStart);
    m_stats->statsRefreshTimer = makeTimer(this, 1500, true);
    connect(m_stats->statsRefreshTimer, &QTimer::timeout, this, [this] {
        if (!m_stats->statsRefreshPending)
            return;
        m_stats->statsRefreshPending = false;
        m_stats->sample();
        m_stats->maybeStartSlowProbe(true);
    });

    applyStartupSettingsSchedule();

    // Prime the CPU counters so that the first sample a second later has a baseline.
    m_stats->sampleSystemCpu(nullptr);
    m_stats->selfCpuTime = StatsController::ownProcessCpuTime();
    m_stats->selfCpuClock.start();
    m_stats->statsTimer->start();
    QTimer::singleShot(1000, this, [this] { m_stats->sample(); });

    attachBooster();

    for (auto changed : {&Backend::isOptimizingChanged, &Backend::optimizationPreflightChanged, &Backend::undoStateChanged,
                         &Backend::cleanWorkingChanged, &Backend::advancedOptimizingChanged, &Backend::restoreWorkingChanged,
                         &Backend::repairRunningChanged, &Backend::boostingRamChanged, &Backend::gameModeStatusChanged,
                         &Backend::quickOptimizationChanged}) {
        connect(this, changed, this, &Backend::updateSystemChangeRunning);
    }

    // Connected before the start-up function connects its own handler, so this one runs first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Backend::onAboutToQuit);

    QTimer::singleShot(750, this, &Backend::runStartupRecovery);

    attachTweakGuard();

    loadQuickState();

    // The defaults written above reach the disk now, or the user is told they cannot.
    checkSettingsFile();
    connect(this, &Backend::settingsChanged, this, &Backend::checkSettingsFile);
    m_constructed = true;
    tellPendingStateFileProblems();
}

Backend::~Backend()
{
    settleSnapshotStoreNow();
    if (s_processReporterOwner == this) {
        StateFile::setProcessReporter({});
        s_processReporterOwner = nullptr;
    }
    // PowerShell runs still going end with Backend, without calling back.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(2000);
    }

    stopBooster(true);
    m_shutdown->store(true);

    // The slow probe is awaited before the NVML sessions it reads are released; results are
    // discarded. Each feature's controller awaits its own jobs when it goes (none of those jobs
    // uses NVML).
    if (m_stats->slowProbeWatcher) {
        m_stats->slowProbeWatcher->disconnect(this);
        m_stats->slowProbeWatcher->waitForFinished();
    }

    m_nvml->statistics.unload();
    m_nvml->insight.unload();
}

void Backend::onAboutToQuit()
{
    stopBooster(false);
    stopCleaning();
    m_shutdown->store(true);
    settleSnapshotStoreNow();
}

PlaybookEngine &Backend::engine() const
{
    return m_context->engine();
}

SettingsFile &Backend::settings() const
{
    return m_context->settings();
}

BusyRegistry &Backend::busyRegistry() const
{
    return m_context->busy();
}
