#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

class AppContext;
class Backend;
class QTimer;

// The tweak guard behind the facade: what it publishes, its check in flight, its timer and the
// drift it found, and the code that checks, judges and announces. It reads the catalogue's
// statuses through the optimization runs' small API and emits the facade's signals.
class TweakGuardController
{
public:
    explicit TweakGuardController(AppContext &context);
    // A check still running is awaited: its answer is discarded.
    ~TweakGuardController();
    TweakGuardController(const TweakGuardController &) = delete;
    TweakGuardController &operator=(const TweakGuardController &) = delete;

    // Starts the quarter-hourly timer and follows the end of system changes.
    void attach();

    // A check now; manual: asked by the user, so it also runs while a game is in front.
    void requestCheck(bool manual);
    // Compares fresh tweak statuses with what the guard expects.
    void evaluate();
    void onTimer();
    // The machine woke from sleep: a check follows once it has settled.
    void afterResume();
    // The user's actions on the drift.
    void checkNow();
    void restoreDrift();
    void dismissDrift();
    void undismissDrift();
    // Another tool's work ended (windowsToolsEnded: a Windows-tools task among it).
    void outsideActivityEnded(bool windowsToolsEnded, bool allEnded);
    // Marks the guarded tweaks that a Windows-tools task may have changed for re-baselining.
    void rebaselineWindowsToolsChanges();

    // The guard's published state.
    QVariantMap state;
    // A check is running or waiting for a status refresh.
    bool checking = false;
    // A check is owed once the system change that held it ends.
    bool pending = false;
    QFutureWatcher<QHash<QString, QString>> *watcher = nullptr;
    // The current drift, and its catalogue tweaks (what "restore" applies again).
    QStringList driftIds;
    QStringList restoreIds;
    // Checks every quarter of an hour.
    QTimer *timer = nullptr;

private:
    Backend &facade();
    void setChecking(bool value);
    void onCheckFinished(QFutureWatcher<QHash<QString, QString>> *finished, int generation);
    // A change of the system or another tool's work holds the guard: its check is owed.
    bool heldBySystemChange();

    AppContext &m_context;
};
