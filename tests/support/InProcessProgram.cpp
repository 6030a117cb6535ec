#include "InProcessProgram.h"

#include "app/Startup.h"

#include <QByteArray>
#include <QTemporaryDir>

int runProgramOnFreshMachine(const char *program)
{
    QTemporaryDir root;
    QByteArray name = program;
    QByteArray machine = "--machine-root=" + root.path().toLocal8Bit();
    char *arguments[] = {name.data(), machine.data(), nullptr};
    int count = 2;
    return qMain(count, arguments);
}
