#pragma once

#include "features/booster/ProcessList.h"
#include "features/booster/ProcessTuner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

// How the booster treats the boosted game and the background: the boost modes, the mode in
// force for the game, and the requests of one policy tick. Pure functions.

// The seven boost modes: "balanced", "fps", "competitive", "streaming", "smooth", "light",
// "aggressive"; membership is exact.
const QSet<QString> &boostModes();

struct BoostModeInput
{
    // A boost session runs.
    bool sessionRunning = false;
    QString sessionGameName;
    // The boosted process's snapshot name; empty when unknown.
    QString sessionProcessName;
    // Maps with "name", "exe" and "profile", in list order.
    QVariantList gameProfiles;
    // The global mode as stored; may be no mode at all.
    QString globalMode;
};
// The mode in force: the mode of the first profile that names the session's game (by name,
// letter case ignored, else by executable), when that is a mode; else the global mode, or
// "balanced" when that is none.
QString effectiveBoostMode(const BoostModeInput &input);

// Fills in the executable of every profile without an exePath from the first scanned game of the
// same name (letter case ignored) that has one; true when a profile changed.
bool completeProfileExecutables(QVariantList &profiles, const QVariantList &scannedGames);

// The web helpers of game launchers, lowered while a game is boosted.
const QSet<QString> &launcherHelperNames();
// Launcher process name → the name of its web helper.
const QHash<QString, QString> &launcherHelperOf();
// The background apps the kill list may hold, and those of them that may run in efficiency mode.
const QSet<QString> &killListAllowList();
const QSet<QString> &killListEfficiencySet();

struct PolicyInput
{
    QList<ProcessEntry> processes;
    quint32 sessionPid = 0;
    // The mode in force.
    QString policy;
    bool ecoHelpersEnabled = true;
    QStringList killList;
    // The process that owns the foreground window; 0 for none.
    quint32 foregroundPid = 0;
    quint32 ownPid = 0;
    quint32 ownSessionId = 0;
    // A process's Windows session; empty when it cannot be read. Asked only of the processes
    // that would receive a request.
    std::function<std::optional<quint32>(quint32 pid)> sessionIdOf;
};

struct PolicyPlan
{
    QList<ProcessTuningRequest> requests;
    // The pids of the requests: the tuner keeps only these.
    QSet<quint32> keep;
};
// One tick's requests: the game raised (its class left alone in "smooth" and "light"); launcher
// helpers and kill-list apps lowered, and put into efficiency mode with low memory priority while
// the efficiency helpers are on and the mode is not "streaming" (kill-list apps only those of the
// efficiency set). What the user is looking at (the foreground process, processes of its name,
// the helper of a launcher in front), this program and other sessions' processes get nothing.
PolicyPlan buildPolicyRequests(const PolicyInput &input);

// The facts the booster publishes with one change signal.
struct BoosterStatusFacts
{
    QString gameModeStatus;
    QString sessionGameName;
    QString policy;
    TunerStatus tuner;
    int peakLimitedProcesses = 0;
    int peakEcoProcesses = 0;
    int peakMemoryShieldProcesses = 0;
    bool pacefirePowerPlanReady = false;
    quint32 sessionPid = 0;
};
// The text that changes exactly when one of the published facts changes (the session's running
// time is no part of it: the page counts it itself).
QString boosterStatusSignature(const BoosterStatusFacts &facts);
