#pragma once

// A running boost session for the benchmarks: a busy desktop of 400 simulated processes with a
// game in front, and the booster's detection tick as its 3 s timer runs it on the GUI thread
// (the process snapshot, the detection of the game, the session's policy pass through the
// tuner and the start of an insight probe).

#include "features/booster/BoostPolicy.h"
#include "features/booster/BoostSession.h"
#include "features/booster/GameDetection.h"
#include "features/booster/ProcessQueries.h"
#include "features/booster/ProcessTuner.h"
#include "features/booster/SessionInsightProbes.h"
#include "features/core/AppPaths.h"
#include "features/core/NvmlSessions.h"
#include "platform/sim/SimMachine.h"

#include <QDir>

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

// The booster while it is on: its tuner (journal in the program's data folder), its session and
// its insight probes.
class BoostTicker
{
public:
    BoostTicker()
        : m_tuner(QDir(appDataDir()).filePath(QStringLiteral("game-priorities.json")))
        , m_session(&m_tuner)
        , m_probes(m_nvml)
        , m_known(buildKnownGames({}, {}))
    {
        m_tuner.recoverJournal();
    }

    // One tick of the detection timer.
    void tick()
    {
        const QList<ProcessEntry> processes = listProcesses();
        const DetectedGame chosen =
            chooseDetectedGame(findGameCandidates(processes, m_known.table), foregroundProcessId(), m_session.pid(), processCreationTime);
        const DetectionActions actions = detectionActions(true, chosen.pid, m_session.pid());
        if (actions.endSession)
            m_session.end(m_probes.endSession().get(), 8);
        if (actions.startSession) {
            m_session.start(chosen.pid, chosen.name, processes);
            m_probes.beginSession(chosen.pid, m_session.processName());
        }
        if (actions.startSession || actions.tickSession) {
            m_session.tick(processes, m_settings);
            m_probes.startProbe();
        }
    }

    const ProcessTuner &tuner() const { return m_tuner; }
    const BoostSession &session() const { return m_session; }
    SessionInsightProbes &probes() { return m_probes; }

private:
    ProcessTuner m_tuner;
    BoostSession m_session;
    NvmlSessions m_nvml;
    SessionInsightProbes m_probes;
    const KnownGames m_known;
    const BoostTickSettings m_settings{QStringLiteral("balanced"), true,
                                       {QStringLiteral("chrome"), QStringLiteral("spotify"), QStringLiteral("onedrive")}};
};

} // namespace benchboost
