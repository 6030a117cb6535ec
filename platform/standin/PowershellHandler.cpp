// powershell.exe: the two cmdlets tweaks run on their own. Disable-WindowsErrorReporting's effect
// on the error reporting service is not simulated; Delete-DeliveryOptimizationCache empties the
// Delivery Optimization cache folder of the machine's drive. Both need an administrator.

#include "Invocation.h"

#include "platform/WinPath.h"

#include <QDir>
#include <QRegularExpression>

namespace standin {

namespace {

bool matches(const QString &pattern, const QString &script)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(script).hasMatch();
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
        const QString cache = platform::WinPath::toLocal(QStringLiteral(
            "C:\\Windows\\ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache"));
        QDir folder(cache);
        if (folder.exists()) {
            for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                if (entry.isDir() && !entry.isSymLink())
                    QDir(entry.absoluteFilePath()).removeRecursively();
                else
                    QFile::remove(entry.absoluteFilePath());
            }
        }
        return true;
    }
    return false;
}

} // namespace standin
