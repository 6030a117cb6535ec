#include "StartupProbe.h"

#include "tests/support/PooledThreads.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSGRendererInterface>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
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

// The CPU time of the calling thread: on the GUI thread, what the window's frames cost (the
// software scene graph draws there), without what the program's services do meanwhile on their
// own threads, which does not grow with the frames.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The heap the process has in use: what its objects, images and caches hold, without the
// libraries' code.
long heapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

struct ItemCensus
{
    int items = 0;
    int shown = 0;
    // What the software scene graph keeps for rounded rectangles: one image of both corners
    // of a side, (2 × radius)² pixels of four bytes, for each rectangle with a radius.
    double roundedKb = 0;
};

void count(QQuickItem *item, bool shown, ItemCensus &census)
{
    ++census.items;
    shown = shown && item->isVisible();
    census.shown += shown ? 1 : 0;
    if (item->inherits("QQuickRectangle")) {
        const double radius = std::min({item->property("radius").toDouble(), item->width() / 2, item->height() / 2});
        if (radius >= 1)
            census.roundedKb += 4.0 * (2 * radius) * (2 * radius) / 1024;
    }
    for (QQuickItem *child : item->childItems())
        count(child, shown, census);
}

const char *rendererName(QQuickWindow *window)
{
    switch (window->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software: return "software";
    case QSGRendererInterface::OpenGL: return "opengl";
    default: return "other";
    }
}

// Whether the decorations that loop while the status shows issues were running at the end.
int loopsRunning(QQuickWindow *window)
{
    int running = 0;
    if (QObject *ripple = window->findChild<QObject *>(QStringLiteral("warnRipple")))
        running += ripple->property("rippling").toBool() ? 1 : 0;
    if (QObject *pill = window->findChild<QObject *>(QStringLiteral("statusPill")))
        running += pill->property("hasIssues").toBool() ? 1 : 0;
    return running;
}

// Where an object sits: its class and name and those of the items above it, the nearest first.
QString placeOf(QObject *object)
{
    QStringList names;
    for (QObject *o = object; o && names.size() < 4; o = o->parent()) {
        QString name = QString::fromLatin1(o->metaObject()->className()).section(QLatin1Char('_'), 0, 0);
        if (!o->objectName().isEmpty())
            name += QLatin1Char('#') + o->objectName();
        names << name;
    }
    return names.join(QStringLiteral(" < "));
}

// With PACEFIRE_BENCH_TRACE=1: how often each animation was found running, sampled every 50 ms
// over the idle period, printed before the figures: what the frames are drawn for.
struct AnimationTrace
{
    QHash<QString, int> seen;
    int samples = 0;

    void sample(QQuickWindow *window)
    {
        ++samples;
        QSet<QString> now;
        for (QObject *object : window->findChildren<QObject *>()) {
            if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
                now.insert(placeOf(object));
            // Timers that tick at least every two seconds: each tick may change what is drawn.
            if (object->inherits("QQmlTimer") && object->property("running").toBool()
                && object->property("interval").toInt() <= 2000)
                now.insert(QStringLiteral("%1 ms timer: %2").arg(object->property("interval").toInt()).arg(placeOf(object)));
        }
        for (const QString &place : now)
            ++seen[place];
    }

    void print() const
    {
        QList<QPair<int, QString>> list;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            list << qMakePair(it.value(), it.key());
        std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &entry : list)
            std::printf("running in %5.1f %% of the samples: %s\n", 100.0 * entry.first / std::max(1, samples), qPrintable(entry.second));
    }
};

// Puts the pointer on the item named dashFullBoost, or off the window (and any window of its
// size centred on the screen) where there is none or onHover is false.
void placePointer(QQuickWindow *window, bool onHover)
{
    std::function<QQuickItem *(QQuickItem *)> find = [&find](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == QLatin1String("dashFullBoost") && item->isVisible())
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    QQuickItem *button = onHover ? find(window->contentItem()) : nullptr;
    if (button) {
        QCursor::setPos(window->screen(), button->mapToGlobal(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        return;
    }
    const QRect screen = window->screen()->geometry();
    QCursor::setPos(window->screen(), screen.bottomRight());
}

void (*s_quit)() = nullptr;

// Runs `then` once the window has built everything it builds in the background (the pages the
// shell warms up, a chosen page) and a second has passed without a build: the window builds with
// its frames, which are not what idle costs. At most a minute is waited.
void whenBuilt(QQuickWindow *window, std::function<void()> then)
{
    auto *poll = new QTimer(window);
    auto *quiet = new QElapsedTimer;
    auto *waited = new QElapsedTimer;
    quiet->start();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, quiet, waited, then] {
        QQmlEngine *engine = qmlEngine(window);
        QQmlIncubationController *incubation = engine ? engine->incubationController() : nullptr;
        if (incubation && incubation->incubatingObjectCount() > 0)
            quiet->restart();
        if (quiet->elapsed() < 1000 && waited->elapsed() < 60000)
            return;
        poll->deleteLater();
        delete quiet;
        delete waited;
        then();
    });
    poll->start(50);
}

// Empties every page slot but the chosen page's, so that the window holds only what it shows:
// beside the window with its pages built ahead, what those pages cost while not shown.
void dropPagesBuiltAhead(QQuickWindow *window)
{
    const int shown = window->property("selectedPage").toInt();
    const QList<QObject *> pageSlots = window->findChildren<QObject *>(QRegularExpression(QStringLiteral("^pageSlot\\d+$")));
    for (QObject *slot : pageSlots) {
        if (slot->objectName() != QStringLiteral("pageSlot%1").arg(shown))
            slot->setProperty("active", false);
    }
}

// The program's own switch of the looping animations, as the settings page sets it.
void switchAnimationsOff(QQuickWindow *window)
{
    QQmlEngine *engine = qmlEngine(window);
    QObject *backend = engine ? engine->rootContext()->contextProperty(QStringLiteral("backend")).value<QObject *>() : nullptr;
    if (backend)
        QMetaObject::invokeMethod(backend, "setSetting", Q_ARG(QString, QStringLiteral("uiAnimations")), Q_ARG(bool, false));
    else
        window->setProperty("uiAnimationsEnabled", false);
}

void onFirstFrame(QQuickWindow *window, double frameMs)
{
    const QByteArray mode = qgetenv("PACEFIRE_BENCH_MODE");
    if (mode.startsWith("idle")) {
        // The page to stay on (the dashboard when unset; the bare window has none).
        if (qEnvironmentVariableIsSet("PACEFIRE_BENCH_PAGE"))
            window->setProperty("selectedPage", qEnvironmentVariableIntValue("PACEFIRE_BENCH_PAGE"));
        if (mode == "idle-noanim")
            switchAnimationsOff(window);
        // Focused as a user's window is; without a window manager (Xvfb) nothing else gives it
        // the focus.
        if (mode == "idle" || mode == "idle-noanim" || mode == "idle-alone" || mode == "idle-hover")
            window->requestActivate();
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
        // Let start-up work settle (and a page that is chosen build) before the idle period starts.
        const int settleMs = qEnvironmentVariableIntValue("PACEFIRE_BENCH_SETTLE_MS") > 0 ? qEnvironmentVariableIntValue("PACEFIRE_BENCH_SETTLE_MS") : 5000;
        const bool alone = mode == "idle-alone";
        QTimer::singleShot(settleMs, window, [idleS, window, alone] { whenBuilt(window, [idleS, window, alone] {
            if (alone) {
                dropPagesBuiltAhead(window);
                // The dropped pages' items are deleted later, in the event loop.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            // The pointer rests where the mode says rather than wherever the display put it
            // (Xvfb's is in the middle of the screen, which the window's place decides): on the
            // dashboard's full optimization button, whose highlight then sweeps, or off the window.
            placePointer(window, qgetenv("PACEFIRE_BENCH_MODE") == "idle-hover");
            const PooledThreads pooledBefore = PooledThreads::now();
            const double start = cpuMs();
            const double guiStart = threadCpuMs();
            // Frames drawn while idle: what the animations still cost.
            auto *frames = new int(0);
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; });
            auto *trace = new AnimationTrace;
            if (qEnvironmentVariableIntValue("PACEFIRE_BENCH_TRACE") == 1) {
                auto *sampler = new QTimer(window);
                QObject::connect(sampler, &QTimer::timeout, window, [trace, window] { trace->sample(window); });
                sampler->start(50);
            }
            QTimer::singleShot(idleS * 1000, window, [start, guiStart, pooledBefore, idleS, frames, window, trace] {
                trace->print();
                const double used = cpuMs() - start;
                const double guiUsed = threadCpuMs() - guiStart;
                const PooledThreads pooledAfter = PooledThreads::now();
                // What the period ended on, to look at: the same frame on either scene graph.
                if (qEnvironmentVariableIsSet("PACEFIRE_BENCH_SHOT"))
                    window->grabWindow().save(qEnvironmentVariable("PACEFIRE_BENCH_SHOT"));
                ItemCensus census;
                count(window->contentItem(), true, census);
                std::printf("idle_cpu_ms=%.1f idle_s=%d frames=%d fps=%.2f cpu_ms_per_frame=%.2f gui_cpu_ms=%.1f gui_ms_per_frame=%.3f "
                            "active=%d loops=%d renderer=%s "
                            "rss_kb=%ld heap_kb=%ld items=%d shown_items=%d rounded_kb=%.0f pooled_cpu_ms=%.0f pooled_wakeups=%lld\n",
                            used, idleS, *frames, *frames / double(idleS), *frames > 0 ? used / *frames : 0.0, guiUsed,
                            *frames > 0 ? guiUsed / *frames : 0.0, int(window->isActive()),
                            loopsRunning(window), rendererName(window), residentKb(), heapKb(), census.items, census.shown,
                            census.roundedKb, pooledAfter.cpuMs - pooledBefore.cpuMs,
                            static_cast<long long>(pooledAfter.wakeUps - pooledBefore.wakeUps));
                std::fflush(stdout);
                s_quit();
            });
        }); });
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
