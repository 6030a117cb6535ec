#pragma once

#include <QList>
#include <QString>
#include <QThread>

namespace platform {

// One process as a process snapshot lists it (PROCESSENTRY32W).
struct ProcessSnapshotEntry
{
    quint32 processId = 0;
    quint32 parentProcessId = 0;
    // The executable's file name as the snapshot reports it (szExeFile), letter case kept.
    QString exeFile;
};

// The processes of the machine.
class Processes
{
public:
    virtual ~Processes() = default;

    // CreateToolhelp32Snapshot with Process32FirstW/NextW: every process, in the snapshot's
    // order. 0, or the failure's code with the list left empty.
    virtual long snapshot(QList<ProcessSnapshotEntry> *processes) = 0;
    // OpenProcess for limited query, then QueryFullProcessImageNameW: 0 with the full Windows
    // path of the process's executable, or the failure's code (87 for a process that does not
    // exist).
    virtual long imageName(quint32 processId, QString *path) = 0;
    // OpenProcess for limited query, OpenProcessToken and GetTokenInformation(TokenUser): 0 with
    // the security identifier of the account the process runs under, or the failure's code (87
    // for a process that does not exist, 5 when the process or its token cannot be opened).
    virtual long userSid(quint32 processId, QString *sid) = 0;
    // CreateThread for one of the program's own threads, at the given priority: true once the
    // thread runs (or already ran to its end), false when the system refused to create it. The
    // thread's object name says which thread it is.
    virtual bool startThread(QThread &thread, QThread::Priority priority) = 0;
};

} // namespace platform
