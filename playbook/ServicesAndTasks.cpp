#include "playbook/ServicesAndTasks.h"

#include "playbook/EngineProcess.h"

#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/Win32Error.h"

#include <QRegularExpression>

#include <algorithm>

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

int queryServiceStartType(const QString &serviceName, bool *ok, long *error)
{
    if (ok)
        *ok = false;
    platform::ServiceManager &scm = platform::services();
    platform::ServiceConfig config;
    long result = scm.openManager(ServiceAccess::ManagerConnect);
    if (result == win32::Success)
        result = scm.openService(serviceName, ServiceAccess::QueryConfig);
    if (result == win32::Success)
        result = scm.queryConfig(serviceName, &config);
    if (error)
        *error = result;
    if (result != win32::Success)
        return -1;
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

namespace {

// schtasks.exe has one exit code for every failure; a missing task is told by its message, which
// Windows words in the system's language.
bool taskNotFound(const QString &errorText)
{
    static const QStringList messages = {
        QStringLiteral("cannot find the file specified"),
        QStringLiteral("does not exist in the system"),
        QStringLiteral("nie może odnaleźć określonego pliku"),
        QStringLiteral("nie istnieje w systemie"),
    };
    return std::any_of(messages.cbegin(), messages.cend(),
                       [&](const QString &message) { return errorText.contains(message, Qt::CaseInsensitive); });
}

} // namespace

bool queryScheduledTaskEnabled(const QString &taskPath, bool *ok, QString *failure)
{
    static const QRegularExpression settingsPattern(QStringLiteral("<Settings>(.*?)</Settings>"),
                                                    QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression enabledPattern(QStringLiteral("<Enabled>\\s*(true|false)\\s*</Enabled>"),
                                                   QRegularExpression::CaseInsensitiveOption);
    if (ok)
        *ok = false;
    if (failure)
        failure->clear();
    QString output;
    QString errorText;
    const int exitCode = runEngineProcess(QStringLiteral("schtasks.exe"),
                                          {QStringLiteral("/query"), QStringLiteral("/tn"), taskPath, QStringLiteral("/xml")},
                                          &output, &errorText);
    if (exitCode != 0) {
        if (failure && !taskNotFound(errorText)) {
            const QString said = errorText.simplified();
            *failure = said.isEmpty() ? QStringLiteral("schtasks.exe exited with %1").arg(exitCode) : engineErrorTextHead(said);
        }
        return false;
    }
    const QRegularExpressionMatch settings = settingsPattern.match(output);
    if (!settings.hasMatch()) {
        if (failure)
            *failure = QStringLiteral("schtasks.exe gave no task definition");
        return false;
    }
    if (ok)
        *ok = true;
    const QRegularExpressionMatch enabled = enabledPattern.match(settings.captured(1));
    // Windows leaves out settings that hold their default: no element means enabled.
    return !enabled.hasMatch() || enabled.captured(1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
