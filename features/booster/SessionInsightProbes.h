#pragma once

#include "features/booster/BoostSessionStats.h"
#include "features/booster/InsightProbe.h"

#include <QFutureWatcher>
#include <QObject>

#include <memory>

struct NvmlSessions;

// The measurements of the running boost session: one insight probe at a time on the global
// thread pool, its result folded into the session's record on the GUI thread, and after each
// session the closing probe that unloads the NVIDIA library. A result that arrives after its
// session ended, or that belongs to an earlier session, changes nothing.
class SessionInsightProbes : public QObject
{
    Q_OBJECT

public:
    // state outlives this object and is used by the probe in flight only.
    explicit SessionInsightProbes(NvmlSessions &state, QObject *parent = nullptr);
    // Waits for the probe in flight.
    ~SessionInsightProbes() override;

    // A new record for the session of the game's process; the closing probe of an earlier session
    // still waiting is no longer wanted, so the library stays loaded for this one.
    void beginSession(quint32 gamePid, const QString &sessionExe);
    // Starts a measurement probe of the running session unless one is in flight; false when
    // none was started.
    bool startProbe();
    // Takes the session's record (null when none runs); the closing probe starts now, or as soon
    // as the probe in flight has reported.
    std::unique_ptr<BoostSessionStats> endSession();

    const BoostSessionStats *stats() const { return m_stats.get(); }
    bool probeInFlight() const { return m_watcher != nullptr; }
    bool closingProbePending() const { return m_finalPending; }
    // Waits until no probe is in flight (its result is folded in or dropped first).
    void waitForIdle();

signals:
    // A probe's result was handled (folded in, dropped, or a closing probe ended).
    void probeFinished(bool folded);

private:
    void startTask(bool closing);
    void onProbeFinished(QFutureWatcher<InsightProbeResult> *watcher);

    NvmlSessions &m_state;
    std::unique_ptr<BoostSessionStats> m_stats;
    quint32 m_gamePid = 0;
    QString m_sessionExe;
    QFutureWatcher<InsightProbeResult> *m_watcher = nullptr;
    bool m_finalPending = false;
    // Session ids are never used twice in the process's life.
    static int s_lastSessionId;
};
