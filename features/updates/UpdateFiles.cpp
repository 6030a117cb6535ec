#include "features/updates/UpdateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString updatePackageFolder()
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    base = base.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                          : QDir(base).filePath(QStringLiteral("Pacefire"));
    if (base.isEmpty())
        return {};
    const QString folder = QDir(base).filePath(QStringLiteral("Updates"));
    if (!QDir().mkpath(folder))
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

QString updateErrorLogPath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Pacefire-update-error.log"));
}
