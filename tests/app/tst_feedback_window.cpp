// The start-up splash and the feedback dialog from the user's side, against the vendor's service
// as a real HTTPS server on 127.0.0.1 (its certificate made by openssl when the test starts and
// trusted through the CA list). Each scenario is one start of the program's own window on a
// simulated machine of its own:
// - "manual": the splash covers the window and takes no input: a click reaches the page below it
//   (the one-click button, the sidebar), both while it is opaque and once it has begun to leave;
//   it leaves once its minimum time is over and the dashboard has loaded; the settings page's
//   feedback card opens
//   the dialog from the keyboard, Tab and Shift+Tab stay inside it; four stars, a message in
//   Polish with an emoji and a signature are sent while the service answers 429, then 503, then
//   stalls (Escape and the dimmed layer do nothing while a send runs), and the fourth attempt is
//   thanked; the review button reaches the browser, and closing gives the focus back to the card;
// - "later" and "never": after a one-click optimization the service's prompt opens the dialog in
//   prompt mode; "Later" snoozes it, "Don't ask again" stops it for good: three weeks on, with the
//   run undone and made again, the prompt's rules are asked once more, and the prompt comes back
//   after "Later" only.

#include "features/core/Backend.h"
#include "platform/sim/SimMachine.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/LinkCatcher.h"
#include "tests/support/OptimizationTestSupport.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/PropertyWatch.h"
#include "tests/support/UpdatesTestAccess.h"
#include "tests/support/VendorTestServer.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString s_scenario;
QString s_machineRoot;

const QString kMessage = QStringLiteral("Zażółć gęślą jaźń – świetny program 🚀");
const QString kSignature = QStringLiteral("Gracz");

QString settingsPath()
{
    return s_machineRoot + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire/settings.ini");
}

struct Drive
{
    ProgramDriver driver;
    std::unique_ptr<VendorTestServer> server;
    // Stands in for the browser: the review page's address lands here instead.
    LinkCatcher browser;
    int feedbackAnswers = 0;
    // What the shell had decided when the splash began to leave, and how often it went.
    bool exitSeen = false;
    bool minDoneAtExit = false;
    bool pageReadyAtExit = false;
    int splashGone = 0;
    // The clicks through the splash: at the end of its minimum time (opaque) and at its first
    // step out (leaving). A starved frame can take the fade in one step from opaque to gone: there
    // is then no leaving splash to click through. The one-click button is clicked only once the
    // dashboard is there.
    bool clickedOpaque = false;
    bool clickedLeaving = false;
    bool goneInOneStep = false;
    bool clickedButton = false;
    QQuickItem *opener = nullptr;
    // The prompt's rules asked (each time the check after a run ends), the prompts they
    // brought, and the one-click runs that ended.
    int rulesAsked = 0;
    int promptRequests = 0;
    int runsFinished = 0;
};

QQuickItem *dialog(Drive &d)
{
    return d.driver.item(QStringLiteral("feedbackDialog"));
}

QQuickItem *inDialog(Drive &d, const QString &name)
{
    return ProgramDriver::findItem(dialog(d), name);
}

QString phase(Drive &d)
{
    return dialog(d) ? dialog(d)->property("phase").toString() : QString();
}

QString focusedName(Drive &d)
{
    QQuickItem *item = d.driver.window()->activeFocusItem();
    return item ? item->objectName() : QString();
}

bool insideDialog(Drive &d, QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        if (p == dialog(d))
            return true;
    }
    return false;
}

// The feedback service answers in turn: 429, 503, nothing at all, then success; the rest always
// 200.
void startServer(Drive &d)
{
    d.server = std::make_unique<VendorTestServer>();
    QString error;
    if (!d.server->start(&error)) {
        d.driver.fail(error);
        return;
    }
    const QByteArray manifest = QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.1.0")},
                                                          {QStringLiteral("url"), QString()},
                                                          {QStringLiteral("sha256"), QString()},
                                                          {QStringLiteral("required"), false}})
                                    .toJson();
    d.server->route("/version.json", [manifest](const VendorTestServer::Request &) {
        return VendorTestServer::Response{200, manifest, {{"Content-Type", "application/json"}}};
    });
    d.server->route("/api/v1/analytics/events", [](const VendorTestServer::Request &) {
        return VendorTestServer::Response{200, "{}", {{"Content-Type", "application/json"}}};
    });
    d.server->route("/api/v1/feedback", [&d](const VendorTestServer::Request &) {
        VendorTestServer::Response response{200, "{}", {{"Content-Type", "application/json"}}};
        const int answer = d.feedbackAnswers++;
        if (answer == 0)
            response.status = 429;
        else if (answer == 1)
            response.status = 503;
        else if (answer == 2)
            response.silent = true;
        return response;
    });

    SettingsFile settings(settingsPath());
    settings.setValue(QStringLiteral("vendorBaseUrl"), d.server->baseUrl().toString());
    settings.setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    settings.setValue(QStringLiteral("autoUpdate"), false);
    // In use for four days and five launches: the prompt may come after something went well.
    settings.setValue(QStringLiteral("feedback/firstSeen"), QDateTime::currentMSecsSinceEpoch() - 4LL * 24 * 3600 * 1000);
    settings.setValue(QStringLiteral("feedback/launches"), 5);
    settings.sync();

    d.browser.catchScheme(QStringLiteral("https"));
}

// A click delivered at once, without running the event loop, so that the splash is in the state
// the caller saw: the press must go to the mouse area named `taker`, below the splash. Returns
// whether it did.
bool clickReaches(Drive &d, QQuickWindow *window, QQuickItem *target, const QString &taker, const QString &when)
{
    const QPointF at = QPointF(ProgramDriver::centre(target));
    const QPointF global = window->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QQuickItem *grabber = window->mouseGrabberItem();
    const bool reached = grabber && grabber->objectName() == taker && target->isAncestorOf(grabber);
    if (!reached)
        d.driver.fail(QStringLiteral("%1, a press on %2 went to %3 rather than the page below the splash")
                          .arg(when, target->objectName(), grabber ? grabber->objectName() : QStringLiteral("nothing")));
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    return reached;
}

// Clicks, through the splash, the dashboard's one-click button (once the dashboard is there) and
// the sidebar's entry of a page: the splash takes no input, so the button takes the press and
// the entry changes the page. The one-click button only opens its confirmation, which is closed
// again.
void clickThroughSplash(Drive &d, QQuickWindow *window, QQuickItem *splash, int page, const QString &when)
{
    if (splash->width() != window->width() || splash->height() != window->height())
        d.driver.fail(QStringLiteral("%1, the splash does not cover the window").arg(when));
    QQuickItem *button = ProgramDriver::findItem(window->contentItem(), QStringLiteral("qoptDashRun"));
    if (button && button->isVisible() && ProgramDriver::built(button) && window->property("selectedPage").toInt() == 0) {
        clickReaches(d, window, button, QStringLiteral("quickDashMa"), when);
        d.clickedButton = true;
        if (QObject *confirmation = window->findChild<QObject *>(QStringLiteral("quickOptimizeDialog")))
            QMetaObject::invokeMethod(confirmation, "close");
    }
    QQuickItem *entry = ProgramDriver::findItem(window->contentItem(), QStringLiteral("navItem%1").arg(page));
    if (!entry) {
        d.driver.fail(QStringLiteral("%1, the sidebar has no entry for page %2").arg(when).arg(page));
        return;
    }
    if (clickReaches(d, window, entry, QStringLiteral("navMa"), when) && window->property("selectedPage").toInt() != page)
        d.driver.fail(QStringLiteral("%1, a click on the sidebar's entry of page %2 did not change the page").arg(when).arg(page));
}

// The splash is on screen: clicks on the dashboard's one-click button and the sidebar reach them,
// while it is opaque and once it has begun to leave.
void addSplashSteps(Drive &d)
{
    // Followed from the moment the window exists, the first poll of the event loop: the
    // splash's minimum time (a timer of the window) and its exit (which also waits for the
    // dialog layer, built in the background) both come later. The clicks are made from the
    // window's own signals: as the minimum time ends, the splash is opaque, and the first drop of
    // its opacity is its first step out.
    d.driver.addStep(QStringLiteral("the window is built with the splash over it"), [&d] {
        QQuickWindow *window = nullptr;
        for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->title() == QLatin1String("Pacefire"))
                window = qobject_cast<QQuickWindow *>(candidate);
        }
        QQuickItem *splash = window ? window->findChild<QQuickItem *>(QStringLiteral("splashScreen")) : nullptr;
        if (!splash)
            return false;
        if (window->property("splashMinDone").toBool() || splash->opacity() < 1)
            d.driver.fail(QStringLiteral("the splash's minimum time ended before the event loop ran"));
        new PropertyWatch(window, "splashMinDone", [&d, window, splash] {
            if (d.clickedOpaque || !window->property("splashMinDone").toBool())
                return;
            if (splash->opacity() < 1 || splash->property("exiting").toBool())
                d.driver.fail(QStringLiteral("the splash was leaving as its minimum time ended"));
            clickThroughSplash(d, window, splash, 7, QStringLiteral("as the splash's minimum time ended"));
            d.clickedOpaque = true;
        });
        QObject::connect(splash, &QQuickItem::opacityChanged, splash, [&d, window, splash] {
            if (d.exitSeen || splash->opacity() >= 1)
                return;
            d.exitSeen = true;
            d.minDoneAtExit = window->property("splashMinDone").toBool();
            d.pageReadyAtExit = window->property("initialPageReady").toBool();
            // The exit starts at the first drop, whatever its size; only a drop that leaves some
            // opacity leaves a splash to click on.
            if (!splash->property("exiting").toBool() || splash->isVisible() != (splash->opacity() > 0))
                d.driver.fail(QStringLiteral("the splash did not begin its exit at its first drop"));
            if (!splash->isVisible()) {
                d.goneInOneStep = true;
                return;
            }
            clickThroughSplash(d, window, splash, 0, QStringLiteral("as the splash began to leave"));
            d.clickedLeaving = true;
        });
        QObject::connect(splash, &QQuickItem::visibleChanged, splash, [&d, splash] {
            if (!splash->isVisible())
                ++d.splashGone;
        });
        return true;
    });
    d.driver.addWindowStep();
    d.driver.addStep(QStringLiteral("the splash covers the window"), [&d] {
        QQuickItem *splash = d.driver.item(QStringLiteral("splashScreen"));
        if (splash->isVisible() && (splash->width() != d.driver.window()->width() || splash->height() != d.driver.window()->height()))
            d.driver.fail(QStringLiteral("the splash does not cover the window"));
        if (splash->isVisible() && splash->opacity() == 1)
            d.driver.shoot(QStringLiteral("feedback-01-splash"));
        return true;
    });
    d.driver.addSplashGoneSteps();
    d.driver.addStep(QStringLiteral("the splash left after its minimum time with the dashboard ready; the clicks reached the page"), [&d] {
        if (!d.exitSeen || !d.minDoneAtExit || !d.pageReadyAtExit)
            d.driver.fail(QStringLiteral("the splash left before the shell allowed it"));
        if (d.splashGone != 1)
            d.driver.fail(QStringLiteral("the splash went %1 times").arg(d.splashGone));
        if (!d.clickedOpaque || (!d.clickedLeaving && !d.goneInOneStep))
            d.driver.fail(QStringLiteral("the splash was not clicked both while opaque and while leaving"));
        if (!d.clickedButton)
            std::fprintf(stderr, "NOTE: the dashboard was not built while the splash showed; its button was not clicked\n");
        // The last click, on the leaving splash (or the one on the opaque splash, when it left in
        // one step), chose the page shown.
        const int page = d.clickedLeaving ? 0 : 7;
        if (d.driver.window()->property("selectedPage").toInt() != page)
            d.driver.fail(QStringLiteral("the clicks through the splash left page %1 shown").arg(d.driver.window()->property("selectedPage").toInt()));
        return true;
    });
}

void openFromSettings(Drive &d)
{
    d.driver.addStep(QStringLiteral("the settings page's feedback card opens the dialog from the keyboard"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 7);
        QQuickItem *card = d.driver.item(QStringLiteral("settingsFeedbackCard"));
        if (!card || !card->isVisible() || !d.driver.steady(card))
            return false;
        if (!ProgramDriver::shown(dialog(d))) {
            card->forceActiveFocus();
            d.opener = card;
            QTest::keyClick(d.driver.window(), Qt::Key_Return);
        }
        return ProgramDriver::shown(dialog(d)) && dialog(d)->property("mode").toString() == QLatin1String("manual")
            && focusedName(d) == QLatin1String("feedbackStars");
    });
}

QStringList tabThrough(Drive &d, Qt::Key key, int count)
{
    QStringList seen;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(d.driver.window(), key);
        QQuickItem *item = d.driver.window()->activeFocusItem();
        if (!insideDialog(d, item))
            d.driver.fail(QStringLiteral("%1 left the dialog for %2").arg(key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"),
                                                                           item ? item->objectName() : QStringLiteral("nothing")));
        seen << focusedName(d);
    }
    return seen;
}

void keyboardSteps(Drive &d)
{
    d.driver.addStep(QStringLiteral("Tab and Shift+Tab stay inside the dialog"), [&d] {
        const QStringList forward = tabThrough(d, Qt::Key_Tab, 8);
        const QStringList expected{QStringLiteral("feedbackMessage"), QStringLiteral("feedbackSignature"),
                                   QStringLiteral("feedbackTrustpilotLink"), QStringLiteral("feedbackCancel"),
                                   QStringLiteral("feedbackCloseX"), QStringLiteral("feedbackStars"),
                                   QStringLiteral("feedbackMessage"), QStringLiteral("feedbackSignature")};
        if (forward != expected)
            d.driver.fail(QStringLiteral("Tab went through %1").arg(forward.join(QStringLiteral(", "))));
        const QStringList backward = tabThrough(d, Qt::Key_Backtab, 6);
        const QStringList expectedBack{QStringLiteral("feedbackMessage"), QStringLiteral("feedbackStars"),
                                       QStringLiteral("feedbackCloseX"), QStringLiteral("feedbackCancel"),
                                       QStringLiteral("feedbackTrustpilotLink"), QStringLiteral("feedbackSignature")};
        if (backward != expectedBack)
            d.driver.fail(QStringLiteral("Shift+Tab went through %1").arg(backward.join(QStringLiteral(", "))));
        return true;
    });
}

void composeSteps(Drive &d)
{
    d.driver.addStep(QStringLiteral("four stars, a message in Polish with an emoji, a signature"), [&d] {
        QQuickItem *star = inDialog(d, QStringLiteral("feedbackStar_4"));
        QQuickItem *message = inDialog(d, QStringLiteral("feedbackMessage"));
        QQuickItem *signature = inDialog(d, QStringLiteral("feedbackSignature"));
        if (!star || !message || !signature || !d.driver.steady(star))
            return false;
        d.driver.click(star);
        d.driver.click(message);
        QInputMethodEvent typed;
        typed.setCommitString(kMessage);
        QCoreApplication::sendEvent(d.driver.window(), &typed);
        d.driver.click(signature);
        for (const QChar c : kSignature)
            QTest::keyClick(d.driver.window(), c.toLatin1());
        if (dialog(d)->property("rating").toInt() != 4 || ProgramDriver::textOf(message) != kMessage
            || ProgramDriver::textOf(signature) != kSignature)
            d.driver.fail(QStringLiteral("the form holds %1 stars, \"%2\", \"%3\"")
                              .arg(dialog(d)->property("rating").toInt())
                              .arg(ProgramDriver::textOf(message), ProgramDriver::textOf(signature)));
        if (ProgramDriver::textOf(inDialog(d, QStringLiteral("feedbackCounter"))) != QStringLiteral("%1/1000").arg(kMessage.size()))
            d.driver.fail(
                QStringLiteral("the counter reads %1").arg(ProgramDriver::textOf(inDialog(d, QStringLiteral("feedbackCounter")))));
        d.driver.shoot(QStringLiteral("feedback-02-form"));
        return true;
    });
}

// Send, see the spinner at once, and wait for the error row with the given text.
void failedSendStep(Drive &d, const QString &what, const QString &errorText, const QString &shot, bool tryClosing)
{
    d.driver.addStep(what, [&d, errorText, shot, tryClosing] {
        if (d.driver.firstPoll()) {
            QQuickItem *send = inDialog(d, QStringLiteral("feedbackSend"));
            d.driver.click(send);
            if (phase(d) != QLatin1String("sending") || !ProgramDriver::shown(inDialog(d, QStringLiteral("feedbackSending")))
                || ProgramDriver::textOf(send) != QStringLiteral("Sending…"))
                d.driver.fail(QStringLiteral("Send did not show the sending state"));
            // Escape and the dimmed layer are judged at once, while the send surely runs: the
            // shot's looks can outlast the program's deadline for a send on a busy machine, and
            // once the send has failed Escape rightly closes the dialog.
            if (tryClosing) {
                QTest::keyClick(d.driver.window(), Qt::Key_Escape);
                d.driver.click(dialog(d), QPointF(6, 6));
                if (!ProgramDriver::shown(dialog(d)) || phase(d) != QLatin1String("sending"))
                    d.driver.fail(QStringLiteral("Escape or the dimmed layer closed the dialog while sending"));
                d.driver.shoot(QStringLiteral("feedback-03-sending"));
            }
        }
        if (phase(d) != QLatin1String("error"))
            return false;
        if (ProgramDriver::textOf(inDialog(d, QStringLiteral("feedbackErrorText"))) != errorText
            || !ProgramDriver::shown(inDialog(d, QStringLiteral("feedbackError"))))
            d.driver.fail(
                QStringLiteral("the error row reads %1").arg(ProgramDriver::textOf(inDialog(d, QStringLiteral("feedbackErrorText")))));
        if (ProgramDriver::textOf(inDialog(d, QStringLiteral("feedbackSend"))) != QLatin1String("Try again"))
            d.driver.fail(QStringLiteral("Send does not offer a retry"));
        if (!shot.isEmpty())
            d.driver.shoot(shot);
        return true;
    }, 60000);
}

void sendSteps(Drive &d)
{
    failedSendStep(d, QStringLiteral("429: the too-many row"),
                   QStringLiteral("Too many reviews were sent recently. Please try again later."),
                   QStringLiteral("feedback-04-error"), false);
    failedSendStep(d, QStringLiteral("503: the unavailable row"),
                   QStringLiteral("Reviews are temporarily unavailable. Try again later."), QString(), false);
    failedSendStep(d, QStringLiteral("no answer: Escape and the dimmed layer do nothing while sending, then the time-out row"),
                   QStringLiteral("The review could not be sent: the review service did not answer within 15 seconds. Try again later."),
                   QStringLiteral("feedback-04-timeout"), true);
    d.driver.addStep(QStringLiteral("Try again sends it: the thank-you panel with the review button focused"), [&d] {
        if (d.driver.firstPoll())
            d.driver.click(inDialog(d, QStringLiteral("feedbackSend")));
        if (phase(d) != QLatin1String("sent"))
            return false;
        if (!ProgramDriver::shown(inDialog(d, QStringLiteral("feedbackSent"))) || ProgramDriver::shown(inDialog(d, QStringLiteral("feedbackForm")))
            || ProgramDriver::textOf(inDialog(d, QStringLiteral("feedbackTitle"))) != QLatin1String("Thank you for your review!"))
            d.driver.fail(QStringLiteral("the thank-you panel is not shown"));
        const QList<VendorTestServer::Request> sent = d.server->requestsTo("/api/v1/feedback");
        const QJsonObject body = sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
        if (sent.size() != 4 || body.value(QStringLiteral("rating")).toInt() != 4
            || body.value(QStringLiteral("message")).toString() != kMessage
            || body.value(QStringLiteral("signature")).toString() != kSignature)
            d.driver.fail(QStringLiteral("the service received %1 requests, the last %2")
                              .arg(sent.size())
                              .arg(QString::fromUtf8(sent.isEmpty() ? QByteArray() : sent.last().body)));
        if (focusedName(d) != QLatin1String("feedbackTrustpilot"))
            d.driver.fail(QStringLiteral("the focus is on %1, not the review button").arg(focusedName(d)));
        d.driver.shoot(QStringLiteral("feedback-05-sent"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the review button opens the review site in the browser"), [&d] {
        if (d.driver.firstPoll())
            d.driver.click(inDialog(d, QStringLiteral("feedbackTrustpilot")));
        if (d.browser.opened.isEmpty())
            return false;
        if (d.browser.opened.value(0).host() != QLatin1String("www.trustpilot.com"))
            d.driver.fail(QStringLiteral("the browser was asked for %1").arg(d.browser.opened.value(0).toString()));
        if (!ProgramDriver::shown(dialog(d)))
            d.driver.fail(QStringLiteral("the review button closed the dialog"));
        return true;
    });
    d.driver.addStep(QStringLiteral("Close gives the focus back to the feedback card"), [&d] {
        if (d.driver.firstPoll())
            d.driver.click(inDialog(d, QStringLiteral("feedbackDone")));
        return !ProgramDriver::shown(dialog(d)) && d.driver.window()->activeFocusItem() == d.opener;
    });
}

void manualScenario(Drive &d)
{
    startServer(d);
    addSplashSteps(d);
    openFromSettings(d);
    keyboardSteps(d);
    composeSteps(d);
    sendSteps(d);
}

QQuickItem *quickDialog(Drive &d)
{
    return d.driver.item(QStringLiteral("quickOptimizeDialog"));
}

// A one-click run from the dashboard's button, to its end ("done", the run's count of ends
// reached).
void oneClickSteps(Drive &d, int run)
{
    d.driver.addStep(QStringLiteral("the dashboard's one-click button opens its dialog (run %1)").arg(run), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 0);
        QQuickItem *button = d.driver.item(QStringLiteral("qoptDashRun"));
        if (!button || !button->property("canClick").toBool() || !d.driver.steady(button))
            return false;
        if (!ProgramDriver::shown(quickDialog(d)))
            d.driver.click(button);
        QQuickItem *run = ProgramDriver::findItem(quickDialog(d), QStringLiteral("qoptDialogRun"));
        return run && run->isVisible() && run->isEnabled() && quickDialog(d)->property("canRun").toBool() && d.driver.steady(run);
    });
    d.driver.addStep(QStringLiteral("the run ends well (run %1)").arg(run), [&d, run] {
        if (d.driver.firstPoll())
            d.driver.click(ProgramDriver::findItem(quickDialog(d), QStringLiteral("qoptDialogRun")));
        const QVariantMap result = d.driver.backend()->quickOptimization().value(QStringLiteral("result")).toMap();
        if (d.runsFinished == run && !d.driver.backend()->quickOptimizing()
            && result.value(QStringLiteral("reason")).toString() == QLatin1String("done"))
            return true;
        return d.driver.waitingFor(QStringLiteral("%1 runs ended, running: %2, the last ended as \"%3\"")
                                       .arg(d.runsFinished)
                                       .arg(d.driver.backend()->quickOptimizing())
                                       .arg(result.value(QStringLiteral("reason")).toString()));
    }, 60000);
}

// A one-click optimization that ends well, then the prompt it brings; three weeks later the run
// is undone and made again, and the prompt's rules are asked again.
void promptScenario(Drive &d)
{
    startServer(d);
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the catalogue is loaded"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !backend->playbookLoaded())
            return false;
        ProgramDriver::machine().simSystem().setElevationOverride(1);
        OptimizationTestSupport::allowRestorePoints(ProgramDriver::machine());
        // After the service's own handler: the rules have been asked when this runs.
        QObject::connect(UpdatesTestAccess::feedbackTimer(*backend), &QTimer::timeout, backend, [&d] { ++d.rulesAsked; });
        QObject::connect(backend, &Backend::feedbackPromptRequested, backend, [&d] { ++d.promptRequests; });
        QObject::connect(backend, &Backend::quickOptimizationFinished, backend, [&d] { ++d.runsFinished; });
        return true;
    });
    oneClickSteps(d, 1);
    driver.addStep(QStringLiteral("the prompt opens the dialog in prompt mode"), [&d] {
        if (!ProgramDriver::shown(dialog(d)))
            return false;
        if (dialog(d)->property("mode").toString() != QLatin1String("prompt") || !ProgramDriver::shown(inDialog(d, QStringLiteral("feedbackNever")))
            || !inDialog(d, QStringLiteral("feedbackLater")))
            d.driver.fail(QStringLiteral("the dialog did not open as the prompt"));
        // The next step clicks the scenario's answer: the card lays itself out for the prompt
        // after it became visible.
        QQuickItem *answer = inDialog(d, s_scenario == QLatin1String("later") ? QStringLiteral("feedbackLater") : QStringLiteral("feedbackNever"));
        if (answer && !d.driver.steady(answer))
            return d.driver.waitingFor(QStringLiteral("the prompt's answer buttons laid out"));
        SettingsFile settings(settingsPath());
        if (settings.value(QStringLiteral("feedback/promptsShown")).toInt() != 1)
            d.driver.fail(QStringLiteral("the prompt was not recorded as shown"));
        if (s_scenario == QLatin1String("later"))
            d.driver.shoot(QStringLiteral("feedback-06-prompt"));
        return true;
    });
    driver.addStep(QStringLiteral("the user's answer is recorded"), [&d] {
        const bool later = s_scenario == QLatin1String("later");
        if (d.driver.firstPoll())
            d.driver.click(inDialog(d, later ? QStringLiteral("feedbackLater") : QStringLiteral("feedbackNever")));
        if (ProgramDriver::shown(dialog(d)))
            return false;
        SettingsFile settings(settingsPath());
        if (later && settings.value(QStringLiteral("feedback/snoozeUntil")).toLongLong() <= QDateTime::currentMSecsSinceEpoch())
            d.driver.fail(QStringLiteral("Later did not snooze the prompt"));
        if (later == settings.value(QStringLiteral("feedback/never")).toBool())
            d.driver.fail(QStringLiteral("the never-ask answer is stored wrongly"));
        if (!d.server->requestsTo("/api/v1/feedback").isEmpty())
            d.driver.fail(QStringLiteral("closing the prompt sent a review"));
        return true;
    });
    // Three weeks on the last prompt and the snooze no longer hold the prompt back: only the
    // never-ask answer can.
    driver.addStep(QStringLiteral("three weeks later, the optimization page's card opens the undo of the run"), [&d] {
        if (d.driver.firstPoll()) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            SettingsFile settings(settingsPath());
            settings.setValue(QStringLiteral("feedback/lastPrompt"), now - 22LL * 24 * 3600 * 1000);
            if (settings.value(QStringLiteral("feedback/snoozeUntil")).toLongLong() > now)
                settings.setValue(QStringLiteral("feedback/snoozeUntil"), now - 1);
            d.driver.window()->setProperty("selectedPage", 1);
        }
        QQuickItem *card = ProgramDriver::findItem(d.driver.item(QStringLiteral("optRoot")), QStringLiteral("qoptCard"));
        QQuickItem *undo = ProgramDriver::findItem(card, QStringLiteral("qoptCardUndo"));
        if (!undo || !undo->isVisible() || !undo->isEnabled() || !d.driver.backend()->canUndoQuick())
            return d.driver.waitingFor(QStringLiteral("the card's undo"));
        // The card's undo can lie below the page's fold, where a click lands outside the window.
        if (!ProgramDriver::shown(quickDialog(d)) && !d.driver.clickWhenSteady(undo, QStringLiteral("optScroll")))
            return d.driver.waitingFor(QStringLiteral("the card's undo scrolled into view"));
        QQuickItem *run = ProgramDriver::findItem(quickDialog(d), QStringLiteral("qoptDialogRun"));
        return ProgramDriver::shown(quickDialog(d)) && quickDialog(d)->property("mode").toString() == QLatin1String("undo") && run
            && run->isEnabled() && d.driver.steady(run);
    });
    driver.addStep(QStringLiteral("the undo takes the run back"), [&d] {
        if (d.driver.firstPoll())
            d.driver.click(ProgramDriver::findItem(quickDialog(d), QStringLiteral("qoptDialogRun")));
        Backend *backend = d.driver.backend();
        return !ProgramDriver::shown(quickDialog(d)) && !backend->undoWorking() && !backend->changeTaskRunning() && !backend->canUndoQuick();
    }, 60000);
    oneClickSteps(d, 2);
    driver.addStep(QStringLiteral("the prompt's rules are asked after the run: the prompt comes back after Later, never after Never ask"), [&d] {
        if (d.rulesAsked < 2)
            return d.driver.waitingFor(QStringLiteral("the prompt's rules after the second run"));
        const bool later = s_scenario == QLatin1String("later");
        if (later && !ProgramDriver::shown(dialog(d)))
            return d.driver.waitingFor(QStringLiteral("the prompt after the snooze"));
        SettingsFile settings(settingsPath());
        const int shown = settings.value(QStringLiteral("feedback/promptsShown")).toInt();
        if (later && (d.promptRequests != 2 || dialog(d)->property("mode").toString() != QLatin1String("prompt") || shown != 2))
            d.driver.fail(QStringLiteral("after the snooze the prompt came %1 times, shown %2 times").arg(d.promptRequests).arg(shown));
        if (!later && (d.promptRequests != 1 || ProgramDriver::shown(dialog(d)) || shown != 1))
            d.driver.fail(QStringLiteral("a prompt followed Never ask (%1 requests, shown %2 times)").arg(d.promptRequests).arg(shown));
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    s_scenario = ProgramDriver::argumentValue(argc, argv, "--scenario=");
    s_machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    if (s_scenario == QLatin1String("manual"))
        return ProgramDriver::drive<Drive>(argv[0], manualScenario, "PASS: the splash and a review sent by hand", s_machineRoot);
    if (!s_scenario.isEmpty())
        return ProgramDriver::drive<Drive>(argv[0], promptScenario, "PASS: the prompt answered", s_machineRoot);

    QCoreApplication app(argc, argv);
    for (const char *scenario : {"manual", "later", "never"}) {
        QTemporaryDir machine;
        if (!ProgramDriver::runAgain({QStringLiteral("--scenario=") + QLatin1String(scenario), QStringLiteral("--machine=") + machine.path()},
                                     280000)) {
            std::fprintf(stderr, "FAIL: the scenario \"%s\" did not pass\n", scenario);
            return 1;
        }
    }
    std::printf("PASS: clicks reach the page through the splash, opaque and leaving; reviews are sent by hand through the service's "
                "errors; the prompt's answers are recorded\n");
    return 0;
}
