// Runs the program's own start-up function in this process and checks, once the event loop
// runs, that the main window exists and is shown; then asks the program to quit as the desktop
// session does and checks that start-up returns 0 after the ordered shut-down.

#include "tests/support/InProcessProgram.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

bool s_windowSeen = false;

void watchForMainWindow()
{
    auto *poll = new QTimer(QCoreApplication::instance());
    auto *tries = new int(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (qobject_cast<QQuickWindow *>(window) && window->isVisible() && window->title() == QLatin1String("Pacefire")) {
                s_windowSeen = true;
                break;
            }
        }
        if (s_windowSeen || ++*tries > 200) {
            poll->stop();
            delete tries;
            std::raise(SIGTERM);
        }
    });
    poll->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForMainWindow)

int main(int, char **argv)
{
    const int code = runProgramOnFreshMachine(argv[0]);
    if (!s_windowSeen) {
        std::fprintf(stderr, "FAIL: the main window was never shown\n");
        return 1;
    }
    if (code != 0) {
        std::fprintf(stderr, "FAIL: start-up returned %d\n", code);
        return 1;
    }
    std::printf("PASS: main window shown, clean exit\n");
    return 0;
}
