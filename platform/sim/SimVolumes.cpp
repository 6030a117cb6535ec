#include "platform/sim/SimVolumes.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"

#include "platform/WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QUuid>

#include <sys/statvfs.h>

namespace platform::sim {

namespace {

// The GUID of drive C on a machine that has no volume file.
const char *const kFallbackGuid = "{6b3c8f0e-2a4d-4c59-9e1f-5d7a0b8c4e21}";

QString volumePath(const QString &guid)
{
    const QString braced = QUuid(guid).toString(QUuid::WithBraces);
    return QStringLiteral("\\\\?\\Volume%1\\").arg(braced);
}

QString mountPointOf(QChar letter)
{
    return QString(letter.toUpper()) + QStringLiteral(":\\");
}

} // namespace

SimVolumes::SimVolumes(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

QJsonObject SimVolumes::defaultContent(const QString &guid)
{
    return {{QStringLiteral("schemaVersion"), 1},
            {QStringLiteral("mountPoints"), QJsonObject{{mountPointOf(QLatin1Char('C')), volumePath(guid)}}}};
}

QJsonObject SimVolumes::mountPoints()
{
    QJsonObject stored = m_file.read();
    if (stored.isEmpty())
        stored = defaultContent(QLatin1String(kFallbackGuid));
    return stored.value(QStringLiteral("mountPoints")).toObject();
}

long SimVolumes::volumeNameForMountPoint(const QString &mountPoint, int bufferChars, QString *volumeName)
{
    if (const auto fault = m_faults.take(QStringLiteral("volume"), QStringLiteral("GetVolumeNameForVolumeMountPoint"), mountPoint);
        fault && fault->error != 0) {
        return fault->error;
    }
    if (!mountPoint.endsWith(QLatin1Char('\\')))
        return win32::InvalidName;
    const QJsonObject points = mountPoints();
    for (auto it = points.begin(); it != points.end(); ++it) {
        if (it.key().compare(mountPoint, Qt::CaseInsensitive) != 0)
            continue;
        const QString name = it.value().toString();
        if (name.size() + 1 > bufferChars)
            return win32::FilenameExcedRange;
        *volumeName = name;
        return win32::Success;
    }
    return win32::FileNotFound;
}

QString SimVolumes::volumeOfDrive(QChar letter)
{
    return mountPoints().value(mountPointOf(letter)).toString();
}

bool SimVolumes::addFreeBytes(const QString &path, QChar letter, qint64 bytes)
{
    SimStateFile file(path);
    const QString mountPoint = mountPointOf(letter);
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/') + QString(letter.toUpper());
    return file.update([&](QJsonObject &content) {
        if (content.isEmpty())
            content = defaultContent(QLatin1String(kFallbackGuid));
        if (!content.value(QStringLiteral("mountPoints")).toObject().contains(mountPoint))
            return false;
        QJsonObject sizes = content.value(QStringLiteral("diskSpace")).toObject();
        QJsonObject size = sizes.value(mountPoint).toObject();
        if (size.isEmpty()) {
            struct statvfs st {};
            if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
                return false;
            size.insert(QStringLiteral("totalBytes"), qint64(st.f_blocks) * qint64(st.f_frsize));
            size.insert(QStringLiteral("freeBytes"), qint64(st.f_bavail) * qint64(st.f_frsize));
        }
        const qint64 total = size.value(QStringLiteral("totalBytes")).toInteger();
        const qint64 free = size.value(QStringLiteral("freeBytes")).toInteger();
        // Both stay well inside 2^53, where JSON numbers are exact.
        const qint64 raised = bytes > 0 ? (bytes > total - free ? total : free + bytes) : qMax<qint64>(0, free + bytes);
        size.insert(QStringLiteral("freeBytes"), raised);
        sizes.insert(mountPoint, size);
        content.insert(QStringLiteral("diskSpace"), sizes);
        return true;
    });
}

void SimVolumes::setVolume(QChar letter, const QString &guid)
{
    const QJsonObject current = mountPoints();
    m_file.update([&](QJsonObject &content) {
        QJsonObject points = content.isEmpty() ? current : content.value(QStringLiteral("mountPoints")).toObject();
        points.insert(mountPointOf(letter), volumePath(guid));
        content.insert(QStringLiteral("schemaVersion"), 1);
        content.insert(QStringLiteral("mountPoints"), points);
        return true;
    });
}

} // namespace platform::sim

namespace platform::sim {

long SimVolumes::volumePathName(const QString &path, QString *root)
{
    // The machine's drives are folders beside its state files.
    const QString machineRoot = QFileInfo(m_file.path()).absolutePath();
    QChar letter;
    if (WinPath::isAbsolute(path) && !WinPath::isUnc(path)) {
        letter = WinPath::driveLetter(path);
    } else {
        const QString local = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString drive = machineRoot + QStringLiteral("/C");
        if (local == drive || local.startsWith(drive + QLatin1Char('/')))
            letter = QLatin1Char('C');
    }
    if (letter.isNull() || volumeOfDrive(letter).isEmpty())
        return win32::PathNotFound;
    *root = QString(letter) + QStringLiteral(":\\");
    return win32::Success;
}

long SimVolumes::diskSpace(const QString &root, qint64 *totalBytes, qint64 *freeBytes)
{
    if (const auto fault = m_faults.take(QStringLiteral("volume"), QStringLiteral("GetDiskFreeSpaceEx"), root); fault && fault->error != 0)
        return fault->error;
    const QChar letter = WinPath::driveLetter(root);
    if (letter.isNull() || volumeOfDrive(letter).isEmpty())
        return win32::PathNotFound;
    const QJsonObject configured = m_file.read().value(QStringLiteral("diskSpace")).toObject().value(mountPointOf(letter)).toObject();
    if (!configured.isEmpty()) {
        *totalBytes = configured.value(QStringLiteral("totalBytes")).toInteger();
        *freeBytes = configured.value(QStringLiteral("freeBytes")).toInteger();
        return win32::Success;
    }
    const QString folder = QFileInfo(m_file.path()).absolutePath() + QLatin1Char('/') + QString(letter);
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return win32::PathNotFound;
    *totalBytes = qint64(st.f_blocks) * qint64(st.f_frsize);
    *freeBytes = qint64(st.f_bavail) * qint64(st.f_frsize);
    return win32::Success;
}

void SimVolumes::setDiskSpace(QChar letter, qint64 totalBytes, qint64 freeBytes)
{
    setDriveValue(QStringLiteral("diskSpace"), letter,
                  QJsonObject{{QStringLiteral("totalBytes"), totalBytes}, {QStringLiteral("freeBytes"), freeBytes}});
}

DriveType SimVolumes::driveType(const QString &root)
{
    const QChar letter = WinPath::driveLetter(root);
    if (letter.isNull() || volumeOfDrive(letter).isEmpty())
        return DriveType::NoRootDir;
    const QJsonValue type = m_file.read().value(QStringLiteral("driveTypes")).toObject().value(mountPointOf(letter));
    return type.isUndefined() ? DriveType::Fixed : DriveType(type.toInt());
}

void SimVolumes::setDriveType(QChar letter, DriveType type)
{
    setDriveValue(QStringLiteral("driveTypes"), letter, int(type));
}

void SimVolumes::setDriveValue(const QString &member, QChar letter, const QJsonValue &value)
{
    const QJsonObject current = mountPoints();
    m_file.update([&](QJsonObject &content) {
        if (content.isEmpty()) {
            content.insert(QStringLiteral("schemaVersion"), 1);
            content.insert(QStringLiteral("mountPoints"), current);
        }
        QJsonObject values = content.value(member).toObject();
        values.insert(mountPointOf(letter), value);
        content.insert(member, values);
        return true;
    });
}

} // namespace platform::sim
