#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/core/AppPaths.h"
#include "features/core/BusyRegistry.h"
#include "features/core/NvmlSessions.h"
#include "features/quick/QuickController.h"
#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookEngine.h"
#include "features/core/SlowProbe.h"
#include "features/core/StatsController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

namespace {

// Far above any settings file the program writes.
constexpr qint64 kMaxSettingsBytes = 8 * 1024 * 1024;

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
    , m_settingsFile(QDir(appDataDir()).filePath(QStringLiteral("settings.ini")), kMaxSettingsBytes)
    , m_context(std::make_unique<AppContext>(*this, prepareSettingsFile()))
    , m_stats(new StatsController(*m_context))
{
    m_scanCancel = std::make_shared<std::atomic<bool>>(false);

    // The snapshot store is opened before anything else. What it has to report (a store file
    // that could not be read, kept aside; a write that failed, maybe on a worker) reaches the
    // user on this thread once the interface is up.
    engine().setStoreReporter(stateFileReporter());
    engine().setSnapshotsPath(QDir(engineDataDir()).filePath(QStringLiteral("playbook_snapshots.json")));
    engine().loadSnapshots();

    const StateFileReporter reporter = stateFileReporter();
    for (const auto &[file, path] : {std::pair{&m_optimizationLogFile, optimizationLogPath()},
                                     std::pair{&m_optimizationJournalFile, optimizationJournalPath()},
                                     std::pair{&m_performanceReportFile, performanceReportPath()},
                                     std::pair{&m_quickStateFile, QuickController::statePath()},
                                     std::pair{&m_auditStateFile, QDir(appDataDir()).filePath(QStringLiteral("audit.log"))}}) {
        file->setPath(path);
        file->setReporter(reporter);
    }

    m_stats->probeClock.start();
    m_nvml = std::make_unique<NvmlSessions>();

    checkSettingsFile();
    importOlderSettingsStore();

    m_stepTimer = makeTimer(this, 0, true);
    connect(m_stepTimer, &QTimer::timeout, this, &Backend::onOptimizationStep);
    m_proStepTimer = makeTimer(this, 500, false);
    connect(m_proStepTimer, &QTimer::timeout, this, &Backend::onProOptStep);
    m_stats->statsTimer = makeTimer(this, 15000, false);
    connect(m_stats->statsTimer, &QTimer::timeout, this, &Backend::sampleStats);
    m_stats->slowProbeTimer = makeTimer(this, 10000, false);
    connect(m_stats->slowProbeTimer, &QTimer::timeout, this, [this] { maybeStartSlowProbe(false); });
    m_cleanStepTimer = makeTimer(this, 200, false);
    connect(m_cleanStepTimer, &QTimer::timeout, this, &Backend::onCleanStep);

    // Work started from outside the facade (the Windows tools, Windows cleanup, game leftovers)
    // holds the automatic tasks.
    busyRegistry().add(QStringLiteral("outsideWork"), BusyGate::AutomaticTasks, [this] { return m_externalWorkActive; });
    attachOptimization();
    attachQuick();
    attachRestore();
    attachCleaning();
    attachSystemTools();

    applyStartupSettingsEarly();

    m_feedbackTimer = makeTimer(this, 3000, true);
    connect(m_feedbackTimer, &QTimer::timeout, this, [this] { maybeRequestFeedbackPrompt(false); });
    connect(this, &Backend::quickOptimizationFinished, this, [this](const QVariantMap &result) {
        if (result.value(QStringLiteral("reason")).toString() == QLatin1String("done"))
            m_feedbackTimer->start();
    });

    QTimer::singleShot(4000, this, &Backend::checkUpdateOutcome);

    m_updateTimer = makeTimer(this, 21600000, false);
    connect(m_updateTimer, &QTimer::timeout, this, &Backend::checkForUpdates);
    m_updateTimer->start();

    m_updateRetryTimer = makeTimer(this, 30000, true);
    connect(m_updateRetryTimer, &QTimer::timeout, this, &Backend::retryUpdateInstall);
    QTimer::singleShot(1200, this, &Backend::syncAutostartAtStart);
    m_stats->statsRefreshTimer = makeTimer(this, 1500, true);
    connect(m_stats->statsRefreshTimer, &QTimer::timeout, this, [this] {
        if (!m_stats->statsRefreshPending)
            return;
        m_stats->statsRefreshPending = false;
        sampleStats();
        maybeStartSlowProbe(true);
    });
    m_schedulerTimer = makeTimer(this, 60000, false);
    connect(m_schedulerTimer, &QTimer::timeout, this, &Backend::schedulerTick);

    applyStartupSettingsSchedule();

    // Prime the CPU counters so that the first sample a second later has a baseline.
    sampleSystemCpu(nullptr);
    m_stats->selfCpuTime = ownProcessCpuTime();
    m_stats->selfCpuClock.start();
    m_stats->statsTimer->start();
    QTimer::singleShot(1000, this, &Backend::sampleStats);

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

    const QJsonDocument pro = QJsonDocument::fromJson(settings().value(QStringLiteral("proReport")).toByteArray());
    if (pro.isObject())
        m_proReport = pro.object().toVariantMap();

    // The defaults written above reach the disk now, or the user is told they cannot.
    checkSettingsFile();
    connect(this, &Backend::settingsChanged, this, &Backend::checkSettingsFile);
    m_constructed = true;
    tellPendingStateFileProblems();
}

Backend::~Backend()
{
    // PowerShell runs still going end with Backend, without calling back.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(2000);
    }

    stopBooster(true);
    m_scanCancel->store(true);
    if (m_cleanCancel)
        m_cleanCancel->store(true);

    // Background tasks are awaited here, in a fixed order, as the features that start them
    // land; results are discarded.
    for (QFutureWatcherBase *watcher : std::initializer_list<QFutureWatcherBase *>{
             m_stats->slowProbeWatcher, m_optimizationStepWatcher, m_playbookStatusWatcher, m_restoreJobWatcher, m_advancedStepWatcher,
             m_systemProtectionWatcher, m_undoWatcher}) {
        if (watcher) {
            watcher->disconnect(this);
            watcher->waitForFinished();
        }
    }

    m_nvml->statistics.unload();
    m_nvml->insight.unload();
}

void Backend::onAboutToQuit()
{
    stopBooster(false);
    m_scanCancel->store(true);
    if (m_cleanCancel)
        m_cleanCancel->store(true);
}

PlaybookEngine &Backend::engine() const
{
    return m_context->engine();
}

QSettings &Backend::settings() const
{
    return m_context->settings();
}

BusyRegistry &Backend::busyRegistry() const
{
    return m_context->busy();
}
