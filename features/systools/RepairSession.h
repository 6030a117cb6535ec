#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

// The system repair and the repair actions share one busy state and one list of result rows: at
// most one repair of either kind runs at a time. A system repair replaces the rows; an action puts
// its row in front of them. GUI thread only; the glue runs the scripts and publishes the state.
class RepairSession
{
public:
    struct Start
    {
        bool trackEvent = false; // record "repair_started" (a full repair, even when refused)
        bool adminRequired = false; // emit adminRequired("systemRepair"); nothing else changes
        bool started = false; // now running: run script with timeoutMs and an audit line
        bool resultsChanged = false; // a row was added without a run (no backup folder)
        QString script;
        int timeoutMs = 0;
    };

    Start startSystemRepair(bool applyRepairs, bool elevated);
    // appData and localNow name the registry policies' backup folder.
    Start startRepairAction(const QString &action, bool elevated, const QString &appData, const QDateTime &localNow);
    // The running repair's script has ended (also after its time-out or a failed start).
    void finishSystemRepair(const QString &output, const QString &errorText);
    void finishRepairAction(const QString &errorText);

    bool isRunning() const { return m_running; }
    QVariantList results() const { return m_results; }

private:
    bool m_running = false;
    QVariantList m_results;
    QString m_action;
    QString m_backupFolder;
};
