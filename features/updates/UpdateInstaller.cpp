#include "features/updates/UpdateInstaller.h"

#include "features/core/ProcessRunner.h"
#include "features/updates/UpdateScript.h"
#include "platform/Machine.h"
#include "platform/Shell.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"

#include <QFile>

UpdateInstallStart startUpdateInstaller(const UpdateInstallInputs &inputs)
{
    using platform::WinPath::parent;
    UpdateScriptInputs script;
    script.packagePath = platform::WinPath::toWindows(inputs.packagePath);
    script.programFolder = parent(inputs.programImage);
    script.executable = inputs.programImage;
    script.sha256 = inputs.sha256;
    script.version = inputs.version;
    script.processId = inputs.processId;

    const QString powerShell = powerShellPath();
    const QStringList arguments = updateScriptArguments(buildUpdateScript(script));
    if (script.packagePath.isEmpty() || !platform::WinPath::isAbsolute(inputs.programImage) || powerShell.isEmpty()
        || !fitsCommandLine(powerShell, arguments)) {
        QFile::remove(inputs.packagePath);
        return UpdateInstallStart::ScriptFailed;
    }
    const long started = platform::shell().runElevated(powerShell, arguments);
    if (started == platform::win32::Success)
        return UpdateInstallStart::Started;
    QFile::remove(inputs.packagePath);
    return started == platform::win32::Cancelled ? UpdateInstallStart::Declined : UpdateInstallStart::Cancelled;
}

UpdateNotice updateInstallNotice(UpdateInstallStart outcome)
{
    switch (outcome) {
    case UpdateInstallStart::Started:
        return {QString(), QStringLiteral("success"), QStringLiteral("Aktualizacja gotowa. Ponowne uruchamianie…"),
                QStringLiteral("The update is ready. Restarting…")};
    case UpdateInstallStart::Declined:
    case UpdateInstallStart::Cancelled:
        return {QStringLiteral("elevation_cancelled"), QStringLiteral("warning"), QStringLiteral("Aktualizacja została anulowana."),
                QStringLiteral("The update was cancelled.")};
    case UpdateInstallStart::ScriptFailed:
        return {QStringLiteral("script"), QStringLiteral("error"), QStringLiteral("Nie można uruchomić instalatora aktualizacji."),
                QStringLiteral("Could not start the update installer.")};
    }
    return {};
}
