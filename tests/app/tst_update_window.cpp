// Updates, analytics and feedback from the user's side, against the vendor's service as a real
// HTTPS server on 127.0.0.1 (its certificate made by openssl when the test starts and trusted
// through the CA list). Each scenario is one start of the program's own window on a fresh
// simulated machine: the window checks for updates once it has loaded, finds a newer, mandatory
// version and blocks itself with the overlay, whose release notes stay plain text. The overlay's
// install button downloads the package and verifies its SHA-256 digest, then starts the installer
// through the simulated elevation prompt:
// - "decline" and "fail": the update is cancelled, no package is left and the program keeps
//   running; the analytics batch with the failure and a feedback reach the service;
// - "mismatch": a package whose digest differs in one digit is rejected and leaves no file;
// - "accept": the installer starts and the program quits for it; once it has gone, the program
//   folder holds the new version;
// - "rolledBack": the start after the installer of that version failed and rolled back, with
//   automatic updates on and the window in Polish: the window warns at once, and neither
//   downloads nor installs the version by itself, so the program stays.

#include "features/core/Backend.h"
#include "features/updates/UpdateFiles.h"
#include "features/updates/UpdatesController.h"
#include "tests/support/BackendTestAccess.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/TestMachine.h"
#include "platform/standin/ZipArchive.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/VendorTestServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// Text the overlay must show as it stands, not as markup.
const QString kNotes = QStringLiteral("<b>Faster</b> start & <a href=\"x\">link</a>");
const QByteArray kNewProgram = "new program";

QString s_scenario;
QString s_machineRoot;
// The last step passed: the program did not end early.
bool s_finished = false;

QByteArray packageBytes()
{
    return ZipArchive::writeStored({{QStringLiteral("Pacefire.exe"), kNewProgram}, {QStringLiteral("data/"), {}},
                                    {QStringLiteral("data/catalogue.json"), "new catalogue"}});
}

QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// One digit of the digest changed.
QString wrongDigest(const QString &digest)
{
    QString wrong = digest;
    wrong[10] = wrong.at(10) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return wrong;
}

struct Drive
{
    ProgramDriver driver;
    std::unique_ptr<VendorTestServer> server;
    QStringList notices;
    bool quitting = false;
    bool feedbackOk = false;
    QString feedbackError = QStringLiteral("<none>");
    QElapsedTimer sinceCancel;
};

QQuickItem *overlay(Drive &d)
{
    return d.driver.item(QStringLiteral("updateOverlay"));
}

bool noticed(Drive &d, const QString &english)
{
    return d.notices.contains(english);
}

QStringList packagesLeft()
{
    return QDir(updatePackageFolder()).entryList(QDir::Files | QDir::Hidden);
}

// Every event of the batches the service received, as "event:item".
QStringList receivedEvents(Drive &d, bool *wellFormed)
{
    QStringList events;
    *wellFormed = true;
    for (const VendorTestServer::Request &request : d.server->requestsTo("/api/v1/analytics/events")) {
        if (request.headers.contains("cookie") || request.headers.value("content-type") != "application/json")
            *wellFormed = false;
        for (const QJsonValue &value : QJsonDocument::fromJson(request.body).object().value(QStringLiteral("events")).toArray()) {
            const QJsonObject event = value.toObject();
            if (event.value(QStringLiteral("client_id")).toString().size() != 36
                || event.value(QStringLiteral("app_version")).toString() != QLatin1String("1.1.0"))
                *wellFormed = false;
            events << event.value(QStringLiteral("event")).toString() + QLatin1Char(':') + event.value(QStringLiteral("item")).toString();
        }
    }
    return events;
}

void startServer(Drive &d)
{
    d.server = std::make_unique<VendorTestServer>();
    QString error;
    if (!d.server->start(&error)) {
        d.driver.fail(error);
        return;
    }
    const QByteArray package = packageBytes();
    const QString digest = s_scenario == QLatin1String("mismatch") ? wrongDigest(digestOf(package)) : digestOf(package);
    QUrl packageUrl = d.server->baseUrl();
    packageUrl.setPath(QStringLiteral("/downloads/Pacefire-1.2.0-update.zip"));
    const QByteArray manifest = QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.2.0")},
                                                          {QStringLiteral("url"), packageUrl.toString()},
                                                          {QStringLiteral("sha256"), digest.toUpper()},
                                                          {QStringLiteral("notes_pl"), kNotes},
                                                          {QStringLiteral("notes_en"), kNotes},
                                                          {QStringLiteral("required"), true}})
                                    .toJson();
    d.server->route("/version.json", [manifest](const VendorTestServer::Request &) {
        return VendorTestServer::Response{200, manifest, {{"Content-Type", "application/json"}}};
    });
    d.server->route("/downloads/Pacefire-1.2.0-update.zip", [package](const VendorTestServer::Request &) {
        return VendorTestServer::Response{200, package, {{"Content-Type", "application/zip"}}};
    });
    for (const QByteArray &path : {QByteArray("/api/v1/analytics/events"), QByteArray("/api/v1/feedback")}) {
        d.server->route(path, [](const VendorTestServer::Request &) {
            return VendorTestServer::Response{200, "{}", {{"Content-Type", "application/json"}}};
        });
    }

    // The installed program, which the installer replaces.
    const QString programFolder = s_machineRoot + QStringLiteral("/C/Program Files/Pacefire");
    QDir().mkpath(programFolder);
    QFile program(programFolder + QStringLiteral("/Pacefire.exe"));
    if (!program.open(QIODevice::WriteOnly) || program.write("old program") < 0)
        d.driver.fail(QStringLiteral("cannot install the old program"));

    // The service's address and the language, as the settings page would leave them.
    SettingsFile settings(s_machineRoot + QStringLiteral("/C/Users/Player/AppData/Roaming/Pacefire/settings.ini"));
    settings.setValue(QStringLiteral("vendorBaseUrl"), d.server->baseUrl().toString());
    const bool rolledBack = s_scenario == QLatin1String("rolledBack");
    settings.setValue(QStringLiteral("appLanguage"), rolledBack ? QStringLiteral("pl") : QStringLiteral("en"));
    // The update comes only from the overlay's button, not from the automatic download; after a
    // rolled-back installation the automatic updates are left on, as a user has them.
    settings.setValue(QStringLiteral("autoUpdate"), rolledBack);
    if (rolledBack) {
        // What the installer of 1.2.0 left in the administrators' folder.
        const QString log = s_machineRoot + QStringLiteral("/C/ProgramData/Pacefire/Pacefire-update-error.log");
        QDir().mkpath(QFileInfo(log).path());
        // The program has not opened the machine yet: its folder, as the elevated installer made it.
        QString error;
        const auto machine = platform::sim::SimMachine::open(s_machineRoot, TestMachine::standinPath(), {}, &error);
        if (!machine || !machine->simFiles().setOwner(QFileInfo(log).path(), QStringLiteral("S-1-5-32-544")))
            d.driver.fail(QStringLiteral("cannot give the installer's folder to the administrators: %1").arg(error));
        QFile file(log);
        if (!file.open(QIODevice::WriteOnly)
            || file.write("\xEF\xBB\xBFversion: 1.2.0\r\nattempt: 6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f\r\n"
                          "Pacefire.exe not found in update package\r\n")
                < 0)
            d.driver.fail(QStringLiteral("cannot leave the installer's error log"));
    }
}

void addRolledBackSteps(Drive &d)
{
    d.driver.addStep(QStringLiteral("the window warns that the update was rolled back"), [&d] {
        const QString warning = QStringLiteral("Poprzednia aktualizacja nie powiodła się i została cofnięta. "
                                               "Pacefire nie zainstaluje już tej wersji samodzielnie.");
        if (d.driver.backend()->lastNotification() != warning)
            return d.driver.waitingFor(QStringLiteral("the warning, not \"%1\"").arg(d.driver.backend()->lastNotification()));
        if (d.driver.window()->property("toastMessage").toString() == warning)
            d.driver.shoot(QStringLiteral("update-rolled-back-toast"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the check finds the version again, and the program neither downloads nor installs it"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend->updateRequired() || !ProgramDriver::shown(overlay(d)))
            return d.driver.waitingFor(QStringLiteral("the overlay of the mandatory version"));
        const UpdatesController &updates = BackendTestAccess::updates(*backend);
        if (updates.updateActionPending() || updates.automaticDownloadTimer()->isActive() || updates.updateDownloading()
            || !d.server->requestsTo("/downloads/Pacefire-1.2.0-update.zip").isEmpty() || d.quitting)
            d.driver.fail(QStringLiteral("the version whose installation failed is downloaded again by itself"));
        if (backend->lastNotification().startsWith(QStringLiteral("Pobieranie")))
            d.driver.fail(QStringLiteral("the download started by itself"));
        d.driver.shoot(QStringLiteral("update-rolled-back-overlay"));
        s_finished = d.driver.window()->isVisible();
        return true;
    });
}

void addSteps(Drive &d)
{
    startServer(d);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [&d] {
        d.quitting = true;
        // The installer's start ends the program by itself, possibly before another step polls.
        if (s_scenario == QLatin1String("accept"))
            s_finished = noticed(d, QStringLiteral("The update is ready. Restarting…"));
    });
    d.driver.addStartupSteps();
    if (s_scenario == QLatin1String("rolledBack")) {
        addRolledBackSteps(d);
        return;
    }

    d.driver.addStep(QStringLiteral("the check finds the mandatory version and the overlay blocks the window"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll()) {
            QObject::connect(backend, &Backend::notificationReady, [&d](const QString &message, const QString &) {
                d.notices << message;
            });
            QObject::connect(backend, &Backend::feedbackFinished, [&d](bool ok, const QString &error) {
                d.feedbackOk = ok;
                d.feedbackError = error;
            });
            if (s_scenario != QLatin1String("accept")) {
                const QString answer = s_scenario == QLatin1String("fail") ? QStringLiteral("fail") : QStringLiteral("decline");
                ProgramDriver::machine().updateMachineFile([answer](QJsonObject &machine) {
                    QJsonObject session = machine.value(QStringLiteral("session")).toObject();
                    session.insert(QStringLiteral("elevationPrompt"), answer);
                    machine.insert(QStringLiteral("session"), session);
                    return true;
                });
            }
        }
        if (!backend->updateRequired() || !ProgramDriver::shown(overlay(d)))
            return false;
        if (backend->latestVersion() != QLatin1String("1.2.0") || !backend->updateAvailable())
            d.driver.fail(QStringLiteral("the overlay shows version %1").arg(backend->latestVersion()));
        QQuickItem *notes = ProgramDriver::findItem(overlay(d), QStringLiteral("notesText"));
        if (!notes || notes->property("text").toString() != kNotes || notes->property("textFormat").toInt() != 0)
            d.driver.fail(QStringLiteral("the release notes are not shown as plain text"));
        if (!d.driver.window()->property("updateBlocked").toBool())
            d.driver.fail(QStringLiteral("the window is not blocked"));
        if (d.server->requestsTo("/version.json").size() != 1)
            d.driver.fail(QStringLiteral("the window did not check exactly once"));
        return true;
    });

    d.driver.addStep(QStringLiteral("the overlay's button downloads and verifies the package"), [&d] {
        QQuickItem *button = ProgramDriver::findItem(overlay(d), QStringLiteral("updateDownloadMa"));
        if (!button || !d.driver.steady(button))
            return false;
        if (d.server->requestsTo("/downloads/Pacefire-1.2.0-update.zip").isEmpty()) {
            if (d.driver.firstPoll())
                d.driver.click(button);
            return false;
        }
        return noticed(d, QStringLiteral("The update was cancelled.")) || noticed(d, QStringLiteral("The update is ready. Restarting…"))
            || noticed(d, QStringLiteral("The update was rejected: wrong SHA-256 checksum."));
    });

    if (s_scenario == QLatin1String("accept")) {
        d.driver.addStep(QStringLiteral("the installer starts and the program quits for it"), [&d] {
            if (!noticed(d, QStringLiteral("The update is ready. Restarting…")))
                d.driver.fail(QStringLiteral("the installer did not start: %1").arg(d.notices.join(QStringLiteral(" | "))));
            return d.quitting;
        });
        return;
    }

    if (s_scenario == QLatin1String("mismatch")) {
        d.driver.addStep(QStringLiteral("the package with the wrong digest is rejected and gone"), [&d] {
            if (!noticed(d, QStringLiteral("The update was rejected: wrong SHA-256 checksum.")))
                d.driver.fail(QStringLiteral("no digest failure: %1").arg(d.notices.join(QStringLiteral(" | "))));
            if (!packagesLeft().isEmpty())
                d.driver.fail(QStringLiteral("a rejected package was left: %1").arg(packagesLeft().join(QStringLiteral(", "))));
            if (d.quitting || !d.driver.backend()->updateRequired())
                d.driver.fail(QStringLiteral("the window no longer waits for the update"));
            return true;
        });
        d.driver.addStep(QStringLiteral("the failure reaches the service with the next batch"), [&d] {
            if (d.driver.firstPoll())
                d.driver.backend()->scheduleAnalyticsFlush(0);
            bool wellFormed = false;
            s_finished = receivedEvents(d, &wellFormed).contains(QStringLiteral("update_failed:hash"));
            return s_finished;
        });
        return;
    }

    d.driver.addStep(QStringLiteral("the declined prompt cancels the update and leaves nothing behind"), [&d] {
        if (!noticed(d, QStringLiteral("The update was cancelled.")))
            d.driver.fail(QStringLiteral("the update was not cancelled: %1").arg(d.notices.join(QStringLiteral(" | "))));
        if (!packagesLeft().isEmpty())
            d.driver.fail(QStringLiteral("a package was left: %1").arg(packagesLeft().join(QStringLiteral(", "))));
        d.sinceCancel.start();
        return true;
    });
    d.driver.addStep(QStringLiteral("the analytics batch with the download and its cancellation reaches the service"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->scheduleAnalyticsFlush(0);
        bool wellFormed = false;
        const QStringList events = receivedEvents(d, &wellFormed);
        if (!events.contains(QStringLiteral("update_failed:elevation_cancelled")))
            return false;
        for (const QString &expected : {QStringLiteral("session_started:"), QStringLiteral("update_available:1.2.0"),
                                        QStringLiteral("update_download_started:1.2.0")}) {
            if (!events.contains(expected))
                d.driver.fail(QStringLiteral("the service missed %1 (it has %2)").arg(expected, events.join(QStringLiteral(", "))));
        }
        if (!wellFormed)
            d.driver.fail(QStringLiteral("a batch lacked its client, version or type, or carried a cookie"));
        return true;
    });
    d.driver.addStep(QStringLiteral("a feedback is sent"), [&d] {
        if (d.driver.firstPoll())
            d.driver.backend()->sendFeedback(5, QStringLiteral("  Świetny program  "), QStringLiteral("  Jan   K. "));
        if (d.feedbackError == QLatin1String("<none>"))
            return false;
        if (!d.feedbackOk)
            d.driver.fail(QStringLiteral("the feedback failed: %1").arg(d.feedbackError));
        const QList<VendorTestServer::Request> sent = d.server->requestsTo("/api/v1/feedback");
        const QJsonObject body = sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
        if (sent.size() != 1 || body.value(QStringLiteral("rating")).toInt() != 5
            || body.value(QStringLiteral("message")).toString() != QStringLiteral("Świetny program")
            || body.value(QStringLiteral("signature")).toString() != QLatin1String("Jan K.") || body.contains(QStringLiteral("client_id"))
            || sent.last().headers.contains("cookie"))
            d.driver.fail(QStringLiteral("the service got another feedback: %1").arg(QString::fromUtf8(sent.isEmpty() ? QByteArray() : sent.last().body)));
        return true;
    });
    d.driver.addStep(QStringLiteral("the program keeps running, still waiting for the update"), [&d] {
        if (d.quitting)
            d.driver.fail(QStringLiteral("the program quit after a cancelled update"));
        s_finished = d.sinceCancel.elapsed() > 1500 && ProgramDriver::shown(overlay(d)) && d.driver.window()->isVisible();
        return s_finished;
    });
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

int main(int argc, char **argv)
{
    s_scenario = ProgramDriver::argumentValue(argc, argv, "--scenario=");
    s_machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    if (!s_scenario.isEmpty()) {
        const int verdict = ProgramDriver::drive<Drive>(argv[0], addSteps, "PASS: the update scenario ran as the user sees it", s_machineRoot);
        if (verdict == 0 && !s_finished) {
            std::fprintf(stderr, "FAIL: the program ended before the scenario's last step\n");
            return 1;
        }
        return verdict;
    }

    // The test: one start of the program per scenario, each on a machine of its own.
    QCoreApplication app(argc, argv);
    for (const char *scenario : {"decline", "fail", "mismatch", "accept", "rolledBack"}) {
        QTemporaryDir machine;
        if (!ProgramDriver::runAgain({QStringLiteral("--scenario=") + QLatin1String(scenario), QStringLiteral("--machine=") + machine.path()},
                                     240000)) {
            std::fprintf(stderr, "FAIL: the scenario \"%s\" did not pass\n", scenario);
            return 1;
        }
        if (QByteArray(scenario) == "accept") {
            // The installer waits for the program to end, then puts the new version in place.
            const QString installed = machine.path() + QStringLiteral("/C/Program Files/Pacefire/Pacefire.exe");
            QElapsedTimer clock;
            clock.start();
            while (fileContent(installed) != kNewProgram && clock.elapsed() < kPatienceMs)
                QThread::msleep(100);
            if (fileContent(installed) != kNewProgram) {
                std::fprintf(stderr, "FAIL: the installer did not put the new version in place\n");
                return 1;
            }
        }
    }
    std::printf("PASS: updates are checked, verified and installed through the prompt; analytics and feedback reach the service\n");
    return 0;
}
