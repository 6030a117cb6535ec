#include "features/booster/ProcessTuner.h"

#include "features/booster/ProcessList.h"
#include "platform/Clock.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/statefile/StateFile.h"

#include <QMultiHash>

namespace {

using namespace platform;

// SYNCHRONIZE, limited query and PROCESS_SET_INFORMATION: what an entry's handle holds.
constexpr quint32 kTunerAccess = ProcessAccess::Synchronize | ProcessAccess::QueryLimitedInformation | ProcessAccess::SetInformation;
// A refused or unchanged request is tried again after this long.
constexpr qint64 kRetryAfterMs = 29999;
// The first build whose power throttling can be set per process, and the last without EcoQoS.
constexpr quint32 kFirstThrottlingBuild = 16299;
constexpr quint32 kLastBuildWithoutEcoQos = 21999;

Processes &procs()
{
    return platform::processes();
}

} // namespace

ProcessTuner::ProcessTuner(const QString &journalPath)
    : m_journal(journalPath)
{
    RegValue off;
    const bool throttlingOff = registry().queryValue(RegHive::LocalMachine, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Power\\PowerThrottling"),
                                                     QStringLiteral("PowerThrottlingOff"), &off)
            == 0
        && off.type == RegType::Dword && off.toDword() == 1;
    m_windowsBuild = systemInfo().windowsVersion().build;
    m_ownPid = HostProcesses::currentProcessId();

    ProcessHandle own = 0;
    if (procs().openProcess(m_ownPid, ProcessAccess::QueryLimitedInformation, &own) == 0) {
        const ProcessHandleGuard guard(procs(), own);
        PowerThrottlingState state;
        if (throttlingOff)
            m_shieldMode = ShieldSystemOff;
        else if (m_windowsBuild >= kFirstThrottlingBuild && procs().powerThrottling(own, &state) == 0)
            m_shieldMode = ShieldUsable;
        quint32 memory = 0;
        m_memoryPrioritySupported = procs().memoryPriority(own, &memory) == 0;
    } else if (throttlingOff) {
        m_shieldMode = ShieldSystemOff;
    }
}

ProcessTuner::~ProcessTuner()
{
    restoreAll();
    for (const TunedProcess &process : std::as_const(m_table))
        procs().closeHandle(process.handle);
}

qint64 ProcessTuner::clockMs() const
{
    return qint64(platform::clock().tickCount());
}

bool ProcessTuner::isRunning(ProcessHandle handle) const
{
    return procs().isRunning(handle);
}

QString ProcessTuner::shieldStatus() const
{
    switch (m_shieldMode) {
    case ShieldUnsupported:
        return QStringLiteral("unsupported");
    case ShieldSystemOff:
        return QStringLiteral("systemOff");
    default:
        return m_windowsBuild > kLastBuildWithoutEcoQos ? QStringLiteral("ok") : QStringLiteral("noEco");
    }
}

quint8 ProcessTuner::policyBits(const ProcessTuningRequest &request)
{
    quint8 bits = 0;
    if (request.priorityClass == PriorityClass::BelowNormal)
        bits |= 1;
    if (request.priorityClass == PriorityClass::AboveNormal)
        bits |= 2;
    if (request.qos == 1)
        bits |= 4;
    if (request.qos == 2)
        bits |= 8;
    if (request.lowMemoryPriority)
        bits |= 16;
    return bits;
}

ProcessTuningRequest ProcessTuner::normalised(const ProcessTuningRequest &request) const
{
    ProcessTuningRequest r = request;
    if (r.priorityClass != PriorityClass::BelowNormal && r.priorityClass != PriorityClass::AboveNormal)
        r.priorityClass = 0;
    if (m_shieldMode != ShieldUsable || (r.qos != 1 && r.qos != 2) || (r.qos == 2 && m_windowsBuild <= kLastBuildWithoutEcoQos))
        r.qos = 0;
    if (!m_memoryPrioritySupported)
        r.lowMemoryPriority = false;
    return r;
}

TunedProcess &ProcessTuner::entry(quint32 pid)
{
    return m_table[pid];
}

bool ProcessTuner::claim(ProcessHandle handle, const ProcessTuningRequest &request, TunedProcess &process, ClaimResult &result,
                         quint64 passTime)
{
    // A parent the tuner lowered before this process started hands its lowered values down.
    const TunedProcess *parent = nullptr;
    if (request.parentPid != 0 && request.parentPid != request.pid) {
        const auto it = m_table.constFind(request.parentPid);
        if (it != m_table.cend() && process.created != 0 && isRunning(it->handle))
            parent = &*it;
    }

    if (request.priorityClass != 0 && !process.priorityHeld) {
        quint32 current = 0;
        if (procs().priorityClass(handle, &current) == 0) {
            quint32 parentClass = 0;
            if (current == PriorityClass::Normal) {
                process.priorityHeld = true;
                process.originalPriority = PriorityClass::Normal;
                process.appliedPriority = request.priorityClass;
                process.priorityTime = passTime;
                result.priorityClaimed = true;
            } else if (request.priorityClass == PriorityClass::BelowNormal && current == PriorityClass::BelowNormal && parent
                       && parent->priorityHeld && parent->appliedPriority == PriorityClass::BelowNormal && parent->priorityTime != 0
                       && parent->priorityTime < process.created && procs().priorityClass(parent->handle, &parentClass) == 0
                       && parentClass == PriorityClass::BelowNormal) {
                process.priorityHeld = true;
                process.originalPriority = PriorityClass::Normal;
                process.appliedPriority = PriorityClass::BelowNormal;
                process.priorityTime = process.created;
                result.priorityInherited = true;
            }
        }
    }

    if (request.qos != 0 && !process.qosHeld) {
        PowerThrottlingState state;
        // Only a process the system manages is taken over; an explicit setting is somebody's.
        if (procs().powerThrottling(handle, &state) == 0 && state.controlMask == 0) {
            process.qosHeld = true;
            process.appliedControlMask = kPowerThrottlingExecutionSpeed;
            process.appliedStateMask = request.qos == 2 ? kPowerThrottlingExecutionSpeed : 0;
            result.qosClaimed = true;
        }
    }

    if (request.lowMemoryPriority && !process.memoryHeld) {
        quint32 current = 0;
        if (procs().memoryPriority(handle, &current) == 0) {
            quint32 parentMemory = 0;
            if (current == MemoryPriority::Normal) {
                process.memoryHeld = true;
                process.originalMemoryPriority = MemoryPriority::Normal;
                process.appliedMemoryPriority = MemoryPriority::Low;
                process.memoryTime = passTime;
                result.memoryClaimed = true;
            } else if (current == MemoryPriority::Low && parent && parent->memoryHeld && parent->appliedMemoryPriority == MemoryPriority::Low
                       && parent->memoryTime != 0 && parent->memoryTime < process.created
                       && procs().memoryPriority(parent->handle, &parentMemory) == 0 && parentMemory == MemoryPriority::Low) {
                process.memoryHeld = true;
                process.originalMemoryPriority = MemoryPriority::Normal;
                process.appliedMemoryPriority = MemoryPriority::Low;
                process.memoryTime = process.created;
                result.memoryInherited = true;
            }
        }
    }
    return result.any();
}

bool ProcessTuner::restoreClaims(quint32 pid, TunedProcess &process, bool priority, bool qos, bool memory)
{
    bool released = false;
    const bool running = isRunning(process.handle);
    ReleasedProcess record{pid, 0, 0, 0};

    if (priority && process.priorityHeld) {
        bool writeFailed = false;
        quint32 current = 0;
        // Only the value the tuner set is given back; one somebody changed since stays.
        if (running && procs().priorityClass(process.handle, &current) == 0 && current == process.appliedPriority)
            writeFailed = procs().setPriorityClass(process.handle, process.originalPriority) != 0;
        if (!writeFailed) {
            if (process.appliedPriority == PriorityClass::BelowNormal)
                record.priorityTime = process.priorityTime;
            process.releasePriority();
            released = true;
        }
    }

    if (qos && process.qosHeld) {
        bool writeFailed = false;
        PowerThrottlingState state;
        if (running && procs().powerThrottling(process.handle, &state) == 0 && state.controlMask == process.appliedControlMask
            && state.stateMask == process.appliedStateMask) {
            // Giving it back means handing the process back to the system.
            writeFailed = procs().setPowerThrottling(process.handle, PowerThrottlingState{1, 0, 0}) != 0;
        }
        if (!writeFailed) {
            process.releaseQos();
            released = true;
        }
    }

    if (memory && process.memoryHeld) {
        bool writeFailed = false;
        quint32 current = 0;
        if (running && procs().memoryPriority(process.handle, &current) == 0 && current == process.appliedMemoryPriority)
            writeFailed = procs().setMemoryPriority(process.handle, process.originalMemoryPriority) != 0;
        if (!writeFailed) {
            if (process.appliedMemoryPriority == MemoryPriority::Low)
                record.memoryTime = process.memoryTime;
            process.releaseMemory();
            released = true;
        }
    }

    if ((record.priorityTime != 0 || record.memoryTime != 0)
        && procs().duplicateHandle(process.handle, ProcessAccess::Synchronize, &record.handle) == 0) {
        m_released.append(record);
    }
    return released;
}

bool ProcessTuner::restoreProcess(quint32 pid)
{
    const auto it = m_table.find(pid);
    if (it == m_table.end())
        return false;
    const bool released = restoreClaims(pid, *it, true, true, true);
    if (it->holdsAny())
        return released;
    procs().closeHandle(it->handle);
    m_table.erase(it);
    return true;
}

void ProcessTuner::pruneUnclaimed()
{
    for (auto it = m_table.begin(); it != m_table.end();) {
        if (it->holdsAny()) {
            ++it;
            continue;
        }
        procs().closeHandle(it->handle);
        it = m_table.erase(it);
    }
}

void ProcessTuner::releaseExcept(const QSet<quint32> &keep)
{
    bool changed = false;
    const QList<quint32> pids = m_table.keys();
    for (const quint32 pid : pids) {
        if (keep.contains(pid) && isRunning(m_table.value(pid).handle))
            continue;
        if (restoreProcess(pid))
            changed = true;
    }
    m_refused.removeIf([&](const auto &refusal) { return !keep.contains(refusal.key()); });
    if (changed)
        saveJournal();
    fixInheritedChildren();
}

void ProcessTuner::restoreAll()
{
    const QList<quint32> pids = m_table.keys();
    for (const quint32 pid : pids)
        restoreProcess(pid);
    m_refused.clear();
    saveJournal();
    fixInheritedChildren();
}

void ProcessTuner::fixInheritedChildren()
{
    if (m_released.isEmpty())
        return;
    QMultiHash<quint32, quint32> children;
    QList<ProcessSnapshotEntry> snapshot;
    if (procs().snapshot(&snapshot) == 0) {
        for (const ProcessSnapshotEntry &process : std::as_const(snapshot)) {
            if (process.parentProcessId != 0 && process.parentProcessId != process.processId)
                children.insert(process.parentProcessId, process.processId);
        }
    }
    QList<ReleasedProcess> work = std::move(m_released);
    m_released.clear();
    // Records appended during the walk are walked too: a child put back hands the same down to
    // its own later children.
    for (qsizetype i = 0; i < work.size(); ++i) {
        const ReleasedProcess released = work.at(i);
        const QList<quint32> ids = children.values(released.pid);
        for (const quint32 child : ids) {
            if (child == m_ownPid)
                continue;
            const auto tracked = m_table.constFind(child);
            const bool priorityHeld = tracked != m_table.cend() && tracked->priorityHeld;
            const bool memoryHeld = tracked != m_table.cend() && tracked->memoryHeld;
            if (priorityHeld && memoryHeld)
                continue;
            ProcessHandle handle = 0;
            if (procs().openProcess(child, kTunerAccess, &handle) != 0)
                continue;
            ProcessTimes times;
            if (procs().processTimes(handle, &times) != 0) {
                procs().closeHandle(handle);
                continue;
            }
            ReleasedProcess next{child, handle, 0, 0};
            quint32 current = 0;
            if (released.priorityTime != 0 && released.priorityTime < times.creation && !priorityHeld
                && procs().priorityClass(handle, &current) == 0 && current == PriorityClass::BelowNormal
                && procs().setPriorityClass(handle, PriorityClass::Normal) == 0) {
                next.priorityTime = times.creation;
            }
            if (released.memoryTime != 0 && released.memoryTime < times.creation && !memoryHeld
                && procs().memoryPriority(handle, &current) == 0 && current == MemoryPriority::Low
                && procs().setMemoryPriority(handle, MemoryPriority::Normal) == 0) {
                next.memoryTime = times.creation;
            }
            if (next.priorityTime != 0 || next.memoryTime != 0)
                work.append(next);
            else
                procs().closeHandle(handle);
        }
    }
    for (const ReleasedProcess &released : std::as_const(work))
        procs().closeHandle(released.handle);
}

bool ProcessTuner::holdsPriority(quint32 pid, quint32 priorityClass) const
{
    const auto it = m_table.constFind(pid);
    quint32 current = 0;
    return it != m_table.cend() && it->priorityHeld && it->appliedPriority == priorityClass && isRunning(it->handle)
        && procs().priorityClass(it->handle, &current) == 0 && current == priorityClass;
}

bool ProcessTuner::holdsQos(quint32 pid, int kind) const
{
    const auto it = m_table.constFind(pid);
    if (it == m_table.cend() || !it->qosHeld || it->appliedStateMask != (kind == 1 ? 0u : kPowerThrottlingExecutionSpeed)
        || !isRunning(it->handle))
        return false;
    PowerThrottlingState state;
    return procs().powerThrottling(it->handle, &state) == 0 && state.controlMask == it->appliedControlMask
        && state.stateMask == it->appliedStateMask;
}

TunerStatus ProcessTuner::status(quint32 gamePid) const
{
    TunerStatus status;
    status.gamePriorityApplied = holdsPriority(gamePid, PriorityClass::AboveNormal);
    status.gameQosApplied = holdsQos(gamePid, 1);
    for (auto it = m_table.cbegin(); it != m_table.cend(); ++it) {
        if (holdsPriority(it.key(), PriorityClass::BelowNormal))
            ++status.limitedBackgroundProcesses;
        if (holdsQos(it.key(), 2))
            ++status.ecoBackgroundProcesses;
        quint32 memory = 0;
        if (it->memoryHeld && isRunning(it->handle) && procs().memoryPriority(it->handle, &memory) == 0
            && memory == it->appliedMemoryPriority)
            ++status.memoryShieldProcesses;
    }
    return status;
}

bool ProcessTuner::saveJournal()
{
    const QByteArray text = serialiseTuningJournal(m_table);
    // No claim held and no file is the same record as a file of no claims.
    if (m_journalOnDisk && (*m_journalOnDisk == text || (m_journalOnDisk->isEmpty() && text == "[]")))
        return true;
    StateFileWriter::Outcome outcome;
    if (!m_journal.write(text, &outcome)) {
        m_journalOnDisk.reset();
        // Told once until a save succeeds again: the passes retry every few seconds.
        if (!m_saveFailureTold) {
            m_saveFailureTold = true;
            StateFileProblem problem{StateFileProblem::SaveFailed, m_journal.path(), QString(), outcome.error};
            problem.diskFull = outcome.diskFull;
            StateFile::report(m_reporter, problem);
        }
        return false;
    }
    m_saveFailureTold = false;
    m_journalOnDisk = text;
    if (m_journalSaved)
        m_journalSaved();
    return true;
}

bool ProcessTuner::writeClaims(const QList<ClaimResult> &claims)
{
    bool allWritten = true;
    for (const ClaimResult &claim : claims) {
        TunedProcess &process = m_table[claim.pid];
        if (claim.priorityClaimed && procs().setPriorityClass(process.handle, process.appliedPriority) != 0) {
            process.releasePriority();
            allWritten = false;
        }
        if (claim.qosClaimed
            && procs().setPowerThrottling(process.handle, PowerThrottlingState{1, process.appliedControlMask, process.appliedStateMask}) != 0) {
            process.releaseQos();
            allWritten = false;
        }
        if (claim.memoryClaimed && procs().setMemoryPriority(process.handle, process.appliedMemoryPriority) != 0) {
            process.releaseMemory();
            allWritten = false;
        }
    }
    return allWritten;
}

void ProcessTuner::applyRequests(const QList<ProcessTuningRequest> &requests)
{
    const qint64 now = clockMs();
    const quint64 passTime = quint64(platform::clock().currentFileTime());
    QList<ClaimResult> pending;
    bool restored = false;

    for (const ProcessTuningRequest &raw : requests) {
        const ProcessTuningRequest request = normalised(raw);
        if (request.pid == 0 || request.pid == m_ownPid)
            continue;
        const quint8 bits = policyBits(request);

        if (const auto tracked = m_table.find(request.pid); tracked != m_table.end()) {
            TunedProcess &process = *tracked;
            // An ended process is given back by the next release pass.
            if (!isRunning(process.handle))
                continue;
            const quint32 wantedState = request.qos == 2 ? kPowerThrottlingExecutionSpeed : 0;
            const bool givePriority = process.priorityHeld && process.appliedPriority != request.priorityClass;
            const bool giveQos = process.qosHeld && (request.qos == 0 || process.appliedStateMask != wantedState);
            const bool giveMemory = process.memoryHeld && !request.lowMemoryPriority;
            if ((givePriority || giveQos || giveMemory) && restoreClaims(request.pid, process, givePriority, giveQos, giveMemory))
                restored = true;
            const bool wantsMore = (request.priorityClass != 0 && !process.priorityHeld) || (request.qos != 0 && !process.qosHeld)
                || (request.lowMemoryPriority && !process.memoryHeld);
            if (wantsMore && (bits != process.lastPolicyBits || process.lastAttemptMs < 0 || now - process.lastAttemptMs > kRetryAfterMs)) {
                process.lastPolicyBits = bits;
                process.lastAttemptMs = now;
                ClaimResult result{request.pid};
                if (claim(process.handle, request, process, result, passTime))
                    pending.append(result);
            }
            continue;
        }

        if (bits == 0)
            continue;
        if (const auto refusal = m_refused.constFind(request.pid);
            refusal != m_refused.cend() && refusal->policyBits == bits && now - refusal->lastAttemptMs <= kRetryAfterMs)
            continue;
        ProcessHandle handle = 0;
        if (procs().openProcess(request.pid, kTunerAccess, &handle) != 0) {
            m_refused.insert(request.pid, {now, bits});
            continue;
        }
        ProcessTimes times;
        if (procs().processTimes(handle, &times) != 0 || times.creation == 0) {
            procs().closeHandle(handle);
            m_refused.insert(request.pid, {now, bits});
            continue;
        }
        TunedProcess process;
        process.handle = handle;
        process.created = times.creation;
        process.lastPolicyBits = bits;
        process.lastAttemptMs = now;
        ClaimResult result{request.pid};
        if (!claim(handle, request, process, result, passTime)) {
            procs().closeHandle(handle);
            m_refused.insert(request.pid, {now, bits});
            continue;
        }
        m_refused.remove(request.pid);
        m_table.insert(request.pid, process);
        pending.append(result);
    }

    if (pending.isEmpty()) {
        if (restored) {
            pruneUnclaimed();
            saveJournal();
        }
        fixInheritedChildren();
        return;
    }
    // The journal lists every claim before any process is changed: a crash from here on leaves
    // nothing the next start cannot give back.
    if (!saveJournal()) {
        for (const ClaimResult &claim : std::as_const(pending)) {
            TunedProcess &process = m_table[claim.pid];
            if (claim.priorityClaimed || claim.priorityInherited) {
                process.releasePriority();
                process.priorityTime = 0;
            }
            if (claim.qosClaimed)
                process.releaseQos();
            if (claim.memoryClaimed || claim.memoryInherited) {
                process.releaseMemory();
                process.memoryTime = 0;
            }
        }
        pruneUnclaimed();
        saveJournal();
        fixInheritedChildren();
        return;
    }
    fixInheritedChildren();
    if (!writeClaims(pending)) {
        pruneUnclaimed();
        saveJournal();
    }
}

void ProcessTuner::recoverJournal(const TuningSuspects &suspects)
{
    StateFile file(m_journal.path(), ProcessTuningJournal::kMaxBytes);
    file.setReporter(m_reporter);
    QByteArray text;
    const StateFile::ReadStatus read = file.read(&text);
    if (read == StateFile::ReadStatus::Absent) {
        m_journalOnDisk = QByteArray();
        return;
    }
    // A file that could not be read at all (a folder, unreadable, far too large) is kept aside
    // by the read already.
    TuningJournalContent content;
    if (read == StateFile::ReadStatus::Damaged)
        content.damaged = true;
    else
        content = parseTuningJournal(text);
    if (read == StateFile::ReadStatus::Read && !content.damaged)
        m_journalOnDisk = text;
    m_journalDamaged = content.damaged;
    m_journalRecordsSkipped = content.skippedRecords;
    // The rewrite below replaces the file: one that could not be read is kept aside first, so
    // that the claims in it are not lost with it.
    if (read == StateFile::ReadStatus::Read && content.damaged) {
        if (content.records.isEmpty())
            file.setDamaged(QStringLiteral("not a tuning journal"));
        else
            file.setPartlyDamaged(QStringLiteral("not a whole tuning journal; %1 records before the damage read").arg(content.records.size()));
    }

    for (const TuningJournalRecord &record : std::as_const(content.records)) {
        if (m_table.contains(record.pid))
            continue;
        ProcessHandle handle = 0;
        if (procs().openProcess(record.pid, kTunerAccess, &handle) != 0)
            continue;
        ProcessTimes times;
        // Without a creation time, or with another one, the id names another process now: it
        // is not touched.
        if (record.created == 0 || procs().processTimes(handle, &times) != 0 || times.creation != record.created) {
            procs().closeHandle(handle);
            continue;
        }
        TunedProcess process = record.claims;
        process.handle = handle;
        process.created = record.created;
        m_table.insert(record.pid, process);
    }
    m_processesFoundTuned = content.damaged ? adoptStillTuned(suspects) : 0;
    if (m_processesFoundTuned > 0)
        qWarning("ProcessTuner: %d processes still tuned without a readable record are given back", m_processesFoundTuned);
    restoreAll();
}

int ProcessTuner::adoptStillTuned(const TuningSuspects &suspects)
{
    int adopted = 0;
    for (const ProcessEntry &entry : listProcesses()) {
        const bool lowered = suspects.lowered && suspects.lowered(entry.name);
        const bool raised = suspects.raised && suspects.raised(entry.name);
        if ((!lowered && !raised) || entry.pid == 0 || entry.pid == m_ownPid || m_table.contains(entry.pid))
            continue;
        ProcessHandle handle = 0;
        if (procs().openProcess(entry.pid, kTunerAccess, &handle) != 0)
            continue;
        ProcessHandleGuard guard(procs(), handle);
        ProcessTimes times;
        if (procs().processTimes(handle, &times) != 0 || times.creation == 0)
            continue;
        // Only the exact values the tuner writes, each of which it takes over from Windows'
        // default alone: putting the default back is what its own record would have done. The
        // time of such a claim is unknown, so no descendant is put back on its account.
        TunedProcess process;
        quint32 priority = 0;
        if (procs().priorityClass(handle, &priority) == 0
            && ((lowered && priority == PriorityClass::BelowNormal) || (raised && priority == PriorityClass::AboveNormal))) {
            process.priorityHeld = true;
            process.originalPriority = PriorityClass::Normal;
            process.appliedPriority = priority;
        }
        PowerThrottlingState throttling;
        if (m_shieldMode == ShieldUsable && procs().powerThrottling(handle, &throttling) == 0
            && throttling.controlMask == kPowerThrottlingExecutionSpeed
            && ((lowered && throttling.stateMask == kPowerThrottlingExecutionSpeed) || (raised && throttling.stateMask == 0))) {
            process.qosHeld = true;
            process.appliedControlMask = kPowerThrottlingExecutionSpeed;
            process.appliedStateMask = throttling.stateMask;
        }
        quint32 memory = 0;
        if (lowered && m_memoryPrioritySupported && procs().memoryPriority(handle, &memory) == 0 && memory == MemoryPriority::Low) {
            process.memoryHeld = true;
            process.originalMemoryPriority = MemoryPriority::Normal;
            process.appliedMemoryPriority = MemoryPriority::Low;
        }
        if (!process.holdsAny())
            continue;
        process.handle = guard.release();
        process.created = times.creation;
        m_table.insert(entry.pid, process);
        ++adopted;
    }
    return adopted;
}
