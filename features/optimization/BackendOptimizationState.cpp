// The optimization runs behind the facade: their controller set up with its timers, busy checks
// and start-up recovery; the properties read from it; and the small API through which the
// one-click run, undo, the tweak guard and the statistics ask for what they need of the runs.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/core/BusyRegistry.h"
#include "features/optimization/OptimizationController.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/statefile/SettingsFile.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

void Backend::attachOptimization()
{
    m_optimization.reset(new OptimizationController(*m_context));
    const StateFileReporter reporter = stateFileReporter();
    for (StateFile *file : {&m_optimization->optimizationLogFile, &m_optimization->optimizationJournalFile,
                            &m_optimization->performanceReportFile})
        file->setReporter(reporter);

    m_optimization->stepTimer = new QTimer(this);
    m_optimization->stepTimer->setSingleShot(true);
    connect(m_optimization->stepTimer, &QTimer::timeout, this, &Backend::onOptimizationStep);
    m_optimization->proStepTimer = new QTimer(this);
    m_optimization->proStepTimer->setInterval(500);
    connect(m_optimization->proStepTimer, &QTimer::timeout, this, &Backend::onProOptStep);
    // Started by the settings that ask for automatic runs or scheduled cleaning.
    m_optimization->schedulerTimer = new QTimer(this);
    m_optimization->schedulerTimer->setInterval(60000);
    connect(m_optimization->schedulerTimer, &QTimer::timeout, this, &Backend::schedulerTick);

    const QJsonDocument pro = QJsonDocument::fromJson(settings().value(QStringLiteral("proReport")).toByteArray());
    if (pro.isObject())
        m_optimization->proReport = pro.object().toVariantMap();

    // A change through the catalogue, undo or a restore point refuses every other such change,
    // holds the quit, the automatic tasks, the start-up settling and the services beside the
    // facade.
    const BusyGates changing = BusyGate::ChangeTask | BusyGate::SystemChange | BusyGate::AutomaticTasks
        | BusyGate::StartupSettling | BusyGate::OtherServices;
    BusyRegistry &busy = busyRegistry();
    busy.add(QStringLiteral("optimizationPreflight"), changing, [this] { return m_optimization->optimizationPreflight; });
    busy.add(QStringLiteral("optimization"), changing, [this] { return m_optimization->isOptimizing; });
    // The last step of a cancelled run still working.
    busy.add(QStringLiteral("optimizationStepFinishing"), changing,
             [this] { return m_optimization->optimizationStepInFlight && !m_optimization->isOptimizing; });
    busy.add(QStringLiteral("advancedPreflight"), changing, [this] { return m_optimization->advancedPreflight; });
    busy.add(QStringLiteral("advanced"), changing,
             [this] { return m_optimization->advancedOptimizing || m_optimization->advancedStepInFlight; });
    // The PRO check only reads the system.
    busy.add(QStringLiteral("proCheck"), BusyGate::AutomaticTasks | BusyGate::OtherServices,
             [this] { return m_optimization->proOptimizing; });

    m_context->addSettingSwitchHandler([this](const QString &key, bool on) {
        if (key != QLatin1String("autoOptimize"))
            return;
        // The first automatic run comes a day after the switch, not at once.
        if (on)
            settings().setValue(QStringLiteral("lastAutoOptimizeAt"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate));
        updateSchedulerTimer();
    });
    // A run's report wants fresh figures while the window is hidden.
    wantFreshStats([this] { return m_optimization->needsFreshStats(); });

    m_context->addRecoveryStep([this] {
        reloadPlaybook();
        recoverOptimizationJournal();
        refreshAdvancedTaskStatus();
    });
}

QVariantList Backend::playbookTweaks() const
{
    return m_optimization->playbookTweaks;
}

QVariantList Backend::playbookCategories() const
{
    return m_optimization->playbookCategories;
}

int Backend::playbookCount() const
{
    return int(m_optimization->playbookTweaks.size());
}

bool Backend::playbookLoaded() const
{
    return m_optimization->playbookLoaded;
}

bool Backend::isOptimizing() const
{
    return m_optimization->isOptimizing;
}

bool Backend::optimizationDone() const
{
    return m_optimization->optimizationDone;
}

bool Backend::optimizationPreflight() const
{
    return m_optimization->optimizationPreflight;
}

QVariantMap Backend::taskStatus() const
{
    return m_optimization->taskStatus;
}

int Backend::appliedChangesCount() const
{
    return int(m_optimization->completedTweakIds.size());
}

bool Backend::advancedOptimizing() const
{
    return m_optimization->advancedOptimizing;
}

bool Backend::advancedPreflight() const
{
    return m_optimization->advancedPreflight;
}

QVariantMap Backend::advancedTaskStatus() const
{
    return m_optimization->advancedTaskStatus;
}

bool Backend::proOptimizing() const
{
    return m_optimization->proOptimizing;
}

QVariantMap Backend::proTaskStatus() const
{
    return m_optimization->proTaskStatus;
}

QVariantMap Backend::proReport() const
{
    return m_optimization->proReport;
}

QVariantList Backend::optimizationLog() const
{
    return m_optimization->optimizationLog;
}

QString Backend::lastOptimizationTime() const
{
    return m_optimization->lastOptimizationTime;
}

QVariantMap Backend::lastPerformanceReport() const
{
    return m_optimization->lastPerformanceReport;
}

void Backend::acceptTweakStatuses(const QHash<QString, QString> &statuses)
{
    m_optimization->playbookStatuses.insert(statuses);
    publishTweakStatuses(statuses);
    // Every figure of applied tweaks follows the statuses it is told, not only a full probe's: a
    // tweak guard's check that found a change reverted says so at once.
    settleAppliedFromMachine(m_optimization->playbookStatuses);
}

void Backend::advancedRunUndone()
{
    m_optimization->advancedStepErrors.clear();
    refreshAdvancedTaskStatus();
}

QString Backend::tweakStatusWord(const QString &id, const QString &fallback) const
{
    return m_optimization->tweakStatus(id, fallback);
}

bool Backend::tweakStatusProbeRunning() const
{
    return m_optimization->statusProbeRunning();
}

int Backend::tweakStatusGeneration() const
{
    return m_optimization->statusGeneration();
}

void Backend::markTweakStatusesStale()
{
    m_optimization->markStatusesStale();
}

void Backend::holdOptimizationPreflight()
{
    m_optimization->holdPreflight();
}

bool Backend::releaseOptimizationPreflight()
{
    return m_optimization->releasePreflight();
}

QStringList Backend::optimizationRunIds() const
{
    return m_optimization->optimizationRunIds;
}

QList<int> Backend::advancedAppliedSteps() const
{
    return m_optimization->advancedAppliedSteps;
}

QList<int> Backend::advancedFailedSteps() const
{
    return m_optimization->advancedFailedSteps;
}
