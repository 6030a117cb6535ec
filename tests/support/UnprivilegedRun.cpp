#include "tests/support/UnprivilegedRun.h"

#include "tests/support/ProcessGroup.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace UnprivilegedRun {

namespace {

// The capabilities that read any file whatever its mode.
constexpr quint64 kOverridingCapabilities = (quint64(1) << 1) /* CAP_DAC_OVERRIDE */ | (quint64(1) << 2) /* CAP_DAC_READ_SEARCH */;

// Whether a child can enter a user namespace of its own: 0 when it can, else the errno of its
// refusal. Tried in a child, as a process that runs threads cannot enter one itself.
int userNamespaceRefusal()
{
    const pid_t child = ::fork();
    if (child < 0)
        return errno;
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : (errno & 0xff));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : EPERM;
}

} // namespace

bool permissionsBite()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("CapEff:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) & kOverridingCapabilities) == 0;
        }
    }
    return ::geteuid() != 0;
}

QString unavailableReason()
{
    if (permissionsBite())
        return {};
    static const int refusal = userNamespaceRefusal();
    if (refusal == 0)
        return {};
    return QStringLiteral("this process reads files whatever their mode, and this host lets it enter no user namespace of "
                          "its own, where it would not (unshare(CLONE_NEWUSER): %1)")
        .arg(QString::fromLocal8Bit(std::strerror(refusal)));
}

QString makeFolder(const QString &name)
{
    const QString folder = QDir(QDir::tempPath()).filePath(name);
    return QDir().mkpath(folder) ? folder : QString();
}

QProcessEnvironment environmentIn(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = folder + QStringLiteral("/home");
    for (const QString &path : {home, home + QStringLiteral("/.config"), home + QStringLiteral("/.local/share"), home + QStringLiteral("/.cache"),
                                home + QStringLiteral("/.local/state"), folder + QStringLiteral("/tmp")})
        QDir().mkpath(path);
    const QString runtime = folder + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
    for (const char *name : {"PACEFIRE_MACHINE_ROOT", "PACEFIRE_SIM_ELEVATED", "APPDATA", "LOCALAPPDATA"})
        environment.remove(QLatin1String(name));
    return environment;
}

int run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, QString *output, int timeoutMs)
{
    const QString unavailable = unavailableReason();
    if (!unavailable.isEmpty()) {
        if (output)
            *output = unavailable;
        return -1;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!permissionsBite()) {
        // Between the fork and the program's start, so only the program is in the namespace; it
        // maps no user, so the program holds no capability over any file it finds.
        process.setChildProcessModifier([] {
            if (::unshare(CLONE_NEWUSER) != 0) {
                static const char message[] = "cannot enter a user namespace of its own\n";
                [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
                ::_exit(127);
            }
        });
    }
    process.start(program, arguments);
    return ProcessGroup::exitCodeOf(process, output, timeoutMs);
}

} // namespace UnprivilegedRun
