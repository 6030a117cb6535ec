#include "tests/support/FullDisk.h"

#include "tests/support/Patience.h"
#include "tests/support/ProcessGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char kIsolatedVariable[] = "PACEFIRE_TEST_FULL_DISK_NAMESPACE";

QString fillerName(const QString &folder, int index)
{
    return QDir(folder).filePath(QStringLiteral(".full-disk-filler-%1").arg(index));
}

// A program of the host: in PATH, or where Debian keeps the administrator's tools, which a
// user's PATH may leave out.
QString hostProgram(const QString &name)
{
    const QString inPath = QStandardPaths::findExecutable(name);
    return inPath.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}) : inPath;
}

// Whether a file system other than the one of its parent is mounted on folder.
bool isMountPoint(const QString &folder)
{
    struct stat own {};
    struct stat parent {};
    return ::stat(QFile::encodeName(folder).constData(), &own) == 0
        && ::stat(QFile::encodeName(folder + QStringLiteral("/..")).constData(), &parent) == 0 && own.st_dev != parent.st_dev;
}

QString textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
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

FullDisk::FullDisk(const QString &folder, qint64 sizeBytes, FileSystem fileSystem)
    : m_folder(QDir(folder).absolutePath())
    , m_fileSystem(fileSystem)
{
    m_mounted = fileSystem == FileSystem::Tmpfs ? mountTmpfs(sizeBytes) : mountExt4(sizeBytes);
    if (!m_mounted && m_problem.isEmpty())
        m_problem = QStringLiteral("cannot mount a disk over %1").arg(m_folder);
}

bool FullDisk::mountTmpfs(qint64 sizeBytes)
{
    if (!isolated()) {
        m_problem = QStringLiteral("a disk is mounted only in an isolated process (runIsolated)");
        return false;
    }
    if (!QDir().mkpath(m_folder))
        return false;
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        return true;
    m_problem = QStringLiteral("cannot mount a tmpfs over %1: %2").arg(m_folder, QString::fromLocal8Bit(strerror(errno)));
    return false;
}

bool FullDisk::mountExt4(qint64 sizeBytes)
{
    // A missing program fails the test by its package's name, wherever the test runs.
    const QString format = hostProgram(QStringLiteral("mkfs.ext4"));
    if (format.isEmpty()) {
        m_problem = QStringLiteral("mkfs.ext4 is missing: install the Debian package e2fsprogs");
        return false;
    }
    const QString server = hostProgram(QStringLiteral("fuse2fs"));
    if (server.isEmpty()) {
        m_problem = QStringLiteral("fuse2fs is missing: install the Debian package fuse2fs");
        return false;
    }
    if (!isolated()) {
        m_problem = QStringLiteral("a disk is mounted only in an isolated process (runIsolated)");
        return false;
    }
    if (!QDir().mkpath(m_folder))
        return false;
    // Beside the folder, in the test's own temporary folder: never on the disk it makes.
    m_image = m_folder + QStringLiteral(".ext4");
    QFile image(m_image);
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.resize(sizeBytes)) {
        m_problem = QStringLiteral("cannot make the disk image %1: %2").arg(m_image, image.errorString());
        return false;
    }
    image.close();
    // No journal: fuse2fs writes none, and says so at every mount.
    QProcess formatting;
    formatting.setProcessChannelMode(QProcess::MergedChannels);
    formatting.start(format, {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-O"), QStringLiteral("^has_journal"), m_image});
    if (!formatting.waitForFinished(kPatienceMs) || formatting.exitStatus() != QProcess::NormalExit || formatting.exitCode() != 0) {
        m_problem = QStringLiteral("mkfs.ext4 %1 failed: %2").arg(m_image, QString::fromLocal8Bit(formatting.readAll()).trimmed());
        return false;
    }
    // In the foreground, so that it is this process's child and ends with the unmount.
    const QString log = m_image + QStringLiteral(".log");
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->setStandardOutputFile(log);
    m_server->start(server, {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("fakeroot"), m_image, m_folder});
    if (!m_server->waitForStarted(kPatienceMs)) {
        m_problem = QStringLiteral("fuse2fs did not start: %1").arg(m_server->errorString());
        return false;
    }
    const bool mounted = QTest::qWaitFor([&] { return isMountPoint(m_folder) || m_server->state() == QProcess::NotRunning; }, kPatienceMs)
        && isMountPoint(m_folder);
    if (!mounted)
        m_problem = QStringLiteral("fuse2fs did not mount %1 over %2: %3").arg(m_image, m_folder, textOf(log));
    return mounted;
}

FullDisk::~FullDisk()
{
    if (m_mounted && ::umount2(QFile::encodeName(m_folder).constData(), 0) != 0)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    if (m_server && m_server->state() != QProcess::NotRunning) {
        // fuse2fs ends once its disk is unmounted; one that does not, or never mounted it, is
        // stopped.
        if (!m_mounted || !m_server->waitForFinished(kPatienceMs)) {
            m_server->kill();
            m_server->waitForFinished();
        }
    }
    if (!m_image.isEmpty()) {
        QFile::remove(m_image);
        QFile::remove(m_image + QStringLiteral(".log"));
    }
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
    // Written up to the last block the disk has, then cut back by what is to stay free. A disk
    // may refuse a whole write for want of room where a smaller one still fits (fuse2fs does), so
    // smaller writes follow, down to a byte.
    const QByteArray chunk(64 * 1024, '\xa5');
    qint64 written = 0;
    int full = 0;
    for (qsizetype size = chunk.size(); size > 0;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(size));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        full = n < 0 ? errno : ENOSPC;
        if (full != ENOSPC)
            break;
        size = size == 1 ? 0 : std::max<qsizetype>(1, size / 8);
    }
    const bool cut = leaveBytes <= 0 || ::ftruncate(fd, std::max<qint64>(0, written - leaveBytes)) == 0;
    ::close(fd);
    return full == ENOSPC && cut;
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
    if (!m_mounted || m_fileSystem != FileSystem::Tmpfs)
        return false;
    const bool done = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    if (!done)
        qWarning("FullDisk: cannot make %s read-only: %s", qPrintable(m_folder), strerror(errno));
    return done;
}
