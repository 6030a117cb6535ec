// Opens the simulated machine its command line names (--machine-root=) as the program's start
// does, setting it up when it is new, and says "done" once it is ready. The machine-setup crash
// test kills it at moments of its choosing.

#include "platform/Machine.h"
#include "platform/MachineSetup.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    const std::shared_ptr<platform::Machine> machine = platform::setUpMachine(QCoreApplication::arguments(), &error);
    if (!machine) {
        std::fprintf(stderr, "machine_setup_helper: %s\n", qPrintable(error));
        return 2;
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
