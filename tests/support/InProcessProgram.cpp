#include "InProcessProgram.h"

#include "app/Startup.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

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
    QSettings(profile + QStringLiteral("/settings.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("windowsTools/introVersion"), QStringLiteral(PACEFIRE_VERSION));
    QByteArray name = program;
    QByteArray machine = "--machine-root=" + machineRoot.toLocal8Bit();
    char *arguments[] = {name.data(), machine.data(), nullptr};
    int count = 2;
    return qMain(count, arguments);
}
