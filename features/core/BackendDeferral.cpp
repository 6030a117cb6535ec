// Holding automatic work while the user plays or presents, or while another change runs.

#include "features/core/Backend.h"

#include "features/core/BusyRegistry.h"

namespace {

// Six hours of holding before the user is told what holds the automatic tasks.
constexpr qint64 kLongHoldMs = 21600000;

} // namespace

bool Backend::shouldDeferAutomaticTasks()
{
    return busyRegistry().busy(BusyGate::AutomaticTasks) || gameOrFullScreenAppActive();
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
