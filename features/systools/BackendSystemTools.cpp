// Detailed system information, disk health, startup items, game readiness, network diagnostics,
// repair and the support bundle: the facade's members, forwarded to the system tools' controller.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/core/BusyRegistry.h"
#include "features/systools/SystemToolsController.h"

namespace {

// A slow-probe figure counts while it is there and less than a minute old.
constexpr qint64 kFreshReadingMs = 60000;

} // namespace

void Backend::attachSystemTools()
{
    SystemToolsController::Statistics statistics;
    statistics.refresh = [this] {
        sampleStats();
        startSlowProbe(true);
    };
    statistics.slowProbeRunning = [this] { return slowProbeRunning(); };
    statistics.gpuTempFresh = [this] {
        const qint64 age = gpuTempAgeMs();
        return age >= 0 && age < kFreshReadingMs;
    };
    statistics.latencyFresh = [this] {
        const qint64 age = latencyAgeMs();
        return age >= 0 && age < kFreshReadingMs;
    };
    m_systools.reset(new SystemToolsController(*m_context, std::move(statistics), m_shutdown));
    busyRegistry().add(QStringLiteral("repair"), BusyGate::SystemChange | BusyGate::AutomaticTasks | BusyGate::OtherServices,
                       [this] { return m_systools->repairRunning; });
}

QVariantList Backend::systemInfoDetailed() const
{
    return m_systools->systemInfoDetailed;
}

bool Backend::systemInfoLoading() const
{
    return m_systools->systemInfoLoading;
}

QString Backend::systemInfoError() const
{
    return m_systools->systemInfoError;
}

QVariantList Backend::diskHealthData() const
{
    return m_systools->diskHealthData;
}

QString Backend::diskHealthError() const
{
    return m_systools->diskHealthError;
}

QVariantList Backend::diskDriveLetters() const
{
    return m_systools->diskDriveLetters;
}

bool Backend::scanningDisks() const
{
    return m_systools->scanningDisks;
}

QVariantList Backend::startupItems() const
{
    return m_systools->startupItems;
}

bool Backend::scanningStartup() const
{
    return m_systools->scanningStartup;
}

QVariantList Backend::gameReadiness() const
{
    return m_systools->gameReadiness;
}

int Backend::gameReadinessChecksOk() const
{
    return m_systools->gameReadinessChecksOk;
}

int Backend::gameReadinessChecksTotal() const
{
    return m_systools->gameReadinessChecksTotal;
}

bool Backend::gameReadinessScanning() const
{
    return m_systools->gameReadinessScanning;
}

QVariantList Backend::netDiagResults() const
{
    return m_systools->netDiagResults;
}

bool Backend::netDiagRunning() const
{
    return m_systools->netDiagRunning;
}

QVariantList Backend::repairResults() const
{
    return m_systools->repairResults;
}

bool Backend::repairRunning() const
{
    return m_systools->repairRunning;
}

void Backend::scanDetailedSystemInfo()
{
    m_systools->scanDetailedSystemInfo();
}

void Backend::scanDiskHealth()
{
    m_systools->scanDiskHealth();
}

void Backend::scanStartupItems()
{
    m_systools->scanStartupItems();
}

void Backend::toggleStartupItem(const QString &id, bool enable)
{
    m_systools->toggleStartupItem(id, enable);
}

void Backend::runGameReadinessScan()
{
    m_systools->runGameReadinessScan();
}

void Backend::runNetworkDiagnostics()
{
    m_systools->runNetworkDiagnostics();
}

void Backend::runSystemRepair(bool applyRepairs)
{
    m_systools->runSystemRepair(applyRepairs);
}

void Backend::runSystemRepair()
{
    runSystemRepair(false);
}

void Backend::runRepairAction(const QString &action)
{
    m_systools->runRepairAction(action);
}

void Backend::exportSupportBundle()
{
    m_systools->exportSupportBundle();
}
