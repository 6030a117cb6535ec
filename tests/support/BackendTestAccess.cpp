#include "tests/support/BackendTestAccess.h"

#include "tests/support/CleaningTestAccess.h"
#include "features/booster/BoosterController.h"
#include "features/core/CauseNotices.h"
#include "features/core/StatsController.h"
#include "features/optimization/OptimizationController.h"
#include "features/quick/QuickController.h"
#include "features/restore/RestoreController.h"
#include "features/systools/SystemToolsController.h"

bool BackendTestAccess::causesSettling(const Backend &b)
{
    return b.m_causes->settling();
}

bool *BackendTestAccess::flag(Backend &b, const QString &name)
{
    static const QHash<QString, bool OptimizationController::*> optimizationFlags = {
        {QStringLiteral("isOptimizing"), &OptimizationController::isOptimizing},
        {QStringLiteral("optimizationStep"), &OptimizationController::optimizationStepInFlight},
        {QStringLiteral("optimizationPreflight"), &OptimizationController::optimizationPreflight},
        {QStringLiteral("advancedOptimizing"), &OptimizationController::advancedOptimizing},
        {QStringLiteral("advancedPreflight"), &OptimizationController::advancedPreflight},
        {QStringLiteral("advancedStep"), &OptimizationController::advancedStepInFlight},
        {QStringLiteral("proOptimizing"), &OptimizationController::proOptimizing},
    };
    if (const auto run = optimizationFlags.constFind(name); run != optimizationFlags.cend())
        return &(optimization(b).*(*run));
    static const QHash<QString, bool RestoreController::*> restoreFlags = {
        {QStringLiteral("undoWorking"), &RestoreController::undoWorking},
        {QStringLiteral("restoreWorking"), &RestoreController::restoreWorking},
    };
    if (const auto job = restoreFlags.constFind(name); job != restoreFlags.cend())
        return &(restore(b).*(*job));
    if (name == QLatin1String("quickOptimizing"))
        return &quick(b).run.running;
    if (name == QLatin1String("cleanWorking"))
        return CleaningTestAccess::cleanRunWorking(cleaning(b).run());
    if (name == QLatin1String("cleanConfirmPending"))
        return CleaningTestAccess::cleanRunPending(cleaning(b).run());
    static const QHash<QString, bool StatsController::*> statsFlags = {
        {QStringLiteral("uiActive"), &StatsController::uiActive},
        {QStringLiteral("cpuSampleValid"), &StatsController::cpuSampleValid},
        {QStringLiteral("gpuTempAvailable"), &StatsController::gpuTempAvailable},
        {QStringLiteral("latencyAvailable"), &StatsController::latencyAvailable},
    };
    if (const auto stat = statsFlags.constFind(name); stat != statsFlags.cend())
        return &(stats(b).*(*stat));
    if (name == QLatin1String("boostingRam"))
        return &booster(b).boostingRam;
    if (name == QLatin1String("powerPlanBusy"))
        return &booster(b).powerPlanBusy;
    if (name == QLatin1String("benchmarkRunning"))
        return &booster(b).benchmarkRunning;
    if (name == QLatin1String("repairRunning"))
        return &systemTools(b).repairRunning;
    return nullptr;
}

double *BackendTestAccess::figure(Backend &b, const QString &name)
{
    static const QHash<QString, double StatsController::*> figures = {
        {QStringLiteral("cpuUsage"), &StatsController::cpuUsage},
        {QStringLiteral("ramUsage"), &StatsController::ramUsage},
        {QStringLiteral("ramUsedGb"), &StatsController::ramUsedGb},
        {QStringLiteral("ramTotalGb"), &StatsController::ramTotalGb},
        {QStringLiteral("gpuTemp"), &StatsController::gpuTemp},
        {QStringLiteral("networkLatency"), &StatsController::networkLatency},
    };
    const auto it = figures.constFind(name);
    return it == figures.cend() ? nullptr : &(stats(b).*(*it));
}

OptimizationController &BackendTestAccess::optimization(Backend &b)
{
    return *b.m_optimization;
}

RestoreController &BackendTestAccess::restore(Backend &b)
{
    return *b.m_restore;
}

QuickController &BackendTestAccess::quick(Backend &b)
{
    return *b.m_quick;
}

TweakGuardController &BackendTestAccess::guard(Backend &b)
{
    return *b.m_guard;
}

StatsController &BackendTestAccess::stats(Backend &b)
{
    return *b.m_stats;
}

NvmlSessions &BackendTestAccess::nvmlSessions(Backend &b)
{
    return *b.m_nvml;
}

BoosterController &BackendTestAccess::booster(Backend &b)
{
    return *b.m_booster;
}

SystemToolsController &BackendTestAccess::systemTools(Backend &b)
{
    return *b.m_systools;
}

CleaningController &BackendTestAccess::cleaning(Backend &b)
{
    return *b.m_cleaning;
}

UpdatesController &BackendTestAccess::updates(Backend &b)
{
    return *b.m_updates;
}

void BackendTestAccess::sampleStats(Backend &b)
{
    b.m_stats->sample();
}

void BackendTestAccess::publishStats(Backend &b)
{
    b.m_stats->publish();
}

void BackendTestAccess::maybeStartSlowProbe(Backend &b, bool force)
{
    b.m_stats->maybeStartSlowProbe(force);
}
