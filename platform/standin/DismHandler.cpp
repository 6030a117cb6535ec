// Dism.exe: whether the installation keeps storage in reserve for updates
// (/Online /Get-ReservedStorageState, /Online /Set-ReservedStorageState /State:Enabled|Disabled),
// which the simulated machine keeps in the registry under ReserveManager; and the component
// store's cleanup (/Online /Cleanup-Image /StartComponentCleanup [/NoRestart]), which finds
// nothing to keep on a simulated machine; and the image's health check and repair (/Online
// /Cleanup-Image /CheckHealth or /RestoreHealth), which find it healthy. The fault table gives any
// of them another exit code (facility "process", op "dism.exe").

#include "Invocation.h"

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace standin {

namespace {

const QString kReserveManager = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ReserveManager");
const QString kShippedWithReserves = QStringLiteral("ShippedWithReserves");

QString banner()
{
    const platform::WindowsVersion version = platform::systemInfo().windowsVersion();
    return QStringLiteral("\r\nDeployment Image Servicing and Management tool\r\nVersion: 10.0.22621.2792\r\n\r\n"
                          "Image Version: 10.0.%1.%2\r\n\r\n")
        .arg(version.build)
        .arg(version.ubr);
}

// DISM writes its errors to standard output, like everything else.
void refuseWithoutElevation(Reply &reply)
{
    writeOutput(reply, QStringLiteral("\r\nError: 740\r\n\r\nElevated permissions are required to run DISM.\r\n"
                                      "Use an elevated command prompt to complete these tasks.\r\n"));
    reply.exitCode = 740;
}

} // namespace

bool dismHandler(const Invocation &invocation, Reply &reply)
{
    bool online = false;
    bool cleanupImage = false;
    bool componentCleanup = false;
    QString health;
    QString operation;
    QString state;
    for (const QString &argument : invocation.arguments) {
        const QString a = argument.toLower();
        if (a == QLatin1String("/online"))
            online = true;
        else if (a == QLatin1String("/cleanup-image"))
            cleanupImage = true;
        else if (a == QLatin1String("/startcomponentcleanup"))
            componentCleanup = true;
        else if (a == QLatin1String("/checkhealth") || a == QLatin1String("/restorehealth"))
            health = a;
        else if (a == QLatin1String("/norestart"))
            continue;
        else if (a == QLatin1String("/get-reservedstoragestate") || a == QLatin1String("/set-reservedstoragestate"))
            operation = a;
        else if (a.startsWith(QLatin1String("/state:")))
            state = a.mid(7);
        else
            return false;
    }
    if (online && cleanupImage && componentCleanup && operation.isEmpty()) {
        if (!isElevated()) {
            refuseWithoutElevation(reply);
            return true;
        }
        writeOutput(reply, banner() + QStringLiteral("[==========================100.0%==========================]\r\n"
                                                     "The operation completed successfully.\r\n"));
        return true;
    }
    if (online && cleanupImage && !componentCleanup && operation.isEmpty() && !health.isEmpty()) {
        if (!isElevated()) {
            refuseWithoutElevation(reply);
            return true;
        }
        const QString progress = health == QLatin1String("/restorehealth")
            ? QStringLiteral("[==========================100.0%==========================] The restore operation completed successfully.\r\n")
            : QStringLiteral("No component store corruption detected.\r\n");
        writeOutput(reply, banner() + progress + QStringLiteral("The operation completed successfully.\r\n"));
        return true;
    }
    const bool get = operation == QLatin1String("/get-reservedstoragestate") && state.isEmpty();
    const bool set = operation == QLatin1String("/set-reservedstoragestate")
        && (state == QLatin1String("enabled") || state == QLatin1String("disabled"));
    if (!online || (!get && !set))
        return false;

    if (!isElevated()) {
        refuseWithoutElevation(reply);
        return true;
    }
    platform::Registry &registry = platform::registry();
    long error = 0;
    if (get) {
        platform::RegValue value;
        error = registry.queryValue(platform::RegHive::LocalMachine, kReserveManager, kShippedWithReserves, &value);
        if (error == 0) {
            writeOutput(reply, banner() + (value.toDword() != 0 ? QStringLiteral("Reserved storage is enabled.\r\n\r\n")
                                                                 : QStringLiteral("Reserved storage is disabled.\r\n\r\n")));
        }
    } else {
        error = registry.createKey(platform::RegHive::LocalMachine, kReserveManager, platform::RegAccess::SetValue);
        if (error == 0) {
            error = registry.setValue(platform::RegHive::LocalMachine, kReserveManager, kShippedWithReserves,
                                      platform::RegValue::fromDword(state == QLatin1String("enabled") ? 1 : 0));
        }
        if (error == 0)
            writeOutput(reply, banner());
    }
    if (error != 0) {
        writeOutput(reply, banner() + QStringLiteral("Error: %1\r\n\r\nThe operation could not be completed.\r\n").arg(error));
        reply.exitCode = int(error);
        return true;
    }
    writeOutput(reply, QStringLiteral("The operation completed successfully.\r\n"));
    return true;
}

} // namespace standin
