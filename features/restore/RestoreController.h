#pragma once

#include "features/core/Backend.h"

#include <QFutureWatcher>
#include <QString>
#include <QVariantList>

class AppContext;

// The state of restore points and undo behind the facade: the restore points listed and the
// System Protection state, the job of either kind that runs, and the undo with the stored
// availability of its three scopes. Only the restore code changes it; the optimization runs and
// the one-click run ask the facade for what they need of it.
class RestoreController
{
public:
    explicit RestoreController(AppContext &context);
    // The jobs still running are awaited: their answers are discarded.
    ~RestoreController();
    RestoreController(const RestoreController &) = delete;
    RestoreController &operator=(const RestoreController &) = delete;

    bool restoreWorking = false;
    bool restoreDone = false;
    QVariantList restorePoints;
    QString systemProtectionState = QStringLiteral("unknown");
    bool undoWorking = false;
    // Stored availability of the three undo scopes; the properties also look at running tasks.
    bool canUndo = false;
    bool canUndoAdvanced = false;
    bool canUndoQuick = false;
    // The running restore job, of any kind.
    QFutureWatcherBase *restoreJobWatcher = nullptr;
    // The last job that makes a point told why it made none (a record it could not write, a
    // full system drive): the callers waiting for the point add no message of their own.
    bool lastJobToldCause = false;
    // The System Protection probe and the restore point query; the PRO check waits for them.
    QFutureWatcherBase *systemProtectionWatcher = nullptr;
    bool restorePointsRefreshing = false;
    // A refresh was asked for while the list query or the probe ran: one more follows it.
    bool restorePointsRefreshQueued = false;
    bool systemProtectionRefreshPending = false;
    // Runs of the script that turns System Protection on whose outcome the next probe decides.
    int protectionEnableWaiting = 0;
    QFutureWatcher<Backend::UndoOutcome> *undoWatcher = nullptr;

private:
    AppContext &m_context;
};
