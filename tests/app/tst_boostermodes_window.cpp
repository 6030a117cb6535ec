// The game booster's four boost modes from the user's side: runs the program's own start-up in
// this process, several starts on one simulated machine, and opens the game booster page again
// and again, turning the mouse wheel over it at random moments of each opening, as a user who
// scrolls down to the cards at once does. The first opening of each start comes while the window
// opens, before the shell has built the page, which it then builds in slices while it shows it;
// the later ones come back to the page from the dashboard. Each time all four mode cards arrive:
// shown, fully opaque and laid out in their place on the page. The moments come from a seed
// printed on the output; PACEFIRE_BOOSTERMODES_SEED=<seed> repeats a run.

#include "tests/support/ProgramDriver.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>

namespace {

constexpr int kStarts = 4;
constexpr int kOpeningsPerStart = 3;
// A turn of the wheel comes at a random moment within this long of an opening.
constexpr int kWheelWithinMs = 900;
constexpr int kBoosterPage = 2;
constexpr int kDashboardPage = 0;

const QStringList kModes = {QStringLiteral("fps"), QStringLiteral("competitive"), QStringLiteral("streaming"),
                            QStringLiteral("smooth")};

// Which start of the program this process drives (from 1), and the run's seed.
int s_start = 0;
quint32 s_seed = 0;

struct Drive
{
    ProgramDriver driver;
    QRandomGenerator random{s_seed + quint32(s_start)};
    // The turns of the wheel still to come.
    int turnsDue = 0;
};

bool pageShown(Drive &d, int page)
{
    QObject *stack = d.driver.part(QStringLiteral("mainStack"));
    return d.driver.window()->property("selectedPage").toInt() == page && stack
        && stack->property("opacity").toReal() == 1.0;
}

// One notch of the mouse wheel over the middle of the page, as the window gets it from the
// system; nothing while the page is not shown.
void turnWheel(Drive &d, bool down)
{
    QQuickWindow *window = d.driver.window();
    QQuickItem *scroll = d.driver.item(QStringLiteral("boosterScroll"));
    if (!window || !scroll || !scroll->isVisible())
        return;
    const QPointF at = scroll->mapToScene(QPointF(scroll->width() / 2, scroll->height() / 2));
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
    QGuiApplication::sendEvent(window, &wheel);
}

// One or two turns of the wheel (the first down the page) at random moments from now on.
void turnWheelSoon(Drive &d, int opening)
{
    const int turns = 1 + int(d.random.bounded(2));
    for (int t = 0; t < turns; ++t) {
        const int atMs = int(d.random.bounded(kWheelWithinMs));
        const bool down = t == 0 || d.random.bounded(2) == 0;
        std::printf("start %d, opening %d: the wheel turns %s %d ms into it\n", s_start, opening, down ? "down" : "up", atMs);
        ++d.turnsDue;
        QTimer::singleShot(atMs, &d.driver, [&d, down] {
            --d.turnsDue;
            turnWheel(d, down);
        });
    }
    std::fflush(stdout);
}

// What keeps a mode card from having arrived; empty once it has: it is there, built, shown and
// fully opaque (with every item between it and the page) and laid out inside the page with a
// size of its own.
QString cardMissing(Drive &d, const QString &mode)
{
    QQuickItem *page = d.driver.item(QStringLiteral("gbRoot"));
    QQuickItem *card = ProgramDriver::findItem(page, QStringLiteral("mode-") + mode);
    if (!card)
        return QStringLiteral("it is not there");
    if (!ProgramDriver::built(card))
        return QStringLiteral("the page is still being built");
    for (QQuickItem *up = card; up != page; up = up->parentItem()) {
        if (!up->isVisible())
            return QStringLiteral("%1 is hidden").arg(QString::fromLatin1(up->metaObject()->className()));
        if (up->opacity() != 1.0)
            return QStringLiteral("%1 is at opacity %2").arg(QString::fromLatin1(up->metaObject()->className())).arg(up->opacity());
    }
    const QRectF onPage = card->mapRectToItem(page, card->boundingRect());
    if (onPage.width() < 1 || onPage.height() < 1)
        return QStringLiteral("it is laid out at %1 x %2").arg(onPage.width()).arg(onPage.height());
    if (onPage.left() < 0 || onPage.right() > page->width())
        return QStringLiteral("it lies at x %1 to %2, outside the page's %3").arg(onPage.left()).arg(onPage.right()).arg(page->width());
    return QString();
}

bool modesArrived(Drive &d)
{
    for (const QString &mode : kModes) {
        const QString missing = cardMissing(d, mode);
        if (!missing.isEmpty())
            return d.driver.waitingFor(QStringLiteral("the %1 card: %2").arg(mode, missing));
    }
    return true;
}

void addOpening(Drive &d, int opening)
{
    if (opening == 1) {
        // As the window opens: the splash still covers it, and the shell has not built the page.
        d.driver.addStep(QStringLiteral("opening 1: the game booster page is chosen as the window opens"), [&d] {
            if (d.driver.firstPoll()) {
                QObject *slot = d.driver.part(QStringLiteral("pageSlot%1").arg(kBoosterPage));
                std::printf("start %d, opening 1: chosen with the page %s\n", s_start,
                            slot && slot->property("status").toInt() == 1 ? "built" : "not built yet");
                d.driver.window()->setProperty("selectedPage", kBoosterPage);
            }
            return d.driver.window()->property("selectedPage").toInt() == kBoosterPage;
        });
        d.driver.addSplashGoneSteps();
        d.driver.addStep(QStringLiteral("opening 1: the page shows"), [&d] {
            if (!pageShown(d, kBoosterPage))
                return d.driver.waitingFor(QStringLiteral("the page to show"));
            turnWheelSoon(d, 1);
            return true;
        });
    } else {
        d.driver.addStep(QStringLiteral("opening %1: the dashboard shows").arg(opening), [&d] {
            if (d.driver.firstPoll())
                QTest::keyClick(d.driver.window(), Qt::Key_1, Qt::ControlModifier);
            return pageShown(d, kDashboardPage);
        });
        d.driver.addStep(QStringLiteral("opening %1: the game booster page opens").arg(opening), [&d, opening] {
            if (d.driver.firstPoll()) {
                QTest::keyClick(d.driver.window(), Qt::Key_3, Qt::ControlModifier);
                turnWheelSoon(d, opening);
            }
            return pageShown(d, kBoosterPage);
        });
    }
    d.driver.addStep(QStringLiteral("opening %1: the four boost modes arrive").arg(opening), [&d] { return modesArrived(d); });
    if (opening == 1 && s_start == 1) {
        // The cards as the user sees them, and looked at in both languages and themes, once the
        // page has stopped gliding from the wheel's last turn.
        const auto firstCard = [&d] {
            return ProgramDriver::findItem(d.driver.item(QStringLiteral("gbRoot")), QStringLiteral("mode-fps"));
        };
        d.driver.addStep(QStringLiteral("the page comes to rest after the wheel's turns"), [&d, firstCard] {
            return d.turnsDue == 0 && d.driver.steady(firstCard());
        });
        d.driver.addStep(QStringLiteral("the boost modes are in view"), [&d, firstCard] {
            if (d.driver.firstPoll())
                d.driver.scrollIntoView(QStringLiteral("boosterScroll"), firstCard());
            if (!d.driver.steady(firstCard()))
                return false;
            d.driver.shoot(QStringLiteral("booster-modes"));
            return true;
        });
    }
}

void addSteps(Drive &d)
{
    d.driver.addWindowStep();
    for (int opening = 1; opening <= kOpeningsPerStart; ++opening)
        addOpening(d, opening);
}

} // namespace

int main(int argc, char **argv)
{
    // The starts run as processes of their own, which take the seed from the environment.
    bool given = false;
    s_seed = qEnvironmentVariable("PACEFIRE_BOOSTERMODES_SEED").toUInt(&given);
    const QString start = ProgramDriver::argumentValue(argc, argv, "--start=");
    if (!start.isEmpty()) {
        s_start = start.toInt();
        return ProgramDriver::drive<Drive>(argv[0], addSteps, "the four boost modes arrived at every opening",
                                           ProgramDriver::argumentValue(argc, argv, "--machine="));
    }
    if (!given) {
        s_seed = QRandomGenerator::system()->generate();
        qputenv("PACEFIRE_BOOSTERMODES_SEED", QByteArray::number(s_seed));
    }
    std::printf("boost modes drive: seed %u (PACEFIRE_BOOSTERMODES_SEED=%u repeats it)\n", s_seed, s_seed);
    std::fflush(stdout);
    QStringList starts;
    for (int s = 1; s <= kStarts; ++s)
        starts << QString::number(s);
    return ProgramDriver::runStarts(argc, argv, starts, 3 * kPatienceMs,
                                    "the four boost modes arrive at every opening of the game booster page, start after start");
}
