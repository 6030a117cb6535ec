#include "playbook/EngineDataFolder.h"

#include <QDir>
#include <QStandardPaths>

QString engineDataDir()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    const QString dir = appData.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                          : QDir(appData).filePath(QStringLiteral("Pacefire"));
    QDir().mkpath(dir);
    return dir;
}
