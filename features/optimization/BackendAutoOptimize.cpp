// Automatic optimization: the user's selection, applied by itself at most once every 24 hours,
// riding on the scheduler's tick.

#include "features/core/Backend.h"

#include "features/optimization/OptimizationController.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QTimer>

void Backend::updateSchedulerTimer()
{
    const bool wanted = scheduleEnabled() || settings().value(QStringLiteral("autoOptimize"), false).toBool();
    // A running timer keeps its phase.
    if (wanted && !m_optimization->schedulerTimer->isActive())
        m_optimization->schedulerTimer->start(60000);
    else if (!wanted)
        m_optimization->schedulerTimer->stop();
}

void Backend::runAutoOptimizeIfDue()
{
    if (!settings().value(QStringLiteral("autoOptimize"), false).toBool())
        return;
    const QDateTime now = platform::clock().currentDateTimeUtc();
    const QDateTime last = QDateTime::fromString(settings().value(QStringLiteral("lastAutoOptimizeAt")).toString(), Qt::ISODate);
    // A time that cannot be read, or that lies ahead (the clock was set back), makes it due.
    const bool due = !last.isValid() || last > now || last.secsTo(now) > 86399;
    if (!due)
        return;
    if (!m_optimization->playbookLoaded || changeTaskRunning())
        return;
    if (shouldDeferAutomaticTasks()) {
        warnTasksHeldLong(blockingAppName());
        return;
    }
    if (!isAdmin()) {
        // Told once per process; every later tick checks again in silence.
        if (!m_optimization->autoOptimizeAdminWarned) {
            m_optimization->autoOptimizeAdminWarned = true;
            notifyUser(QStringLiteral("Automatyczna optymalizacja wymaga uruchomienia Pacefire jako administrator."),
                       QStringLiteral("Automatic optimization needs Pacefire to run as administrator."), QStringLiteral("warning"));
        }
        return;
    }
    const QStringList ids = selectedTweakIds();
    if (!ids.isEmpty())
        beginOptimization(ids, false, true);
    // An empty selection or a refusal counts as this day's run too.
    settings().setValue(QStringLiteral("lastAutoOptimizeAt"), now.toString(Qt::ISODate));
}
