#include "InProcessProgram.h"

#include "app/Startup.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/RefusingVendor.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

int runProgramOnFreshMachine(const char *program)
{
    QTemporaryDir root;
    return runProgramOnMachine(program, root.path());
}

int runProgramOnMachine(const char *program, const QString &machineRoot)
{
    // The user has started this version before, so the window opens where a returning user
    // finds it (the first start after an installation opens the Windows tools instead).
    const QString profile = machineRoot + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire");
    QDir().mkpath(profile);
    // Through the program's own store: the toolkit's INI writer would leave a file without the
    // store's digest and end lines, which the start then reads as one written by another program.
    // Qt takes the first thread that asks it anything for the main thread: this one, the
    // program's, before the store's writer thread below does.
    QThread::currentThread();
    useRefusingVendorOrigin();
    {
        SettingsFile settings(profile + QStringLiteral("/settings.ini"));
        settings.setValue(QStringLiteral("windowsTools/introVersion"), QStringLiteral(PACEFIRE_VERSION));
        settings.flush();
    }
    QByteArray name = program;
    QByteArray machine = "--machine-root=" + machineRoot.toLocal8Bit();
    char *arguments[] = {name.data(), machine.data(), nullptr};
    int count = 2;
    return qMain(count, arguments);
}
