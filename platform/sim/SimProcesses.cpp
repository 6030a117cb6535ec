#include "platform/sim/SimProcesses.h"

#include "platform/HostProcesses.h"
#include "platform/WinPath.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutexLocker>

#include <algorithm>

namespace platform::sim {

namespace {

// Simulated process ids lie above every id the host gives, so they never meet a real process.
constexpr quint32 kFirstSimulatedPid = 0x70000000;
constexpr quint32 kQueryRights = ProcessAccess::QueryLimitedInformation | ProcessAccess::QueryInformation;
const QString kFacility = QStringLiteral("process");

// FILETIME values do not fit a JSON number exactly; they are kept as decimal text.
quint64 fileTimeFromJson(const QJsonValue &value)
{
    return value.isString() ? value.toString().toULongLong() : quint64(value.toInteger());
}

QJsonValue fileTimeToJson(quint64 time)
{
    return QString::number(time);
}

SimProcessFacts factsFromJson(const QJsonObject &p)
{
    SimProcessFacts f;
    f.pid = quint32(p.value(QStringLiteral("pid")).toInteger());
    f.parentPid = quint32(p.value(QStringLiteral("parentPid")).toInteger());
    f.image = p.value(QStringLiteral("image")).toString();
    f.userSid = p.value(QStringLiteral("userSid")).toString();
    f.created = fileTimeFromJson(p.value(QStringLiteral("created")));
    f.kernelTime = quint64(p.value(QStringLiteral("kernelTime")).toInteger());
    f.userTime = quint64(p.value(QStringLiteral("userTime")).toInteger());
    f.workingSet = quint64(p.value(QStringLiteral("workingSet")).toInteger());
    f.priorityClass = quint32(p.value(QStringLiteral("priority")).toInteger(PriorityClass::Normal));
    const QJsonArray throttle = p.value(QStringLiteral("throttle")).toArray();
    f.throttleControl = quint32(throttle.at(0).toInteger());
    f.throttleState = quint32(throttle.at(1).toInteger());
    f.memoryPriority = quint32(p.value(QStringLiteral("memoryPriority")).toInteger(MemoryPriority::Normal));
    f.session = quint32(p.value(QStringLiteral("session")).toInteger(1));
    f.refusedAccess = quint32(p.value(QStringLiteral("refuse")).toInteger());
    return f;
}

QJsonObject factsToJson(const SimProcessFacts &f)
{
    QJsonObject p{
        {QStringLiteral("pid"), qint64(f.pid)},
        {QStringLiteral("parentPid"), qint64(f.parentPid)},
        {QStringLiteral("image"), f.image},
        {QStringLiteral("created"), fileTimeToJson(f.created)},
        {QStringLiteral("kernelTime"), qint64(f.kernelTime)},
        {QStringLiteral("userTime"), qint64(f.userTime)},
        {QStringLiteral("workingSet"), qint64(f.workingSet)},
        {QStringLiteral("priority"), qint64(f.priorityClass)},
        {QStringLiteral("throttle"), QJsonArray{qint64(f.throttleControl), qint64(f.throttleState)}},
        {QStringLiteral("memoryPriority"), qint64(f.memoryPriority)},
        {QStringLiteral("session"), qint64(f.session)},
        {QStringLiteral("refuse"), qint64(f.refusedAccess)},
    };
    if (!f.userSid.isEmpty())
        p.insert(QStringLiteral("userSid"), f.userSid);
    return p;
}

} // namespace

SimProcesses::SimProcesses(const QString &path, SimFaults &faults, SimSystemInfo &system, SimClock &clock)
    : m_file(path)
    , m_tuningFile(QFileInfo(path).dir().filePath(QStringLiteral("processtuning.json")))
    , m_faults(faults)
    , m_system(system)
    , m_clock(clock)
{
}

QJsonObject SimProcesses::defaultContent()
{
    return {{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("processes"), QJsonArray{}}};
}

QString SimProcesses::hostImagePath(quint32 processId)
{
    const QString local = HostProcesses::imagePath(processId);
    if (local.isEmpty())
        return {};
    QString name = QFileInfo(local).fileName();
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".exe");
    return QStringLiteral("C:\\Program Files\\Pacefire\\") + name;
}

SimProcesses::Model SimProcesses::model()
{
    QMutexLocker locker(&m_mutex);
    const SimStateFile::Stamp stamp = m_file.currentStamp();
    if (stamp.size < 0 || !(stamp == m_modelStamp)) {
        Model model;
        for (const QJsonValue &v : m_file.read().value(QStringLiteral("processes")).toArray()) {
            const SimProcessFacts facts = factsFromJson(v.toObject());
            model.byPid.insert(facts.pid, model.processes.size());
            model.processes.append(facts);
        }
        model.tuning = m_model.tuning;
        m_model = model;
        m_modelStamp = stamp;
    }
    const SimStateFile::Stamp tuningStamp = m_tuningFile.currentStamp();
    if (tuningStamp.size < 0 || !(tuningStamp == m_tuningStamp)) {
        m_model.tuning = m_tuningFile.read();
        m_tuningStamp = tuningStamp;
    }
    return m_model;
}

std::optional<SimProcessFacts> SimProcesses::hostProcess(quint32 processId)
{
    // Only this program's own process: the other real processes of the host are no part of
    // the simulated Windows.
    if (processId != HostProcesses::currentProcessId())
        return std::nullopt;
    HostProcesses::Usage usage;
    if (!HostProcesses::usage(processId, &usage))
        return std::nullopt;
    SimProcessFacts facts;
    facts.pid = processId;
    facts.image = hostImagePath(processId);
    facts.created = usage.creationFileTime;
    facts.kernelTime = usage.kernelTime;
    facts.userTime = usage.userTime;
    facts.workingSet = usage.workingSetBytes;
    return facts;
}

void SimProcesses::applyTuning(const QJsonObject &tuning, SimProcessFacts *facts)
{
    const QJsonObject set = tuning.value(QString::number(facts->pid)).toObject();
    // What an earlier process of the same id was set to is not this process's.
    if (set.isEmpty() || fileTimeFromJson(set.value(QStringLiteral("created"))) != facts->created)
        return;
    const SimProcessFacts values = factsFromJson(set);
    facts->priorityClass = values.priorityClass;
    facts->throttleControl = values.throttleControl;
    facts->throttleState = values.throttleState;
    facts->memoryPriority = values.memoryPriority;
    if (set.contains(QStringLiteral("workingSet")))
        facts->workingSet = values.workingSet;
}

std::optional<SimProcessFacts> SimProcesses::find(const Model &model, quint32 processId)
{
    const auto at = model.byPid.constFind(processId);
    std::optional<SimProcessFacts> facts = at != model.byPid.cend() ? std::optional(model.processes.at(*at)) : hostProcess(processId);
    if (facts)
        applyTuning(model.tuning, &*facts);
    return facts;
}

bool SimProcesses::setTuning(const SimProcessFacts &process, const std::function<void(SimProcessFacts &)> &change)
{
    return m_tuningFile.update([&](QJsonObject &tuning) {
        const QString key = QString::number(process.pid);
        const QJsonObject before = tuning.value(key).toObject();
        SimProcessFacts facts = process;
        applyTuning(tuning, &facts);
        change(facts);
        QJsonObject entry{{QStringLiteral("created"), fileTimeToJson(facts.created)},
                          {QStringLiteral("priority"), qint64(facts.priorityClass)},
                          {QStringLiteral("throttle"), QJsonArray{qint64(facts.throttleControl), qint64(facts.throttleState)}},
                          {QStringLiteral("memoryPriority"), qint64(facts.memoryPriority)}};
        // An emptied working set stays what the machine reports for this process.
        const bool trimmedBefore = before.contains(QStringLiteral("workingSet"))
            && fileTimeFromJson(before.value(QStringLiteral("created"))) == facts.created;
        if (trimmedBefore || facts.workingSet != process.workingSet)
            entry.insert(QStringLiteral("workingSet"), qint64(facts.workingSet));
        tuning.insert(key, entry);
        return true;
    });
}

long SimProcesses::fault(const char *op, const QString &image)
{
    if (const auto f = m_faults.take(kFacility, QString::fromLatin1(op), image); f && f->error != 0)
        return f->error;
    return win32::Success;
}

long SimProcesses::snapshot(QList<ProcessSnapshotEntry> *processes)
{
    processes->clear();
    if (const auto f = m_faults.take(kFacility, QStringLiteral("snapshot"), QString()); f && f->error != 0)
        return f->error;
    const Model m = model();
    processes->reserve(m.processes.size() + 1);
    for (const SimProcessFacts &p : m.processes)
        processes->append({p.pid, p.parentPid, WinPath::fileName(p.image)});
    const quint32 own = HostProcesses::currentProcessId();
    processes->append({own, 0, WinPath::fileName(hostImagePath(own))});
    return win32::Success;
}

long SimProcesses::imageName(quint32 processId, QString *path)
{
    const Model m = model();
    const auto at = m.byPid.constFind(processId);
    const QString image = at != m.byPid.cend() ? m.processes.at(*at).image : hostImagePath(processId);
    if (image.isEmpty())
        return win32::InvalidParameter;
    if (const long error = fault("imageName", image))
        return error;
    *path = image;
    return win32::Success;
}

long SimProcesses::userSid(quint32 processId, QString *sid)
{
    const Model m = model();
    const auto at = m.byPid.constFind(processId);
    const QString image = at != m.byPid.cend() ? m.processes.at(*at).image : hostImagePath(processId);
    if (image.isEmpty())
        return win32::InvalidParameter;
    if (const long error = fault("userSid", image))
        return error;
    const QString account = at != m.byPid.cend() ? m.processes.at(*at).userSid : QString();
    *sid = account.isEmpty() ? m_system.userSid() : account;
    return win32::Success;
}

bool SimProcesses::startThread(QThread &thread, QThread::Priority priority)
{
    const auto fault = m_faults.take(QStringLiteral("process"), QStringLiteral("startThread"), thread.objectName());
    const uint stackSize = thread.stackSize();
    // A refusal is a real one: a stack below the system's minimum makes the thread's creation fail.
    if (fault)
        thread.setStackSize(1);
    thread.start(priority);
    if (fault)
        thread.setStackSize(stackSize);
    return thread.isRunning() || thread.isFinished();
}

long SimProcesses::sessionId(quint32 processId, quint32 *session)
{
    const std::optional<SimProcessFacts> facts = find(model(), processId);
    if (!facts)
        return win32::InvalidParameter;
    if (const long error = fault("sessionId", facts->image))
        return error;
    *session = facts->session;
    return win32::Success;
}

long SimProcesses::openProcess(quint32 processId, quint32 access, ProcessHandle *handle)
{
    *handle = 0;
    const std::optional<SimProcessFacts> facts = processId == 0 ? std::nullopt : find(model(), processId);
    if (!facts)
        return win32::InvalidParameter;
    if (const long error = fault("open", facts->image))
        return error;
    if ((access & facts->refusedAccess) != 0)
        return win32::AccessDenied;
    QMutexLocker locker(&m_mutex);
    *handle = m_nextHandle;
    m_nextHandle += 4;
    m_handles.insert(*handle, {processId, facts->created, access});
    return win32::Success;
}

long SimProcesses::duplicateHandle(ProcessHandle handle, quint32 access, ProcessHandle *duplicate)
{
    *duplicate = 0;
    QMutexLocker locker(&m_mutex);
    const auto source = m_handles.constFind(handle);
    if (source == m_handles.cend())
        return win32::InvalidHandle;
    OpenHandle copy = *source;
    copy.access = access;
    *duplicate = m_nextHandle;
    m_nextHandle += 4;
    m_handles.insert(*duplicate, copy);
    return win32::Success;
}

void SimProcesses::closeHandle(ProcessHandle handle)
{
    QMutexLocker locker(&m_mutex);
    m_handles.remove(handle);
}

int SimProcesses::openHandleCount()
{
    QMutexLocker locker(&m_mutex);
    return int(m_handles.size());
}

long SimProcesses::handleProcess(ProcessHandle handle, quint32 neededAccess, const char *op, SimProcessFacts *facts)
{
    OpenHandle open;
    {
        QMutexLocker locker(&m_mutex);
        const auto at = m_handles.constFind(handle);
        if (at == m_handles.cend())
            return win32::InvalidHandle;
        open = *at;
    }
    if ((open.access & neededAccess) == 0)
        return win32::AccessDenied;
    const std::optional<SimProcessFacts> found = find(model(), open.pid);
    // The id may name another process by now; the handle's own process has ended.
    if (!found || found->created != open.created)
        return win32::InvalidParameter;
    if (const long error = fault(op, found->image))
        return error;
    *facts = *found;
    return win32::Success;
}

bool SimProcesses::isRunning(ProcessHandle handle)
{
    OpenHandle open;
    {
        QMutexLocker locker(&m_mutex);
        const auto at = m_handles.constFind(handle);
        if (at == m_handles.cend())
            return false;
        open = *at;
    }
    if ((open.access & ProcessAccess::Synchronize) == 0)
        return false;
    const std::optional<SimProcessFacts> found = find(model(), open.pid);
    return found && found->created == open.created;
}

long SimProcesses::processTimes(ProcessHandle handle, ProcessTimes *times)
{
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, kQueryRights, "processTimes", &facts))
        return error;
    *times = {facts.created, 0, facts.kernelTime, facts.userTime};
    return win32::Success;
}

long SimProcesses::priorityClass(ProcessHandle handle, quint32 *priorityClass)
{
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, kQueryRights, "priorityClass", &facts))
        return error;
    *priorityClass = facts.priorityClass;
    return win32::Success;
}

long SimProcesses::powerThrottling(ProcessHandle handle, PowerThrottlingState *state)
{
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, kQueryRights, "powerThrottling", &facts))
        return error;
    *state = {1, facts.throttleControl, facts.throttleState};
    return win32::Success;
}

long SimProcesses::memoryPriority(ProcessHandle handle, quint32 *priority)
{
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, kQueryRights, "memoryPriority", &facts))
        return error;
    *priority = facts.memoryPriority;
    return win32::Success;
}

long SimProcesses::workingSetSize(ProcessHandle handle, quint64 *bytes)
{
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, kQueryRights, "workingSet", &facts))
        return error;
    *bytes = facts.workingSet;
    return win32::Success;
}

long SimProcesses::setWorkingSetSize(ProcessHandle handle, quint64 minimum, quint64 maximum)
{
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, ProcessAccess::SetQuota, "setWorkingSet", &facts))
        return error;
    // Only emptying is simulated: the limits a program might set are no part of what the machine
    // keeps.
    if (minimum != kEmptyWorkingSet || maximum != kEmptyWorkingSet)
        return win32::Success;
    return setTuning(facts, [](SimProcessFacts &p) { p.workingSet = std::min(p.workingSet, kTrimmedWorkingSet); })
        ? win32::Success
        : win32::InvalidParameter;
}

long SimProcesses::setPriorityClass(ProcessHandle handle, quint32 priorityClass)
{
    static const QList<quint32> valid = {PriorityClass::Idle, PriorityClass::BelowNormal, PriorityClass::Normal,
                                         PriorityClass::AboveNormal, PriorityClass::High, PriorityClass::Realtime};
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, ProcessAccess::SetInformation, "setPriorityClass", &facts))
        return error;
    if (!valid.contains(priorityClass))
        return win32::InvalidParameter;
    return setTuning(facts, [&](SimProcessFacts &p) { p.priorityClass = priorityClass; }) ? win32::Success : win32::InvalidParameter;
}

long SimProcesses::setPowerThrottling(ProcessHandle handle, const PowerThrottlingState &state)
{
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, ProcessAccess::SetInformation, "setPowerThrottling", &facts))
        return error;
    // Only the execution-speed bit is known to this Windows; the state may only hold bits of the
    // control mask.
    if (state.version != 1 || (state.controlMask & ~kPowerThrottlingExecutionSpeed) != 0 || (state.stateMask & ~state.controlMask) != 0)
        return win32::InvalidParameter;
    return setTuning(facts,
                     [&](SimProcessFacts &p) {
                         p.throttleControl = state.controlMask;
                         p.throttleState = state.stateMask;
                     })
        ? win32::Success
        : win32::InvalidParameter;
}

long SimProcesses::setMemoryPriority(ProcessHandle handle, quint32 priority)
{
    SimProcessFacts facts;
    if (const long error = handleProcess(handle, ProcessAccess::SetInformation, "setMemoryPriority", &facts))
        return error;
    if (priority < 1 || priority > MemoryPriority::Normal)
        return win32::InvalidParameter;
    return setTuning(facts, [&](SimProcessFacts &p) { p.memoryPriority = priority; }) ? win32::Success : win32::InvalidParameter;
}

std::optional<SimProcessFacts> SimProcesses::process(quint32 processId)
{
    return find(model(), processId);
}

bool SimProcesses::updateProcess(quint32 processId, const std::function<void(SimProcessFacts &)> &change)
{
    const Model m = model();
    if (!m.byPid.contains(processId)) {
        // This program's own process: only what is simulated of it can change.
        const std::optional<SimProcessFacts> own = find(m, processId);
        return own && setTuning(*own, change);
    }
    bool found = false;
    m_file.update([&](QJsonObject &c) {
        QJsonArray list = c.value(QStringLiteral("processes")).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (quint32(list.at(i)[QStringLiteral("pid")].toInteger()) != processId)
                continue;
            SimProcessFacts facts = factsFromJson(list.at(i).toObject());
            applyTuning(m.tuning, &facts);
            change(facts);
            facts.pid = processId;
            list.replace(i, factsToJson(facts));
            found = true;
            break;
        }
        if (!found)
            return false;
        c.insert(QStringLiteral("processes"), list);
        return true;
    });
    // The whole process is in processes.json now, what was set on it included.
    if (found)
        forgetTuning(processId);
    return found;
}

void SimProcesses::forgetTuning(quint32 processId)
{
    m_tuningFile.update([&](QJsonObject &tuning) {
        const QString key = QString::number(processId);
        if (!tuning.contains(key))
            return false;
        tuning.remove(key);
        return true;
    });
}

quint32 SimProcesses::start(quint32 processId, const QString &imagePath, quint32 parentProcessId, const QString &userSid)
{
    const std::optional<SimProcessFacts> parent = parentProcessId != 0 ? find(model(), parentProcessId) : std::nullopt;
    quint32 pid = 0;
    m_file.update([&](QJsonObject &c) {
        QJsonArray list = c.value(QStringLiteral("processes")).toArray();
        pid = processId != 0 ? processId : std::max<quint32>(kFirstSimulatedPid, quint32(c.value(QStringLiteral("nextPid")).toInteger()));
        SimProcessFacts facts;
        facts.pid = pid;
        facts.parentPid = parentProcessId;
        facts.image = WinPath::normalise(imagePath);
        facts.userSid = userSid;
        // Later than every process started before, and than anything the clock read before.
        const quint64 now = quint64(m_clock.currentFileTime()) + 1;
        facts.created = std::max(now, fileTimeFromJson(c.value(QStringLiteral("lastCreated"))) + 1);
        c.insert(QStringLiteral("lastCreated"), fileTimeToJson(facts.created));
        if (parent) {
            // A child inherits a class below normal, and a lowered memory priority.
            if (parent->priorityClass == PriorityClass::BelowNormal || parent->priorityClass == PriorityClass::Idle)
                facts.priorityClass = parent->priorityClass;
            facts.memoryPriority = std::min(parent->memoryPriority, MemoryPriority::Normal);
            facts.session = parent->session;
        }
        list.append(factsToJson(facts));
        c.insert(QStringLiteral("processes"), list);
        // Windows gives process ids in steps of four.
        if (processId == 0)
            c.insert(QStringLiteral("nextPid"), qint64(pid) + 4);
        return true;
    });
    return pid;
}

quint32 SimProcesses::startProcess(const QString &imagePath, quint32 parentProcessId, const QString &userSid)
{
    return start(0, imagePath, parentProcessId, userSid);
}

quint32 SimProcesses::startProcessWithId(quint32 processId, const QString &imagePath, quint32 parentProcessId)
{
    endProcess(processId);
    return start(processId, imagePath, parentProcessId, QString());
}

void SimProcesses::endProcess(quint32 processId)
{
    forgetTuning(processId);
    m_file.update([&](QJsonObject &c) {
        QJsonArray list = c.value(QStringLiteral("processes")).toArray();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (quint32(list[i][QStringLiteral("pid")].toInteger()) == processId)
                list.removeAt(i);
        }
        c.insert(QStringLiteral("processes"), list);
        return true;
    });
}

} // namespace platform::sim
