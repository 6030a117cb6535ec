#include "features/updates/UpdateFiles.h"

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr qint64 kErrorLogReadLimit = 65536;
// A version or an attempt is short; a longer line is not one the installer wrote.
constexpr qsizetype kFieldLimit = 64;

// The value of a "name: value" line, empty when too long to be one.
QString fieldValue(const QString &line, QLatin1String name)
{
    const QString value = line.mid(name.size()).trimmed();
    return value.size() <= kFieldLimit ? value : QString();
}

// Where the package folder belongs, made or not.
QString packageFolderLocation()
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    base = base.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                          : QDir(base).filePath(QStringLiteral("Pacefire"));
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Updates"));
}

} // namespace

QString updatePackageFolder()
{
    const QString folder = packageFolderLocation();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return {};
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return info.absoluteFilePath();
}

QString updatePackagePath(const QString &folder, const QString &version)
{
    return QDir(folder).filePath(QStringLiteral("Pacefire-%1-update.zip").arg(version));
}

void removeUpdatePackages()
{
    const QString folder = packageFolderLocation();
    const QFileInfo info(folder);
    if (folder.isEmpty() || info.isSymLink() || !info.isDir())
        return;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("Pacefire-*-update.zip")}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

QString updateErrorLogPath()
{
    const QString programData = platform::WinPath::toLocal(platform::systemInfo().knownFolder(platform::KnownFolder::ProgramData));
    if (programData.isEmpty())
        return {};
    return QDir(programData).filePath(QStringLiteral("Pacefire/Pacefire-update-error.log"));
}

FailedInstall parseUpdateErrorLog(const QByteArray &content)
{
    FailedInstall failure;
    // Out-File's UTF-8 begins with a byte-order mark, which the decoding drops; its lines end
    // with CR LF. The fields come first; the error record after them is PowerShell's text.
    for (const QString &line : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const QLatin1String version("version:"), attempt("attempt:");
        if (trimmed.startsWith(version) && failure.version.isEmpty())
            failure.version = fieldValue(trimmed, version);
        else if (trimmed.startsWith(attempt) && failure.attempt.isEmpty())
            failure.attempt = fieldValue(trimmed, attempt);
        else
            break;
    }
    if (failure.attempt.isEmpty())
        failure.attempt = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    return failure;
}

std::optional<FailedInstall> readUpdateErrorLog(const QString &path)
{
    // The installer writes its log only into a folder of the administrators' own; a log in any
    // other folder of that name is not the installer's, and holds no version back.
    QFile file(path);
    if (path.isEmpty() || !platform::isAdministratorsFolder(platform::files(), QFileInfo(path).absolutePath())
        || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseUpdateErrorLog(file.read(kErrorLogReadLimit));
}
