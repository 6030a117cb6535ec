#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/optimization/OptimizationController.h"

#include <QTimer>

// The optimization runs' state, for their tests: the catalogue's status probe, the run's lists
// and baseline, and the timers.
class OptimizationTestAccess
{
public:
    static bool statusProbeRunning(Backend &b) { return BackendTestAccess::optimization(b).playbookStatusWatcher != nullptr; }
    static int statusGeneration(Backend &b) { return BackendTestAccess::optimization(b).playbookStatusGeneration; }
    // What an outside tool's change does to a probe that runs across it.
    static void markStatusesStale(Backend &b) { ++BackendTestAccess::optimization(b).playbookStatusGeneration; }
    static QStringList &completedTweakIds(Backend &b) { return BackendTestAccess::optimization(b).completedTweakIds; }
    static QStringList &lastAppliedTweakIds(Backend &b) { return BackendTestAccess::optimization(b).lastAppliedTweakIds; }
    static QVariantMap &optimizationBaseline(Backend &b) { return BackendTestAccess::optimization(b).optimizationBaseline; }
    static bool *optimizationRunActive(Backend &b) { return &BackendTestAccess::optimization(b).optimizationRunActive; }
    static const QTimer *schedulerTimer(Backend &b) { return BackendTestAccess::optimization(b).schedulerTimer; }
    static const QTimer *stepTimer(Backend &b) { return BackendTestAccess::optimization(b).stepTimer; }
    static QTimer *proStepTimer(Backend &b) { return BackendTestAccess::optimization(b).proStepTimer; }
};
