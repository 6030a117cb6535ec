#include "platform/sim/SimProcesses.h"

#include "platform/HostProcesses.h"
#include "platform/WinPath.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace platform::sim {

namespace {

// Simulated process ids lie above every id the host gives, so they never meet a real process.
constexpr quint32 kFirstSimulatedPid = 0x70000000;

} // namespace

SimProcesses::SimProcesses(const QString &path, SimFaults &faults, SimSystemInfo &system)
    : m_file(path)
    , m_faults(faults)
    , m_system(system)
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

long SimProcesses::snapshot(QList<ProcessSnapshotEntry> *processes)
{
    processes->clear();
    if (const auto fault = m_faults.take(QStringLiteral("process"), QStringLiteral("snapshot"), QString()); fault && fault->error != 0)
        return fault->error;
    for (const QJsonValue &v : m_file.read().value(QStringLiteral("processes")).toArray()) {
        const QJsonObject p = v.toObject();
        processes->append({quint32(p.value(QStringLiteral("pid")).toInteger()), quint32(p.value(QStringLiteral("parentPid")).toInteger()),
                           WinPath::fileName(p.value(QStringLiteral("image")).toString())});
    }
    const quint32 own = HostProcesses::currentProcessId();
    processes->append({own, 0, WinPath::fileName(hostImagePath(own))});
    return win32::Success;
}

long SimProcesses::imageName(quint32 processId, QString *path)
{
    QString image;
    for (const QJsonValue &v : m_file.read().value(QStringLiteral("processes")).toArray()) {
        if (quint32(v[QStringLiteral("pid")].toInteger()) == processId)
            image = v[QStringLiteral("image")].toString();
    }
    if (image.isEmpty())
        image = hostImagePath(processId);
    if (image.isEmpty())
        return win32::InvalidParameter;
    if (const auto fault = m_faults.take(QStringLiteral("process"), QStringLiteral("imageName"), image); fault && fault->error != 0)
        return fault->error;
    *path = image;
    return win32::Success;
}

long SimProcesses::userSid(quint32 processId, QString *sid)
{
    QString image = hostImagePath(processId);
    QString account;
    for (const QJsonValue &v : m_file.read().value(QStringLiteral("processes")).toArray()) {
        if (quint32(v[QStringLiteral("pid")].toInteger()) == processId) {
            image = v[QStringLiteral("image")].toString();
            account = v[QStringLiteral("userSid")].toString();
        }
    }
    if (image.isEmpty())
        return win32::InvalidParameter;
    if (const auto fault = m_faults.take(QStringLiteral("process"), QStringLiteral("userSid"), image); fault && fault->error != 0)
        return fault->error;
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

quint32 SimProcesses::startProcess(const QString &imagePath, quint32 parentProcessId, const QString &userSid)
{
    quint32 pid = 0;
    m_file.update([&](QJsonObject &c) {
        QJsonArray list = c.value(QStringLiteral("processes")).toArray();
        pid = std::max<quint32>(kFirstSimulatedPid, quint32(c.value(QStringLiteral("nextPid")).toInteger()));
        QJsonObject entry{{QStringLiteral("pid"), qint64(pid)},
                          {QStringLiteral("parentPid"), qint64(parentProcessId)},
                          {QStringLiteral("image"), WinPath::normalise(imagePath)}};
        if (!userSid.isEmpty())
            entry.insert(QStringLiteral("userSid"), userSid);
        list.append(entry);
        c.insert(QStringLiteral("processes"), list);
        // Windows gives process ids in steps of four.
        c.insert(QStringLiteral("nextPid"), qint64(pid) + 4);
        return true;
    });
    return pid;
}

void SimProcesses::endProcess(quint32 processId)
{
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
