// Pacefire's own start-up, with the probe watching for its main window's first frame.

#include "StartupProbe.h"

#include "app/Startup.h"
#include "tests/support/RefusingVendor.h"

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
    // As in the window tests: the update check of the window as it loads is refused at once,
    // never a name the host's resolver is asked for.
    useRefusingVendorOrigin();
    return qMain(argc, argv);
}
