#include "InProcessProgram.h"

#include "app/Startup.h"

#include <QByteArray>
#include <QTemporaryDir>

int runProgramOnFreshMachine(const char *program)
{
    QTemporaryDir root;
    return runProgramOnMachine(program, root.path());
}

int runProgramOnMachine(const char *program, const QString &machineRoot)
{
    QByteArray name = program;
    QByteArray machine = "--machine-root=" + machineRoot.toLocal8Bit();
    char *arguments[] = {name.data(), machine.data(), nullptr};
    int count = 2;
    return qMain(count, arguments);
}
