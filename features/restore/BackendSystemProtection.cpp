// System Protection of the system drive: its state for the interface, and turning it on.

#include "features/core/AppPaths.h"
#include "features/core/Backend.h"

#include "features/restore/SystemProtectionProbe.h"
#include "features/restore/RestoreController.h"
#include "platform/WinPath.h"

#include <QtConcurrent/QtConcurrentRun>

void Backend::refreshSystemProtection()
{
    if (m_restore->systemProtectionWatcher) {
        m_restore->systemProtectionRefreshPending = true;
        return;
    }
    if (m_restore->systemProtectionState != QLatin1String("checking")) {
        m_restore->systemProtectionState = QStringLiteral("checking");
        emit systemProtectionStateChanged();
    }
    auto *watcher = new QFutureWatcher<QString>(this);
    m_restore->systemProtectionWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, &Backend::onSystemProtectionProbed);
    // The drive as Windows names its root ("C:\"), not the folder that holds it here.
    QString root = platform::WinPath::toWindows(systemDriveRoot());
    if (root.isEmpty())
        root = QStringLiteral("C:/");
    watcher->setFuture(QtConcurrent::run(readSystemProtectionState, root));
}

bool Backend::systemProtectionProbing() const
{
    return m_restore->systemProtectionWatcher != nullptr;
}

void Backend::onSystemProtectionProbed()
{
    auto *watcher = static_cast<QFutureWatcher<QString> *>(m_restore->systemProtectionWatcher);
    m_restore->systemProtectionWatcher = nullptr;
    const QString state = watcher->result();
    watcher->deleteLater();
    // Only the last probe's answer counts; the state stays "checking" until it arrives.
    if (m_restore->systemProtectionRefreshPending) {
        m_restore->systemProtectionRefreshPending = false;
        refreshSystemProtection();
        return;
    }
    if (state != m_restore->systemProtectionState) {
        m_restore->systemProtectionState = state;
        emit systemProtectionStateChanged();
    }
    // The enable script prints its confirmation also when Windows refused, so the state read
    // after it is what tells the user whether it worked.
    for (; m_restore->protectionEnableWaiting > 0; --m_restore->protectionEnableWaiting) {
        const bool enabled = state == QLatin1String("on");
        m_lastNotification = enabled ? QStringLiteral("protection_enabled") : QStringLiteral("protection_enable_failed");
        emit notificationReady(m_lastNotification, enabled ? QStringLiteral("success") : QStringLiteral("error"));
    }
}

void Backend::enableSystemProtection()
{
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("enableSystemProtection"));
        return;
    }
    const QString script = QStringLiteral(
        "$sys = (Get-Item $env:SystemDrive).Name; Enable-ComputerRestore -Drive $sys -ErrorAction SilentlyContinue; "
        "vssadmin Resize ShadowStorage /For=$sys /On=$sys /MaxSize=10GB 2>$null | Out-Null; Write-Output 'OK'");
    runPowerShellAsync(
        script,
        [this](const QString &, const QString &) {
            // Decided by the probe that follows; one that runs now started before the script
            // ended, so its answer is dropped for a fresh one.
            ++m_restore->protectionEnableWaiting;
            refreshSystemProtection();
        },
        120000, true);
}
