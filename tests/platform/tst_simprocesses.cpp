// The processes of the simulated machine as the booster reads and tunes them: handles that keep
// naming their process, access refusals, faults, inheritance at start, and this program's own
// process, whose times come from the host's real counters while its priority stays simulated.
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/Win32Error.h"
#include "tests/support/TestMachine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

#include <sys/resource.h>

using namespace platform;

class TestSimProcesses : public QObject
{
    Q_OBJECT

private slots:
    void handlesKeepNamingTheirProcess();
    void accessRightsAndRefusals();
    void settingsAndFaults();
    void childrenInheritLoweredValues();
    void ownProcessIsRealButNeverChanged();
    void hostCountersOfThisProcess();
};

void TestSimProcesses::handlesKeepNamingTheirProcess()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    Processes &processes = platform::processes();
    const quint32 pid = sim.startProcess(QStringLiteral("C:\\Games\\cs2.exe"));
    ProcessHandle handle = 0;
    QCOMPARE(processes.openProcess(pid, ProcessAccess::Synchronize | ProcessAccess::QueryLimitedInformation, &handle), 0L);
    ProcessTimes times;
    QCOMPARE(processes.processTimes(handle, &times), 0L);
    QVERIFY(times.creation > quint64(kFileTimeUnixEpoch));
    QVERIFY(processes.isRunning(handle));
    ProcessHandle setter = 0;
    QCOMPARE(processes.openProcess(pid, ProcessAccess::QueryLimitedInformation | ProcessAccess::SetInformation, &setter), 0L);
    QCOMPARE(processes.setPriorityClass(setter, PriorityClass::Idle), 0L);
    processes.closeHandle(setter);

    // The id goes to a new process: the old handle names the ended one.
    sim.startProcessWithId(pid, QStringLiteral("C:\\Games\\cs2.exe"));
    QVERIFY(!processes.isRunning(handle));
    quint32 priority = 0;
    QCOMPARE(processes.priorityClass(handle, &priority), win32::InvalidParameter);
    ProcessHandle fresh = 0;
    QCOMPARE(processes.openProcess(pid, ProcessAccess::QueryLimitedInformation, &fresh), 0L);
    ProcessTimes newTimes;
    QCOMPARE(processes.processTimes(fresh, &newTimes), 0L);
    QVERIFY(newTimes.creation > times.creation);
    // What was set on the ended process is not the new one's.
    QCOMPARE(processes.priorityClass(fresh, &priority), 0L);
    QCOMPARE(priority, PriorityClass::Normal);

    ProcessHandle copy = 0;
    QCOMPARE(processes.duplicateHandle(fresh, ProcessAccess::Synchronize, &copy), 0L);
    QVERIFY(processes.isRunning(copy));
    sim.endProcess(pid);
    QVERIFY(!processes.isRunning(copy));
    ProcessHandle none = 1;
    QCOMPARE(processes.openProcess(pid, ProcessAccess::QueryLimitedInformation, &none), win32::InvalidParameter);
    QCOMPARE(none, ProcessHandle(0));
    for (ProcessHandle h : {handle, fresh, copy})
        processes.closeHandle(h);
    QCOMPARE(processes.isRunning(copy), false);
    QCOMPARE(sim.openHandleCount(), 0);
}

void TestSimProcesses::accessRightsAndRefusals()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    Processes &processes = platform::processes();
    const quint32 pid = sim.startProcess(QStringLiteral("C:\\Program Files\\AntiCheat\\guard.exe"));
    // A handle without the right a call needs is refused, as Windows refuses it.
    ProcessHandle query = 0;
    QCOMPARE(processes.openProcess(pid, ProcessAccess::QueryLimitedInformation, &query), 0L);
    QCOMPARE(processes.setPriorityClass(query, PriorityClass::BelowNormal), win32::AccessDenied);
    QVERIFY(!processes.isRunning(query));
    processes.closeHandle(query);

    // A protected process refuses the right to change it.
    sim.updateProcess(pid, [](sim::SimProcessFacts &p) { p.refusedAccess = ProcessAccess::SetInformation; });
    ProcessHandle handle = 0;
    QCOMPARE(processes.openProcess(pid, ProcessAccess::QueryLimitedInformation | ProcessAccess::SetInformation, &handle),
             win32::AccessDenied);
    QCOMPARE(handle, ProcessHandle(0));
    QCOMPARE(processes.openProcess(pid, ProcessAccess::QueryLimitedInformation, &handle), 0L);
    processes.closeHandle(handle);
    QCOMPARE(processes.openProcess(0, ProcessAccess::QueryLimitedInformation, &handle), win32::InvalidParameter);
    QCOMPARE(sim.openHandleCount(), 0);
}

void TestSimProcesses::settingsAndFaults()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    Processes &processes = platform::processes();
    const QString image = QStringLiteral("C:\\Program Files\\Spotify\\Spotify.exe");
    const quint32 pid = sim.startProcess(image);
    ProcessHandle handle = 0;
    QCOMPARE(processes.openProcess(pid, ProcessAccess::QueryLimitedInformation | ProcessAccess::SetInformation, &handle), 0L);
    QCOMPARE(processes.setPriorityClass(handle, PriorityClass::BelowNormal), 0L);
    QCOMPARE(processes.setPowerThrottling(handle, {1, 1, 1}), 0L);
    QCOMPARE(processes.setMemoryPriority(handle, MemoryPriority::Low), 0L);
    QCOMPARE(processes.setPowerThrottling(handle, {1, 0, 1}), win32::InvalidParameter);
    QCOMPARE(processes.setPriorityClass(handle, 0x1234), win32::InvalidParameter);
    const sim::SimProcessFacts facts = *sim.process(pid);
    QCOMPARE(facts.priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(facts.throttleControl, 1u);
    QCOMPARE(facts.throttleState, 1u);
    QCOMPARE(facts.memoryPriority, MemoryPriority::Low);
    // A later change of the machine's own keeps what a program set.
    sim.updateProcess(pid, [](sim::SimProcessFacts &p) { p.workingSet += 4096; });
    QCOMPARE(sim.process(pid)->priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(sim.process(pid)->memoryPriority, MemoryPriority::Low);
    quint32 session = 0;
    QCOMPARE(processes.sessionId(pid, &session), 0L);
    QCOMPARE(session, 1u);

    for (const char *op : {"setPriorityClass", "sessionId"}) {
        sim::Fault fault;
        fault.facility = QStringLiteral("process");
        fault.op = QString::fromLatin1(op);
        fault.target = image;
        fault.error = win32::AccessDenied;
        machine.sim().faults().add(fault);
    }
    QCOMPARE(processes.setPriorityClass(handle, PriorityClass::Normal), win32::AccessDenied);
    QCOMPARE(sim.process(pid)->priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(processes.sessionId(pid, &session), win32::AccessDenied);
    processes.closeHandle(handle);
}

void TestSimProcesses::childrenInheritLoweredValues()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    const quint32 parent = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"));
    const quint32 before = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"), parent);
    sim.updateProcess(parent, [](sim::SimProcessFacts &p) {
        p.priorityClass = PriorityClass::BelowNormal;
        p.memoryPriority = MemoryPriority::Low;
    });
    const quint32 after = sim.startProcess(QStringLiteral("C:\\Steam\\steamwebhelper.exe"), parent);
    QCOMPARE(sim.process(before)->priorityClass, PriorityClass::Normal);
    QCOMPARE(sim.process(after)->priorityClass, PriorityClass::BelowNormal);
    QCOMPARE(sim.process(after)->memoryPriority, MemoryPriority::Low);
    QVERIFY(sim.process(after)->created > sim.process(before)->created);
    // A raised parent hands nothing down.
    sim.updateProcess(parent, [](sim::SimProcessFacts &p) { p.priorityClass = PriorityClass::High; });
    QCOMPARE(sim.process(sim.startProcess(QStringLiteral("C:\\Steam\\x.exe"), parent))->priorityClass, PriorityClass::Normal);
}

void TestSimProcesses::ownProcessIsRealButNeverChanged()
{
    TestMachine machine;
    auto &sim = machine.sim().simProcesses();
    Processes &processes = platform::processes();
    const quint32 own = quint32(QCoreApplication::applicationPid());
    const int niceBefore = ::getpriority(PRIO_PROCESS, 0);
    ProcessHandle handle = 0;
    QCOMPARE(processes.openProcess(own, ProcessAccess::Synchronize | ProcessAccess::QueryLimitedInformation | ProcessAccess::SetInformation,
                                   &handle),
             0L);
    QVERIFY(processes.isRunning(handle));
    QCOMPARE(processes.setPriorityClass(handle, PriorityClass::BelowNormal), 0L);
    quint32 priority = 0;
    QCOMPARE(processes.priorityClass(handle, &priority), 0L);
    QCOMPARE(priority, PriorityClass::BelowNormal);
    // The host's own scheduling of this process is untouched.
    QCOMPARE(::getpriority(PRIO_PROCESS, 0), niceBefore);
    QCOMPARE(sim.process(own)->priorityClass, PriorityClass::BelowNormal);
    quint32 session = 0;
    QCOMPARE(processes.sessionId(own, &session), 0L);
    QCOMPARE(session, 1u);
    processes.closeHandle(handle);
}

void TestSimProcesses::hostCountersOfThisProcess()
{
    // Read from the host's /proc: the start lies between the boot and now, CPU time grows with
    // work done, and the resident memory is there.
    HostProcesses::Usage first;
    QVERIFY(HostProcesses::usage(quint32(QCoreApplication::applicationPid()), &first));
    const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch()) * 10000 + quint64(kFileTimeUnixEpoch);
    QVERIFY(first.creationFileTime <= now);
    QVERIFY(first.creationFileTime > now - quint64(3600) * 10000000 * 24 * 365);
    QVERIFY(first.workingSetBytes > 1024 * 1024);
    QElapsedTimer busy;
    busy.start();
    volatile quint64 sink = 0;
    while (busy.elapsed() < 300)
        sink = sink + 1;
    HostProcesses::Usage second;
    QVERIFY(HostProcesses::usage(quint32(QCoreApplication::applicationPid()), &second));
    QVERIFY(second.kernelTime + second.userTime > first.kernelTime + first.userTime);
    QCOMPARE(second.creationFileTime, first.creationFileTime);
    HostProcesses::Usage gone;
    QVERIFY(!HostProcesses::usage(0x7ffffff0, &gone));
}

QTEST_GUILESS_MAIN(TestSimProcesses)
#include "tst_simprocesses.moc"
