#include "app/SingleInstanceGuard.h"
#include "platform/PrivateFolder.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/TestMachine.h"
#include "tests/support/ShellInterfaceAudit.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Starts the real program, as a user would, on a fresh simulated machine under the offscreen
// platform, and asks it to quit the way the desktop session does.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void shellAuditReadsTheWindow();
    void startsAndQuitsCleanly();
    void defaultMachineStaysInsideTheDataFolder();
    void twoStartsTogetherLeaveOneInstance_data();
    void twoStartsTogetherLeaveOneInstance();
    void terminationDuringStartUpEndsCleanly_data();
    void terminationDuringStartUpEndsCleanly();
    void terminationEndsAStartUpMessage();
    void silentPeersLeaveRoomForASecondStart();
    void aPipeInAStateFilesPlace_data();
    void aPipeInAStateFilesPlace();
};

namespace {

bool waitForFile(const QString &path, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < timeoutMs)
        QTest::qWait(50);
    return QFile::exists(path);
}

// The machine in root as a second process sees it, once the program has made it; null until then.
std::shared_ptr<platform::sim::SimMachine> machineOnceMade(const QString &root)
{
    if (!waitForFile(root + QStringLiteral("/machine.json"), kPatienceMs))
        return nullptr;
    QString error;
    return platform::sim::SimMachine::open(root, TestMachine::standinPath(), {}, &error);
}

// Whether the program has done the timed work of its start-up, up to the last of it that leaves a
// mark on the machine: its sync of the start-with-Windows entry (the current user's Run value).
bool startUpWorkDone(platform::sim::SimMachine &machine)
{
    platform::RegValue entry;
    return machine.registry().queryValue(platform::RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                                         QStringLiteral("Pacefire"), &entry)
        == platform::win32::Success;
}

// Whether the process catches SIGTERM: the program installs its handler right before its event
// loop runs, from when on it takes a termination request as a quit.
bool catchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// The path its objects share without their endings ("…/Pacefire-<key>."), found by the lock,
// which names the running instance; empty until it holds one.
QString objectStemOf(const QProcess &instance, const QString &objectFolder)
{
    const QDir folder(objectFolder);
    for (const QString &name : folder.entryList({QStringLiteral("*.Instance")}, QDir::Files)) {
        QFile lock(folder.filePath(name));
        if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == QByteArray::number(instance.processId()))
            return folder.filePath(name.chopped(int(qstrlen("Instance"))));
    }
    return QString();
}

// A peer of the activation event as any process of the user can be one: connected, it says
// nothing. Returns the socket, or -1 with the reason in error.
int connectSilently(const QByteArray &serverPath, QByteArray *error)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = QByteArray("no socket: ") + std::strerror(errno);
        return -1;
    }
    // A connection waits while the backlog is full, for as long as a test waits for a state.
    const timeval patience{kPatienceMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, serverPath.constData(), size_t(serverPath.size()));
    int result = -1;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        *error = QByteArray("refused: ") + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other side has closed the connection.
bool droppedByPeer(int fd)
{
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void quitAndCheck(QProcess &program)
{
    QCOMPARE(program.state(), QProcess::Running);
    // Before its event loop runs, a termination request ends the program the hard way.
    QTRY_VERIFY_WITH_TIMEOUT(catchesTermination(program.processId()), kPatienceMs);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(kPatienceMs));
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, errors.constData());
    // The interface loaded without a QML warning, apart from those of members that the services
    // do not offer yet.
    QStringList warnings;
    for (const QByteArray &line : errors.split('\n')) {
        if (line.contains("qrc:/"))
            warnings << QString::fromUtf8(line);
    }
    const QStringList unexplained = ShellInterfaceAudit::unexplainedWarnings(warnings, ShellInterfaceAudit::missingMembers());
    QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.join(QLatin1Char('\n'))));
}

} // namespace

void TestStartup::shellAuditReadsTheWindow()
{
    // The audit reads what the window uses from its own files: a call, a property and a handler
    // of a Connections block are all found, and every one of them is offered.
    const QStringList used = ShellInterfaceAudit::usedMembers();
    for (const char *member : {"backend.startQuickOptimization", "backend.settingsMap", "windowsTools.refreshFinished",
                               "backend.updateCheckFinished"})
        QVERIFY2(used.contains(QLatin1String(member)), member);
    const QStringList missing = ShellInterfaceAudit::missingMembers();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestStartup::startsAndQuitsCleanly()
{
    QTemporaryDir root;
    QProcess program;
    program.start(QStringLiteral(PACEFIRE_PROGRAM), {QStringLiteral("--machine-root=") + root.path()});
    QVERIFY(program.waitForStarted());
    const QString settings = root.path() + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire/settings.ini");
    const auto machine = machineOnceMade(root.path());
    QVERIFY(machine);
    QTRY_VERIFY_WITH_TIMEOUT(startUpWorkDone(*machine), kPatienceMs);
    quitAndCheck(program);
    // Settings are saved at exit, inside the simulated user's profile.
    QVERIFY(QFile::exists(settings));
}

void TestStartup::defaultMachineStaysInsideTheDataFolder()
{
    const QString home = QDir::homePath();
    QProcess program;
    program.start(QStringLiteral(PACEFIRE_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const QString root = dataHome + QStringLiteral("/Pacefire/SimulatedWindows");
    const auto machine = machineOnceMade(root);
    QVERIFY(machine);
    QTRY_VERIFY_WITH_TIMEOUT(startUpWorkDone(*machine), kPatienceMs);
    quitAndCheck(program);
    // Everything the program wrote below the home lies in the machine's folder.
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.contains(QLatin1String("/.cache/")) || file.contains(QLatin1String("/fontconfig/")))
            continue; // the toolkit's own caches
        QVERIFY2(file.startsWith(root + QLatin1Char('/')), qPrintable(file));
    }
}

void TestStartup::twoStartsTogetherLeaveOneInstance_data()
{
    QTest::addColumn<bool>("longRuntimeFolder");
    QTest::newRow("the session's runtime folder") << false;
    // As in a temporary folder of a CI runner: no room in the path for a socket's address.
    QTest::newRow("a runtime folder too long for a socket") << true;
}

void TestStartup::twoStartsTogetherLeaveOneInstance()
{
    QFETCH(bool, longRuntimeFolder);
    TestMachine machine; // the user's machine, set up before the two starts
    const QStringList arguments{QStringLiteral("--machine-root=") + machine.root()};
    QTemporaryDir runtimeRoot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString session = SingleInstanceGuard::defaultSessionFolder();
    if (longRuntimeFolder) {
        session = runtimeRoot.filePath(QString(110, QLatin1Char('r')));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), session);
    }
    const QString objects = SingleInstanceGuard::objectFolder(session);
    if (longRuntimeFolder)
        QVERIFY(objects != session);
    // The short folder every start of the user shares, other tests' at this moment among them.
    const QDir shortBase(platform::userShortFolder(QStringLiteral("pacefire")));
    const QStringList foldersBefore = shortBase.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QProcess first;
    QProcess second;
    first.setProcessEnvironment(environment);
    second.setProcessEnvironment(environment);
    first.start(QStringLiteral(PACEFIRE_PROGRAM), arguments);
    second.start(QStringLiteral(PACEFIRE_PROGRAM), arguments);
    QVERIFY(first.waitForStarted());
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning, kPatienceMs);

    // One handed over without a word and ended with 0; the other runs on.
    QProcess &handedOver = first.state() == QProcess::NotRunning ? first : second;
    QProcess &running = &handedOver == &first ? second : first;
    QCOMPARE(handedOver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(handedOver.exitCode(), 0);
    // The objects of the running instance, found by its lock, which names it.
    const QString objectName = QFileInfo(objectStemOf(running, objects)).fileName();
    QVERIFY2(!objectName.isEmpty(), qPrintable(objects));
    const QDir objectDir(objects);
    quitAndCheck(running);
    QVERIFY(QFile::exists(machine.root() + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire/settings.ini")));
    // Nothing of the instance stays behind, in the short folder every start of the user shares
    // as in its own runtime folder.
    QCOMPARE(objectDir.entryList({objectName + QLatin1Char('*')}, QDir::AllEntries | QDir::System | QDir::Hidden), QStringList());
    for (const QString &folder : shortBase.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        QVERIFY2(foldersBefore.contains(folder), qPrintable(folder));
}

void TestStartup::terminationDuringStartUpEndsCleanly_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::newRow("as the machine opens") << 0;
    QTest::newRow("while the services are made") << 150;
    QTest::newRow("while the window loads") << 400;
}

// The desktop session may ask the program to end at any moment, the first second included: it
// ends as after a quit, never by the signal's default action.
void TestStartup::terminationDuringStartUpEndsCleanly()
{
    QFETCH(int, afterMs);
    QTemporaryDir root;
    QProcess program;
    program.start(QStringLiteral(PACEFIRE_PROGRAM), {QStringLiteral("--machine-root=") + root.path()});
    QVERIFY(program.waitForStarted());
    QVERIFY(waitForFile(root.path() + QStringLiteral("/machine.json"), kPatienceMs));
    if (afterMs > 0)
        QTest::qWait(afterMs); // a moment of start-up, not a wait for a state
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(kPatienceMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
}

// A start-up that cannot go on shows why in a message box, before the event loop runs: the
// desktop session's request to end closes it too.
void TestStartup::terminationEndsAStartUpMessage()
{
    QTemporaryDir folder;
    // A file where the machine's folder should be: the machine cannot be opened.
    const QString root = folder.filePath(QStringLiteral("machine"));
    QFile file(root);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcess program;
    program.start(QStringLiteral(PACEFIRE_PROGRAM), {QStringLiteral("--machine-root=") + root});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catchesTermination(program.processId()), kPatienceMs);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY2(program.waitForFinished(kPatienceMs), "the message box outlived the termination");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
}

// Peers that connect to the running program's activation event and say nothing, three times as
// many as the files the program may hold open (its limit lowered, in its own process alone, to
// well below a desktop's usual 1024): each connection is taken and dropped in a short time, so
// that the program's files never run out, and a second start made while the last of them still
// wait hands over to the first, as the user expects, rather than being told that it does not
// answer.
void TestStartup::silentPeersLeaveRoomForASecondStart()
{
    constexpr rlim_t kFileLimit = 160;
    constexpr int kPeers = 3 * int(kFileLimit);
    // This process holds every peer open: its own limit, within what the system allows it.
    rlimit own{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &own) == 0);
    if (own.rlim_cur < rlim_t(kPeers) + 256) {
        own.rlim_cur = std::min<rlim_t>(own.rlim_max, rlim_t(kPeers) + 256);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &own) == 0);
    }
    QVERIFY(own.rlim_cur >= rlim_t(kPeers) + 64);

    TestMachine machine;
    const QStringList arguments{QStringLiteral("--machine-root=") + machine.root()};
    QProcess first;
    first.setChildProcessModifier([] {
        const rlimit limit{kFileLimit, kFileLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    first.start(QStringLiteral(PACEFIRE_PROGRAM), arguments);
    QVERIFY(first.waitForStarted());
    // The first instance listens once it holds the lock.
    const QString objects = SingleInstanceGuard::objectFolder(SingleInstanceGuard::defaultSessionFolder());
    QString stem;
    QTRY_VERIFY_WITH_TIMEOUT(!(stem = objectStemOf(first, objects)).isEmpty() && QFileInfo::exists(stem + QStringLiteral("Activate")),
                             kPatienceMs);
    const QByteArray serverPath = QFile::encodeName(stem + QStringLiteral("Activate"));

    std::vector<int> peers;
    const auto closePeers = qScopeGuard([&peers] {
        for (const int fd : peers)
            ::close(fd);
    });
    for (int i = 0; i < kPeers; ++i) {
        QByteArray error;
        const int fd = connectSilently(serverPath, &error);
        QVERIFY2(fd >= 0, qPrintable(QStringLiteral("peer %1 of %2: %3").arg(i + 1).arg(kPeers).arg(QString::fromUtf8(error))));
        peers.push_back(fd);
    }

    QProcess second;
    second.start(QStringLiteral(PACEFIRE_PROGRAM), arguments);
    QVERIFY(second.waitForStarted());
    QVERIFY2(second.waitForFinished(kPatienceMs), "the second start did not end: it shows why it could not hand over");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    // Every silent peer has been let go, the last ones by the time they were given.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(peers.cbegin(), peers.cend(), droppedByPeer), kPatienceMs);
    quitAndCheck(first);
}

void TestStartup::aPipeInAStateFilesPlace_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a display's refresh-rate journal") << "display-journal-DISPLAY1.json";
    QTest::newRow("the legacy refresh-rate journal") << "display-journal.json";
    QTest::newRow("a settings restore point") << "Restores/20250301-090000-Before the tweaks.json";
    QTest::newRow("a Windows tools backup") << "WindowsTools/taskbarLeft.json";
    QTest::newRow("the audit log") << "audit.log";
}

// A named pipe where the program keeps a file of its own, as another program or a user may leave
// one: the program reads none of them at its start as if it were the file (a pipe would hold the
// read until something wrote to it, the window on the splash, deaf to the session's request to
// end), but tells it as a damaged file (audit.log records each such telling) and keeps it aside,
// and the session's request ends it.
void TestStartup::aPipeInAStateFilesPlace()
{
    QFETCH(QString, file);
    TestMachine machine;
    QVERIFY(machine.isValid());
    const QString appData = machine.root() + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire");
    const QString path = appData + QLatin1Char('/') + file;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    QProcess program;
    program.start(QStringLiteral(PACEFIRE_PROGRAM), {QStringLiteral("--machine-root=") + machine.root()});
    QVERIFY(program.waitForStarted());
    const QString name = QFileInfo(path).fileName();
    const auto told = [&] {
        QFile log(appData + QStringLiteral("/audit.log"));
        if (!QFileInfo(log.fileName()).isFile() || !log.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (line.contains("| state-file |") && line.contains(name.toUtf8()))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(told(), kPatienceMs);
    // Kept aside unopened; the audit log begins anew in its place.
    const QFileInfo aside(path + QStringLiteral(".bad"));
    QVERIFY2(aside.exists() && !aside.isFile(), qPrintable(aside.filePath()));
    QVERIFY(!QFileInfo::exists(path) || QFileInfo(path).isFile());
    quitAndCheck(program);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
