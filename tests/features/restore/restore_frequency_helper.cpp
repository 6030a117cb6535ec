// Makes a Windows restore point on the simulated machine its command line names
// (--machine-root=), as the program's job does, with the description of --description=. It says
// "done <0|1>" at the end; the test kills it before that, while the creation hangs.

#include "features/core/ProcessRunner.h"
#include "features/restore/HardRestorePointJob.h"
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
        std::fprintf(stderr, "restore_frequency_helper: %s\n", qPrintable(error));
        return 2;
    }

    QString description = QStringLiteral("Pacefire Hard Restore");
    for (const QString &argument : QCoreApplication::arguments()) {
        if (argument.startsWith(QLatin1String("--description=")))
            description = argument.mid(14);
    }
    const bool made = runHardRestorePointJob(escapePowerShellSingleQuoted(description), true).ok;
    std::printf("done %d\n", made ? 1 : 0);
    return 0;
}
