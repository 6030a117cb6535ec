// The player tools page from the user's side: runs the program's own start-up in this process on
// a fresh simulated machine and drives the real window by clicks. Network tab: a 30 s stability
// test on the simulated network, on a clock whose wake-ups are never late however busy the machine
// is, ends with its chart, table and verdict; the DNS test against dnsmasq and scripted resolvers on
// loopback addresses ranks them and advises; the bufferbloat test on a metered connection asks
// first, then runs against the test's own HTTPS speed-test service (its certificate authority
// trusted through the service's CA list) and shows its chart and grades. Input tab: the polling
// test measures a simulated 500 Hz mouse on a held clock; the reaction test repeats a round
// pressed too early and stores its series, which a second start on the same machine still shows.
// Any QML warning fails the test. With PACEFIRE_SCREENSHOT_DIR set, it saves screenshots.

#include "app/Startup.h"
#include "platform/HostProcesses.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimIcmp.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimNetworkConfiguration.h"
#include "tests/features/nettools/DnsPeers.h"
#include "tests/features/nettools/SpeedTestServer.h"
#include "tests/features/nettools/SteppedStabilityClock.h"
#include "tests/support/PageDriver.h"
#include "tests/support/LinkCatcher.h"
#include "tests/support/ProgramDriver.h"

#include <QDeadlineTimer>
#include <QJsonValue>
#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>

using namespace platform;

namespace {

// Texts are found by a part of them.
constexpr ProgramDriver::TextMatch kPart = ProgramDriver::TextMatch::Part;

constexpr quint64 kMouse = 0x5A11;

QHostAddress loopback(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

struct Drive
{
    ProgramDriver driver;
    // The whole window, and the two panels' scroll views; through the item tree, which also holds
    // what repeaters and loaders create.
    PageDriver screen{driver};
    PageDriver network{driver, QString(), QStringLiteral("networkScroll"), 120};
    PageDriver input{driver, QString(), QStringLiteral("inputScroll"), 120};
    QTemporaryDir folder;
    TestCertificates certificates;
    std::unique_ptr<SpeedTestServer> speedTest;
    std::unique_ptr<Dnsmasq> dnsmasq;
    QList<std::shared_ptr<ScriptedResolver>> resolvers;
    // What the page hands to the desktop.
    LinkCatcher catcher;
    quint16 dnsPort = 0;
    bool pressedEarly = false;
    int goRounds = 0;
};

// What a stat tile shows.
QString tileValue(Drive &d, const QString &name)
{
    QQuickItem *tile = d.screen.named(name);
    return tile ? tile->property("value").toString() : QString();
}

QVariantMap netMap(Drive &d, const char *property)
{
    QObject *net = d.driver.contextObject("netTools");
    return net ? net->property(property).toMap() : QVariantMap();
}

bool netBusy(Drive &d)
{
    QObject *net = d.driver.contextObject("netTools");
    return !net || net->property("busy").toBool();
}

void prepareNetwork()
{
    sim::SimMachine &machine = ProgramDriver::machine();
    // A steady router and internet: the stability test's verdict is "stable".
    machine.simIcmp().setAddressEcho(QStringLiteral("192.168.1.1"), {{2, 3, 2, 2}, {}, 0});
    // The second public host answers a little later, so the first is the one shown and judged.
    machine.simIcmp().setAddressEcho(QStringLiteral("1.1.1.1"), {{20}, {}, 0});
    machine.simIcmp().setAddressEcho(QStringLiteral("8.8.8.8"), {{25}, {}, 0});
    // Windows asks the test's resolver, which misses one name of five.
    machine.simNetwork().setDnsServer(loopback(6).toString());
}

void loadTheLine()
{
    sim::SimMachine &machine = ProgramDriver::machine();
    // Under load the ping rises: by 60 ms while downloading (the pings go every 100 ms: 5 s at
    // rest, 10 s of download, 8 s of upload), by 25 ms while uploading.
    QList<int> loaded = QList<int>(50, 20) + QList<int>(100, 80) + QList<int>(80, 45) + QList<int>(200, 20);
    machine.simIcmp().setAddressEcho(QStringLiteral("1.1.1.1"), {loaded, {}, 0});
    // Windows reports a metered connection (a fixed data plan).
    machine.simNetwork().setMember(QStringLiteral("connectionCost"), QJsonValue(2));
}

void openPlayerTools(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("the player tools page is shown"), [&d] {
        if (!d.driver.backend())
            return false;
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 10);
        return ProgramDriver::shown(d.screen.named(QStringLiteral("networkToolsRoot")));
    });
}

void networkSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("the machine's network answers as the test needs"), [&d] {
        prepareNetwork();
        d.catcher.catchScheme(QStringLiteral("ms-settings"));
        d.driver.shoot(QStringLiteral("playertools-01-network"));
        return true;
    });
    driver.addStep(QStringLiteral("a 30 s stability test starts"), [&d] {
        static bool clicked = false;
        if (!d.network.clickOnce(clicked, QStringLiteral("stabilityStart")))
            return d.driver.waitingFor(QStringLiteral("the start button to click"));
        const QString state = netMap(d, "stability").value(QStringLiteral("state")).toString();
        if (state != QLatin1String("running"))
            return d.driver.waitingFor(QStringLiteral("the test to run; its state is \"%1\"").arg(state));
        return true;
    });
    driver.addStep(QStringLiteral("the stability chart grows while the test runs"), [&d] {
        QQuickItem *results = d.screen.named(QStringLiteral("stabilityResults"));
        return ProgramDriver::shown(results)
            && ProgramDriver::textOf(d.screen.named(QStringLiteral("stabilityProgress"))).startsWith(QLatin1String("Measuring: "));
    });
    driver.addStep(QStringLiteral("the stability test ends stable, with its table"), [&d] {
        QQuickItem *verdict = d.screen.named(QStringLiteral("stabilityVerdict"));
        if (!ProgramDriver::shown(verdict) || netBusy(d))
            return false;
        if (verdict->property("title").toString() != QLatin1String("The connection is stable"))
            d.driver.fail(QStringLiteral("stability verdict: ") + verdict->property("title").toString());
        if (!ProgramDriver::showsText(d.screen.named(QStringLiteral("stabilityTable")), QStringLiteral("20 ms"), kPart))
            d.driver.fail(QStringLiteral("the internet's median of 20 ms is not in the table"));
        d.network.scrollTo(d.screen.named(QStringLiteral("stabilityResults")));
        d.driver.shoot(QStringLiteral("playertools-02-stability"));
        return true;
    }, 120000);
    driver.addStep(QStringLiteral("the DNS test starts"), [&d] {
        static bool clicked = false;
        return d.network.clickOnce(clicked, QStringLiteral("dnsStart"))
            && netMap(d, "dns").value(QStringLiteral("state")) == QLatin1String("running");
    });
    driver.addStep(QStringLiteral("the DNS test ranks the resolvers and advises"), [&d] {
        QQuickItem *advice = d.screen.named(QStringLiteral("dnsAdvice"));
        if (!ProgramDriver::shown(advice) || netBusy(d))
            return false;
        const QVariantMap dns = netMap(d, "dns");
        if (dns.value(QStringLiteral("advice")) != QLatin1String("moreReliable"))
            d.driver.fail(QStringLiteral("DNS advice: ") + dns.value(QStringLiteral("advice")).toString());
        if (!ProgramDriver::textOf(advice).startsWith(QLatin1String("Your current DNS often failed to answer. ")))
            d.driver.fail(QStringLiteral("advice text: ") + ProgramDriver::textOf(advice));
        QQuickItem *best = ProgramDriver::findItem(d.screen.named(QStringLiteral("dnsRow-0")), QStringLiteral("dnsName"));
        const QString bestName = ProgramDriver::textOf(best);
        if (bestName != QLatin1String("1. Cloudflare") && bestName != QLatin1String("1. Google"))
            d.driver.fail(QStringLiteral("best resolver: ") + bestName);
        if (!best || !best->property("font").value<QFont>().bold())
            d.driver.fail(QStringLiteral("the best resolver is not marked"));
        // The resolver that never answers is listed last but one or last, with its failures.
        if (!ProgramDriver::showsText(d.screen.named(QStringLiteral("dnsTable")), QStringLiteral("15 / 15"), kPart))
            d.driver.fail(QStringLiteral("the silent resolver's failures are missing"));
        d.network.scrollTo(d.screen.named(QStringLiteral("dnsTable")));
        d.driver.shoot(QStringLiteral("playertools-03-dns"));
        return true;
    }, 120000);
    driver.addStep(QStringLiteral("the network settings button reaches the desktop's handler"), [&d] {
        static bool clicked = false;
        return d.network.clickOnce(clicked, QStringLiteral("dnsSettings"))
            && d.catcher.opened.contains(QUrl(QStringLiteral("ms-settings:network-status")));
    });
    driver.addStep(QStringLiteral("on a metered connection the bufferbloat test asks first"), [&d] {
        static bool clicked = false;
        if (d.driver.firstPoll())
            loadTheLine();
        if (!d.network.clickOnce(clicked, QStringLiteral("bloatStart")))
            return false;
        QQuickItem *banner = d.screen.named(QStringLiteral("bloatMeteredBanner"));
        if (!ProgramDriver::shown(banner))
            return false;
        if (banner->property("title").toString() != QLatin1String("Metered connection") || netBusy(d))
            d.driver.fail(QStringLiteral("the metered question is not shown as such"));
        d.driver.shoot(QStringLiteral("playertools-04-metered"));
        return true;
    });
    driver.addStep(QStringLiteral("\"Run anyway\" starts the bufferbloat test"), [&d] {
        static bool clicked = false;
        return d.network.clickOnce(clicked, QStringLiteral("bloatRunAnyway"))
            && netMap(d, "bufferbloat").value(QStringLiteral("state")) == QLatin1String("running");
    });
    driver.addStep(QStringLiteral("the bufferbloat chart shows the download"), [&d] {
        const QVariantMap bb = netMap(d, "bufferbloat");
        if (bb.value(QStringLiteral("phase")) != QLatin1String("upload") && bb.value(QStringLiteral("state")) == QLatin1String("running"))
            return false;
        d.network.scrollTo(d.screen.named(QStringLiteral("bloatChart")));
        d.driver.shoot(QStringLiteral("playertools-05-bufferbloat-running"));
        return true;
    }, 120000);
    driver.addStep(QStringLiteral("the bufferbloat test grades the line"), [&d] {
        QQuickItem *verdict = d.screen.named(QStringLiteral("bloatVerdict"));
        if (!ProgramDriver::shown(verdict) || netBusy(d))
            return false;
        const QVariantMap bb = netMap(d, "bufferbloat");
        const QString grade = bb.value(QStringLiteral("grade")).toString();
        QQuickItem *tile = d.screen.named(QStringLiteral("grade-download"));
        const QString letter = ProgramDriver::textOf(ProgramDriver::findItem(tile, QStringLiteral("gradeLetter")));
        if (grade.isEmpty() || letter != bb.value(QStringLiteral("download")).toMap().value(QStringLiteral("grade")).toString())
            d.driver.fail(QStringLiteral("grade %1, download tile %2").arg(grade, letter));
        if (!verdict->property("title").toString().contains(grade))
            d.driver.fail(QStringLiteral("the verdict does not name the grade: ") + verdict->property("title").toString());
        if (!ProgramDriver::showsText(d.screen.named(QStringLiteral("bloatStatus")), QStringLiteral("Result from "), kPart))
            d.driver.fail(QStringLiteral("status line: ") + ProgramDriver::textOf(d.screen.named(QStringLiteral("bloatStatus"))));
        d.network.scrollTo(d.screen.named(QStringLiteral("bloatChart")));
        d.driver.shoot(QStringLiteral("playertools-06-bufferbloat-done"));
        return true;
    }, 180000);
}

QObject *inputPanel(Drive &d)
{
    return d.screen.named(QStringLiteral("inputToolsRoot"));
}

QString rxState(Drive &d)
{
    QObject *panel = inputPanel(d);
    return panel ? panel->property("rxState").toString() : QString();
}

double clockNow(Drive &d)
{
    double now = 0;
    QMetaObject::invokeMethod(d.driver.contextObject("inputTools"), "nowMs", Q_RETURN_ARG(double, now));
    return now;
}

void inputSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStep(QStringLiteral("the input tab opens"), [&d] {
        static bool clicked = false;
        return d.screen.clickOnce(clicked, QStringLiteral("playerTab-1"))
            && ProgramDriver::shown(d.screen.named(QStringLiteral("inputToolsRoot")));
    });
    driver.addStep(QStringLiteral("the polling test starts"), [&d] {
        static bool clicked = false;
        if (d.driver.firstPoll()) {
            // The program's window is the one in front on the simulated desktop.
            sim::SimDesktop &desktop = ProgramDriver::machine().simDesktop();
            desktop.setForegroundWindow(desktop.addWindow({0, HostProcesses::currentProcessId(), true, false, {0, 0, 1280, 720}, 0, false,
                                                           QStringLiteral("Pacefire"), 0}));
        }
        return d.input.clickOnce(clicked, QStringLiteral("mouseTestButton"))
            && ProgramDriver::textOf(d.screen.named(QStringLiteral("mouseTestButton"))) == QLatin1String("Stop");
    });
    // The program stamps each report as its raw-input thread reads it, and a busy machine wakes
    // that thread late with every report that fell due meanwhile: a batch read at once looks like
    // a burst far above 500 Hz. The drive holds the clock and moves it one report at a time, each
    // time once the thread has read the last, so that every report is read at its own time
    // however late the thread wakes.
    driver.addStep(QStringLiteral("a 500 Hz mouse is measured"), [&d] {
        constexpr int kReports = 2000;
        constexpr qint64 kPeriodMs = 2;
        static qint64 walkedMs = 0;
        sim::SimClock &clock = ProgramDriver::machine().simClock();
        sim::SimDesktop &desktop = ProgramDriver::machine().simDesktop();
        if (d.driver.firstPoll()) {
            clock.setManual(clock.currentMSecsSinceEpoch(), clock.tickCount());
            desktop.addRawMouseStream(kMouse, 500, kReports);
        }
        // A slice of each poll, so that the event loop (and the program's collection) runs on.
        const QDeadlineTimer slice(25);
        while (walkedMs < kReports * kPeriodMs && !slice.hasExpired()) {
            if (desktop.rawReportsUnread() > 0) {
                QThread::usleep(100);
                continue;
            }
            clock.advance(kPeriodMs);
            walkedMs += kPeriodMs;
            desktop.clockMoved();
        }
        if (walkedMs < kReports * kPeriodMs || desktop.rawReportsUnread() > 0)
            return false;
        QObject *tools = d.driver.contextObject("inputTools");
        const QVariantMap test = tools ? tools->property("mouseTest").toMap() : QVariantMap();
        // Every report collected, the mouse still moving at its last: the figures shown are the
        // whole stream's, its live rate among them.
        if (!test.value(QStringLiteral("ready")).toBool() || test.value(QStringLiteral("rate")).toInt() != 500
            || test.value(QStringLiteral("samples")).toInt() != kReports || test.value(QStringLiteral("liveRate")).toInt() != 500)
            return false;
        if (!ProgramDriver::showsText(d.screen.named(QStringLiteral("inputToolsRoot")), QStringLiteral("Nearest standard: 500 Hz"), kPart))
            return false;
        d.driver.shoot(QStringLiteral("playertools-07-polling"));
        clock.setReal();
        return true;
    }, 60000);
    driver.addStep(QStringLiteral("the polling test stops and keeps its result"), [&d] {
        static bool clicked = false;
        return d.input.clickOnce(clicked, QStringLiteral("mouseTestButton"))
            && ProgramDriver::textOf(d.screen.named(QStringLiteral("mouseTestButton"))) == QLatin1String("Start")
            && ProgramDriver::textOf(d.screen.named(QStringLiteral("mouseHint"))) == QLatin1String("Measurement finished.");
    });
    driver.addStep(QStringLiteral("the reaction test waits for the colour change"), [&d] {
        static bool clicked = false;
        return d.input.clickOnce(clicked, QStringLiteral("reactionPanel")) && rxState(d) == QLatin1String("waiting");
    });
    driver.addStep(QStringLiteral("a press while the panel is red repeats the round"), [&d] {
        if (!d.pressedEarly && rxState(d) == QLatin1String("waiting"))
            d.pressedEarly = d.input.clickNamed(QStringLiteral("reactionPanel"));
        if (!d.pressedEarly || rxState(d) != QLatin1String("early"))
            return false;
        if (ProgramDriver::textOf(d.screen.named(QStringLiteral("reactionSecond"))) != QLatin1String("This round repeats."))
            d.driver.fail(QStringLiteral("the early press does not say the round repeats"));
        d.driver.shoot(QStringLiteral("playertools-08-early"));
        return true;
    });
    driver.addStep(QStringLiteral("five rounds are counted and stored"), [&d] {
        QObject *panel = inputPanel(d);
        if (!panel)
            return false;
        if (rxState(d) == QLatin1String("done"))
            return true;
        // The window lost the focus (another window came to the front): the series starts over.
        if (rxState(d) == QLatin1String("idle"))
            d.input.clickNamed(QStringLiteral("reactionPanel"));
        // A press well after the panel turned green, so it is never taken for a guess.
        if (rxState(d) == QLatin1String("go") && clockNow(d) - panel->property("rxGoAt").toDouble() >= 150) {
            if (d.input.clickNamed(QStringLiteral("reactionPanel")))
                ++d.goRounds;
        }
        return false;
    }, 120000);
    driver.addStep(QStringLiteral("the series is kept by the service"), [&d] {
        QObject *tools = d.driver.contextObject("inputTools");
        if (!tools || tools->property("reactionBestMs").toDouble() <= 0)
            return false;
        if (tileValue(d, QStringLiteral("reactionTile-2")) == QLatin1String("N/A"))
            return false;
        if (!ProgramDriver::textOf(d.screen.named(QStringLiteral("reactionTitle"))).startsWith(QLatin1String("Average: ")))
            d.driver.fail(QStringLiteral("the finished series does not show its average"));
        d.driver.shoot(QStringLiteral("playertools-09-reaction"));
        return true;
    });
    driver.addStep(QStringLiteral("in Polish the panel and tabs follow"), [&d] {
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("lang", QStringLiteral("pl"));
        if (!ProgramDriver::textOf(d.screen.named(QStringLiteral("reactionTitle"))).startsWith(QStringLiteral("Średnia: ")))
            return false;
        d.driver.shoot(QStringLiteral("playertools-10-reaction-pl"));
        d.driver.window()->setProperty("lang", QStringLiteral("en"));
        return true;
    });
}

void firstStart(Drive &d)
{
    openPlayerTools(d);
    networkSteps(d);
    inputSteps(d);
}

void secondStart(Drive &d)
{
    d.driver.addStartupSteps();
    d.driver.addStep(QStringLiteral("after a restart the reaction results are still there"), [&d] {
        static bool clicked = false;
        if (!d.driver.backend())
            return false;
        if (d.driver.firstPoll())
            d.driver.window()->setProperty("selectedPage", 10);
        if (!d.screen.clickOnce(clicked, QStringLiteral("playerTab-1")) || !d.screen.named(QStringLiteral("inputToolsRoot")))
            return false;
        const QString best = tileValue(d, QStringLiteral("reactionTile-2"));
        const QString average = tileValue(d, QStringLiteral("reactionTile-3"));
        if (!best.endsWith(QLatin1String(" ms")) || !average.endsWith(QLatin1String(" ms")))
            return false;
        if (!d.screen.named(QStringLiteral("reactionResetButton"))->isEnabled())
            d.driver.fail(QStringLiteral("stored results cannot be reset"));
        d.driver.shoot(QStringLiteral("playertools-11-restart"));
        return true;
    });
    d.driver.addStep(QStringLiteral("the reset clears the stored results"), [&d] {
        static bool clicked = false;
        return d.input.clickOnce(clicked, QStringLiteral("reactionResetButton"))
            && tileValue(d, QStringLiteral("reactionTile-2")) == QLatin1String("N/A");
    });
}

// The servers of the network tests, before the program creates its services.
void startServers(Drive &d)
{
    QString error;
    if (!makeTestCertificates(d.folder.path(), &d.certificates, &error))
        qFatal("%s", qPrintable(error));
    d.speedTest = std::make_unique<SpeedTestServer>();
    SpeedTestServer::Script script;
    // Slow enough that neither load runs out of its data cap before its time is up.
    script.downloadBytesPerSecond = 4'000'000;
    script.uploadBytesPerSecond = 2'000'000;
    if (!d.speedTest->start(script, d.certificates, &error))
        qFatal("%s", qPrintable(error));
    d.dnsPort = freeUdpPort({loopback(2), loopback(3), loopback(4), loopback(5), loopback(6)});
    d.dnsmasq = std::make_unique<Dnsmasq>();
    if (!d.dnsmasq->start(loopback(2), d.dnsPort, &error))
        qFatal("%s", qPrintable(error));
    const auto listen = [&d](int last, ScriptedResolver::Mode mode) {
        auto resolver = std::make_shared<ScriptedResolver>(mode);
        QString failure;
        if (!resolver->listen(loopback(last), d.dnsPort, &failure))
            qFatal("%s", qPrintable(failure));
        d.resolvers.append(resolver);
        return resolver;
    };
    listen(3, ScriptedResolver::Mode::Correct);
    listen(4, ScriptedResolver::Mode::Silent);
    listen(5, ScriptedResolver::Mode::Refused);
    // The system's resolver misses one name in five: unreliable, though it answers the rest.
    listen(6, ScriptedResolver::Mode::Correct)->setSilentFor(QStringLiteral("video.test.lan"));

    NetToolsConfig config;
    config.publicResolvers = {{QStringLiteral("cloudflare"), loopback(2).toString()},
                              {QStringLiteral("google"), loopback(3).toString()},
                              {QStringLiteral("quad9"), loopback(4).toString()},
                              {QStringLiteral("opendns"), loopback(5).toString()}};
    config.dnsPort = d.dnsPort;
    config.dnsHostNames = {QStringLiteral("search.test.lan"), QStringLiteral("video.test.lan"), QStringLiteral("os.test.lan"),
                           QStringLiteral("store.test.lan"), QStringLiteral("wiki.test.lan")};
    config.speedTestHost = QStringLiteral("127.0.0.1");
    config.speedTestPort = d.speedTest->port();
    config.caCertificates = QList<QSslCertificate>{d.certificates.ca};
    // Its figures then depend only on the simulated network: on a faster clock a reply that a busy
    // machine delivered a little late counted as lost.
    config.stabilityClock = std::make_shared<SteppedStabilityClock>();
    setNetToolsConfig(config);
}

void firstStartWithServers(Drive &d)
{
    startServers(d);
    firstStart(d);
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramDriver::driveTwoStarts<Drive>(
        argc, argv, firstStartWithServers, "PASS: the network and input tests ran from the page", secondStart,
        "PASS: the second start kept the reaction results", 540000,
        "PASS: stability, DNS and bufferbloat tests, the polling test and the reaction test work from the player tools page, "
        "and a second start keeps the reaction results");
}
