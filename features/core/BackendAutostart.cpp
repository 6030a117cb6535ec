// The start-with-Windows entry: the current user's Run value "Pacefire", with Windows' own
// switch for it respected.

#include "features/core/Backend.h"

#include "features/core/AppPaths.h"
#include "features/core/StartupApproved.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"

#include <QFile>

namespace {

const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kEntryName = QStringLiteral("Pacefire");
const QString kApprovalKind = QStringLiteral("Run");

// The start-up shortcut older versions left in the user's Startup folder, below the local
// application-data folder.
QString oldStartupShortcut()
{
    const QString local = platform::systemInfo().knownFolder(platform::KnownFolder::LocalAppData);
    if (local.isEmpty())
        return {};
    return local + QStringLiteral("/Microsoft/Windows/Start Menu/Programs/Startup/Pacefire.lnk");
}

} // namespace

bool Backend::autostartRegistered() const
{
    platform::RegValue stored;
    return platform::registry().queryValue(platform::RegHive::CurrentUser, kRunKey, kEntryName, &stored) == platform::win32::Success;
}

bool Backend::autostartDisabledInWindows() const
{
    const QByteArray approval = readStartupApproved(platform::RegHive::CurrentUser, kApprovalKind, kEntryName);
    return !approval.isEmpty() && (quint8(approval.at(0)) & 0x01);
}

bool Backend::applyAutostart(bool enable, bool approve)
{
    using namespace platform;
    Registry &reg = registry();
    bool ok = true;
    RegValue stored;
    const long read = reg.queryValue(RegHive::CurrentUser, kRunKey, kEntryName, &stored);
    if (enable) {
        // Windows starts the entry at sign-in, and the startup list shows it: the executable as
        // Windows names it.
        const QString image = programImagePath();
        const QString command = QStringLiteral("\"%1\"").arg(image);
        if (image.isEmpty()) {
            ok = false;
        } else if (read != win32::Success || stored.toString() != command) {
            ok = reg.createKey(RegHive::CurrentUser, kRunKey, RegAccess::SetValue) == win32::Success
                && reg.setValue(RegHive::CurrentUser, kRunKey, kEntryName, RegValue::fromString(command)) == win32::Success;
        }
        if (ok && approve && autostartDisabledInWindows()) {
            QByteArray enabledMark(12, '\0');
            enabledMark[0] = 2;
            ok = writeStartupApproved(RegHive::CurrentUser, kApprovalKind, kEntryName, enabledMark)
                && !autostartDisabledInWindows();
        }
    } else if (read == win32::Success) {
        ok = reg.deleteValue(RegHive::CurrentUser, kRunKey, kEntryName) == win32::Success;
    } else {
        // A value that is missing is removed already; one that cannot be read may still be there.
        ok = read == win32::FileNotFound || read == win32::PathNotFound;
    }

    if (!ok) {
        setLastError(enable ? localizedText(QStringLiteral("Nie udało się dodać Pacefire do autostartu Windows."),
                                            QStringLiteral("Could not add Pacefire to Windows startup."))
                            : localizedText(QStringLiteral("Nie udało się usunąć Pacefire z autostartu Windows."),
                                            QStringLiteral("Could not remove Pacefire from Windows startup.")));
    }

    const QString shortcut = oldStartupShortcut();
    if (!shortcut.isEmpty() && QFile::exists(shortcut))
        QFile::remove(shortcut);
    return ok;
}

void Backend::syncAutostartAtStart()
{
    if (!settings().value(QStringLiteral("autostart"), true).toBool())
        return;
    if (autostartDisabledInWindows()) {
        // The user's choice in Windows wins; the program's switch follows it.
        settings().setValue(QStringLiteral("autostart"), false);
        emit settingsChanged();
        return;
    }
    applyAutostart(true, false);
}
