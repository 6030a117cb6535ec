#pragma once

#include "features/booster/ProcessTuningJournal.h"
#include "features/booster/TunedProcess.h"
#include "platform/statefile/StateFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// What the booster wants for one process, as one policy tick hands it to the tuning pass.
struct ProcessTuningRequest
{
    quint32 pid = 0;
    // 0: leave alone; BELOW_NORMAL_PRIORITY_CLASS or ABOVE_NORMAL_PRIORITY_CLASS.
    quint32 priorityClass = 0;
    // 0: leave alone; 1: high quality of service (never throttled); 2: EcoQoS.
    int qos = 0;
    // Lower the memory priority to MEMORY_PRIORITY_LOW.
    bool lowMemoryPriority = false;
    // From the process snapshot.
    quint32 parentPid = 0;

    bool operator==(const ProcessTuningRequest &) const = default;
};

// What claim() recorded for one process. A claimed setting still has to be written; an inherited
// one is already in effect.
struct ClaimResult
{
    quint32 pid = 0;
    bool priorityClaimed = false;
    bool qosClaimed = false;
    bool memoryClaimed = false;
    bool priorityInherited = false;
    bool memoryInherited = false;

    bool any() const { return priorityClaimed || qosClaimed || memoryClaimed || priorityInherited || memoryInherited; }
};

// A process that could not be opened, had no creation time or nothing the tuner may change: it
// is tried again only for other request bits or after 30 s.
struct RefusedProcess
{
    qint64 lastAttemptMs = 0;
    quint8 policyBits = 0;
};

// A process whose lowered class or memory priority was just given back: its children started
// after the lowering inherited it and are put back too.
struct ReleasedProcess
{
    quint32 pid = 0;
    platform::ProcessHandle handle = 0; // SYNCHRONIZE only
    quint64 priorityTime = 0; // 0: nothing to put back
    quint64 memoryTime = 0;
};

// What is in effect on the game and the background processes after a pass.
struct TunerStatus
{
    bool gamePriorityApplied = false;
    bool gameQosApplied = false;
    int limitedBackgroundProcesses = 0;
    int ecoBackgroundProcesses = 0;
    int memoryShieldProcesses = 0;

    bool operator==(const TunerStatus &) const = default;
};

// Who the booster may have tuned, by process name (lower case, without ".exe"): lowered (launcher
// helpers, kill-list apps) or raised (the games it knows). A journal that cannot be read no longer
// names what it tuned; these are looked for among the running processes instead.
struct TuningSuspects
{
    std::function<bool(const QString &name)> lowered;
    std::function<bool(const QString &name)> raised;
};

// The one owner of every change the booster makes to other processes' priority class, power
// throttling and memory priority. It takes over only a setting that still has Windows' default
// (or one a tuned parent handed down to its child), records every claim in its journal before
// the process is changed, gives the found value back only while the value it set is still in
// effect, and at construction gives back what a previous run left behind. One thread at a time
// (the booster keeps it on a thread of its own, BoostTuning); it reports a journal it could not
// read, and one it could not save (no process is then changed), through the reporter it is given.
class ProcessTuner
{
public:
    enum ShieldMode { ShieldUsable = 0, ShieldUnsupported = 1, ShieldSystemOff = 2 };

    // Reads what the system supports; the journal is recovered by recoverJournal(), which the
    // owner calls right after construction.
    explicit ProcessTuner(const QString &journalPath);
    // Gives back every claim it can and closes its handles; the journal then lists only what
    // could not be given back.
    ~ProcessTuner();
    ProcessTuner(const ProcessTuner &) = delete;
    ProcessTuner &operator=(const ProcessTuner &) = delete;

    // Adopts the journal's processes that are still the same processes and gives back what they
    // hold; records that name another process (an id given to a new one) touch nothing. The
    // journal is then rewritten. A missing file changes nothing and writes nothing. A journal
    // that cannot be read whole is kept aside and reported; the records that still read are
    // used, and a suspect process that still carries exactly what the tuner sets is given back
    // too, as no record may say so any more.
    void recoverJournal(const TuningSuspects &suspects = {});
    // Who is told of a journal that could not be read or saved; until set, nobody.
    void setStateFileReporter(StateFileReporter reporter) { m_reporter = std::move(reporter); }
    // Writes the journal from the table; true when the file was replaced.
    bool saveJournal();

    // One pass of a policy tick: gives back what the requests of tracked processes no longer ask
    // for, claims what they ask for, saves the journal, and only then writes the claimed values.
    // When the journal cannot be saved, no process is changed.
    void applyRequests(const QList<ProcessTuningRequest> &requests);
    // Gives back every tracked process outside keep, or ended, and forgets refused processes
    // outside keep.
    void releaseExcept(const QSet<quint32> &keep);
    // Gives back everything and forgets every refusal; saves the journal.
    void restoreAll();

    // The steps of a pass, each as its own operation.
    bool claim(platform::ProcessHandle handle, const ProcessTuningRequest &request, TunedProcess &process, ClaimResult &result,
               quint64 passTime);
    bool restoreClaims(quint32 pid, TunedProcess &process, bool priority, bool qos, bool memory);
    bool restoreProcess(quint32 pid);
    void pruneUnclaimed();
    void fixInheritedChildren();
    TunedProcess &entry(quint32 pid);

    // Whether the tuner holds the class (or the kind of quality of service: 1 high, 2 EcoQoS) on
    // the process and it is still in effect.
    bool holdsPriority(quint32 pid, quint32 priorityClass) const;
    bool holdsQos(quint32 pid, int kind) const;
    // What is in effect, for the status the booster publishes.
    TunerStatus status(quint32 gamePid) const;
    // "unsupported", "systemOff", "ok" or "noEco" (power throttling usable, EcoQoS not).
    QString shieldStatus() const;

    // The request as the pass applies it: settings this system cannot change dropped.
    ProcessTuningRequest normalised(const ProcessTuningRequest &request) const;
    // The request's bits: 1 below normal, 2 above normal, 4 high QoS, 8 EcoQoS, 16 low memory.
    static quint8 policyBits(const ProcessTuningRequest &request);

    const QHash<quint32, TunedProcess> &table() const { return m_table; }
    const QHash<quint32, RefusedProcess> &refused() const { return m_refused; }
    int shieldMode() const { return m_shieldMode; }
    quint32 windowsBuild() const { return m_windowsBuild; }
    bool memoryPrioritySupported() const { return m_memoryPrioritySupported; }
    QString journalPath() const { return m_journal.path(); }
    // What the last recovery met: the journal was no JSON array (only its whole records before
    // the damage usable), how many of its records were left out as malformed, and how many
    // processes were found still tuned without a record.
    bool journalDamagedAtRecovery() const { return m_journalDamaged; }
    int journalRecordsSkippedAtRecovery() const { return m_journalRecordsSkipped; }
    int processesFoundTunedAtRecovery() const { return m_processesFoundTuned; }

    // Called after every successful save of the journal; crash tests end the process there.
    void setJournalSavedHook(std::function<void()> hook) { m_journalSaved = std::move(hook); }

private:
    // Milliseconds of the machine's tick count: retries are spaced on it.
    qint64 clockMs() const;
    bool isRunning(platform::ProcessHandle handle) const;
    // Writes the claimed values; false when any write failed (its claim is withdrawn).
    bool writeClaims(const QList<ClaimResult> &claims);
    // Adopts the suspects that carry exactly what the tuner sets, as claims made at an unknown
    // time; returns how many.
    int adoptStillTuned(const TuningSuspects &suspects);

    ProcessTuningJournal m_journal;
    QHash<quint32, TunedProcess> m_table;
    QHash<quint32, RefusedProcess> m_refused;
    QList<ReleasedProcess> m_released;
    quint32 m_windowsBuild = 0;
    int m_shieldMode = ShieldUnsupported;
    bool m_memoryPrioritySupported = false;
    quint32 m_ownPid = 0;
    bool m_journalDamaged = false;
    int m_journalRecordsSkipped = 0;
    int m_processesFoundTuned = 0;
    StateFileReporter m_reporter;
    // A failed save of the journal was reported, and no save has succeeded since.
    bool m_saveFailureTold = false;
    // What the journal holds on disk, once known: empty for no file. A save of the same claims
    // writes nothing, so a start and an end with the booster unused leave the disk alone.
    std::optional<QByteArray> m_journalOnDisk;
    std::function<void()> m_journalSaved;
};
