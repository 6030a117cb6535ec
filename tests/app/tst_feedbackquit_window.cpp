// A review sent just before the user ends the program reaches the service, from the user's side:
// one start of the program's own window per way out, on a simulated machine of its own, with the
// vendor's service as a real HTTPS server on 127.0.0.1 (its certificate made by openssl when the
// test starts and trusted through the CA list) on a slow network, where the review's connection
// is still being set up when the program is told to end. "Minimize to tray" is off. The settings
// page's card opens the dialog, four stars and a text are sent, and while "Sending…" shows the
// program is ended: in English by the window's close (Alt+F4), in Polish by the tray's Exit,
// and in English by the desktop session's end (SIGTERM).
// The window goes at once while the send goes on; once the service has its connection it
// receives the review and accepts it, the program records it as sent and only then ends.

#include "features/core/Backend.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/VendorTestServer.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

QString s_scenario;
QString s_machineRoot;

const QString kMessage = QStringLiteral("Działa świetnie, dzięki!");

QString settingsPath()
{
    return s_machineRoot + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire/settings.ini");
}

bool polish()
{
    return s_scenario == QLatin1String("tray-pl");
}

struct Drive
{
    ProgramDriver driver;
    std::unique_ptr<VendorTestServer> server;
    // The moment the program was told to end, and what it had done of the send by then.
    bool ended = false;
    bool released = false;
    bool answered = false;
    bool answerOk = false;
};

QQuickItem *dialog(Drive &d)
{
    return d.driver.item(QStringLiteral("feedbackDialog"));
}

QQuickItem *inDialog(Drive &d, const QString &name)
{
    return ProgramDriver::findItem(dialog(d), name);
}

void startServer(Drive &d)
{
    d.server = std::make_unique<VendorTestServer>();
    QString error;
    if (!d.server->start(&error)) {
        d.driver.fail(error);
        return;
    }
    for (const QByteArray &path : {QByteArray("/version.json"), QByteArray("/api/v1/analytics/events"), QByteArray("/api/v1/feedback")}) {
        d.server->route(path, [](const VendorTestServer::Request &) {
            return VendorTestServer::Response{200, "{}", {{"Content-Type", "application/json"}}};
        });
    }
    SettingsFile settings(settingsPath());
    settings.setValue(QStringLiteral("vendorBaseUrl"), d.server->baseUrl().toString());
    settings.setValue(QStringLiteral("appLanguage"), polish() ? QStringLiteral("pl") : QStringLiteral("en"));
    settings.setValue(QStringLiteral("minimizeToTray"), false);
    settings.setValue(QStringLiteral("autoUpdate"), false);
    settings.sync();
}

// The tray's own entry, as its menu holds it.
QAction *trayExit()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            const QList<QAction *> actions = menu->actions();
            if (!actions.isEmpty() && actions.last()->text() == (polish() ? QStringLiteral("Wyjdź") : QStringLiteral("Exit")))
                return actions.last();
        }
    }
    return nullptr;
}

void addSteps(Drive &d)
{
    startServer(d);
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the settings page's feedback card opens the dialog"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 7);
        QQuickItem *card = d.driver.item(QStringLiteral("settingsFeedbackCard"));
        if (!ProgramDriver::shown(dialog(d))) {
            if (!d.driver.clickWhenSteady(card, QStringLiteral("settingsScroll")))
                return d.driver.waitingFor(QStringLiteral("the feedback card"));
        }
        QQuickItem *star = inDialog(d, QStringLiteral("feedbackStar_4"));
        return ProgramDriver::shown(dialog(d)) && star && d.driver.steady(star);
    });
    driver.addStep(QStringLiteral("four stars and a text"), [&d] {
        if (d.driver.firstPoll()) {
            d.driver.click(inDialog(d, QStringLiteral("feedbackStar_4")));
            d.driver.click(inDialog(d, QStringLiteral("feedbackMessage")));
            QInputMethodEvent typed;
            typed.setCommitString(kMessage);
            QCoreApplication::sendEvent(d.driver.window(), &typed);
        }
        QQuickItem *send = inDialog(d, QStringLiteral("feedbackSend"));
        return dialog(d)->property("rating").toInt() == 4 && send && send->isEnabled() && d.driver.steady(send);
    });
    driver.addStep(QStringLiteral("Send, then the program is ended while \"Sending…\" shows"), [&d] {
        if (d.driver.firstPoll()) {
            // A slow network: the connection the review needs is not set up until released.
            d.server->holdConnections(true);
            d.driver.click(inDialog(d, QStringLiteral("feedbackSend")));
            const QString sending = polish() ? QStringLiteral("Wysyłanie…") : QStringLiteral("Sending…");
            if (dialog(d)->property("phase").toString() != QLatin1String("sending")
                || ProgramDriver::textOf(inDialog(d, QStringLiteral("feedbackSend"))) != sending)
                d.driver.fail(QStringLiteral("Send did not show the sending state"));
            d.driver.shoot(QStringLiteral("feedbackquit-%1-sending").arg(s_scenario));
            QObject::connect(d.driver.backend(), &Backend::feedbackFinished, d.driver.backend(), [&d](bool ok) {
                d.answered = true;
                d.answerOk = ok;
            });
            if (s_scenario == QLatin1String("session-en")) {
                std::raise(SIGTERM);
            } else if (polish()) {
                QAction *exit = trayExit();
                if (!exit) {
                    d.driver.fail(QStringLiteral("the tray has no Exit entry"));
                    return true;
                }
                exit->trigger();
            } else {
                // What Alt+F4 and the window manager's close ask of the window.
                d.driver.window()->close();
            }
            d.ended = true;
        }
        Backend *backend = d.driver.backend();
        // The window has gone, the send has not: the service has had nothing yet.
        if (d.driver.window()->isVisible())
            return d.driver.waitingFor(QStringLiteral("the window to go"));
        if (!backend->feedbackSending() || !d.server->requestsTo("/api/v1/feedback").isEmpty()) {
            d.driver.fail(QStringLiteral("the send ended before its connection was set up"));
            return true;
        }
        // The network catches up: the rest is the program's own, which ends once the review
        // has been answered.
        d.server->holdConnections(false);
        d.released = true;
        return true;
    });
    driver.addStep(QStringLiteral("the program ends once the service has answered"), [] { return false; }, 3 * kPatienceMs);

    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [&d] {
        if (!d.ended) {
            d.driver.fail(QStringLiteral("the program quit before the drive ended it"));
            return;
        }
        if (!d.released) {
            d.driver.fail(QStringLiteral("the program ended while the review's connection was still being set up"));
            return;
        }
        const QList<VendorTestServer::Request> sent = d.server->requestsTo("/api/v1/feedback");
        const QJsonObject body = sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.first().body).object();
        if (sent.size() != 1 || body.value(QStringLiteral("rating")).toInt() != 4 || body.value(QStringLiteral("message")).toString() != kMessage
            || body.value(QStringLiteral("lang")).toString() != (polish() ? QLatin1String("pl") : QLatin1String("en")))
            d.driver.fail(QStringLiteral("the service received %1 reviews, the first %2")
                              .arg(sent.size())
                              .arg(QString::fromUtf8(sent.isEmpty() ? QByteArray() : sent.first().body)));
        if (!d.answered || !d.answerOk || d.driver.backend()->feedbackSending())
            d.driver.fail(QStringLiteral("the program ended before the service's answer (answered: %1)").arg(d.answered));
    });
}

} // namespace

int main(int argc, char **argv)
{
    s_scenario = ProgramDriver::argumentValue(argc, argv, "--scenario=");
    s_machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    if (!s_scenario.isEmpty())
        return ProgramDriver::drive<Drive>(argv[0], addSteps, "PASS: the review sent before the end reached the service", s_machineRoot);

    QCoreApplication app(argc, argv);
    for (const char *scenario : {"close-en", "tray-pl", "session-en"}) {
        QTemporaryDir machine;
        if (!ProgramDriver::runAgain({QStringLiteral("--scenario=") + QLatin1String(scenario), QStringLiteral("--machine=") + machine.path()},
                                     280000)) {
            std::fprintf(stderr, "FAIL: the scenario \"%s\" did not pass\n", scenario);
            return 1;
        }
        // What the next start will read: the review is recorded as sent.
        SettingsFile settings(machine.path() + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire/settings.ini"));
        if (!settings.value(QStringLiteral("feedback/sent")).toBool()) {
            std::fprintf(stderr, "FAIL: after \"%s\" the review is not recorded as sent\n", scenario);
            return 1;
        }
    }
    std::printf("PASS: a review sent as the window closes, the tray exits or the session ends reaches the service and is recorded, the "
                "window gone at once\n");
    return 0;
}
