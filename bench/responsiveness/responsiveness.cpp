// How long the GUI thread is blocked while the program changes the system: an event-loop latency
// probe (a precise timer that notes how late each tick comes) runs while a selective optimization
// of the whole catalogue, its undo, a one-click optimization, a clean run of every cleaning item,
// a purge of every Windows Disk Cleanup handler, a scan and removal of Steam's leftovers (400
// games' caches), a game scan, a full system repair (DISM, SFC and CHKDSK in their script) and a
// support bundle export run on a fresh simulated machine; then while the game booster runs a
// session over 400 processes (its detection tick every 3 s) and ends it; then while a 100 MB
// update package is downloaded over TLS and checked, and while the DNS test (dnsmasq on the
// loopback interface) and the bufferbloat test (the speed test served over TLS on 127.0.0.1) run. The same probe over an
// idle event loop is the floor. Goal: the longest block under 16 ms, one frame at 60 Hz.
//
//   bench_responsiveness [seconds per phase limit]
//
// After each phase it prints every block of 16 ms or more (PACEFIRE_BENCH_STALL_TRACE_MS=N for
// another threshold, 0 for none) with what the GUI thread did meanwhile: the kernel's account of
// its time (on a CPU, waiting for one while the machine is busy, asleep in a blocking call) and
// stack samples taken while it lasted.

#include "bench/booster/GameBoostBenchLoad.h"
#include "bench/responsiveness/StallTracer.h"
#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanRunDriver.h"
#include "features/cleaning/CleanupHandlerCatalogue.h"
#include "features/cleaning/WindowsCleanup.h"
#include "features/core/Backend.h"
#include "features/leftovers/GameLeftovers.h"
#include "features/nettools/NetTools.h"
#include "features/updates/UpdateDownload.h"
#include "platform/Machine.h"
#include "platform/sim/SimMachine.h"
#include "platform/MachineSetup.h"
#include "platform/WinPath.h"
#include "tests/features/nettools/BufferbloatFixture.h"
#include "tests/features/nettools/DnsPeers.h"
#include "tests/support/RefusingVendor.h"
#include "tests/support/SteamFixture.h"
#include "tests/support/VendorTestServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QCryptographicHash>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Ticks every 2 ms and records by how much each tick is late: the event loop could not run for
// that long. The first tick counts from the start and the stop counts as a last tick, so that a
// phase which blocks while it starts or ends, or throughout, shows it.
class LatencyProbe
{
public:
    static constexpr int kIntervalMs = 2;

    void start()
    {
        m_lateness.clear();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            StallTracer::beat();
            note();
        });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop()
    {
        note();
        m_timer.stop();
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
    }
    double worst() const { return m_lateness.isEmpty() ? 0 : *std::max_element(m_lateness.cbegin(), m_lateness.cend()); }
    double percentile(double p) const
    {
        if (m_lateness.isEmpty())
            return 0;
        QList<double> sorted = m_lateness;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min<qsizetype>(sorted.size() - 1, qsizetype(p * double(sorted.size())))];
    }
    qsizetype ticks() const { return m_lateness.size(); }

private:
    void note()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_lateness.append(std::max<double>(0.0, (now - m_last) / 1e6 - kIntervalMs));
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    QList<double> m_lateness;
};

constexpr qint64 kMinimumPhaseMs = 100;
constexpr qsizetype kUpdatePackageBytes = 100LL * 1000 * 1000;

// Runs the event loop, with the probe, until done() holds or the limit passes; prints a line.
bool measure(const char *phase, const std::function<void()> &begin, const std::function<bool()> &done, int limitMs,
             double floorWorst)
{
    LatencyProbe probe;
    probe.start();
    StallTracer::beginPhase();
    QElapsedTimer elapsed;
    elapsed.start();
    begin();
    // A phase that ends within a few ticks (or blocks while it starts) still runs the loop for a
    // short while after, so that the probe's late ticks show what it cost.
    qint64 doneAtMs = -1;
    while (elapsed.elapsed() < limitMs) {
        if (doneAtMs < 0 && done())
            doneAtMs = elapsed.elapsed();
        if (doneAtMs >= 0 && elapsed.elapsed() >= kMinimumPhaseMs)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    probe.stop();
    const QList<StallTracer::Stall> stalls = StallTracer::endPhase();
    const bool finished = doneAtMs >= 0;
    std::printf("%-28s %s in %6lld ms  ticks=%-6lld worst_block_ms=%-7.2f p99_ms=%-6.2f ratio_to_idle=%-6.2f goal<16ms:%s\n",
                phase, finished ? "done" : "TIMED OUT", finished ? doneAtMs : elapsed.elapsed(), static_cast<long long>(probe.ticks()),
                probe.worst(), probe.percentile(0.99), floorWorst > 0 ? probe.worst() / floorWorst : 0.0,
                probe.worst() < 16.0 ? "yes" : "NO");
    if (StallTracer::running()) {
        // What the program itself held the thread for: the stall less the time the thread was
        // ready to run but had no CPU, which is the machine's load.
        double worstOwn = 0;
        for (const StallTracer::Stall &stall : stalls)
            worstOwn = std::max(worstOwn, stall.lengthMs - stall.waitingMs);
        std::printf("  %lld stalls traced; longest without the wait for a CPU: %.2f ms  goal<16ms:%s\n", qint64(stalls.size()),
                    worstOwn, worstOwn < 16.0 ? "yes" : "NO");
        for (const StallTracer::Stall &stall : stalls)
            StallTracer::print(stdout, stall);
        if (!stalls.isEmpty())
            StallTracer::printDigest(stdout, stalls);
    }
    std::fflush(stdout);
    return finished;
}

// Caches with something in them for the clean run to delete: many small files in a few folders.
void seedCaches()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    const QStringList folders = {QStringLiteral("/Battle.net/Cache"), QStringLiteral("/D3DSCache"), QStringLiteral("/NVIDIA/DXCache")};
    for (const QString &folder : folders) {
        for (int d = 0; d < 20; ++d) {
            const QString dir = local + folder + QStringLiteral("/d%1").arg(d);
            QDir().mkpath(dir);
            for (int f = 0; f < 100; ++f) {
                QFile file(dir + QStringLiteral("/f%1.bin").arg(f));
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray(4096, 'x'));
            }
        }
    }
}

void writeWindowsFile(const QString &windowsPath, const QByteArray &bytes)
{
    const QString local = platform::WinPath::toLocal(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A Steam library with 50 games installed and what 400 games left behind: shader caches, workshop
// items, unfinished downloads and the folders of uninstalled games.
void seedSteam(platform::sim::SimMachine &machine)
{
    const QString steam = QStringLiteral("C:\\Steam\\steamapps\\");
    SteamFixture::Library library{QStringLiteral("C:\\Steam"), {}};
    for (quint32 app = 10; app < 510; app += 10)
        library.apps.append(app);
    writeWindowsFile(steam + QStringLiteral("libraryfolders.vdf"), SteamFixture::libraryFolders({library}));
    for (const quint32 app : std::as_const(library.apps)) {
        const QString folder = QStringLiteral("Game %1").arg(app);
        writeWindowsFile(steam + QStringLiteral("appmanifest_%1.acf").arg(app), SteamFixture::appManifest(app, folder));
        writeWindowsFile(steam + QStringLiteral("common\\%1\\game.exe").arg(folder), QByteArray(4096, 'x'));
    }
    for (quint32 app = 10; app < 4010; app += 10) {
        for (int f = 0; f < 20; ++f)
            writeWindowsFile(steam + QStringLiteral("shadercache\\%1\\fozpipelinesv6\\f%2.bin").arg(app).arg(f), QByteArray(2048, 's'));
        if (app % 40 == 0) {
            for (int f = 0; f < 10; ++f)
                writeWindowsFile(steam + QStringLiteral("workshop\\content\\%1\\%2\\item.bin").arg(app).arg(9000 + f), QByteArray(2048, 'w'));
            writeWindowsFile(steam + QStringLiteral("downloading\\state_%1_1.patch").arg(app), QByteArray(512, 'd'));
        }
        if (app > 500 && app % 80 == 0) {
            for (int f = 0; f < 50; ++f)
                writeWindowsFile(steam + QStringLiteral("common\\Old Game %1\\data\\f%2.pak").arg(app).arg(f), QByteArray(4096, 'o'));
        }
    }
    auto &registry = machine.registry();
    const QString key = QStringLiteral("Software\\Valve\\Steam");
    registry.createKey(platform::RegHive::CurrentUser, key, platform::RegAccess::AllAccess);
    registry.setValue(platform::RegHive::CurrentUser, key, QStringLiteral("SteamPath"), platform::RegValue::fromString(QStringLiteral("c:/steam")));
}

QStringList leftoverIds(const GameLeftovers &leftovers)
{
    QStringList ids;
    for (const QVariant &group : leftovers.groups()) {
        for (const QVariant &item : group.toMap().value(QStringLiteral("items")).toList())
            ids.append(item.toMap().value(QStringLiteral("id")).toString());
    }
    return ids;
}

// The vendor's web service on a thread of its own, so that serving the package costs the probed
// thread nothing.
class VendorOnThread
{
public:
    bool start(const QByteArray &package, QString *error)
    {
        m_server.moveToThread(&m_thread);
        m_thread.start();
        bool started = false;
        QMetaObject::invokeMethod(
            &m_server,
            [&] {
                m_server.route("/package.zip", [package](const VendorTestServer::Request &) {
                    return VendorTestServer::Response{200, package, {}, true, -1};
                });
                started = m_server.start(error);
            },
            Qt::BlockingQueuedConnection);
        return started;
    }
    ~VendorOnThread()
    {
        QMetaObject::invokeMethod(&m_server, [this] { m_server.moveToThread(QCoreApplication::instance()->thread()); },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    VendorTestServer &server() { return m_server; }

private:
    QThread m_thread;
    VendorTestServer m_server;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int limitMs = (argc > 1 ? QByteArray(argv[1]).toInt() : 120) * 1000;
    const QByteArray traceMs = qgetenv("PACEFIRE_BENCH_STALL_TRACE_MS");
    StallTracer::start(traceMs.isEmpty() ? 16 : traceMs.toInt(), LatencyProbe::kIntervalMs);

    QTemporaryDir root;
    QString error;
    auto machine = platform::sim::SimMachine::open(root.path(), QCoreApplication::applicationDirPath() + QStringLiteral("/pacefire-winstub"),
                                                   {}, &error);
    if (!machine) {
        std::fprintf(stderr, "bench_responsiveness: %s\n", qPrintable(error));
        return 1;
    }
    platform::useMachine(machine);
    useRefusingVendorOrigin();
    // Elevated, and so are the Windows programs it starts (they inherit the environment).
    qputenv("PACEFIRE_SIM_ELEVATED", "1");

    Backend backend;
    // What the program tells the user explains a phase that ends early.
    QObject::connect(&backend, &Backend::notificationReady, [](const QString &message, const QString &type) {
        std::printf("  [%s] %s\n", qPrintable(type), qPrintable(message));
    });
    // Idle floor: the same probe with nothing to do but the program's own timers.
    LatencyProbe idle;
    idle.start();
    QElapsedTimer idleClock;
    idleClock.start();
    while (idleClock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    idle.stop();
    const double floorWorst = std::max(0.01, idle.worst());
    bool ok = true;
    std::printf("%-28s idle for %lld ms ticks=%-6lld worst_block_ms=%-7.2f p99_ms=%.2f\n", "idle event loop (floor)",
                idleClock.elapsed(), static_cast<long long>(idle.ticks()), idle.worst(), idle.percentile(0.99));

    // The program's first HTTPS request, the update check its window makes as it loads (here to a
    // port on 127.0.0.1 where nothing listens): what TLS costs the GUI thread before it can be used.
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        backend.settings().setValue(QStringLiteral("vendorBaseUrl"), QStringLiteral("https://127.0.0.1:%1").arg(port));
        ok = measure("first update check (HTTPS)", [&] { backend.checkForUpdates(); }, [&] { return !backend.updateChecking(); }, limitMs,
                     floorWorst)
            && ok;
        backend.settings().remove(QStringLiteral("vendorBaseUrl"));
    }

    backend.reloadPlaybook();
    QStringList ids;
    for (const QVariant &tweak : backend.playbookTweaks())
        ids.append(tweak.toMap().value(QStringLiteral("id")).toString());

    ok = measure("selective optimization", [&] { backend.startOptimizationChecked(ids); },
                      [&] { return !backend.isOptimizing() && !backend.optimizationPreflight() && !backend.systemChangeRunning(); },
                      limitMs, floorWorst);
    ok = measure("undo of that optimization", [&] { backend.undoLastOptimization(); },
                 [&] { return !backend.undoWorking() && !backend.systemChangeRunning(); }, limitMs, floorWorst)
        && ok;
    // The one-click run starts from a plan whose statuses are probed: asked for, and waited for.
    backend.refreshQuickOptimizationPlan();
    QElapsedTimer planClock;
    planClock.start();
    const auto planReady = [&] {
        const QVariantMap plan = backend.quickOptimizationPlan();
        return plan.value(QStringLiteral("ready")).toBool() && !plan.value(QStringLiteral("checking")).toBool();
    };
    while (!planReady() && planClock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ok = measure("one-click optimization",
                 [&] { backend.startQuickOptimization(backend.quickOptimizationPlan().value(QStringLiteral("runIds")).toStringList()); },
                 [&] { return !backend.quickOptimizing() && !backend.systemChangeRunning(); }, limitMs, floorWorst)
        && ok;

    // A clean run of the whole catalogue, the Downloads folder confirmed as the user would.
    seedCaches();
    CleanRunHost host;
    host.elevated = [] { return true; };
    CleanRunDriver cleaning(host);
    QObject::connect(&cleaning, &CleanRunDriver::confirmCleanDownloadsRequested, &cleaning, &CleanRunDriver::startClean,
                     Qt::QueuedConnection);
    QObject::connect(&cleaning, &CleanRunDriver::notificationReady, [](const QString &message, const QString &type) {
        std::printf("  [%s] %s\n", qPrintable(type), qPrintable(message));
    });
    const QStringList items = cleanCatalogueTable().keys();
    bool cleaned = false;
    QObject::connect(&cleaning, &CleanRunDriver::cleanWorkingChanged, [&] { cleaned = cleaned || !cleaning.cleanWorking(); });
    ok = measure("clean run of every item", [&] { cleaning.requestClean(items, false); },
                 [&] { return cleaned && !cleaning.cleanWorking(); }, limitMs, floorWorst)
        && ok;

    // A scan of the Disk Cleanup handlers, then a purge of every one it found something in.
    WindowsCleanup windowsCleanup;
    ok = measure("Disk Cleanup scan", [&] { windowsCleanup.scan(); }, [&] { return windowsCleanup.scanned() && !windowsCleanup.busy(); },
                 limitMs, floorWorst)
        && ok;
    QStringList handlers;
    for (const QVariant &item : windowsCleanup.items()) {
        const QVariantMap map = item.toMap();
        if (isSelectableState(map.value(QStringLiteral("state")).toString()))
            handlers.append(map.value(QStringLiteral("id")).toString());
    }
    bool purged = false;
    QObject::connect(&windowsCleanup, &WindowsCleanup::purgeFinished, [&] { purged = true; });
    ok = measure("Disk Cleanup purge", [&] { purged = !windowsCleanup.purge(handlers, true); },
                 [&] { return purged && !windowsCleanup.purgeAlive(); }, limitMs, floorWorst)
        && ok;
    std::printf("  purge: %s\n", qPrintable(QString::fromUtf8(
                                      QJsonDocument::fromVariant(windowsCleanup.lastResult()).toJson(QJsonDocument::Compact))));

    // Steam's leftovers: a scan of the library, then the removal of everything it found.
    seedSteam(*machine);
    GameLeftovers leftovers;
    ok = measure("leftovers scan", [&] { leftovers.scan(); }, [&] { return leftovers.scanned() && !leftovers.busy(); }, limitMs,
                 floorWorst)
        && ok;
    const QStringList leftoverItems = leftoverIds(leftovers);
    std::printf("  leftovers: %lld items found\n", static_cast<long long>(leftoverItems.size()));
    QString refusal;
    ok = measure("leftovers removal", [&] { refusal = leftovers.clean(leftoverItems, true); },
                 [&] { return !refusal.isEmpty() || (!leftovers.busy() && !leftovers.lastResult().isEmpty()); }, limitMs, floorWorst)
        && refusal.isEmpty() && ok;
    if (!refusal.isEmpty())
        std::printf("  leftovers removal refused: %s\n", qPrintable(refusal));

    // The game scan as the booster page starts it: its script through the program's PowerShell runner.
    ok = measure("game scan", [&] { backend.scanForGames(); }, [&] { return !backend.scanningGames(); }, limitMs, floorWorst) && ok;
    std::printf("  game scan: %lld games\n", static_cast<long long>(backend.scannedGames().size()));

    // The full repair as the Repair page starts it: the script through the program's PowerShell
    // runner, the GUI thread only parsing the rows once the script has ended.
    ok = measure("full system repair", [&] { backend.runSystemRepair(true); }, [&] { return !backend.repairRunning(); }, limitMs,
                 floorWorst)
        && ok;
    for (const QVariant &row : backend.repairResults()) {
        const QVariantMap r = row.toMap();
        std::printf("  %s: %s\n", qPrintable(r.value(QStringLiteral("name")).toString()), qPrintable(r.value(QStringLiteral("status")).toString()));
    }
    ok = !backend.repairResults().isEmpty() && ok;

    // The support bundle is gathered and written on the GUI thread, from what the program holds.
    bool exported = false;
    const auto bundleDone = QObject::connect(&backend, &Backend::notificationReady, [&](const QString &message, const QString &) {
        exported = exported || message == QLatin1String("support_bundle_exported");
    });
    ok = measure("support bundle export", [&] { backend.exportSupportBundle(); }, [] { return true; }, limitMs, floorWorst) && ok;
    QObject::disconnect(bundleDone);
    if (!exported)
        std::printf("  the support bundle was not written\n");
    // Then a game runs and the booster is switched on as the user does: its detection tick at once
    // and every 3 s (the first, which claims the background processes, included); then off, which
    // gives everything back.
    benchboost::startBusyDesktop(*machine);
    QElapsedTimer boostClock;
    ok = measure("boost session (4 ticks)",
                 [&] {
                     boostClock.start();
                     backend.toggleGameMode();
                 },
                 [&] { return boostClock.elapsed() >= 9500; }, limitMs, floorWorst)
        && backend.gameModeStatus() == QLatin1String("boosting") && ok;
    const QVariantMap live = backend.gameSessionReport();
    std::printf("boost session: %s, at most %d processes limited, %d on EcoQoS, %d with low memory priority\n",
                qPrintable(backend.gameModeStatus()), live.value(QStringLiteral("peakBackground")).toInt(),
                live.value(QStringLiteral("peakEco")).toInt(), live.value(QStringLiteral("memShield")).toInt());
    ok = measure("boost session ends", [&] { backend.toggleGameMode(); }, [&] { return backend.gameModeStatus() == QLatin1String("off"); },
                 limitMs, floorWorst)
        && ok;

    // An update package fetched as the update service does: streamed to the private update folder
    // and hashed as it arrives.
    {
        QByteArray package(kUpdatePackageBytes, Qt::Uninitialized);
        QRandomGenerator(40).fillRange(reinterpret_cast<quint32 *>(package.data()), package.size() / qsizetype(sizeof(quint32)));
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        VendorOnThread vendor;
        QString error;
        if (!vendor.start(package, &error)) {
            std::fprintf(stderr, "bench_responsiveness: %s\n", qPrintable(error));
            return 1;
        }
        QNetworkAccessManager network;
        UpdateDownload download(&network);
        const QString folder = root.filePath(QStringLiteral("update-downloads"));
        QDir().mkpath(folder);
        bool fetched = false;
        UpdateDownloadResult result;
        QObject::connect(&download, &UpdateDownload::finished, [&](const UpdateDownloadResult &r) {
            result = r;
            fetched = true;
        });
        const UpdatePackageRequest request{vendor.server().urlOn(QStringLiteral("127.0.0.1"), QStringLiteral("/package.zip")).toString(),
                                           digest, QStringLiteral("9.9.9")};
        ok = measure("update download (100 MB)", [&] { fetched = download.start(request, vendor.server().baseUrl(), folder) != UpdateDownloadFailure::None; },
                     [&] { return fetched; }, limitMs, floorWorst)
            && result.failure == UpdateDownloadFailure::None && ok;
        if (result.failure != UpdateDownloadFailure::None)
            std::printf("  the update download failed\n");
    }

    // The DNS test: the system's resolver and the four public ones all dnsmasq on the loopback
    // interface, fifteen queries each.
    {
        const QHostAddress resolver(QStringLiteral("127.0.0.2"));
        NetToolsConfig config;
        config.dnsPort = freeUdpPort({resolver});
        config.publicResolvers.clear();
        for (const char *id : {"cloudflare", "google", "quad9", "opendns"})
            config.publicResolvers.append({QLatin1String(id), resolver.toString()});
        config.dnsHostNames = {QStringLiteral("search.test.lan"), QStringLiteral("video.test.lan"), QStringLiteral("os.test.lan"),
                               QStringLiteral("store.test.lan"), QStringLiteral("wiki.test.lan")};
        Dnsmasq dnsmasq;
        QString error;
        if (!dnsmasq.start(resolver, config.dnsPort, &error)) {
            std::fprintf(stderr, "bench_responsiveness: %s\n", qPrintable(error));
            return 1;
        }
        machine->simNetwork().setDnsServer(resolver.toString());
        NetTools tools(config);
        ok = measure("DNS test", [&] { tools.startDnsTest(); }, [&] { return !tools.busy(); }, limitMs, floorWorst)
            && tools.dns().value(QStringLiteral("state")).toString() == QLatin1String("done") && ok;
        std::printf("  DNS test: %s\n", qPrintable(tools.dns().value(QStringLiteral("state")).toString()));
    }

    // The bufferbloat test against a speed-test service on 127.0.0.1 (on a fresh machine of its
    // own, the last phase), 20 ms echoes throughout.
    {
        BufferbloatFixture fixture;
        SpeedTestServer::Script script;
        script.downloadBytesPerSecond = 4'000'000;
        script.uploadBytesPerSecond = 4'000'000;
        QString error;
        if (!fixture.prepare(&error) || !fixture.start(script, &error)) {
            std::fprintf(stderr, "bench_responsiveness: %s\n", qPrintable(error));
            return 1;
        }
        fixture.setEchoes(filledWith(400, 20), filledWith(400, 20));
        NetTools tools(fixture.config());
        ok = measure("bufferbloat test", [&] { tools.startBufferbloat(true); }, [&] { return !tools.busy(); }, limitMs, floorWorst)
            && tools.bufferbloat().value(QStringLiteral("state")).toString() == QLatin1String("done") && ok;
        std::printf("  bufferbloat test: %s\n", qPrintable(tools.bufferbloat().value(QStringLiteral("state")).toString()));
    }
    // The program's own machine again, for its shut-down.
    platform::useMachine(machine);
    return ok && exported ? 0 : 2;
}
