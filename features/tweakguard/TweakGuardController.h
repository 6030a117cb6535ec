#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

class AppContext;
class QTimer;

// The tweak guard's state behind the facade: what it publishes, its check in flight, its timer
// and the drift it found. Only the guard's own code changes it.
class TweakGuardController
{
public:
    explicit TweakGuardController(AppContext &context);
    // A check still running is awaited: its answer is discarded.
    ~TweakGuardController();
    TweakGuardController(const TweakGuardController &) = delete;
    TweakGuardController &operator=(const TweakGuardController &) = delete;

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
    AppContext &m_context;
};
