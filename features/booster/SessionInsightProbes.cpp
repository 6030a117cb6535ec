#include "features/booster/SessionInsightProbes.h"

#include "features/core/NvmlSessions.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QtConcurrent/QtConcurrentRun>

int SessionInsightProbes::s_lastSessionId = 0;

SessionInsightProbes::SessionInsightProbes(NvmlSessions &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

SessionInsightProbes::~SessionInsightProbes()
{
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->waitForFinished();
    }
}

void SessionInsightProbes::beginSession(quint32 gamePid, const QString &sessionExe)
{
    m_finalPending = false;
    m_stats = std::make_unique<BoostSessionStats>();
    m_stats->id = ++s_lastSessionId;
    m_gamePid = gamePid;
    m_sessionExe = sessionExe;
}

bool SessionInsightProbes::startProbe()
{
    if (!m_stats || m_watcher)
        return false;
    startTask(false);
    return true;
}

std::unique_ptr<BoostSessionStats> SessionInsightProbes::endSession()
{
    std::unique_ptr<BoostSessionStats> stats = std::move(m_stats);
    if (!stats)
        return stats;
    if (m_watcher)
        m_finalPending = true;
    else
        startTask(true);
    return stats;
}

void SessionInsightProbes::startTask(bool closing)
{
    m_finalPending = false;
    auto *watcher = new QFutureWatcher<InsightProbeResult>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { onProbeFinished(watcher); });
    NvmlSessions *state = &m_state;
    if (closing) {
        m_watcher->setFuture(QtConcurrent::run([state] { return releaseInsightProbe(*state); }));
        return;
    }
    const bool snapshot = snapshotDue(*m_stats, qint64(platform::clock().tickCount()));
    const bool first = m_stats->firstProbe;
    m_stats->firstProbe = false;
    const int id = m_stats->id;
    const quint32 gamePid = m_gamePid;
    m_watcher->setFuture(QtConcurrent::run([state, snapshot, first, id, gamePid] {
        return runInsightProbe(*state, snapshot, first, id, gamePid);
    }));
}

void SessionInsightProbes::onProbeFinished(QFutureWatcher<InsightProbeResult> *watcher)
{
    if (watcher != m_watcher)
        return;
    const InsightProbeResult result = watcher->result();
    watcher->disconnect(this);
    watcher->deleteLater();
    m_watcher = nullptr;
    if (!m_stats) {
        if (m_finalPending)
            startTask(true);
        emit probeFinished(false);
        return;
    }
    if (result.sessionId != m_stats->id) {
        emit probeFinished(false);
        return;
    }
    mergeInsightResult(*m_stats, result, m_gamePid, m_sessionExe, qint64(platform::clock().tickCount()));
    emit probeFinished(true);
}

void SessionInsightProbes::waitForIdle()
{
    while (m_watcher) {
        QFutureWatcher<InsightProbeResult> *watcher = m_watcher;
        // The finished signal would come through the event loop; the result is handled here.
        watcher->waitForFinished();
        onProbeFinished(watcher);
    }
}
