#include "features/cleaning/CleaningSchedule.h"

#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanRunDriver.h"
#include "features/core/AppContext.h"
#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/statefile/SettingsFile.h"

#include <QDateTime>

namespace {

const QStringList kIntervals = {QStringLiteral("off"), QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly")};

QStringList defaultCleanItems()
{
    return {QStringLiteral("Pliki tymczasowe"), QStringLiteral("Pamięć miniatur")};
}

} // namespace

CleaningSchedule::CleaningSchedule(AppContext &context, CleanRunDriver &run)
    : m_context(context)
    , m_run(run)
{
}

void CleaningSchedule::computeNextRun()
{
    const QDateTime now = platform::clock().currentDateTime();
    QDateTime next;
    if (m_interval == QLatin1String("daily"))
        next = now.addDays(1);
    else if (m_interval == QLatin1String("weekly"))
        next = now.addDays(7);
    else if (m_interval == QLatin1String("monthly"))
        next = now.addMonths(1); // the 31st becomes the last day of a shorter month
    else
        return;
    m_nextRun = next.toString(Qt::ISODate);
    m_context.settings().setValue(QStringLiteral("scheduleNextRun"), m_nextRun);
}

bool CleaningSchedule::setInterval(const QString &interval)
{
    if (!kIntervals.contains(interval))
        return false;
    m_interval = interval;
    m_enabled = interval != QLatin1String("off");
    m_context.settings().setValue(QStringLiteral("scheduleInterval"), interval);
    if (m_enabled)
        computeNextRun();
    else
        m_nextRun.clear(); // the stored text is ignored while the schedule is off
    Backend &facade = m_context.facade();
    emit facade.scheduleIntervalChanged();
    emit facade.scheduleEnabledChanged();
    emit facade.scheduleNextRunChanged();
    return true;
}

void CleaningSchedule::setCleanItem(const QString &name, bool enabled)
{
    if (!isUnattendedCleanItem(name))
        return;
    if (enabled) {
        if (!m_cleanItems.contains(name))
            m_cleanItems.append(name);
    } else {
        m_cleanItems.removeAll(name);
    }
    m_context.settings().setValue(QStringLiteral("scheduleCleanItems"), m_cleanItems);
    emit m_context.facade().scheduleCleanItemsChanged();
}

void CleaningSchedule::reset()
{
    m_interval = QStringLiteral("off");
    m_enabled = false;
    m_nextRun.clear();
    m_lastRun.clear();
    m_cleanItems = defaultCleanItems();
    Backend &facade = m_context.facade();
    emit facade.scheduleIntervalChanged();
    emit facade.scheduleEnabledChanged();
    emit facade.scheduleNextRunChanged();
    emit facade.scheduleLastRunChanged();
    emit facade.scheduleCleanItemsChanged();
}

void CleaningSchedule::tick()
{
    const QDateTime nextRun = QDateTime::fromString(m_nextRun, Qt::ISODate);
    const QDateTime now = platform::clock().currentDateTime();
    if (!m_enabled || !nextRun.isValid() || now < nextRun)
        return;
    Backend &facade = m_context.facade();
    if (m_run.cleanPending() || m_context.busy().busy(BusyGate::AutomaticTasks) || facade.gameOrFullScreenAppActive()) {
        // Tried again at every tick until nothing holds it.
        facade.warnTasksHeldLong(facade.blockingAppName());
        return;
    }
    if (!m_run.requestClean(m_cleanItems, true))
        m_context.appendAuditLog(QStringLiteral("schedule"), QStringLiteral("skipped: no selected item can run unattended"));
    m_lastRun = now.toString(Qt::ISODate);
    m_context.settings().setValue(QStringLiteral("scheduleLastRun"), m_lastRun);
    computeNextRun();
    emit facade.scheduleLastRunChanged();
    emit facade.scheduleNextRunChanged();
}

void CleaningSchedule::load()
{
    SettingsFile &settings = m_context.settings();
    m_interval = settings.value(QStringLiteral("scheduleInterval"), QStringLiteral("off")).toString();
    // An interval that is none of the intervals (damaged, or edited by hand) leaves the schedule off.
    if (!kIntervals.contains(m_interval)) {
        settings.refuseValue(QStringLiteral("scheduleInterval"));
        m_interval = QStringLiteral("off");
        settings.setValue(QStringLiteral("scheduleInterval"), m_interval);
    }
    m_enabled = m_interval != QLatin1String("off");
    m_lastRun = settings.value(QStringLiteral("scheduleLastRun")).toString();
    m_nextRun = settings.value(QStringLiteral("scheduleNextRun")).toString();

    const QStringList storedItems = settings.value(QStringLiteral("scheduleCleanItems"), defaultCleanItems()).toStringList();
    m_cleanItems.clear();
    for (const QString &item : storedItems) {
        if (isUnattendedCleanItem(item))
            m_cleanItems.append(item);
    }
    if (m_cleanItems.size() != storedItems.size())
        settings.setValue(QStringLiteral("scheduleCleanItems"), m_cleanItems);

    if (m_enabled && !QDateTime::fromString(m_nextRun, Qt::ISODate).isValid())
        computeNextRun();

    if (settings.value(QStringLiteral("cleaningSelectionsVersion"), 1).toInt() < 2) {
        QStringList selections = settings.value(QStringLiteral("cleaningSelections")).toStringList();
        if (!selections.isEmpty()) {
            selections.erase(dropUnknownCleanKeys(selections.begin(), selections.end()), selections.end());
            settings.setValue(QStringLiteral("cleaningSelections"), selections);
        }
        settings.setValue(QStringLiteral("cleaningSelectionsVersion"), 2);
    }
}
