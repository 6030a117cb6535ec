#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/restore/RestoreController.h"

// The state of restore points and undo, for the tests that put it in place or wait on its jobs.
class RestoreTestAccess
{
public:
    static void setRestorePoints(Backend &b, const QVariantList &points) { BackendTestAccess::restore(b).restorePoints = points; }
    static void setSystemProtectionState(Backend &b, const QString &state)
    {
        BackendTestAccess::restore(b).systemProtectionState = state;
    }
    static void setRestorePointsRefreshing(Backend &b, bool refreshing)
    {
        BackendTestAccess::restore(b).restorePointsRefreshing = refreshing;
    }
    static void setCanUndo(Backend &b, bool available) { BackendTestAccess::restore(b).canUndo = available; }
    static bool restoreJobRunning(Backend &b) { return BackendTestAccess::restore(b).restoreJobWatcher != nullptr; }
    static bool systemProtectionProbing(Backend &b) { return BackendTestAccess::restore(b).systemProtectionWatcher != nullptr; }
    static bool restorePointsRefreshing(Backend &b) { return BackendTestAccess::restore(b).restorePointsRefreshing; }
};
