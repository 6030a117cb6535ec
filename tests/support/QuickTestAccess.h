#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/quick/QuickController.h"

#include <QJsonObject>

// The one-click optimization's state, ledger and run, for its tests.
class QuickTestAccess
{
public:
    static QJsonObject &quickState(Backend &b) { return BackendTestAccess::quick(b).state; }
    // Puts a state record in place as loading it at construction would (the result follows it).
    static void setQuickState(Backend &b, const QJsonObject &state)
    {
        BackendTestAccess::quick(b).state = state;
        BackendTestAccess::rebuildQuickResult(b);
    }
    static QuickKeyMap quickUndoableKeys(Backend &b) { return BackendTestAccess::quick(b).undoableKeys(); }
    // "quick", "manual", both joined by "+", or "none".
    static QString quickChangeCover(Backend &b, const QString &id, const QuickKeyMap &cover)
    {
        const QuickController::ChangeCover c = BackendTestAccess::quick(b).changeCover(id, cover);
        QStringList parts;
        if (c.byQuickUndo)
            parts << QStringLiteral("quick");
        if (c.byManualUndo)
            parts << QStringLiteral("manual");
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char('+'));
    }
    // Called after every save of the one-click state file.
    static void setQuickStateSaved(Backend &b, std::function<void()> saved) { BackendTestAccess::quick(b).stateSaved = std::move(saved); }
    static QVariantMap quickResult(Backend &b) { return BackendTestAccess::quick(b).result; }
    static bool quickPlanRefreshPending(Backend &b) { return BackendTestAccess::quick(b).planRefreshPending; }
    static void setQuickPlanRefreshPending(Backend &b, bool waiting) { BackendTestAccess::quick(b).planRefreshPending = waiting; }
    // A one-click run in the given stage, without the jobs behind it.
    static void setQuickRun(Backend &b, bool running, QuickStage stage)
    {
        BackendTestAccess::quick(b).run.running = running;
        BackendTestAccess::quick(b).run.stage = stage;
    }
    static bool quickFinishing(Backend &b) { return BackendTestAccess::quick(b).run.finishing; }
    static bool quickStopPending(Backend &b) { return BackendTestAccess::quick(b).stopPending; }
};
