#pragma once

#include "features/systools/RepairSession.h"
#include "features/systools/StartupScanGate.h"
#include "platform/TickTimer.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPair>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class AppContext;
class SystemInfoScan;

// The system tools behind the facade: the detailed system information, disk health, startup
// items and their toggle, the system repair and the repair actions, network diagnostics, the game
// readiness check and the support bundle. It owns their published state, their jobs and the
// readiness wait; the facade's members forward here and its signals are emitted from here. GUI
// thread only; jobs on the pool get their inputs by value and see only the shut-down flag.
class SystemToolsController : public QObject
{
public:
    // What the controller asks of the live statistics, which the facade keeps.
    struct Statistics
    {
        // A fresh processor and memory sample, then a slow probe (GPU temperature, latency).
        std::function<void()> refresh;
        std::function<bool()> slowProbeRunning;
        // Whether the last GPU temperature and latency readings are there and under a minute old.
        std::function<bool()> gpuTempFresh;
        std::function<bool()> latencyFresh;
    };

    // shutdown: set when the program quits; a running network diagnostic stops at it.
    SystemToolsController(AppContext &context, Statistics statistics, std::shared_ptr<std::atomic<bool>> shutdown);
    // Waits for the jobs still on the pool (bounded: the shut-down flag is set first).
    ~SystemToolsController() override;

    void scanDetailedSystemInfo();
    void scanDiskHealth();
    void scanStartupItems();
    void toggleStartupItem(const QString &id, bool enable);
    void runGameReadinessScan();
    void runNetworkDiagnostics();
    void runSystemRepair(bool applyRepairs);
    void runRepairAction(const QString &action);
    void exportSupportBundle();

    bool startupScanRunning() const { return m_startupGate.isRunning(); }
    bool netDiagJobRunning() const { return m_netDiagWatcher != nullptr; }

    // Published state, read by the facade's getters.
    QVariantList systemInfoDetailed;
    bool systemInfoLoading = false;
    // Why the last scan's script rows are missing: "answerTooLarge" when the script wrote more
    // than the program reads; empty otherwise. Published with the rows.
    QString systemInfoError;
    QVariantList diskHealthData;
    QVariantList diskDriveLetters;
    // The same for the disk health scan, published with its lists.
    QString diskHealthError;
    bool scanningDisks = false;
    // Started when a disk health result arrives; the readiness check reuses a recent one.
    platform::TickTimer diskScanClock;
    QVariantList startupItems;
    bool scanningStartup = false;
    QVariantList gameReadiness;
    int gameReadinessChecksOk = 0;
    int gameReadinessChecksTotal = 0;
    bool gameReadinessScanning = false;
    QVariantList netDiagResults;
    bool netDiagRunning = false;
    QVariantList repairResults;
    // The busy state the gates read: true from the start of a repair of either kind until its
    // rows are published.
    bool repairRunning = false;

private:
    void finishSystemInfoScan(const SystemInfoScan &scan);
    void startStartupScanJob();
    void onStartupScanFinished();
    void armReadinessTimer();
    void finishGameReadinessScan();
    // Acts on what the repair session decided at a start; scripts run with an audit line.
    void beginRepair(const RepairSession::Start &start, bool systemRepair);
    void publishRepairEnd();

    AppContext &m_context;
    Statistics m_statistics;
    std::shared_ptr<std::atomic<bool>> m_shutdown;

    QFutureWatcher<QPair<QVariantMap, QVariantMap>> *m_systemInfoWatcher = nullptr;
    StartupScanGate m_startupGate;
    QFutureWatcher<QVariantList> *m_startupScanWatcher = nullptr;
    // A startup list has been asked for, so the user may be looking at it.
    bool m_startupListed = false;
    QFutureWatcher<QVariantList> *m_netDiagWatcher = nullptr;
    // Started when a readiness check begins: its wait for the inputs ends after 50 s.
    platform::TickTimer m_readinessClock;
    RepairSession m_repair;
};
