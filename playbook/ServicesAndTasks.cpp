#include "playbook/ServicesAndTasks.h"

#include "playbook/EngineProcess.h"

#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/Win32Error.h"

#include <QRegularExpression>

namespace win32 = platform::win32;
namespace ServiceAccess = platform::ServiceAccess;

void setServiceStartType(const QString &serviceName, int startType)
{
    if (startType < 0 || startType > 4)
        throw QStringLiteral("Invalid start type: %1").arg(startType);
    platform::ServiceManager &scm = platform::services();
    long error = scm.openManager(ServiceAccess::ManagerConnect);
    if (error != win32::Success)
        throw QStringLiteral("Cannot open the service manager (error %1)").arg(quint32(error));
    error = scm.openService(serviceName, ServiceAccess::ChangeConfig);
    if (error != win32::Success)
        throw QStringLiteral("Cannot open service '%1' (error %2)").arg(serviceName, QString::number(quint32(error)));
    error = scm.changeStartType(serviceName, quint32(startType));
    if (error != win32::Success)
        throw QStringLiteral("Failed to set service start type for '%1' (error %2)").arg(serviceName, QString::number(quint32(error)));
}

int queryServiceStartType(const QString &serviceName, bool *ok)
{
    if (ok)
        *ok = false;
    platform::ServiceManager &scm = platform::services();
    platform::ServiceConfig config;
    if (scm.openManager(ServiceAccess::ManagerConnect) != win32::Success
        || scm.openService(serviceName, ServiceAccess::QueryConfig) != win32::Success
        || scm.queryConfig(serviceName, &config) != win32::Success) {
        return -1;
    }
    if (ok)
        *ok = true;
    return int(config.startType);
}

void setScheduledTaskEnabled(const QString &taskPath, bool enable)
{
    QString errorText;
    const int exitCode = runEngineProcess(QStringLiteral("schtasks.exe"),
                                          {QStringLiteral("/change"), QStringLiteral("/tn"), taskPath,
                                           enable ? QStringLiteral("/enable") : QStringLiteral("/disable")},
                                          nullptr, &errorText);
    if (exitCode != 0) {
        throw QStringLiteral("Failed to %1 task '%2': %3")
            .arg(enable ? QStringLiteral("enable") : QStringLiteral("disable"), taskPath, errorText);
    }
}

bool queryScheduledTaskEnabled(const QString &taskPath, bool *ok)
{
    static const QRegularExpression settingsPattern(QStringLiteral("<Settings>(.*?)</Settings>"),
                                                    QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression enabledPattern(QStringLiteral("<Enabled>\\s*(true|false)\\s*</Enabled>"),
                                                   QRegularExpression::CaseInsensitiveOption);
    if (ok)
        *ok = false;
    QString output;
    const int exitCode = runEngineProcess(QStringLiteral("schtasks.exe"),
                                          {QStringLiteral("/query"), QStringLiteral("/tn"), taskPath, QStringLiteral("/xml")},
                                          &output, nullptr);
    if (exitCode != 0)
        return false;
    const QRegularExpressionMatch settings = settingsPattern.match(output);
    if (!settings.hasMatch())
        return false;
    if (ok)
        *ok = true;
    const QRegularExpressionMatch enabled = enabledPattern.match(settings.captured(1));
    // Windows leaves out settings that hold their default: no element means enabled.
    return !enabled.hasMatch() || enabled.captured(1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
