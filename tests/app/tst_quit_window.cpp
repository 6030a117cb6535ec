// The program quits at any moment of its first seconds and goes cleanly: each start of its own
// window, on a fresh simulated machine, is ended at one moment of the opening and of the pages
// built after it, as the desktop session ends it (SIGTERM) or as the user does by closing the
// window when it does not hide to the tray. The moment is a state the window reaches (its first
// event, its first frame, a page or the dialog layer being built, the splash leaving, the pause
// between two pages built ahead), and the quit is asked for in the signal that says the window
// reached it. Whatever was being built is then dropped or finished on the way out: the engine
// warns about nothing still being created, the start-up returns 0, and the address sanitizer
// build finds nothing read after it was freed and nothing leaked.

#include "platform/statefile/SettingsFile.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/PropertyWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kLoaderLoading = 2; // Loader.Loading
constexpr int kLoaderReady = 1;   // Loader.Ready

// The pages built ahead, in the order the warm-up builds them.
const int kWarmupPages[] = {1, 2, 3, 4, 5, 7, 8};

QString s_moment;
QString s_machineRoot;

struct Drive
{
    ProgramDriver driver;
    QPointer<QQuickWindow> window;
    bool asked = false;
    // What was being built when the program began to quit.
    int incubating = -1;
    QString building;
};

Drive *s_drive = nullptr;

bool byClosing()
{
    return s_moment.endsWith(QLatin1String("-closed"));
}

// The moment without the way of quitting.
QString momentState()
{
    return byClosing() ? s_moment.chopped(int(qstrlen("-closed"))) : s_moment;
}

QObject *part(const char *name)
{
    return s_drive->window ? s_drive->window->findChild<QObject *>(QLatin1String(name)) : nullptr;
}

int statusOf(const QString &name)
{
    QObject *slot = s_drive->window ? s_drive->window->findChild<QObject *>(name) : nullptr;
    return slot ? slot->property("status").toInt() : -1;
}

// Asks the program to quit, once: the window's own close, which quits where the window does not
// hide to the tray, or the desktop session's termination.
void quitNow()
{
    if (s_drive->asked)
        return;
    s_drive->asked = true;
    if (byClosing() && s_drive->window)
        s_drive->window->close();
    else
        std::raise(SIGTERM);
}

int incubatingObjects()
{
    QQmlEngine *engine = s_drive->window ? qmlEngine(s_drive->window) : nullptr;
    QQmlIncubationController *incubation = engine ? engine->incubationController() : nullptr;
    return incubation ? incubation->incubatingObjectCount() : -1;
}

// Quits once the named slot (a page's, or the dialog layer) is building its content: its
// document has loaded and the engine has begun to create what it holds, one slice a turn of
// the event loop. Looked at on each turn from the moment the slot starts loading.
void quitWhenBuilding(const QString &name)
{
    QObject *slot = s_drive->window->findChild<QObject *>(name);
    if (!slot) {
        s_drive->driver.fail(QStringLiteral("the window has no %1").arg(name));
        quitNow();
        return;
    }
    auto *turns = new QTimer(slot);
    turns->setInterval(0);
    QObject::connect(turns, &QTimer::timeout, slot, [slot, turns, name] {
        if (slot->property("status").toInt() != kLoaderLoading) {
            turns->stop();
            s_drive->driver.fail(QStringLiteral("%1 was built before the drive saw it being built").arg(name));
            quitNow();
        } else if (incubatingObjects() > 0) {
            turns->stop();
            quitNow();
        }
    });
    const auto check = [slot, turns] {
        if (slot->property("status").toInt() == kLoaderLoading && !turns->isActive() && !s_drive->asked)
            turns->start();
    };
    new PropertyWatch(slot, "status", check);
    check();
}

void quitWhenReady(const QString &name, std::function<void()> then)
{
    QObject *slot = s_drive->window->findChild<QObject *>(name);
    if (!slot) {
        s_drive->driver.fail(QStringLiteral("the window has no %1").arg(name));
        quitNow();
        return;
    }
    const auto check = [slot, then] {
        if (slot->property("status").toInt() == kLoaderReady)
            then();
    };
    new PropertyWatch(slot, "status", check);
    check();
}

// Sets up the watch for the moment, on the window's first turn of the event loop.
void watchWindow()
{
    const QString state = momentState();
    if (state == QLatin1String("first-frame")) {
        QObject::connect(s_drive->window, &QQuickWindow::frameSwapped, s_drive->window, &quitNow, Qt::QueuedConnection);
        return;
    }
    if (state == QLatin1String("dialog-layer")) {
        quitWhenBuilding(QStringLiteral("shellLayer"));
        return;
    }
    if (state == QLatin1String("dashboard-built")) {
        quitWhenReady(QStringLiteral("pageSlot0"), quitNow);
        return;
    }
    if (state == QLatin1String("splash-leaving")) {
        QObject *splash = part("splashScreen");
        new PropertyWatch(splash, "opacity", [splash] {
            if (splash->property("opacity").toReal() < 1)
                quitNow();
        });
        return;
    }
    if (state.startsWith(QLatin1String("building-"))) {
        quitWhenBuilding(QStringLiteral("pageSlot") + state.mid(int(qstrlen("building-"))));
        return;
    }
    if (state == QLatin1String("between-pages")) {
        // The first page built ahead is done and the warm-up's timer counts down to the next.
        quitWhenReady(QStringLiteral("pageSlot1"), quitNow);
        return;
    }
    if (state == QLatin1String("tools-page")) {
        // Once the warm-up is over, a page it never builds is opened and left while it builds.
        quitWhenReady(QStringLiteral("pageSlot8"), [] {
            quitWhenBuilding(QStringLiteral("pageSlot10"));
            s_drive->window->setProperty("selectedPage", 10);
        });
        return;
    }
    if (state == QLatin1String("warmed-up")) {
        quitWhenReady(QStringLiteral("pageSlot8"), quitNow);
        return;
    }
    s_drive->driver.fail(QStringLiteral("no moment %1").arg(s_moment));
    quitNow();
}

// Finds the main window at the first event it gets, while the engine is still making it.
class WindowCatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (!window || s_drive->window || window->title() != QLatin1String("Pacefire"))
            return QObject::eventFilter(watched, event);
        s_drive->window = window;
        QCoreApplication::instance()->removeEventFilter(this);
        if (momentState() == QLatin1String("window-made")) {
            // Before the start-up has run the event loop: the quit comes at the loop's first turn.
            quitNow();
        } else {
            QTimer::singleShot(0, window, &watchWindow);
        }
        return QObject::eventFilter(watched, event);
    }
};

void addSteps(Drive &d)
{
    s_drive = &d;
    // Closing the window quits rather than hiding it to the tray.
    {
        const QString profile = s_machineRoot + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire");
        QDir().mkpath(profile);
        SettingsFile settings(profile + QStringLiteral("/settings.ini"));
        settings.setValue(QStringLiteral("minimizeToTray"), false);
        settings.flush();
    }
    auto *catcher = new WindowCatcher;
    catcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(catcher);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [&d] {
        d.incubating = incubatingObjects();
        for (const QString &name : {QStringLiteral("shellLayer"), QStringLiteral("pageSlot0"), QStringLiteral("pageSlot1"),
                                    QStringLiteral("pageSlot2"), QStringLiteral("pageSlot3"), QStringLiteral("pageSlot4"),
                                    QStringLiteral("pageSlot5"), QStringLiteral("pageSlot7"), QStringLiteral("pageSlot8"),
                                    QStringLiteral("pageSlot10")}) {
            if (statusOf(name) == kLoaderLoading)
                d.building += name + QLatin1Char(' ');
        }
        // Whether a build is still under way here is not the drive's to choose: the turn of the
        // event loop that ends it may still carry a slice of the build, and a small page on a
        // fast machine is done in it. The drive asks for the quit while the build is under way
        // (quitWhenBuilding fails otherwise); the start-up must go cleanly either way.
        if (!d.asked)
            d.driver.fail(QStringLiteral("the program quit before the drive asked it to"));
        std::printf("quitting at %s: %d objects being built, slots loading: %s\n", qPrintable(s_moment), d.incubating,
                    d.building.isEmpty() ? "none" : qPrintable(d.building.trimmed()));
    });
    // The drive's own end comes only once the program has been asked to quit.
    d.driver.addStep(QStringLiteral("the moment \"%1\" comes").arg(s_moment), [&d] { return d.asked; }, 3 * kPatienceMs);
}

} // namespace

int main(int argc, char **argv)
{
    s_moment = ProgramDriver::argumentValue(argc, argv, "--moment=");
    s_machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    if (!s_moment.isEmpty())
        return ProgramDriver::drive<Drive>(argv[0], addSteps, "PASS: the program went cleanly", s_machineRoot);

    // The test: one start of the program per moment, each on a machine of its own.
    QCoreApplication app(argc, argv);
    QStringList moments = {QStringLiteral("window-made"),    QStringLiteral("first-frame"),   QStringLiteral("dialog-layer"),
                           QStringLiteral("dashboard-built"), QStringLiteral("splash-leaving"), QStringLiteral("between-pages"),
                           QStringLiteral("tools-page"),     QStringLiteral("warmed-up")};
    for (int page : kWarmupPages)
        moments << QStringLiteral("building-%1").arg(page);
    // The same through the window's close, at the moments that differ most.
    for (const char *closed : {"first-frame", "building-2", "between-pages"})
        moments << QLatin1String(closed) + QStringLiteral("-closed");
    for (const QString &moment : std::as_const(moments)) {
        QTemporaryDir machine;
        if (!ProgramDriver::runAgain({QStringLiteral("--moment=") + moment, QStringLiteral("--machine=") + machine.path()}, 240000)) {
            std::fprintf(stderr, "FAIL: quitting at \"%s\" did not go cleanly\n", qPrintable(moment));
            return 1;
        }
    }
    std::printf("PASS: the program quits cleanly at every moment of its opening and of the pages built after it\n");
    return 0;
}
