#include "features/booster/BoostSession.h"

#include "features/booster/BoostPolicy.h"
#include "features/booster/BoostSessionStats.h"
#include "features/booster/GameSessionReport.h"
#include "features/booster/ProcessQueries.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

BoostSession::BoostSession(ProcessTuner *tuner)
    : m_tuner(tuner)
{
}

qint64 BoostSession::elapsedMs() const
{
    return m_startTick < 0 ? -1 : qint64(platform::clock().tickCount()) - m_startTick;
}

void BoostSession::start(quint32 pid, const QString &name, const QList<ProcessEntry> &processes)
{
    m_pid = pid;
    m_gameName = name;
    m_processName.clear();
    for (const ProcessEntry &process : processes) {
        if (process.pid == pid) {
            m_processName = process.name;
            break;
        }
    }
    m_peakLimited = 0;
    m_peakEco = 0;
    m_peakMemoryShield = 0;
    m_startedMs = platform::clock().currentMSecsSinceEpoch();
    m_startTick = qint64(platform::clock().tickCount());
}

bool BoostSession::tick(const QList<ProcessEntry> &processes, const BoostTickSettings &settings)
{
    if (!m_tuner || m_pid == 0)
        return false;
    const std::optional<TunerStatus> status = runPolicyPass(*m_tuner, m_pid, processes, settings);
    if (!status)
        return false;
    takePass(*status, settings.policy);
    return true;
}

std::optional<TunerStatus> BoostSession::runPolicyPass(ProcessTuner &tuner, quint32 gamePid, const QList<ProcessEntry> &processes,
                                                       const BoostTickSettings &settings)
{
    PolicyInput input;
    input.ownPid = ownProcessId();
    const std::optional<quint32> ownSession = processSessionId(input.ownPid);
    if (!ownSession)
        return std::nullopt;
    input.processes = processes;
    input.sessionPid = gamePid;
    input.policy = settings.policy;
    input.ecoHelpersEnabled = settings.ecoHelpersEnabled;
    input.killList = settings.killList;
    input.foregroundPid = foregroundProcessId();
    input.ownSessionId = *ownSession;
    input.sessionIdOf = processSessionId;
    const PolicyPlan plan = buildPolicyRequests(input);

    tuner.releaseExcept(plan.keep);
    tuner.applyRequests(plan.requests);
    return tuner.status(gamePid);
}

void BoostSession::takePass(const TunerStatus &status, const QString &policy)
{
    m_status = status;
    m_peakLimited = std::max(m_peakLimited, m_status.limitedBackgroundProcesses);
    m_peakEco = std::max(m_peakEco, m_status.ecoBackgroundProcesses);
    m_peakMemoryShield = std::max(m_peakMemoryShield, m_status.memoryShieldProcesses);
    m_liveReport = {
        {QStringLiteral("game"), m_gameName},
        {QStringLiteral("seconds"), elapsedMs() / 1000},
        {QStringLiteral("startedMs"), m_startedMs},
        {QStringLiteral("peakBackground"), m_peakLimited},
        {QStringLiteral("peakEco"), m_peakEco},
        {QStringLiteral("memShield"), m_peakMemoryShield},
        {QStringLiteral("policy"), policy},
        {QStringLiteral("active"), true},
    };
}

BoostSessionEnd BoostSession::end(const BoostSessionStats *stats, quint32 processorCount)
{
    BoostSessionEnd ending;
    if (m_tuner)
        m_tuner->restoreAll();
    const qint64 elapsed = elapsedMs();
    if (stats && elapsed >= kReportedSessionMs)
        ending.report = buildGameSessionReport(sessionReportFromStats(*stats, m_gameName, m_startedMs, elapsed, processorCount));
    if (m_pid != 0 && elapsed >= 0) {
        m_liveReport.insert(QStringLiteral("seconds"), elapsed / 1000);
        m_liveReport.insert(QStringLiteral("active"), false);
        ending.liveReportFrozen = true;
        ending.liveReport = m_liveReport;
    }
    m_pid = 0;
    m_processName.clear();
    m_status = {};
    return ending;
}
