// Pacefire's own start-up, with the probe watching for its main window's first frame.

#include "StartupProbe.h"

#include "app/Startup.h"

#include <QCoreApplication>

#include <csignal>

namespace {
void armProbe()
{
    // Quit the way the desktop session asks, so the ordered shut-down runs as in real use.
    StartupProbe::arm([] { std::raise(SIGTERM); });
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(armProbe)

int main(int argc, char **argv)
{
    return qMain(argc, argv);
}
