#include "platform/sim/SimShell.h"

#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/sim/HostErrors.h"
#include "platform/sim/HostFileNames.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimRecycleBin.h"
#include "platform/sim/SimSystemInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sim {

SimShell::SimShell(const QString &root, SimSystemInfo &system, SimFaults &faults)
    : m_root(root)
    , m_system(system)
    , m_faults(faults)
    , m_icons(root + QStringLiteral("/icons.json"))
{
}

long SimShell::runElevated(const QString &program, const QStringList &arguments)
{
    if (const auto fault = m_faults.take(QStringLiteral("shell"), QStringLiteral("runas"), program); fault && fault->error != 0)
        return fault->error;

    const QString answer = m_system.file()
                               .read()
                               .value(QStringLiteral("session"))
                               .toObject()
                               .value(QStringLiteral("elevationPrompt"))
                               .toString(QStringLiteral("accept"));
    if (answer == QLatin1String("decline"))
        return win32::Cancelled;
    if (answer != QLatin1String("accept"))
        return win32::AccessDenied;

    // The elevated process inherits no token here: the environment marks it elevated, and it
    // opens the same machine whatever its command line says.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PACEFIRE_SIM_ELEVATED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PACEFIRE_MACHINE_ROOT"), m_root);
    process.setProcessEnvironment(environment);
    return process.startDetached() ? win32::Success : win32::FileNotFound;
}

} // namespace platform::sim

namespace platform::sim {

namespace {

// Makes a folder and those above it that are missing: 0, or the errno of the step that failed.
// A full disk refuses a new folder on a file system whose folders take blocks of their own (NTFS,
// ext4), and the move must then say so rather than fail further on for a folder that is not there.
int makeFolders(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(encodeHostName(folder).toStdString()), error);
    return error.value();
}

// Writes all of bytes, going on after a short write until the system says why it takes no more:
// 0, or that errno.
int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0)
            done += written;
        else if (written < 0 && errno != EINTR)
            return errno;
        else if (written == 0)
            return ENOSPC;
    }
    return 0;
}

} // namespace

long SimShell::moveToRecycleBin(const QString &path, QString *placeInBin)
{
    const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (const auto fault = m_faults.take(QStringLiteral("shell"), QStringLiteral("recycle"), item)) {
        if (fault->output == QLatin1String("deleteForGood")) {
            // A shell that deletes the item instead of keeping it: it answers the fault's error,
            // or success without a place in the bin.
            if (QFileInfo(item).isDir() && !QFileInfo(item).isSymLink())
                QDir(item).removeRecursively();
            else
                QFile::remove(item);
            return fault->error;
        }
        if (fault->error != 0)
            return fault->error;
    }
    // The item and its record are reached by the bytes of their names, which need not be UTF-8
    // (HostFileNames.h). Each step that fails answers for what stopped it, as the shell's
    // file operation does: a full disk, a folder this user may not write in, a file another
    // process holds.
    const QByteArray itemBytes = encodeHostName(item);
    struct stat itemStat {};
    if (::lstat(itemBytes.constData(), &itemStat) != 0)
        return win32ErrorOf(errno);
    // The freedesktop trash of the machine's user, filled as the freedesktop Trash specification orders it: the
    // item's record is written whole before the item moves, so that a process killed in between
    // leaves the item in its place (with a record of no item, which the bin ignores), never an
    // item in the bin whose original place is lost. QFile::moveToTrash (Qt 6.4) moves first and
    // writes the record after.
    const QString trash = simTrashFolder(m_root, m_system.userSid());
    const QString filesFolder = trash + QStringLiteral("/files/");
    for (const QString &folder : {filesFolder, trash + QStringLiteral("/info")}) {
        if (const int error = makeFolders(folder); error != 0)
            return win32ErrorOf(error);
    }
    const QString fileName = QFileInfo(item).fileName();
    QByteArray recordBytes;
    QString landed;
    int record = -1;
    for (int n = 1; record < 0; ++n) {
        const QString name = n == 1 ? fileName : QStringLiteral("%1.%2").arg(fileName).arg(n);
        if (n > 10000)
            return win32::AccessDenied;
        struct stat taken {};
        if (::lstat(encodeHostName(filesFolder + name).constData(), &taken) == 0)
            continue;
        recordBytes = encodeHostName(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        record = ::open(recordBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (record >= 0)
            landed = filesFolder + name;
        else if (errno != EEXIST)
            return win32ErrorOf(errno);
    }
    // The specification keeps the original place as its bytes, percent-encoded.
    const QByteArray content = "[Trash Info]\nPath=" + itemBytes.toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() + "\n";
    const int recordError = writeAll(record, content);
    ::close(record);
    if (recordError != 0) {
        ::unlink(recordBytes.constData());
        // The shell keeps no item in the bin without its record: on a full disk the item stays.
        return win32ErrorOf(recordError);
    }
    if (::rename(itemBytes.constData(), encodeHostName(landed).constData()) != 0) {
        const int moveError = errno;
        ::unlink(recordBytes.constData());
        return win32ErrorOf(moveError);
    }
    if (placeInBin)
        *placeInBin = QDir::cleanPath(landed);
    return win32::Success;
}

} // namespace platform::sim

namespace platform::sim {

namespace {

ShellIcon solidIcon(int width, int height, quint32 argb)
{
    ShellIcon icon;
    icon.width = width;
    icon.height = height;
    icon.argb.resize(qsizetype(width) * height * 4);
    // Premultiplied, little-endian 32-bit pixels.
    const quint32 alpha = argb >> 24;
    const auto premultiplied = [alpha](quint32 channel) { return (channel * alpha + 127) / 255; };
    const quint32 pixel = (alpha << 24) | (premultiplied((argb >> 16) & 0xff) << 16) | (premultiplied((argb >> 8) & 0xff) << 8)
        | premultiplied(argb & 0xff);
    for (qsizetype i = 0; i < icon.argb.size(); i += 4) {
        icon.argb[i] = char(pixel & 0xff);
        icon.argb[i + 1] = char((pixel >> 8) & 0xff);
        icon.argb[i + 2] = char((pixel >> 16) & 0xff);
        icon.argb[i + 3] = char(pixel >> 24);
    }
    return icon;
}

QString iconKey(const QString &localPath)
{
    return WinPath::toWindows(QFileInfo(localPath).absoluteFilePath()).toLower();
}

} // namespace

void SimShell::setExecutableIcon(const QString &windowsPath, int width, int height, quint32 argb)
{
    m_icons.updateObject(QStringLiteral("icons"), [&](QJsonObject &icons) {
        const QString key = WinPath::normalise(windowsPath).toLower();
        if (width <= 0)
            icons.remove(key);
        else
            icons.insert(key, QJsonObject{{QStringLiteral("width"), width}, {QStringLiteral("height"), height}, {QStringLiteral("argb"), qint64(argb)}});
        return true;
    });
}

int SimShell::iconCalls()
{
    return m_icons.read().value(QStringLiteral("calls")).toInt();
}

long SimShell::extractIcon(const QString &path, int edge, ShellIcon *icon)
{
    Q_UNUSED(edge);
    m_icons.update([](QJsonObject &content) {
        content.insert(QStringLiteral("calls"), content.value(QStringLiteral("calls")).toInt() + 1);
        return true;
    });
    if (const auto fault = m_faults.take(QStringLiteral("shell"), QStringLiteral("extractIcon"), path))
        return fault->error != 0 ? fault->error : long(0x80004005);
    if (!QFileInfo(path).isFile())
        return long(0x80070002);
    const QJsonObject stored = m_icons.read().value(QStringLiteral("icons")).toObject().value(iconKey(path)).toObject();
    if (stored.isEmpty())
        return 1;
    *icon = solidIcon(stored.value(QStringLiteral("width")).toInt(), stored.value(QStringLiteral("height")).toInt(),
                      quint32(stored.value(QStringLiteral("argb")).toInteger()));
    return 0;
}

bool SimShell::fileIcon(const QString &path, ShellIcon *icon)
{
    m_icons.update([](QJsonObject &content) {
        content.insert(QStringLiteral("calls"), content.value(QStringLiteral("calls")).toInt() + 1);
        return true;
    });
    if (m_faults.take(QStringLiteral("shell"), QStringLiteral("fileIcon"), path) || !QFileInfo(path).exists())
        return false;
    const QJsonObject stored = m_icons.read().value(QStringLiteral("icons")).toObject().value(iconKey(path)).toObject();
    if (stored.isEmpty())
        *icon = solidIcon(32, 32, 0xff7f8c8d);
    else
        *icon = solidIcon(stored.value(QStringLiteral("width")).toInt(), stored.value(QStringLiteral("height")).toInt(),
                          quint32(stored.value(QStringLiteral("argb")).toInteger()));
    return true;
}

} // namespace platform::sim
