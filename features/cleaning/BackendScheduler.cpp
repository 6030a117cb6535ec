// Scheduled cleaning behind the facade, and the tick that also drives automatic optimization.

#include "features/core/Backend.h"

#include "features/cleaning/CleaningController.h"
#include "features/cleaning/CleaningSchedule.h"

QString Backend::scheduleInterval() const
{
    return m_cleaning->schedule().interval();
}

bool Backend::scheduleEnabled() const
{
    return m_cleaning->schedule().enabled();
}

QString Backend::scheduleNextRun() const
{
    return m_cleaning->schedule().nextRun();
}

QString Backend::scheduleLastRun() const
{
    return m_cleaning->schedule().lastRun();
}

QStringList Backend::scheduleCleanItems() const
{
    return m_cleaning->schedule().cleanItems();
}

void Backend::setScheduleInterval(const QString &interval)
{
    if (m_cleaning->schedule().setInterval(interval))
        updateSchedulerTimer();
}

void Backend::setScheduleCleanItem(const QString &name, bool enabled)
{
    m_cleaning->schedule().setCleanItem(name, enabled);
}

void Backend::schedulerTick()
{
    m_cleaning->schedule().tick();
    runAutoOptimizeIfDue();
}
