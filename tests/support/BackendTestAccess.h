#pragma once

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/core/NvmlSessions.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

// Reaches Backend's task flags, so that tests can put it in the states the gates and the checks
// read without running the work behind each flag.
class BackendTestAccess
{
public:
    static bool *flag(Backend &b, const QString &name)
    {
        static const QHash<QString, bool Backend::*> flags = {
            {QStringLiteral("isOptimizing"), &Backend::m_isOptimizing},
            {QStringLiteral("optimizationStep"), &Backend::m_optimizationStepInFlight},
            {QStringLiteral("optimizationPreflight"), &Backend::m_optimizationPreflight},
            {QStringLiteral("undoWorking"), &Backend::m_undoWorking},
            {QStringLiteral("advancedOptimizing"), &Backend::m_advancedOptimizing},
            {QStringLiteral("advancedPreflight"), &Backend::m_advancedPreflight},
            {QStringLiteral("advancedStep"), &Backend::m_advancedStepInFlight},
            {QStringLiteral("restoreWorking"), &Backend::m_restoreWorking},
            {QStringLiteral("cleanWorking"), &Backend::m_cleanWorking},
            {QStringLiteral("repairRunning"), &Backend::m_repairRunning},
            {QStringLiteral("boostingRam"), &Backend::m_boostingRam},
            {QStringLiteral("powerPlanBusy"), &Backend::m_powerPlanBusy},
            {QStringLiteral("quickOptimizing"), &Backend::m_quickOptimizing},
            {QStringLiteral("proOptimizing"), &Backend::m_proOptimizing},
            {QStringLiteral("benchmarkRunning"), &Backend::m_benchmarkRunning},
            {QStringLiteral("cleanConfirmPending"), &Backend::m_cleanConfirmPending},
            {QStringLiteral("uiActive"), &Backend::m_uiActive},
            {QStringLiteral("cpuSampleValid"), &Backend::m_cpuSampleValid},
            {QStringLiteral("gpuTempAvailable"), &Backend::m_gpuTempAvailable},
            {QStringLiteral("latencyAvailable"), &Backend::m_latencyAvailable},
        };
        const auto it = flags.constFind(name);
        return it == flags.cend() ? nullptr : &(b.*(*it));
    }
    // The live figures behind the statistics properties.
    static double *figure(Backend &b, const QString &name)
    {
        static const QHash<QString, double Backend::*> figures = {
            {QStringLiteral("cpuUsage"), &Backend::m_cpuUsage},
            {QStringLiteral("ramUsage"), &Backend::m_ramUsage},
            {QStringLiteral("ramUsedGb"), &Backend::m_ramUsedGb},
            {QStringLiteral("ramTotalGb"), &Backend::m_ramTotalGb},
            {QStringLiteral("gpuTemp"), &Backend::m_gpuTemp},
            {QStringLiteral("networkLatency"), &Backend::m_networkLatency},
        };
        const auto it = figures.constFind(name);
        return it == figures.cend() ? nullptr : &(b.*(*it));
    }
    static void setLanguage(Backend &b, const QString &language) { b.m_appLanguage = language; }
    static void updateSystemChangeRunning(Backend &b) { b.updateSystemChangeRunning(); }

    // The timer slots and start-up single-shots, run when the test says so.
    static void schedulerTick(Backend &b) { b.schedulerTick(); }
    static void syncAutostartAtStart(Backend &b) { b.syncAutostartAtStart(); }
    static bool applyAutostart(Backend &b, bool enable, bool approve) { return b.applyAutostart(enable, approve); }
    static bool autostartDisabledInWindows(const Backend &b) { return b.autostartDisabledInWindows(); }

    // Statistics and the slow probe.
    static void sampleStats(Backend &b) { b.sampleStats(); }
    static void publishStats(Backend &b) { b.publishStats(); }
    static void maybeStartSlowProbe(Backend &b, bool force) { b.maybeStartSlowProbe(force); }
    static bool slowProbeRunning(const Backend &b) { return b.m_slowProbeWatcher != nullptr; }
    static bool slowProbeRetryPending(const Backend &b) { return b.m_slowProbeRetryPending; }
    static const QTimer *slowProbeRetryTimer(const Backend &b) { return b.m_slowProbeRetryTimer; }
    static const QTimer *statsTimer(const Backend &b) { return b.m_statsTimer; }
    static const QTimer *slowProbeTimer(const Backend &b) { return b.m_slowProbeTimer; }
    static NvmlSession &nvml(Backend &b, int slot) { return slot == 0 ? b.m_nvml->statistics : b.m_nvml->insight; }

    // The game booster's state that deferral reads.
    static void setGameModeStatus(Backend &b, const QString &status) { b.m_gameModeStatus = status; }
    static void setBoostSession(Backend &b, quint32 pid, const QString &gameKey)
    {
        b.m_detectedGamePid = pid;
        b.m_detectedGameExe = gameKey;
    }
    static void setScannedGames(Backend &b, const QVariantList &games)
    {
        b.m_scannedGames = games;
        emit b.scannedGamesChanged();
    }
    static void setKillList(Backend &b, const QStringList &list) { b.m_killList = list; }

    // Start-up recovery and the one-click state it settles.
    static QJsonObject &quickState(Backend &b) { return b.m_quickState; }
    static void runStartupRecovery(Backend &b) { b.runStartupRecovery(); }
    static void setQuickStage(Backend &b, int stage) { b.m_quickStage = stage; }
    static QVariantMap &tweakGuard(Backend &b) { return b.m_tweakGuard; }
    static bool tweakGuardCheckPending(const Backend &b) { return b.m_tweakGuardCheckPending; }
    static void setRestorePoints(Backend &b, const QVariantList &points) { b.m_restorePoints = points; }

    // Restore points and undo: the entry points that callers reach past the gates, and the jobs'
    // state.
    static bool beginHardRestorePoint(Backend &b, const QString &description, bool requireFreshPoint)
    {
        return b.beginHardRestorePoint(description, requireFreshPoint);
    }
    static bool beginSoftRestorePoint(Backend &b, const QString &name, const QString &notes)
    {
        return b.beginSoftRestorePoint(name, notes);
    }
    static bool restoreJobRunning(const Backend &b) { return b.m_restoreJobWatcher != nullptr; }
    static bool systemProtectionProbing(const Backend &b) { return b.m_systemProtectionWatcher != nullptr; }
    static bool restorePointsRefreshing(const Backend &b) { return b.m_restorePointsRefreshing; }

    // The queued usage events as "event:item".
    static QStringList queuedUsageEvents(Backend &b)
    {
        QStringList events;
        const QJsonArray queue = QJsonDocument::fromJson(b.settings().value(QStringLiteral("analyticsQueue")).toByteArray()).array();
        for (const QJsonValue &e : queue)
            events << e[QStringLiteral("event")].toString() + QLatin1Char(':') + e[QStringLiteral("item")].toString();
        return events;
    }

    // The lines of the audit log, or of one of its older generations (suffix ".1"…).
    static QStringList auditLogLines(const QString &suffix = {})
    {
        QFile file(QDir(appDataDir()).filePath(QStringLiteral("audit.log") + suffix));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};
