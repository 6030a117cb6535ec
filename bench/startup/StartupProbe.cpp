#include "StartupProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

// Milliseconds since this process was started by the kernel.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Field 22 of the file (starttime) is the 20th after the command name and state.
    const double startTicks = fields.value(19).toDouble();
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 + usage.ru_stime.tv_sec * 1000.0
        + usage.ru_stime.tv_usec / 1000.0;
}

void (*s_quit)() = nullptr;

void onFirstFrame(QQuickWindow *window, double frameMs)
{
    const QByteArray mode = qgetenv("PACEFIRE_BENCH_MODE");
    if (mode.startsWith("idle")) {
        if (mode == "idle-minimised")
            window->showMinimized();
        if (mode == "idle-inactive") {
            // Another program's window takes the focus; ours stays shown behind it.
            auto *other = new QWindow;
            other->setGeometry(40, 40, 320, 200);
            other->show();
            other->requestActivate();
        }
        const int idleS = qEnvironmentVariableIntValue("PACEFIRE_BENCH_IDLE_S") > 0 ? qEnvironmentVariableIntValue("PACEFIRE_BENCH_IDLE_S") : 60;
        // Let start-up work settle before the idle period starts.
        QTimer::singleShot(5000, window, [idleS, window] {
            const double start = cpuMs();
            // Frames drawn while idle: what the animations still cost.
            auto *frames = new int(0);
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; });
            QTimer::singleShot(idleS * 1000, window, [start, idleS, frames, window] {
                std::printf("idle_cpu_ms=%.1f idle_s=%d frames=%d active=%d rss_kb=%ld\n", cpuMs() - start, idleS, *frames,
                            int(window->isActive()), residentKb());
                std::fflush(stdout);
                s_quit();
            });
        });
        return;
    }
    // The CPU time spent until the first frame varies far less than the wall time when other
    // work loads the machine.
    const double frameCpuMs = cpuMs();
    QTimer::singleShot(3000, [frameMs, frameCpuMs] {
        std::printf("first_frame_ms=%.1f first_frame_cpu_ms=%.1f rss_kb=%ld\n", frameMs, frameCpuMs, residentKb());
        std::fflush(stdout);
        s_quit();
    });
}

void watch()
{
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            auto *window = qobject_cast<QQuickWindow *>(w);
            if (!window)
                continue;
            poll->stop();
            poll->deleteLater();
            QObject::connect(window, &QQuickWindow::frameSwapped, window,
                             [window] { onFirstFrame(window, msSinceProcessStart()); },
                             Qt::SingleShotConnection);
            return;
        }
    });
    poll->start(1);
}

} // namespace

void StartupProbe::arm(void (*quit)())
{
    s_quit = quit;
    watch();
}
