// The first clicks of a start count: runs the program's own start-up in this process on a fresh
// simulated machine and clicks the sidebar from the moment the main window shows. A click goes at
// the window's first frame (the splash opaque over everything), just after the first drop of the
// splash's opacity (leaving), at frames in between, and at the first frame after the splash is
// gone; each goes to the entry of a page other than the one shown, and each must have changed the
// page by the time its release has been delivered. Whatever took a lost click is named.

#include "tests/support/ProgramDriver.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedValueRollback>
#include <QTest>

#include <cstdio>

namespace {

struct Drive
{
    ProgramDriver driver;
    QPointer<QQuickWindow> window;
    QPointer<QQuickItem> splash;
    QElapsedTimer sinceClick;
    int clicks = 0;
    bool clicking = false;
    bool atFirstFrame = false;
    bool leaving = false;
    bool whileLeaving = false;
    bool afterSplash = false;
    bool goneInOneStep = false;
    QStringList lost;
};

// The item a press at the point goes to: the one that takes the mouse's grab.
QString grabberAt(QQuickWindow *window, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QQuickItem *grabber = window->mouseGrabberItem();
    const QString name = grabber ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(grabber->metaObject()->className()), grabber->objectName())
                                 : QStringLiteral("no item");
    QMouseEvent release(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    return name;
}

// Clicks the sidebar's entry of a page the window does not show, as a user's click arrives, and
// notes a click that did not change the page. A user's clicks come one after another from the
// event loop, never one inside the handling of another: a click asked for while one is under
// way (the test's own delivery may run the event loop) is made once that one is done.
void clickSidebar(Drive &d, const QString &when)
{
    if (d.clicking) {
        QMetaObject::invokeMethod(d.window, [&d, when] { clickSidebar(d, when); }, Qt::QueuedConnection);
        return;
    }
    const QScopedValueRollback clicking(d.clicking, true);
    QQuickWindow *window = d.window;
    const int from = window->property("selectedPage").toInt();
    const int to = from == 1 ? 2 : 1;
    QQuickItem *entry = ProgramDriver::findItem(window->contentItem(), QStringLiteral("navItem%1").arg(to));
    if (!entry) {
        d.lost << QStringLiteral("%1: the sidebar has no entry for page %2").arg(when).arg(to);
        return;
    }
    const QPoint at = ProgramDriver::centre(entry);
    const QString splashState = d.splash ? QStringLiteral("splash opacity %1, %2").arg(d.splash->opacity()).arg(d.splash->isVisible() ? "shown" : "hidden")
                                         : QStringLiteral("no splash");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    ++d.clicks;
    d.sinceClick.restart();
    const int left = window->property("selectedPage").toInt();
    if (left == to)
        return;
    // The click did nothing: a press there says what took it (and the page it asked for is put,
    // so that the next click asks for the other one).
    const QString taker = grabberAt(window, at);
    d.lost << QStringLiteral("%1 (%2): a click on the entry of page %3 left page %4; a press there goes to %5")
                  .arg(when, splashState)
                  .arg(to)
                  .arg(left)
                  .arg(taker);
    window->setProperty("selectedPage", to);
}

void addSteps(Drive &d)
{
    // From the first poll of the event loop, before the window has drawn anything: its frames
    // and the splash's exit come later, and the clicks are made after their signals.
    d.driver.addStep(QStringLiteral("the window is built with the splash over it"), [&d] {
        for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->title() == QLatin1String("Pacefire"))
                d.window = qobject_cast<QQuickWindow *>(candidate);
        }
        d.splash = d.window ? d.window->findChild<QQuickItem *>(QStringLiteral("splashScreen")) : nullptr;
        if (!d.splash)
            return false;
        QQuickWindow *window = d.window;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&d] {
            if (!d.window || d.afterSplash)
                return;
            if (!d.atFirstFrame) {
                d.atFirstFrame = true;
                clickSidebar(d, QStringLiteral("at the first frame"));
            } else if (!d.splash->isVisible()) {
                d.afterSplash = true;
                clickSidebar(d, QStringLiteral("at the first frame without the splash"));
            } else if (d.sinceClick.elapsed() >= 100) {
                clickSidebar(d, QStringLiteral("under the splash"));
            }
        }, Qt::QueuedConnection);
        // The first drop comes in an animation step, which may run inside another click's
        // handling: the click on the leaving splash follows on the event loop.
        QObject::connect(d.splash, &QQuickItem::opacityChanged, d.splash, [&d] {
            if (d.leaving || d.splash->opacity() >= 1)
                return;
            d.leaving = true;
            if (!d.splash->isVisible()) {
                d.goneInOneStep = true;
                return;
            }
            QMetaObject::invokeMethod(d.splash, [&d] {
                if (!d.splash->isVisible())
                    return;
                d.whileLeaving = true;
                clickSidebar(d, QStringLiteral("as the splash leaves"));
            }, Qt::QueuedConnection);
        });
        return true;
    });
    d.driver.addWindowStep();
    d.driver.addSplashGoneSteps();
    d.driver.addStep(QStringLiteral("every click changed the page"), [&d] {
        if (!d.afterSplash)
            return d.driver.waitingFor(QStringLiteral("a frame after the splash"));
        if (!d.atFirstFrame)
            d.driver.fail(QStringLiteral("no click was made at the first frame"));
        // A machine so slow that the splash's fade was one step, or over before the event loop
        // came round, leaves nothing to click on while it leaves: said, not failed.
        if (!d.whileLeaving)
            std::fprintf(stderr, "NOTE: the splash left in one step; no click was made while it faded\n");
        for (const QString &lost : std::as_const(d.lost))
            d.driver.fail(lost);
        std::printf("%d clicks from the first frame to the first without the splash\n", d.clicks);
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], addSteps, "PASS: every click from the window's first frame on changed the page");
}
