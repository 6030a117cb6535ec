// Holding automatic work while the user plays or presents, or while another change runs.

#include "features/core/Backend.h"

#include "features/booster/ProcessList.h"
#include "features/core/WindowProbes.h"

namespace {

// Six hours of holding before the user is told what holds the automatic tasks.
constexpr qint64 kLongHoldMs = 21600000;

} // namespace

QString Backend::blockingAppName()
{
    if (fullScreenProgramInFront())
        return localizedText(QStringLiteral("aplikacja pełnoekranowa"), QStringLiteral("a full-screen app"));

    const QHash<QString, QString> &games = knownGames();
    for (const ProcessEntry &process : listProcesses()) {
        const auto game = games.constFind(process.name);
        if (game == games.cend())
            continue;
        // A game the user only scanned may be a launcher left open in the background: it holds
        // work only while it is on screen. The built-in games hold it whenever they run.
        if (m_scanOnlyGameKeys.contains(process.name) && !processWindowInUse(process.pid))
            continue;
        return game.value();
    }
    return {};
}

bool Backend::detectedGameVisible()
{
    if (m_detectedGamePid == 0)
        return false;
    knownGames();
    if (!m_scanOnlyGameKeys.contains(m_detectedGameExe))
        return true;
    return processWindowInUse(m_detectedGamePid);
}

bool Backend::gameOrFullScreenAppActive()
{
    return detectedGameVisible() || !blockingAppName().isEmpty();
}

bool Backend::shouldDeferAutomaticTasks()
{
    if (m_externalWorkActive || m_isOptimizing || m_optimizationStepInFlight || m_optimizationPreflight || m_undoWorking
        || m_advancedOptimizing || m_advancedPreflight || m_advancedStepInFlight || m_restoreWorking || m_cleanWorking
        || m_proOptimizing || m_benchmarkRunning || m_repairRunning || m_boostingRam) {
        return true;
    }
    return gameOrFullScreenAppActive();
}

void Backend::warnTasksHeldLong(const QString &name)
{
    if (name.isEmpty()) {
        m_tasksHeldClock.invalidate();
        m_tasksHeldWarned = false;
        return;
    }
    if (!m_tasksHeldClock.isValid())
        m_tasksHeldClock.start();
    if (m_tasksHeldWarned || m_tasksHeldClock.elapsed() < kLongHoldMs)
        return;
    m_tasksHeldWarned = true;
    notifyUser(QStringLiteral("Automatyczne zadania Pacefire (aktualizacja, czyszczenie, optymalizacja) czekają od kilku godzin, "
                              "bo działa: %1. Zamknij ten program, aby mogły się wykonać.")
                   .arg(name),
               QStringLiteral("Pacefire has been holding automatic tasks (update, cleaning, optimization) for hours because %1 is "
                              "running. Close it to let them run.")
                   .arg(name),
               QStringLiteral("warning"));
}
