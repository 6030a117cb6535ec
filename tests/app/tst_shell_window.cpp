// Runs the program's own start-up in this process on a fresh simulated machine and drives the
// real window as a user would: it waits for the splash to leave and for the pages built ahead,
// which must have the size they will show at, visits every page through its keyboard shortcut
// (or the page property where a page has none), opens and closes the sidebar's status popup, lets the service post a notification and checks that it shows as a toast below
// the title bar, closes the window where no tray icon shows (it minimises), opens the shortcut
// help, waits for the script heap's collection in the pause after it, rests the pointer on the
// dashboard's full optimization button, then quits as the desktop session does. Any QML warning
// fails it, except those that a member the services do not offer yet explains (listed on the
// output). With PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each state there.

#include "app/IdleGarbageCollector.h"
#include "app/IncubationPacer.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/WinPath.h"
#include "tests/support/ProgramDriver.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

bool pageShown(ProgramDriver &driver, int page)
{
    QObject *slot = driver.part(QStringLiteral("pageSlot%1").arg(page));
    QObject *stack = driver.part(QStringLiteral("mainStack"));
    return driver.window()->property("selectedPage").toInt() == page && slot
        && slot->property("status").toInt() == 1 /* Loader.Ready */ && stack
        && qFuzzyCompare(stack->property("opacity").toReal(), 1.0);
}

// A toast that has slid into place: 16 px below the title bar, whose buttons it leaves free.
bool toastInPlace(ProgramDriver &driver, QObject *toast)
{
    const QQuickItem *bar = driver.item(QStringLiteral("customTitleBar"));
    return bar && qFuzzyCompare(toast->property("y").toReal(), bar->mapToScene(QPointF(0, bar->height())).y() + 16);
}

void startDriver()
{
    auto *driver = new ProgramDriver;
    ProgramDriver::destroyAtEndOfRun([driver] { delete driver; });
    const auto expectedToast = std::make_shared<QString>();
    driver->addStartupSteps();
    driver->addStep(QStringLiteral("the pages warm up"), [driver] {
        QObject *repair = driver->part(QStringLiteral("pageSlot8"));
        return repair && repair->property("status").toInt() == 1;
    });
    // The stack sizes only the page it shows: a page built ahead at another size would be laid
    // out again, all of it, on its first showing.
    driver->addStep(QStringLiteral("the pages built ahead have the size they will show at"), [driver] {
        const QQuickItem *stack = driver->item(QStringLiteral("mainStack"));
        for (int page = 1; page <= 8; ++page) {
            const QQuickItem *slot = driver->item(QStringLiteral("pageSlot%1").arg(page));
            if (!slot || slot->property("status").toInt() != 1)
                continue;
            if (slot->isVisible() || slot->size() != stack->size()) {
                driver->fail(QStringLiteral("page %1 was built ahead at %2×%3 (shown: %4) in a stack of %5×%6")
                                 .arg(page).arg(slot->width()).arg(slot->height()).arg(slot->isVisible())
                                 .arg(stack->width()).arg(stack->height()));
            }
        }
        return true;
    });
    struct Visit { int page; Qt::Key key; const char *name; };
    const Visit visits[] = {
        {1, Qt::Key_2, "optimization"}, {2, Qt::Key_3, "game-booster"}, {3, Qt::Key_4, "cleaning"},
        {4, Qt::Key_5, "advanced"}, {5, Qt::Key_6, "restore-points"}, {7, Qt::Key_8, "settings"},
        {8, Qt::Key_9, "repair"}, {9, Qt::Key_0, "windows-tools"}, {10, Qt::Key_unknown, "player-tools"},
        {11, Qt::Key_unknown, "auto-clicker"}, {0, Qt::Key_1, "dashboard"},
    };
    for (const Visit &visit : visits) {
        driver->addStep(QStringLiteral("page %1 opens").arg(visit.page), [driver, visit] {
            if (driver->firstPoll()) {
                if (visit.key == Qt::Key_unknown)
                    driver->window()->setProperty("selectedPage", visit.page);
                else
                    QTest::keyClick(driver->window(), visit.key, Qt::ControlModifier);
            }
            if (!pageShown(*driver, visit.page))
                return false;
            driver->shoot(QStringLiteral("page-%1-%2").arg(visit.page, 2, 10, QLatin1Char('0')).arg(QLatin1String(visit.name)));
            return true;
        });
    }
    driver->addStep(QStringLiteral("the sidebar's status card opens and closes its popup"), [driver] {
        QQuickItem *card = driver->item(QStringLiteral("sysStatusCard"));
        QObject *sidebar = driver->part(QStringLiteral("sidebar"));
        QObject *popup = driver->part(QStringLiteral("statusPopup"));
        if (!card || !sidebar || !popup)
            return false;
        if (driver->firstPoll())
            driver->click(card);
        if (!sidebar->property("statusPopupVisible").toBool() || popup->property("opacity").toReal() < 1.0)
            return false;
        driver->shoot(QStringLiteral("sidebar-status-popup"));
        driver->click(card);
        return !sidebar->property("statusPopupVisible").toBool();
    });
    driver->addStep(QStringLiteral("a notification of the service shows as a toast"), [driver, expectedToast] {
        Backend *backend = driver->backend();
        if (!backend)
            return false;
        if (driver->firstPoll()) {
            *expectedToast = backend->localizedText(QStringLiteral("Powiadomienie z usługi"),
                                                    QStringLiteral("A notification from the service"));
            backend->notifyUser(QStringLiteral("Powiadomienie z usługi"), QStringLiteral("A notification from the service"),
                                QStringLiteral("success"));
        }
        QObject *toast = driver->part(QStringLiteral("toastContainer"));
        if (!driver->window()->property("toastVisible").toBool() || !toast
            || driver->window()->property("toastMessage").toString() != *expectedToast || !toastInPlace(*driver, toast))
            return false;
        driver->shoot(QStringLiteral("toast"));
        return true;
    });
    driver->addStep(QStringLiteral("a notification that names a long path shows it whole"), [driver] {
        const QString kept = platform::WinPath::toWindows(QDir(appDataDir()).filePath(QStringLiteral("session-history.json.bad")));
        if (driver->firstPoll()) {
            // The earlier toast goes first: the notification shows at once when none is on screen
            // (that one's time may have run out while it was shot), and a close after it would
            // take the new one away.
            QMetaObject::invokeMethod(driver->window(), "_closeToast");
            driver->backend()->notifyUser(QStringLiteral("Uszkodzony plik zachowano jako %1.").arg(kept),
                                          QStringLiteral("The damaged file was kept as %1.").arg(kept), QStringLiteral("warning"));
        }
        QObject *toast = driver->part(QStringLiteral("toastContainer"));
        if (!driver->window()->property("toastVisible").toBool() || !toast
            || !driver->window()->property("toastMessage").toString().contains(kept) || !toastInPlace(*driver, toast))
            return false;
        driver->shoot(QStringLiteral("toast-long-path"));
        return true;
    });
    // No notification area here (offscreen, or a bare X server): a window hidden to the tray
    // could never be brought back, so the title bar's close minimises it.
    driver->addStep(QStringLiteral("closing without a tray minimises the window and leaves it reachable"), [driver] {
        QQuickItem *close = driver->item(QStringLiteral("titleCloseMa"));
        if (!close)
            return false;
        if (driver->firstPoll()) {
            if (driver->backend()->trayAvailable() || !driver->backend()->minimizeToTray())
                driver->fail(QStringLiteral("the drive expects no tray and the setting to minimise to it"));
            driver->click(close);
        }
        QQuickWindow *window = driver->window();
        if (!window->isVisible()) {
            driver->fail(QStringLiteral("the window was hidden with no tray icon to bring it back"));
            return true;
        }
        if (window->visibility() != QWindow::Minimized)
            return false;
        window->showNormal();
        return true;
    });
    driver->addStep(QStringLiteral("Ctrl+/ opens the shortcut help"), [driver] {
        if (driver->firstPoll())
            QTest::keyClick(driver->window(), Qt::Key_Slash, Qt::ControlModifier);
        QObject *overlay = driver->part(QStringLiteral("shortcutOverlay"));
        if (!overlay || overlay->property("opacity").toReal() < 1.0)
            return false;
        driver->shoot(QStringLiteral("shortcut-help"));
        QTest::keyClick(driver->window(), Qt::Key_Slash, Qt::ControlModifier);
        return !overlay->property("visible").toBool();
    });
    // The script heap is collected in the pause after the user's input, not in the middle of the
    // next action; and not while the window, in view and active, draws its looping decorations,
    // whose frames the collection would hold: it waits until another window is the active one.
    const auto collectionsBefore = std::make_shared<int>(-1);
    driver->addStep(QStringLiteral("a pause after input, the window active, makes no collection"), [driver, collectionsBefore] {
        QQuickWindow *window = driver->window();
        auto *collector = window->findChild<IdleGarbageCollector *>();
        if (!collector)
            driver->fail(QStringLiteral("the window makes no collection at rest"));
        if (driver->firstPoll()) {
            *collectionsBefore = -1;
            window->setProperty("selectedPage", 0);
            window->requestActivate();
        }
        // The dashboard's decorations draw a frame at each step of the ambient clock.
        if (!window->property("ambientAnimations").toBool() || !driver->item(QStringLiteral("dashRoot")))
            return driver->waitingFor(QStringLiteral("the window active on the dashboard, its decorations looping"));
        if (*collectionsBefore < 0) {
            *collectionsBefore = collector->collections();
            QTest::keyClick(window, Qt::Key_Shift);
        }
        if (collector->collections() != *collectionsBefore)
            driver->fail(QStringLiteral("a collection came while the window drew its decorations"));
        return collector->waitingForStill() || driver->waitingFor(QStringLiteral("the pause after the input, the collection held"));
    });
    driver->addStep(QStringLiteral("with another window active the pause collects the script heap"), [driver, collectionsBefore] {
        static QWindow *other = nullptr;
        QQuickWindow *window = driver->window();
        auto *collector = window->findChild<IdleGarbageCollector *>();
        if (driver->firstPoll()) {
            other = new QWindow;
            other->setGeometry(40, 40, 320, 200);
            other->show();
            other->requestActivate();
        }
        if (collector->collections() <= *collectionsBefore || collector->pending())
            return driver->waitingFor(QStringLiteral("the collection behind another window"));
        if (other) {
            delete other;
            other = nullptr;
            window->requestActivate();
        }
        return window->isActive() || driver->waitingFor(QStringLiteral("the window active again"));
    });
    // What the window builds asynchronously (the pages built ahead) the program's pacer builds, in
    // slices with the event loop between them; once the pages are built it rests.
    driver->addStep(QStringLiteral("the pages are built in slices, and the builder rests after them"), [driver] {
        QQmlEngine *engine = qmlEngine(driver->window());
        auto *pacer = engine ? dynamic_cast<IncubationPacer *>(engine->incubationController()) : nullptr;
        if (!pacer) {
            driver->fail(QStringLiteral("the engine builds with another incubation controller"));
            return true;
        }
        if (pacer->incubatingObjectCount() > 0)
            return driver->waitingFor(QStringLiteral("the pages built ahead"));
        return !pacer->isPacing();
    });
    // A pointer resting on the dashboard's full optimization button: its highlight steps on the
    // window's ambient clock, so the window draws about as often as the clock ticks rather than
    // at the display's rate, and it rests while another window is active.
    struct Counts
    {
        std::unique_ptr<QSignalSpy> frames;
        std::unique_ptr<QSignalSpy> ticks;
        // One for each of the window's pixel glides (the statistics' bars, the score ring): each
        // step of one may draw a frame of its own.
        std::vector<std::unique_ptr<QSignalSpy>> glideSteps;
        int steps() const
        {
            int sum = 0;
            for (const auto &spy : glideSteps)
                sum += int(spy->count());
            return sum;
        }
    };
    const auto counts = std::make_shared<std::optional<Counts>>();
    driver->addStep(QStringLiteral("a pointer resting on the full optimization button draws on the ambient clock"), [driver, counts] {
        QQuickItem *button = driver->item(QStringLiteral("dashFullBoost"));
        QObject *shimmer = driver->part(QStringLiteral("dashFullBoostShimmer"));
        if (!button || !shimmer || !driver->steady(button))
            return driver->waitingFor(QStringLiteral("the full optimization button in its place"));
        if (driver->firstPoll())
            QTest::mouseMove(driver->window(), ProgramDriver::centre(button));
        // Counted once the hover's own grow has ended: from then on only the looping motion draws.
        if (!shimmer->property("sweeping").toBool() || !qFuzzyCompare(button->scale(), 1.015))
            return driver->waitingFor(QStringLiteral("the sweep running under the pointer"));
        if (!*counts) {
            Counts &c = counts->emplace();
            c.frames = std::make_unique<QSignalSpy>(driver->window(), &QQuickWindow::frameSwapped);
            c.ticks = std::make_unique<QSignalSpy>(driver->window(), SIGNAL(ambientMsChanged()));
            for (QObject *object : driver->window()->findChildren<QObject *>()) {
                if (QByteArray(object->metaObject()->className()).startsWith("PixelGlide"))
                    c.glideSteps.push_back(std::make_unique<QSignalSpy>(object, SIGNAL(shownChanged())));
            }
            if (c.glideSteps.empty())
                driver->fail(QStringLiteral("the window shows no pixel glide to count"));
            return false;
        }
        const Counts &c = **counts;
        if (c.ticks->count() < 50)
            return driver->waitingFor(QStringLiteral("50 ticks of the ambient clock"));
        // A frame for each tick and for each glide's step, with a quarter more for the ticks a
        // loaded machine delivers late while a frame is already on its way. A sweep at the
        // display's rate draws about 2.4 frames a tick, a second frame per tick 2.
        const int bound = int(c.ticks->count()) * 5 / 4 + c.steps() + 5;
        if (c.frames->count() > bound)
            driver->fail(QStringLiteral("%1 frames for %2 ticks of the ambient clock and %3 steps of the glides")
                             .arg(c.frames->count())
                             .arg(c.ticks->count())
                             .arg(c.steps()));
        counts->reset();
        return true;
    });
    driver->addStep(QStringLiteral("with another window active the highlight rests"), [driver] {
        static QWindow *other = nullptr;
        QObject *shimmer = driver->part(QStringLiteral("dashFullBoostShimmer"));
        if (driver->firstPoll()) {
            other = new QWindow;
            other->setGeometry(40, 40, 320, 200);
            other->show();
            other->requestActivate();
        }
        if (driver->window()->isActive() || !shimmer || shimmer->property("sweeping").toBool())
            return driver->waitingFor(QStringLiteral("the sweep at rest behind another window"));
        delete other;
        other = nullptr;
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::run(argv[0], startDriver,
                                "PASS: shell shown, every page visited, status popup, toast and shortcuts work, no unexplained QML warning");
}
