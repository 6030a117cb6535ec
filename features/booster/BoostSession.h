#pragma once

#include "features/booster/ProcessList.h"
#include "features/booster/ProcessTuner.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

struct BoostSessionStats;

// What a policy tick needs of the booster's settings.
struct BoostTickSettings
{
    // The mode in force (effectiveBoostMode), read once per tick.
    QString policy;
    bool ecoHelpersEnabled = true;
    QStringList killList;
};

// What ending a session leaves.
struct BoostSessionEnd
{
    // A session ran: its live report is frozen (active false, final seconds) and is to be stored.
    bool liveReportFrozen = false;
    QVariantMap liveReport;
    // The session's report for the history, normalised; empty when the session lasted less than
    // 30 s, had no measurements or was rejected.
    QVariantMap report;
};

// One boost session: the boosted game, its policy ticks through the process tuner, what is in
// effect with the session's peaks, and the live summary the page shows. GUI thread only; the
// clock is the machine's, so a test moves the session's time. The policy pass itself reads and
// changes the machine: the booster runs it on the tuner's own thread (BoostTuning) and hands its
// status to takePass(); tick() does both at once.
class BoostSession
{
public:
    // tuner may be null: sessions then start and end, and ticks change nothing.
    explicit BoostSession(ProcessTuner *tuner);

    // Starts a session for the game's process (an earlier one must have ended): its process name
    // from the snapshot, its clock, peaks from 0. The caller runs the first tick.
    void start(quint32 pid, const QString &name, const QList<ProcessEntry> &processes);
    // One policy tick over the snapshot: what the tuner should hold, given back and claimed, then
    // what is in effect, the peaks and the live summary. False when nothing was done: no session,
    // no tuner, or this program's own Windows session unreadable (the previous state stays).
    bool tick(const QList<ProcessEntry> &processes, const BoostTickSettings &settings);
    // The tick's pass for the session of gamePid, on whatever thread owns the tuner: what the
    // tuner should hold, given back and claimed, then what is in effect. None when this
    // program's own Windows session is unreadable (nothing is changed then).
    static std::optional<TunerStatus> runPolicyPass(ProcessTuner &tuner, quint32 gamePid, const QList<ProcessEntry> &processes,
                                                    const BoostTickSettings &settings);
    // The rest of the tick, with what its pass found: the peaks and the live summary.
    void takePass(const TunerStatus &status, const QString &policy);
    // Ends the session, also when none runs: the tuner gives everything back; with the
    // session's measurements (may be null) a session of 30 s or more becomes a report; the live
    // summary is frozen; the session's fields are reset. The game's name, start, clock, peaks and
    // live summary stay until the next start.
    BoostSessionEnd end(const BoostSessionStats *stats, quint32 processorCount);

    bool running() const { return m_pid != 0; }
    quint32 pid() const { return m_pid; }
    QString gameName() const { return m_gameName; }
    // The boosted process's snapshot name; empty when the starting snapshot did not hold it.
    QString processName() const { return m_processName; }
    qint64 startedMs() const { return m_startedMs; }
    // Milliseconds since the start; -1 before the first session.
    qint64 elapsedMs() const;
    const TunerStatus &tunerStatus() const { return m_status; }
    int peakLimitedProcesses() const { return m_peakLimited; }
    int peakEcoProcesses() const { return m_peakEco; }
    int peakMemoryShieldProcesses() const { return m_peakMemoryShield; }
    // Keys game, seconds, startedMs, peakBackground, peakEco, memShield, policy, active.
    const QVariantMap &liveReport() const { return m_liveReport; }
    // The summary of the last session as the settings kept it.
    void setLiveReport(const QVariantMap &report) { m_liveReport = report; }

private:
    ProcessTuner *m_tuner;
    quint32 m_pid = 0;
    QString m_gameName;
    QString m_processName;
    qint64 m_startedMs = 0;
    qint64 m_startTick = -1;
    TunerStatus m_status;
    int m_peakLimited = 0;
    int m_peakEco = 0;
    int m_peakMemoryShield = 0;
    QVariantMap m_liveReport;
};
