// Restore points, System Protection and undo.
// Placeholder until restore points and undo land: the interface steps that only gate, check and
// hand over are in place, and turning System Protection on; no restore point or undo runs yet.

#include "features/core/Backend.h"
#include "playbook/SnapshotKeys.h"

#include <algorithm>

bool Backend::canUndo() const
{
    return m_canUndo && !changeTaskRunning();
}

bool Backend::canUndoAdvanced() const
{
    return m_canUndoAdvanced && !changeTaskRunning();
}

void Backend::refreshUndoState()
{
    // Placeholder: the normal undo counts as available while any catalogue tweak has a stored
    // snapshot; the advanced and one-click scopes stay unavailable.
    m_canUndo = m_playbookLoaded && std::any_of(m_engine.tweaks().cbegin(), m_engine.tweaks().cend(), [this](const PlaybookTweak &tweak) {
        return std::any_of(tweak.actions.cbegin(), tweak.actions.cend(),
                           [this](const PlaybookAction &a) { return m_engine.hasSnapshot(actionSnapshotKey(a)); });
    });
    emit undoStateChanged();
}

bool Backend::beginHardRestorePoint(const QString &, bool)
{
    return false;
}

QStringList Backend::undoCandidateKeys()
{
    return {};
}

void Backend::createRestorePoint()
{
    createSoftRestorePoint(QStringLiteral("Pacefire Soft Restore"), QStringLiteral("Playbook settings snapshot"));
}

void Backend::createSoftRestorePoint(const QString &, const QString &)
{
}

void Backend::createSoftRestorePoint(const QString &name)
{
    createSoftRestorePoint(name, QString());
}

void Backend::createSoftRestorePoint()
{
    createSoftRestorePoint(QString(), QString());
}

void Backend::createHardRestorePoint(const QString &description)
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning())
        return;
    beginHardRestorePoint(description, true);
}

void Backend::createHardRestorePoint()
{
    createHardRestorePoint(QString());
}

void Backend::deleteRestorePoint(int index)
{
    if (index < 0 || index >= m_restorePoints.size())
        return;
    deleteRestorePointByKey(m_restorePoints.at(index).toMap().value(QStringLiteral("key")).toString());
}

void Backend::restoreToPoint(int index)
{
    if (index < 0 || index >= m_restorePoints.size())
        return;
    restoreToPointByKey(m_restorePoints.at(index).toMap().value(QStringLiteral("key")).toString());
}

void Backend::deleteRestorePointByKey(const QString &)
{
}

void Backend::restoreToPointByKey(const QString &)
{
}

void Backend::refreshRestorePoints()
{
}

void Backend::refreshSystemProtection()
{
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
        [this](const QString &output, const QString &) {
            const bool enabled = output.contains(QLatin1String("OK"));
            m_lastNotification = enabled ? QStringLiteral("protection_enabled") : QStringLiteral("protection_enable_failed");
            emit notificationReady(m_lastNotification, enabled ? QStringLiteral("success") : QStringLiteral("error"));
            refreshSystemProtection();
        },
        120000, true);
}

void Backend::undoLastOptimization()
{
}

void Backend::undoAdvancedOptimization()
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || (m_powerPlanBusy && warnIfSystemBusy(false)))
        return;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("undoAdvancedOptimization"));
        return;
    }
    // The advanced steps with stored snapshots are collected here once the engine keeps them;
    // until then there is nothing to take back.
    notifyUser(QStringLiteral("Nie ma zmian zaawansowanych do cofnięcia."), QStringLiteral("There are no advanced changes to undo."),
               QStringLiteral("notice"));
    refreshUndoState();
}
