// Cleaning runs.
// Placeholder until cleaning lands: the interface steps that only gate, check and hand over are
// in place; no clean run or size scan ever starts yet.

#include "features/core/Backend.h"

#include "features/core/BusyRegistry.h"

#include <QTimer>

QVariantMap Backend::cleanCatalogue() const
{
    return {};
}

double Backend::cleanProgress() const
{
    if (m_cleanItemsTotal <= 0)
        return 0.0;
    return std::clamp(double(m_cleanItemsDone) / double(m_cleanItemsTotal), 0.0, 1.0);
}

void Backend::onCleanStep()
{
}

bool Backend::requestClean(const QStringList &, bool)
{
    return false;
}

void Backend::beginClean()
{
}

void Backend::finishCleaning(bool)
{
}

void Backend::refreshCleanSizesWork()
{
    m_cleaningScanning = false;
    emit cleaningScanningChanged();
}

void Backend::cleanSystemChecked(const QVariantList &, const QVariantList &)
{
}

void Backend::startClean()
{
    if (!m_cleanConfirmPending)
        return;
    m_cleanConfirmPending = false;
    if (warnIfExternalWorkRunning()) {
        m_cleanPendingItems.clear();
        return;
    }
    beginClean();
}

void Backend::cancelPendingClean()
{
    if (!m_cleanConfirmPending || m_cleanWorking)
        return;
    m_cleanConfirmPending = false;
    m_cleanPendingItems.clear();
    emit cleanProgressChanged();
}

void Backend::cancelCleaning()
{
    if (!m_cleanWorking || m_cleanCancelling)
        return;
    m_cleanCancelling = true;
    if (m_cleanCancel)
        m_cleanCancel->store(true);
    m_cleanStepTimer->stop();
    emit cleanProgressChanged();
    // With an item in flight, its result ends the run.
    if (!m_cleanItemInFlight)
        finishCleaning(true);
}

void Backend::refreshCleanSizes()
{
    if (m_cleaningScanning) {
        m_cleanScanRequested = true;
        return;
    }
    m_cleaningScanning = true;
    emit cleaningScanningChanged();
    refreshCleanSizesWork();
}

double Backend::cleanSelectionMb(const QStringList &)
{
    return 0.0;
}

double Backend::cleanSelectionTrashMb(const QStringList &)
{
    return 0.0;
}

void Backend::dismissShaderResetSuggestion()
{
}

void Backend::attachCleaning()
{
    busyRegistry().add(QStringLiteral("cleaning"), BusyGate::SystemChange | BusyGate::AutomaticTasks | BusyGate::OtherServices,
                       [this] { return m_cleanWorking; });
}
