// powershell.exe: the two cmdlets tweaks run on their own, and the cleaning's script around
// Delete-DeliveryOptimizationCache. Disable-WindowsErrorReporting's effect on the error reporting
// service is not simulated; Delete-DeliveryOptimizationCache empties the Delivery Optimization
// cache folder of the machine's drive. Both need an administrator.

#include "Invocation.h"
#include "PowerShellScript.h"

#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QRegularExpression>

namespace standin {

namespace {

bool matches(const QString &pattern, const QString &script)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(script).hasMatch();
}

void emptyDeliveryOptimizationCache()
{
    const QString cache = platform::WinPath::toLocal(QStringLiteral(
        "C:\\Windows\\ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache"));
    QDir folder(cache);
    if (!folder.exists())
        return;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

// The cleaning runs the cmdlet inside a script that turns its outcome into one marker line.
const QString kDeliveryOptimizationScript = QStringLiteral(
    "$ErrorActionPreference = 'Stop'; try { Delete-DeliveryOptimizationCache -Force; 'PACEFIRE:ok' } "
    "catch [System.Management.Automation.CommandNotFoundException] { 'PACEFIRE:unsupported' } "
    "catch { if ($_.CategoryInfo.Category -eq 'PermissionDenied' -or $_.Exception -is [System.UnauthorizedAccessException]) "
    "{ 'PACEFIRE:denied' } else { 'PACEFIRE:failed ' + $_.CategoryInfo.Category } }");

// The Delivery Optimization module, and the cmdlet with it, came with Windows 10 1809.
constexpr quint32 kFirstBuildWithCmdlet = 17763;

bool isDeliveryOptimizationScript(const QString &script)
{
    QStringList statements = PowerShellScript::statements(script);
    if (!statements.isEmpty() && PowerShellScript::isPreamble(statements.first()))
        statements.removeFirst();
    static const QStringList expected = PowerShellScript::statements(kDeliveryOptimizationScript);
    return statements == expected;
}

} // namespace

bool powershellHandler(const Invocation &invocation, Reply &reply)
{
    const QString script = invocation.commandText.trimmed();
    if (matches(QStringLiteral("^Disable-WindowsErrorReporting(\\s*\\|\\s*Out-Null)?$"), script)) {
        if (!isElevated()) {
            fail(reply, 1, QStringLiteral("Disable-WindowsErrorReporting : Access is denied.\r\n"));
            return true;
        }
        // Without Out-Null the cmdlet prints whether it succeeded.
        if (!script.contains(QLatin1String("Out-Null"), Qt::CaseInsensitive))
            writeOutput(reply, QStringLiteral("True\r\n"));
        return true;
    }
    if (matches(QStringLiteral("^Delete-DeliveryOptimizationCache(\\s+-Force)?(\\s+-ErrorAction\\s+SilentlyContinue)?$"), script)) {
        // -ErrorAction SilentlyContinue hides the message, not the failure.
        const bool silent = script.contains(QLatin1String("SilentlyContinue"), Qt::CaseInsensitive);
        if (!isElevated()) {
            fail(reply, 1, silent ? QString() : QStringLiteral("Delete-DeliveryOptimizationCache : Access is denied.\r\n"));
            return true;
        }
        emptyDeliveryOptimizationCache();
        return true;
    }
    if (isDeliveryOptimizationScript(invocation.commandText)) {
        if (platform::systemInfo().windowsVersion().build < kFirstBuildWithCmdlet) {
            writeOutput(reply, QStringLiteral("PACEFIRE:unsupported\r\n"));
        } else if (!isElevated()) {
            writeOutput(reply, QStringLiteral("PACEFIRE:denied\r\n"));
        } else {
            emptyDeliveryOptimizationCache();
            writeOutput(reply, QStringLiteral("PACEFIRE:ok\r\n"));
        }
        return true;
    }
    return false;
}

} // namespace standin
