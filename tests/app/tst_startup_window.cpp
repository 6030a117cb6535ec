// Runs the program's own start-up function in this process and checks, once the event loop
// runs, that the main window exists and is shown; then asks the program to quit as the desktop
// session does and checks that start-up returns 0 after the ordered shut-down.

#include "app/Startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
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
    QTemporaryDir root;
    QByteArray program = argv[0];
    QByteArray machine = "--machine-root=" + root.path().toLocal8Bit();
    char *arguments[] = {program.data(), machine.data(), nullptr};
    int count = 2;
    const int code = qMain(count, arguments);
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
