// Scheduled cleaning, and the tick that also drives automatic optimization.

#include "features/core/Backend.h"

#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanRunDriver.h"
#include "features/cleaning/CleaningController.h"
#include "features/core/BusyRegistry.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QDateTime>
#include <QSettings>

void Backend::computeScheduleNextRun()
{
    const QDateTime now = platform::clock().currentDateTime();
    QDateTime next;
    if (m_scheduleInterval == QLatin1String("daily"))
        next = now.addDays(1);
    else if (m_scheduleInterval == QLatin1String("weekly"))
        next = now.addDays(7);
    else if (m_scheduleInterval == QLatin1String("monthly"))
        next = now.addMonths(1); // the 31st becomes the last day of a shorter month
    else
        return;
    m_scheduleNextRun = next.toString(Qt::ISODate);
    settings().setValue(QStringLiteral("scheduleNextRun"), m_scheduleNextRun);
}

void Backend::setScheduleInterval(const QString &interval)
{
    static const QStringList intervals = {QStringLiteral("off"), QStringLiteral("daily"), QStringLiteral("weekly"),
                                          QStringLiteral("monthly")};
    if (!intervals.contains(interval))
        return;
    m_scheduleInterval = interval;
    m_scheduleEnabled = interval != QLatin1String("off");
    settings().setValue(QStringLiteral("scheduleInterval"), interval);
    if (m_scheduleEnabled)
        computeScheduleNextRun();
    else
        m_scheduleNextRun.clear(); // the stored text is ignored while the schedule is off
    updateSchedulerTimer();
    emit scheduleIntervalChanged();
    emit scheduleEnabledChanged();
    emit scheduleNextRunChanged();
}

void Backend::setScheduleCleanItem(const QString &name, bool enabled)
{
    if (!isUnattendedCleanItem(name))
        return;
    if (enabled) {
        if (!m_scheduleCleanItems.contains(name))
            m_scheduleCleanItems.append(name);
    } else {
        m_scheduleCleanItems.removeAll(name);
    }
    settings().setValue(QStringLiteral("scheduleCleanItems"), m_scheduleCleanItems);
    emit scheduleCleanItemsChanged();
}

void Backend::schedulerTick()
{
    const QDateTime nextRun = QDateTime::fromString(m_scheduleNextRun, Qt::ISODate);
    const QDateTime now = platform::clock().currentDateTime();
    if (m_scheduleEnabled && nextRun.isValid() && now >= nextRun) {
        const bool held = m_cleaning->run().cleanPending() || busyRegistry().busy(BusyGate::AutomaticTasks) || gameOrFullScreenAppActive();
        if (held) {
            // Tried again at every tick until nothing holds it.
            warnTasksHeldLong(blockingAppName());
        } else {
            if (!requestClean(m_scheduleCleanItems, true))
                appendAuditLog(QStringLiteral("schedule"), QStringLiteral("skipped: no selected item can run unattended"));
            m_scheduleLastRun = now.toString(Qt::ISODate);
            settings().setValue(QStringLiteral("scheduleLastRun"), m_scheduleLastRun);
            computeScheduleNextRun();
            emit scheduleLastRunChanged();
            emit scheduleNextRunChanged();
        }
    }
    runAutoOptimizeIfDue();
}

void Backend::loadCleaningSchedule()
{
    m_scheduleInterval = settings().value(QStringLiteral("scheduleInterval"), QStringLiteral("off")).toString();
    m_scheduleEnabled = m_scheduleInterval != QLatin1String("off");
    m_scheduleLastRun = settings().value(QStringLiteral("scheduleLastRun")).toString();
    m_scheduleNextRun = settings().value(QStringLiteral("scheduleNextRun")).toString();

    const QStringList storedItems = settings()
                                        .value(QStringLiteral("scheduleCleanItems"),
                                               QStringList{QStringLiteral("Pliki tymczasowe"), QStringLiteral("Pamięć miniatur")})
                                        .toStringList();
    m_scheduleCleanItems.clear();
    for (const QString &item : storedItems) {
        if (isUnattendedCleanItem(item))
            m_scheduleCleanItems.append(item);
    }
    if (m_scheduleCleanItems.size() != storedItems.size())
        settings().setValue(QStringLiteral("scheduleCleanItems"), m_scheduleCleanItems);

    if (m_scheduleEnabled && !QDateTime::fromString(m_scheduleNextRun, Qt::ISODate).isValid())
        computeScheduleNextRun();

    if (settings().value(QStringLiteral("cleaningSelectionsVersion"), 1).toInt() < 2) {
        QStringList selections = settings().value(QStringLiteral("cleaningSelections")).toStringList();
        if (!selections.isEmpty()) {
            selections.erase(dropUnknownCleanKeys(selections.begin(), selections.end()), selections.end());
            settings().setValue(QStringLiteral("cleaningSelections"), selections);
        }
        settings().setValue(QStringLiteral("cleaningSelectionsVersion"), 2);
    }
}
