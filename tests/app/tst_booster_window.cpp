// The game booster from the user's side, in two starts of the real program on one simulated
// machine whose games are simulated processes. In the first, the booster is switched on while
// Counter-Strike 2 runs beside Steam's web helper and Chrome (on the kill list): the game is
// detected and raised, the background apps lowered, every claim journaled first. While the
// session runs, the frame rate is measured on the machine's scripted frames, the benchmark runs
// on the assessment tool's stand-in, RAM Boost empties the background apps' working sets (never
// the game's), the program's power plan is made and given back, the game's GPU preference is
// switched to the high-performance GPU and back, and a damaged profile import is refused with
// nothing lost. When the game ends after more than 30 s, everything is given back and the
// session's report reaches the history file. Then Apex Legends starts, is boosted, and the
// program is killed in the middle of the session. The second start gives back what the killed
// run left lowered and raised, as its journal names it, and shows the session history again.

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/ProgramDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using platform::sim::SimMachine;
using platform::sim::SimProcesses;

constexpr char kGamePath[] = "C:\\Games\\CS2\\cs2.exe";
constexpr char kApexPath[] = "C:\\Games\\Apex\\r5apex.exe";
constexpr char kHelperPath[] = "C:\\Program Files (x86)\\Steam\\bin\\cef\\steamwebhelper.exe";
constexpr char kChromePath[] = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
constexpr quint64 kChromeWorkingSet = 600ULL * 1048576;

struct Drive
{
    ProgramDriver driver;
    quint32 game = 0;
    quint32 helper = 0;
    quint32 chrome = 0;
    qint64 sessionStartedMs = 0;
};

SimMachine &machine()
{
    return ProgramDriver::machine();
}

SimProcesses &processes()
{
    return machine().simProcesses();
}

quint32 priorityOf(quint32 pid)
{
    const auto facts = processes().process(pid);
    return facts ? facts->priorityClass : 0;
}

quint32 pidOf(const QString &image)
{
    QList<platform::ProcessSnapshotEntry> entries;
    processes().snapshot(&entries);
    const QString name = image.mid(image.lastIndexOf(QLatin1Char('\\')) + 1);
    for (const platform::ProcessSnapshotEntry &entry : std::as_const(entries)) {
        if (entry.exeFile.compare(name, Qt::CaseInsensitive) == 0)
            return entry.processId;
    }
    return 0;
}

QString appDataFile(const QString &name)
{
    return QDir(appDataDir()).filePath(name);
}

// The process ids the tuning journal names.
QList<quint32> journalPids()
{
    QFile file(appDataFile(QStringLiteral("game-priorities.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<quint32> pids;
    for (const QJsonValue &record : QJsonDocument::fromJson(file.readAll()).array())
        pids << quint32(record[QStringLiteral("pid")].toInteger());
    return pids;
}

std::optional<QString> gpuPreference(const QString &exePath)
{
    platform::RegValue value;
    platform::Registry &registry = machine().simRegistry();
    if (registry.queryValue(platform::RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\DirectX\\UserGpuPreferences"),
                                           exePath, &value)
        != 0) {
        return std::nullopt;
    }
    return value.toString();
}

void setUpMachine(Drive &d)
{
    // Two GPUs, so that the per-game preference is offered.
    platform::sim::SimGraphics::Adapter integrated;
    integrated.desc.description = QStringLiteral("Intel(R) UHD Graphics");
    integrated.desc.vendorId = 0x8086;
    integrated.desc.deviceId = 0x9bc4;
    integrated.desc.sharedSystemMemory = 1ULL << 30;
    platform::sim::SimGraphics::Adapter discrete;
    discrete.desc.description = QStringLiteral("NVIDIA GeForce RTX 4060 Laptop GPU");
    discrete.desc.vendorId = 0x10DE;
    discrete.desc.deviceId = 0x28e0;
    discrete.desc.dedicatedVideoMemory = 8ULL << 30;
    machine().simGraphics().setAdapters({integrated, discrete});

    // The game's executable exists on the machine's drive.
    const QString gameFolder = machine().driveRoot(QLatin1Char('C')) + QStringLiteral("/Games/CS2");
    QDir().mkpath(gameFolder);
    QFile exe(gameFolder + QStringLiteral("/cs2.exe"));
    exe.open(QIODevice::WriteOnly);
    exe.write("MZ");
    exe.close();

    // A steady 144 frames a second on the display.
    platform::sim::SimFrameSource::Segment frames;
    frames.hz = 144;
    frames.ms = 1000;
    platform::sim::SimFrameSource::Script script;
    script.segments = {frames};
    script.loop = true;
    machine().simFrameSource().setScript(script);

    d.helper = processes().startProcess(QLatin1String(kHelperPath));
    d.chrome = processes().startProcess(QLatin1String(kChromePath));
    processes().updateProcess(d.chrome, [](platform::sim::SimProcessFacts &p) { p.workingSet = kChromeWorkingSet; });
    d.game = processes().startProcess(QLatin1String(kGamePath));
    processes().updateProcess(d.game, [](platform::sim::SimProcessFacts &p) { p.workingSet = kChromeWorkingSet; });
}

void firstStart(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the machine runs a game beside background apps"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        machine().simSystem().setElevationOverride(1);
        backend->setAppLanguage(QStringLiteral("en"));
        setUpMachine(d);
        backend->addKillListItem(QStringLiteral("Chrome.exe"));
        return backend->killList() == QStringList{QStringLiteral("chrome")};
    });
    driver.addStep(QStringLiteral("a damaged profile import is refused and an import with the game's path is taken"), [&d] {
        Backend *backend = d.driver.backend();
        backend->importGameProfiles(QStringLiteral("{\"name\": \"not an array\"}"));
        if (backend->lastError() != QLatin1String("Importing profiles needs a valid JSON array.") || !backend->gameProfiles().isEmpty()) {
            d.driver.fail(QStringLiteral("the damaged import was not refused: ") + backend->lastError());
            return true;
        }
        backend->importGameProfiles(QStringLiteral(R"([{"name": "Counter-Strike 2", "exe": "cs2.exe", "exePath": "C:\\Games\\CS2\\cs2.exe", "profile": "competitive"},
                                                      {"name": "Share", "exe": "x.exe", "exePath": "\\\\server\\share\\x.exe", "profile": "fps"}])"));
        const QVariantList profiles = backend->gameProfiles();
        return profiles.size() == 2 && profiles.at(1).toMap().value(QStringLiteral("exePath")).toString().isEmpty();
    });
    driver.addStep(QStringLiteral("switching the booster on detects and boosts the game, journal first"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->toggleGameMode();
        if (backend->gameModeStatus() != QLatin1String("boosting") || backend->detectedGame() != QLatin1String("Counter-Strike 2"))
            return false;
        if (backend->lastNotification() != QLatin1String("Game Booster: Counter-Strike 2") || backend->boosterPolicy() != QLatin1String("competitive")) {
            d.driver.fail(QStringLiteral("the session started without its notification or the profile's mode"));
            return true;
        }
        d.sessionStartedMs = backend->gameSessionReport().value(QStringLiteral("startedMs")).toLongLong();
        const QList<quint32> journaled = journalPids();
        return priorityOf(d.game) == platform::PriorityClass::AboveNormal && priorityOf(d.helper) == platform::PriorityClass::BelowNormal
            && priorityOf(d.chrome) == platform::PriorityClass::BelowNormal && backend->gamePriorityApplied()
            && backend->limitedBackgroundProcesses() == 2 && journaled.contains(d.game) && journaled.contains(d.helper)
            && journaled.contains(d.chrome);
    });
    driver.addStep(QStringLiteral("the frame rate is measured on the machine's frames"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->startFpsMeasurement();
        if (!backend->fpsMeasuring() || backend->realFps() < 100 || backend->fpsSampleFrames() < 144)
            return false;
        backend->stopFpsMeasurement();
        return !backend->fpsMeasuring() && !backend->fpsUnsupported();
    });
    driver.addStep(QStringLiteral("the benchmark runs and reads its scores"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->runBenchmark();
        const QVariantMap results = backend->benchmarkResults();
        if (backend->benchmarkRunning() || !results.value(QStringLiteral("done")).toBool())
            return false;
        if (!results.value(QStringLiteral("ok")).toBool() || results.value(QStringLiteral("scoreCount")).toInt() < 1) {
            d.driver.fail(QStringLiteral("the benchmark failed on a machine whose assessment completes"));
            return true;
        }
        return backend->benchmarkProgress() == 100 && backend->lastNotification() == QLatin1String("benchmark_done");
    });
    driver.addStep(QStringLiteral("RAM Boost empties the background apps' working sets, never the game's"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->boostRAM();
        if (backend->boostingRam() || backend->ramBoostStatus() != QLatin1String("done"))
            return false;
        if (processes().process(d.game)->workingSet != kChromeWorkingSet) {
            d.driver.fail(QStringLiteral("the boosted game's working set was emptied"));
            return true;
        }
        return processes().process(d.chrome)->workingSet == SimProcesses::kTrimmedWorkingSet && backend->ramBoostFreedMb() >= 599
            && backend->lastNotification().startsWith(QStringLiteral("RAM Booster: moved"));
    });
    driver.addStep(QStringLiteral("the program's power plan is made active"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->createPacefirePowerPlan();
        return backend->pacefirePowerPlanReady() && !backend->systemChangeRunning()
            && backend->lastNotification().startsWith(QStringLiteral("The Pacefire power plan is active."));
    });
    driver.addStep(QStringLiteral("the previous power plan is given back"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            backend->restorePreviousPowerPlan();
        return !backend->pacefirePowerPlanReady() && backend->lastNotification() == QLatin1String("The previous power plan is active again.");
    });
    driver.addStep(QStringLiteral("the game's GPU preference is switched to the high-performance GPU"), [&d] {
        Backend *backend = d.driver.backend();
        backend->refreshGpuPreferences();
        if (backend->hardwareGpus().size() != 2)
            return false;
        const QString path = QLatin1String(kGamePath);
        if (backend->gpuPreferenceStates().value(path).toString() == QLatin1String("off"))
            backend->setGameHighPerformanceGpu(path);
        return backend->gpuPreferenceStates().value(path).toString() == QLatin1String("ours")
            && gpuPreference(path) == std::optional<QString>(QStringLiteral("GpuPreference=2;"));
    });
    driver.addStep(QStringLiteral("undoing the GPU preference leaves no value behind"), [&d] {
        Backend *backend = d.driver.backend();
        const QString path = QLatin1String(kGamePath);
        if (d.driver.firstPoll())
            backend->undoGameHighPerformanceGpu(path);
        return backend->gpuPreferenceStates().value(path).toString() == QLatin1String("off") && !gpuPreference(path)
            && backend->gpuPreferenceEntries().isEmpty();
    });
    driver.addStep(
        QStringLiteral("the game ends after 30 s: everything is given back and the session is reported"),
        [&d] {
            Backend *backend = d.driver.backend();
            // The session must pass the 30 s a report needs; the clock is the machine's.
            if (machine().clock().currentMSecsSinceEpoch() - d.sessionStartedMs < 31000)
                return false;
            if (processes().process(d.game))
                processes().endProcess(d.game);
            if (backend->gameModeStatus() != QLatin1String("armed") || backend->sessionHistory().size() != 1)
                return false;
            const QVariantMap report = backend->sessionHistory().first().toMap();
            QFile history(appDataFile(QStringLiteral("session-history.json")));
            return report.value(QStringLiteral("game")).toString() == QLatin1String("Counter-Strike 2")
                && report.value(QStringLiteral("seconds")).toInt() >= 30 && !backend->gameSessionReport().value(QStringLiteral("active")).toBool()
                && priorityOf(d.helper) == platform::PriorityClass::Normal && priorityOf(d.chrome) == platform::PriorityClass::Normal
                && journalPids().isEmpty() && history.open(QIODevice::ReadOnly) && history.readAll().contains("Counter-Strike 2");
        },
        kPatienceMs + 40000);
    driver.addStep(QStringLiteral("another game is boosted and the program is killed during its session"), [&d] {
        Backend *backend = d.driver.backend();
        if (d.driver.firstPoll())
            processes().startProcess(QLatin1String(kApexPath));
        const quint32 apex = pidOf(QLatin1String(kApexPath));
        if (backend->gameModeStatus() != QLatin1String("boosting") || apex == 0 || priorityOf(apex) != platform::PriorityClass::AboveNormal
            || priorityOf(d.helper) != platform::PriorityClass::BelowNormal || !journalPids().contains(apex)) {
            return false;
        }
        std::fflush(nullptr);
        ::kill(::getpid(), SIGKILL);
        return false;
    });
}

void secondStart(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("the killed run's claims are given back from its journal"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend)
            return false;
        const quint32 apex = pidOf(QLatin1String(kApexPath));
        const quint32 helper = pidOf(QLatin1String(kHelperPath));
        return apex != 0 && priorityOf(apex) == platform::PriorityClass::Normal && priorityOf(helper) == platform::PriorityClass::Normal
            && journalPids().isEmpty() && backend->gameModeStatus() == QLatin1String("off");
    });
    driver.addStep(QStringLiteral("the session history and the last session's summary are back"), [&d] {
        Backend *backend = d.driver.backend();
        return backend->sessionHistory().size() == 1
            && backend->sessionHistory().first().toMap().value(QStringLiteral("game")).toString() == QLatin1String("Counter-Strike 2")
            // The killed session never ended: the summary kept is the last one that did.
            && backend->gameSessionReport().value(QStringLiteral("game")).toString() == QLatin1String("Counter-Strike 2");
    });
}

} // namespace

int main(int argc, char **argv)
{
    const QString start = ProgramDriver::argumentValue(argc, argv, "--start=");
    const QString machineRoot = ProgramDriver::argumentValue(argc, argv, "--machine=");
    if (start == QLatin1String("first"))
        return ProgramDriver::drive<Drive>(argv[0], firstStart, "PASS: the first start ended early", machineRoot);
    if (start == QLatin1String("second")) {
        return ProgramDriver::drive<Drive>(argv[0], secondStart,
                                           "PASS: the restart gave back what the killed run had tuned and kept the history", machineRoot);
    }
    // The test: the first start is killed in the middle of a boost session; the second starts on
    // the machine it left.
    QCoreApplication app(argc, argv);
    QTemporaryDir machine;
    if (!ProgramDriver::runAgain({QStringLiteral("--start=first"), QStringLiteral("--machine=") + machine.path()},
                                 400000, QProcess::CrashExit)) {
        std::fprintf(stderr, "FAIL: the first start did not reach the boosted session it is killed in\n");
        return 1;
    }
    if (!ProgramDriver::runAgain({QStringLiteral("--start=second"), QStringLiteral("--machine=") + machine.path()}, 200000)) {
        std::fprintf(stderr, "FAIL: the second start did not pass\n");
        return 1;
    }
    std::printf("PASS: the booster boosted, measured, tuned and gave everything back, also after a crash\n");
    return 0;
}
