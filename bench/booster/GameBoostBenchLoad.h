#pragma once

// A running boost session for the benchmarks: a busy desktop of 400 simulated processes with a
// game in front, and the booster's detection tick as its 3 s timer runs it (the process
// snapshot and the detection of the game, then the session's policy pass through the tuner, both
// on the tuner's thread, and the start of an insight probe).

#include "features/booster/BoostPolicy.h"
#include "features/booster/BoostSession.h"
#include "features/booster/BoostTuning.h"
#include "features/booster/GameDetection.h"
#include "features/booster/ProcessQueries.h"
#include "features/booster/ProcessTuner.h"
#include "features/booster/SessionInsightProbes.h"
#include "features/core/AppPaths.h"
#include "features/core/NvmlSessions.h"
#include "platform/sim/SimMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <functional>

namespace benchboost {

constexpr int kProcesses = 400;

// Starts the desktop on the machine and puts the game's window in front; returns the game's id.
inline quint32 startBusyDesktop(platform::sim::SimMachine &machine)
{
    // The game, a launcher with its web helpers, browsers and apps of the kill list, and
    // services of every kind.
    auto &sim = machine.simProcesses();
    const quint32 steam = sim.startProcess(QStringLiteral("C:\\Program Files (x86)\\Steam\\steam.exe"));
    const quint32 game = sim.startProcess(QStringLiteral("D:\\SteamLibrary\\common\\Counter-Strike Global Offensive\\cs2.exe"), steam);
    int started = 2;
    for (int i = 0; i < 12; ++i, ++started)
        sim.startProcess(QStringLiteral("C:\\Program Files (x86)\\Steam\\bin\\cef\\steamwebhelper.exe"), steam);
    for (int i = 0; i < 30; ++i, ++started)
        sim.startProcess(QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"));
    for (const char *app : {"Spotify.exe", "OneDrive.exe", "Dropbox.exe", "Discord.exe"}) {
        sim.startProcess(QStringLiteral("C:\\Program Files\\Apps\\") + QLatin1String(app));
        ++started;
    }
    for (int i = started; i < kProcesses; ++i)
        sim.startProcess(QStringLiteral("C:\\Windows\\System32\\service%1.exe").arg(i));
    platform::WindowInfo window;
    window.processId = game;
    window.visible = true;
    window.rect = {0, 0, 1920, 1080};
    machine.simDesktop().setForegroundWindow(machine.simDesktop().addWindow(window));
    return game;
}

// The booster while it is on, as its controller runs it: the snapshot and the detection on the
// tuner's thread (BoostTuning), the answer on the GUI thread, which starts or ticks the session
// and asks the tuner's thread for the policy pass, whose status comes back to the GUI thread;
// with the session's insight probes. A tick records the time it held the GUI thread (the
// requests and the answers' handling) and its time from the request to the pass's status.
class BoostTicker
{
public:
    struct TickCost
    {
        double guiMs = 0;
        double wallMs = 0;
    };

    BoostTicker()
        : m_tuning(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json")))
        , m_session(nullptr)
        , m_probes(m_nvml)
        , m_known(buildKnownGames({}, {}))
    {
        m_tuning.recover({}, {});
        m_tuning.waitForIdle();
    }

    // One tick of the detection timer, until its pass's status has been taken.
    TickCost tick()
    {
        struct Detection
        {
            QList<ProcessEntry> processes;
            DetectedGame chosen;
        };
        TickCost cost;
        QElapsedTimer wall;
        wall.start();
        bool done = false;
        const auto onGui = [&cost](const std::function<void()> &work) {
            QElapsedTimer gui;
            gui.start();
            work();
            cost.guiMs += gui.nsecsElapsed() / 1e6;
        };
        onGui([&] {
            const QHash<QString, QString> table = m_known.table;
            const quint32 previousPid = m_session.pid();
            m_tuning.run<Detection>(
                [table, previousPid] {
                    Detection detection;
                    detection.processes = listProcesses();
                    const QList<GameCandidate> candidates = findGameCandidates(detection.processes, table);
                    detection.chosen = chooseDetectedGame(candidates, candidates.isEmpty() ? 0 : foregroundProcessId(), previousPid,
                                                          processCreationTime);
                    return detection;
                },
                [&, onGui](const Detection &detection) {
                    onGui([&] {
                        const DetectionActions actions = detectionActions(true, detection.chosen.pid, m_session.pid());
                        if (actions.endSession)
                            m_session.end(m_probes.endSession().get(), 8);
                        if (actions.startSession) {
                            m_session.start(detection.chosen.pid, detection.chosen.name, detection.processes);
                            m_probes.beginSession(detection.chosen.pid, m_session.processName());
                        }
                        if (!actions.startSession && !actions.tickSession) {
                            done = true;
                            return;
                        }
                        m_probes.startProbe();
                        m_tuning.pass(m_session.pid(), detection.processes, m_settings, [&, onGui](std::optional<TunerStatus> status) {
                            onGui([&] {
                                if (status) {
                                    m_session.takePass(*status, m_settings.policy);
                                    m_status = *status;
                                }
                                done = true;
                            });
                        });
                    });
                });
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        cost.wallMs = wall.nsecsElapsed() / 1e6;
        return cost;
    }

    // What the tuner holds, with the last pass's status.
    const TunerStatus &tunerStatus() const { return m_status; }
    SessionInsightProbes &probes() { return m_probes; }

private:
    BoostTuning m_tuning;
    BoostSession m_session;
    NvmlSessions m_nvml;
    SessionInsightProbes m_probes;
    const KnownGames m_known;
    const BoostTickSettings m_settings{QStringLiteral("balanced"), true,
                                       {QStringLiteral("chrome"), QStringLiteral("spotify"), QStringLiteral("onedrive")}};
    TunerStatus m_status;
};

} // namespace benchboost
