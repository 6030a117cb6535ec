#include "features/systools/SystemToolsController.h"

#include "features/core/AppContext.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/core/ScriptText.h"
#include "features/systools/DiskHealth.h"
#include "features/systools/GameReadiness.h"
#include "features/systools/NetworkDiagnostics.h"
#include "features/systools/StartupItems.h"
#include "features/systools/StartupToggle.h"
#include "features/systools/SupportBundle.h"
#include "features/systools/SystemInfoRows.h"
#include "features/systools/SystemInfoScan.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/statefile/SettingsFile.h"

#include <QTimer>
#include <QtConcurrent>

namespace {

constexpr int kSystemInfoTimeoutMs = 30000;
constexpr int kDiskHealthTimeoutMs = 45000;
// A disk health result younger than this serves the readiness check as it is.
constexpr qint64 kDiskResultReuseMs = 600000;
constexpr int kReadinessPollMs = 200;

// Waits for a job the controller started on the pool; its result is dropped.
template<typename T>
void awaitJob(QFutureWatcher<T> *watcher)
{
    if (!watcher)
        return;
    watcher->disconnect();
    watcher->waitForFinished();
}

} // namespace

void ControllerDeleter::operator()(SystemToolsController *controller) const
{
    delete controller;
}

SystemToolsController::SystemToolsController(AppContext &context, Statistics statistics,
                                             std::shared_ptr<std::atomic<bool>> shutdown)
    : m_context(context)
    , m_statistics(std::move(statistics))
    , m_shutdown(std::move(shutdown))
{
    // The program's own Run value is a row of the startup list: "Start with system" writes it
    // (and Windows' switch for it) before the handlers run, so a list already shown is read again.
    m_context.addSettingSwitchHandler([this](const QString &key, bool) {
        if (key == QLatin1String("autostart") && m_startupListed)
            scanStartupItems();
    });
}

SystemToolsController::~SystemToolsController()
{
    m_shutdown->store(true);
    awaitJob(m_systemInfoWatcher);
    awaitJob(m_startupScanWatcher);
    awaitJob(m_netDiagWatcher);
}

// --- Detailed system information ---

void SystemToolsController::scanDetailedSystemInfo()
{
    if (systemInfoLoading)
        return;
    Backend &facade = m_context.facade();
    systemInfoLoading = true;
    emit facade.systemInfoLoadingChanged();

    // The two halves share the scan; whichever ends second publishes.
    auto scan = std::make_shared<SystemInfoScan>();
    auto *watcher = new QFutureWatcher<QPair<QVariantMap, QVariantMap>>(this);
    m_systemInfoWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, scan] {
        const QPair<QVariantMap, QVariantMap> rows = watcher->result();
        m_systemInfoWatcher = nullptr;
        watcher->deleteLater();
        if (scan->addHardwareRows(rows.first, rows.second))
            finishSystemInfoScan(*scan);
    });
    watcher->setFuture(QtConcurrent::run(collectHardwareRows));

    facade.runPowerShellAsync(systemInfoScript(), [this, scan](const QString &output, const QString &errorText) {
        // An answer too large to read gives no rows of its own: the card says why.
        const bool tooLarge = isScriptOutputTooLarge(errorText);
        if (scan->addScriptRows(tooLarge ? QVariantList() : parseSystemInfoOutput(output), tooLarge))
            finishSystemInfoScan(*scan);
    }, kSystemInfoTimeoutMs, false);
}

void SystemToolsController::finishSystemInfoScan(const SystemInfoScan &scan)
{
    Backend &facade = m_context.facade();
    systemInfoDetailed = scan.publishedRows(facade.appLanguage());
    systemInfoError = scan.answerTooLarge() ? QStringLiteral("answerTooLarge") : QString();
    systemInfoLoading = false;
    emit facade.systemInfoDetailedChanged();
    emit facade.systemInfoLoadingChanged();
}

// --- Disk health ---

void SystemToolsController::scanDiskHealth()
{
    if (scanningDisks)
        return;
    Backend &facade = m_context.facade();
    scanningDisks = true;
    emit facade.scanningDisksChanged();
    facade.runPowerShellAsync(diskHealthScript(), [this](const QString &output, const QString &errorText) {
        Backend &facade = m_context.facade();
        // An answer too large to read lists nothing: the dashboard says why.
        const bool tooLarge = isScriptOutputTooLarge(errorText);
        const DiskHealthResult result = tooLarge ? DiskHealthResult() : parseDiskHealthOutput(output, facade.isAdmin());
        diskHealthData = result.disks;
        diskDriveLetters = result.drives;
        diskHealthError = tooLarge ? QStringLiteral("answerTooLarge") : QString();
        diskScanClock.start();
        scanningDisks = false;
        emit facade.diskHealthDataChanged();
        emit facade.diskDriveLettersChanged();
        emit facade.scanningDisksChanged();
    }, kDiskHealthTimeoutMs, false);
}

// --- Startup items ---

void SystemToolsController::scanStartupItems()
{
    m_startupListed = true;
    if (!m_startupGate.request())
        return;
    scanningStartup = true;
    emit m_context.facade().scanningStartupChanged();
    startStartupScanJob();
}

void SystemToolsController::startStartupScanJob()
{
    auto *watcher = new QFutureWatcher<QVariantList>(this);
    m_startupScanWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, &SystemToolsController::onStartupScanFinished);
    watcher->setFuture(QtConcurrent::run(collectStartupItems));
}

void SystemToolsController::onStartupScanFinished()
{
    Backend &facade = m_context.facade();
    startupItems = m_startupScanWatcher->result();
    m_startupScanWatcher->deleteLater();
    m_startupScanWatcher = nullptr;
    if (m_startupGate.finish() == StartupScanGate::Finish::Rescan) {
        // The list just stored is announced when the follow-up scan ends.
        emit facade.scanningStartupChanged();
        startStartupScanJob();
        return;
    }
    scanningStartup = false;
    emit facade.startupItemsChanged();
    emit facade.scanningStartupChanged();
}

void SystemToolsController::toggleStartupItem(const QString &id, bool enable)
{
    Backend &facade = m_context.facade();
    StartupToggleRequest request;
    request.items = startupItems;
    request.id = id;
    request.enable = enable;
    request.elevated = facade.isAdmin();
    request.nowUtc = platform::clock().currentDateTimeUtc();
    const StartupToggleResult result = applyStartupToggle(request);

    if (result.kind == StartupToggleResult::Kind::AdminRequired) {
        emit facade.adminRequired(QStringLiteral("startupItem"));
        return;
    }
    if (result.kind == StartupToggleResult::Kind::Applied) {
        m_context.appendAuditLog(result.auditText, result.ok ? QStringLiteral("ok") : QStringLiteral("failed"));
        if (result.autostart) {
            m_context.settings().setValue(QStringLiteral("autostart"), *result.autostart);
            emit facade.settingsChanged();
        }
    }
    if (!result.messageType.isEmpty())
        m_context.notifyUser(result.messagePl, result.messageEn, result.messageType);
    if (result.rescan)
        scanStartupItems();
}

// --- Game readiness ---

void SystemToolsController::runGameReadinessScan()
{
    if (gameReadinessScanning)
        return;
    gameReadinessScanning = true;
    emit m_context.facade().gameReadinessScanningChanged();
    m_statistics.refresh();
    if (!diskScanClock.isValid() || diskScanClock.elapsed() > kDiskResultReuseMs)
        scanDiskHealth();
    scanStartupItems();
    m_readinessClock.start();
    armReadinessTimer();
}

void SystemToolsController::armReadinessTimer()
{
    QTimer::singleShot(kReadinessPollMs, Qt::PreciseTimer, this, &SystemToolsController::finishGameReadinessScan);
}

void SystemToolsController::finishGameReadinessScan()
{
    if (readinessStillWaiting(m_statistics.slowProbeRunning(), scanningDisks, m_startupGate.isRunning(), m_readinessClock.elapsed())) {
        armReadinessTimer();
        return;
    }
    Backend &facade = m_context.facade();
    ReadinessInputs in;
    in.cpuSampleValid = facade.cpuSampleValid();
    in.cpuUsage = facade.cpuUsage();
    in.ramTotalGb = facade.ramTotalGb();
    in.ramUsage = facade.ramUsage();
    in.gpuTempFresh = m_statistics.gpuTempFresh();
    in.gpuTemp = facade.gpuTemp();
    in.latencyFresh = m_statistics.latencyFresh();
    in.networkLatency = facade.networkLatency();
    // Windows' drive first, then the drives the user's games live on.
    QStringList diskCandidates{systemDriveRoot()};
    for (const QVariantList &games : {facade.scannedGames(), facade.gameProfiles()}) {
        for (const QVariant &game : games) {
            const QString path = game.toMap().value(QStringLiteral("exePath")).toString();
            if (!path.isEmpty())
                diskCandidates.append(path);
        }
    }
    readReadinessMachineState(diskCandidates, &in);
    in.diskHealth = diskHealthData;
    in.startupItems = startupItems;
    in.shaderCacheMb = facade.cleanSelectionMb(readinessShaderCacheItems());

    const ReadinessResult result = evaluateGameReadiness(in);
    gameReadiness = result.rows;
    gameReadinessChecksOk = result.checksOk;
    gameReadinessChecksTotal = result.checksTotal;
    gameReadinessScanning = false;
    emit facade.gameReadinessChanged();
    emit facade.gameReadinessScanningChanged();
}

// --- Network diagnostics ---

void SystemToolsController::runNetworkDiagnostics()
{
    if (netDiagRunning)
        return;
    Backend &facade = m_context.facade();
    m_context.trackEvent(QStringLiteral("network_diagnostics_started"), QString());
    netDiagRunning = true;
    emit facade.netDiagRunningChanged();
    auto *watcher = new QFutureWatcher<QVariantList>(this);
    m_netDiagWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        Backend &facade = m_context.facade();
        netDiagResults = watcher->result();
        m_netDiagWatcher = nullptr;
        watcher->deleteLater();
        netDiagRunning = false;
        emit facade.netDiagResultsChanged();
        emit facade.netDiagRunningChanged();
    });
    watcher->setFuture(QtConcurrent::run(runNetworkDiagnosticsJob, m_shutdown));
}

// --- Repair ---

void SystemToolsController::runSystemRepair(bool applyRepairs)
{
    if (m_context.facade().warnIfExternalWorkRunning())
        return;
    beginRepair(m_repair.startSystemRepair(applyRepairs, m_context.facade().isAdmin()), true);
}

void SystemToolsController::runRepairAction(const QString &action)
{
    if (m_context.facade().warnIfExternalWorkRunning())
        return;
    beginRepair(m_repair.startRepairAction(action, m_context.facade().isAdmin(), appDataDir(), platform::clock().currentDateTime()),
                false);
}

void SystemToolsController::beginRepair(const RepairSession::Start &start, bool systemRepair)
{
    Backend &facade = m_context.facade();
    if (start.trackEvent)
        m_context.trackEvent(QStringLiteral("repair_started"), QString());
    if (start.adminRequired) {
        emit facade.adminRequired(QStringLiteral("systemRepair"));
        return;
    }
    if (start.resultsChanged) {
        repairResults = m_repair.results();
        emit facade.repairResultsChanged();
    }
    if (!start.started)
        return;
    repairRunning = true;
    emit facade.repairRunningChanged();
    if (systemRepair) {
        // A system repair starts a new list of rows.
        repairResults = m_repair.results();
        emit facade.repairResultsChanged();
        facade.runPowerShellAsync(start.script, [this](const QString &output, const QString &errorText) {
            m_repair.finishSystemRepair(output, errorText);
            publishRepairEnd();
        }, start.timeoutMs, true);
    } else {
        facade.runPowerShellAsync(start.script, [this](const QString &, const QString &errorText) {
            m_repair.finishRepairAction(errorText);
            publishRepairEnd();
        }, start.timeoutMs, true);
    }
}

void SystemToolsController::publishRepairEnd()
{
    Backend &facade = m_context.facade();
    repairResults = m_repair.results();
    repairRunning = m_repair.isRunning();
    emit facade.repairResultsChanged();
    emit facade.repairRunningChanged();
}

// --- Support bundle ---

void SystemToolsController::exportSupportBundle()
{
    Backend &facade = m_context.facade();
    SupportBundleInputs in;
    in.nowUtc = platform::clock().currentDateTimeUtc();
    in.appVersion = facade.currentVersion();
    readSupportBundleMachineFacts(&in);
    in.cpuUsage = facade.cpuUsage();
    in.ramUsage = facade.ramUsage();
    in.ramTotalGb = facade.ramTotalGb();
    in.ramUsedGb = facade.ramUsedGb();
    if (m_statistics.gpuTempFresh())
        in.gpuTemperatureC = facade.gpuTemp();
    if (m_statistics.latencyFresh())
        in.networkLatencyMs = facade.networkLatency();
    in.playbookLoaded = facade.playbookLoaded();
    in.playbookTweakCount = facade.playbookCount();
    in.optimizationLog = facade.optimizationLog();
    in.diskHealth = diskHealthData;
    in.networkDiagnostics = netDiagResults;
    in.lastPerformanceReport = facade.lastPerformanceReport();
    in.lastError = facade.lastError();

    const QString desktop = platform::systemInfo().knownFolder(platform::KnownFolder::Desktop);
    const bool written = writeSupportBundle(desktop, platform::clock().currentDateTime(), buildSupportBundle(in));
    // A result code the window turns into its toast; the last notification stays as it was.
    emit facade.notificationReady(written ? QStringLiteral("support_bundle_exported") : QStringLiteral("support_bundle_export_failed"),
                                  written ? QStringLiteral("success") : QStringLiteral("error"));
}
