// Detailed system information, disk health, startup items, game readiness, network diagnostics,
// repair and the support bundle.
// Placeholder until the system tools land: the readiness scan starts its probes and ends at
// once; no scan, repair or diagnosis runs yet.

#include "features/core/Backend.h"

#include "features/core/BusyRegistry.h"
#include "features/core/SlowProbe.h"

#include <QTimer>

void Backend::scanDetailedSystemInfo()
{
}

void Backend::scanDiskHealth()
{
}

void Backend::scanStartupItems()
{
}

void Backend::toggleStartupItem(const QString &, bool)
{
}

void Backend::runGameReadinessScan()
{
    if (m_gameReadinessScanning)
        return;
    m_gameReadinessScanning = true;
    emit gameReadinessScanningChanged();
    sampleStats();
    maybeStartSlowProbe(true);
    // A disk-health result of the last ten minutes is still good enough.
    if (!m_diskHealthClock.isValid() || m_diskHealthClock.elapsed() > 600000)
        scanDiskHealth();
    scanStartupItems();
    m_gameReadinessClock.start();
    QTimer::singleShot(200, this, &Backend::evaluateGameReadiness);
}

void Backend::evaluateGameReadiness()
{
    m_gameReadinessScanning = false;
    emit gameReadinessScanningChanged();
}

void Backend::runNetworkDiagnostics()
{
}

void Backend::runSystemRepair(bool)
{
}

void Backend::runSystemRepair()
{
    runSystemRepair(false);
}

void Backend::runRepairAction(const QString &)
{
}

void Backend::exportSupportBundle()
{
}

void Backend::attachSystemTools()
{
    busyRegistry().add(QStringLiteral("repair"), BusyGate::SystemChange | BusyGate::AutomaticTasks | BusyGate::OtherServices,
                       [this] { return m_repairRunning; });
}
