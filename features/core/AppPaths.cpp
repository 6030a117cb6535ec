#include "features/core/AppPaths.h"

#include "platform/Machine.h"
#include "platform/Processes.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString appDataDir()
{
    QString dir;
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        dir = QDir(appData).filePath(QStringLiteral("Pacefire"));
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral("AppData/Roaming/Pacefire"));
    QDir().mkpath(dir);
    return dir;
}

QString windowsDir()
{
    const QString dir = platform::systemInfo().knownFolder(platform::KnownFolder::Windows);
    if (dir.isEmpty())
        return QStringLiteral("C:/Windows");
    return QString(dir).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString systemDriveRoot()
{
    QString root = platform::systemInfo().knownFolder(platform::KnownFolder::SystemDrive);
    if (root.isEmpty())
        return QStringLiteral("C:/");
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

QString gamesCachePath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("games-cache.json"));
}

const StateFile::JsonMembers &gamesCacheMembers()
{
    static const StateFile::JsonMembers members{{QStringLiteral("games"), QJsonValue::Array, true}};
    return members;
}

QString sessionHistoryPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("session-history.json"));
}

QString optimizationJournalPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("optimization_journal.json"));
}

QString performanceReportPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("last_performance_report.json"));
}

QString optimizationLogPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("optimization_log.json"));
}

QString programImagePath()
{
    QString image;
    if (platform::processes().imageName(quint32(QCoreApplication::applicationPid()), &image) != 0)
        return {};
    return image;
}
