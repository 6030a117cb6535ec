#include "tests/support/FullDisk.h"

#include "tests/support/ProcessGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char kIsolatedVariable[] = "PACEFIRE_TEST_FULL_DISK_NAMESPACE";

QString fillerName(const QString &folder, int index)
{
    return QDir(folder).filePath(QStringLiteral(".full-disk-filler-%1").arg(index));
}

} // namespace

QString FullDisk::unavailable()
{
    static const QString reason = [] {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            return QStringLiteral("there is no unshare program to make a user and mount namespace");
        // A namespace of its own, in which a tmpfs can be mounted over a folder of the test's.
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(unshare, {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("d=$(mktemp -d) && mount -t tmpfs -o size=64k tmpfs \"$d\" && umount \"$d\"; s=$?; rmdir \"$d\"; "
                                             "exit $s")});
        if (!probe.waitForFinished(30000)) {
            probe.kill();
            probe.waitForFinished();
            return QStringLiteral("unshare -Urm did not finish");
        }
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return QStringLiteral("user and mount namespaces are not allowed here (unshare -Urm: %1)")
                .arg(QString::fromLocal8Bit(probe.readAll()).trimmed());
        return QString();
    }();
    return reason;
}

int FullDisk::runIsolated(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, QString *output,
                          int timeoutMs)
{
    QProcessEnvironment inside = environment;
    inside.insert(QLatin1String(kIsolatedVariable), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(inside);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(QStringLiteral("unshare")), QStringList{QStringLiteral("-Urm"), QStringLiteral("--"), program} + arguments);
    QString seen;
    const int status = ProcessGroup::exitCodeOf(process, &seen, timeoutMs);
    // A failure quotes the output cut to the test library's message length: the whole of it, and
    // what ended the child, go to the error stream.
    if (status != 0)
        std::fprintf(stderr, "The isolated child %s ended with %d; all it wrote:\n%s\n", qPrintable(program), status, qPrintable(seen));
    if (output)
        *output = seen;
    return status;
}

int FullDisk::runTestFunction(const QString &function, QString *output, int timeoutMs)
{
    return runIsolated(QCoreApplication::applicationFilePath(), {function}, QProcessEnvironment::systemEnvironment(), output, timeoutMs);
}

bool FullDisk::isolated()
{
    return qEnvironmentVariableIsSet(kIsolatedVariable);
}

FullDisk::FullDisk(const QString &folder, qint64 sizeBytes)
    : m_folder(QDir(folder).absolutePath())
{
    if (!isolated() || !QDir().mkpath(m_folder))
        return;
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    if (!m_mounted)
        qWarning("FullDisk: cannot mount a tmpfs over %s: %s", qPrintable(m_folder), strerror(errno));
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

qint64 FullDisk::available() const
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool FullDisk::fill(qint64 leaveBytes)
{
    if (!m_mounted)
        return false;
    const QString name = fillerName(m_folder, m_fillers++);
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Written up to the last block the disk has, then cut back by what is to stay free.
    const QByteArray chunk(64 * 1024, '\xa5');
    qint64 written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    const bool full = errno == ENOSPC;
    const bool cut = leaveBytes <= 0 || ::ftruncate(fd, std::max<qint64>(0, written - leaveBytes)) == 0;
    ::close(fd);
    return full && cut;
}

void FullDisk::free()
{
    // Cut to nothing before it goes: a removed file keeps its room until the last handle on it
    // closes, and a program started by another thread while the disk was filled holds a copy of
    // the filler's handle until it has begun. The room is back when this returns.
    for (int index = 0; index < m_fillers; ++index) {
        const QByteArray name = QFile::encodeName(fillerName(m_folder, index));
        if (::truncate(name.constData(), 0) != 0 && errno != ENOENT)
            qWarning("FullDisk: cannot cut %s: %s", name.constData(), strerror(errno));
        ::unlink(name.constData());
    }
    m_fillers = 0;
}

bool FullDisk::makeReadOnly()
{
    if (!m_mounted)
        return false;
    const bool done = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    if (!done)
        qWarning("FullDisk: cannot make %s read-only: %s", qPrintable(m_folder), strerror(errno));
    return done;
}
