// The list of restore points (Windows points and soft restore files) and their deletion.

#include "features/core/Backend.h"

#include "features/restore/RestorePointList.h"
#include "features/restore/RestoreController.h"
#include "playbook/SoftRestore.h"

#include <QFile>

namespace {

const QString kRestorePointQuery = QStringLiteral(
    "Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Select-Object SequenceNumber, Description, "
    "@{n='CreationTime';e={[Management.ManagementDateTimeConverter]::ToDateTime($_.CreationTime).ToUniversalTime().ToString('s')}} | "
    "ConvertTo-Json -Compress");

} // namespace

bool Backend::restorePointsRefreshing() const
{
    return m_restore->restorePointsRefreshing;
}

void Backend::refreshRestorePoints()
{
    if (m_restore->restorePointsRefreshing) {
        m_restore->restorePointsRefreshQueued = true;
        return;
    }
    m_restore->restorePointsRefreshing = true;
    refreshSystemProtection();
    runPowerShellAsync(
        kRestorePointQuery,
        [this](const QString &output, const QString &) {
            // A failed or killed query leaves whatever arrived; the soft files are listed anyway.
            m_restore->restorePoints = buildRestorePointList(output, softRestoreDir(), stateFileReporter());
            m_restore->restorePointsRefreshing = false;
            emit restorePointsChanged();
            if (m_restore->restorePointsRefreshQueued) {
                m_restore->restorePointsRefreshQueued = false;
                refreshRestorePoints();
            }
        },
        60000, false);
}

QVariantMap Backend::findRestorePoint(const QString &key, int *index) const
{
    *index = -1;
    if (key.isEmpty())
        return {};
    for (qsizetype i = 0; i < m_restore->restorePoints.size(); ++i) {
        const QVariantMap entry = m_restore->restorePoints.at(i).toMap();
        if (entry.value(QStringLiteral("key")).toString() == key) {
            *index = int(i);
            return entry;
        }
    }
    return {};
}

void Backend::deleteRestorePointByKey(const QString &key)
{
    int index = -1;
    const QVariantMap entry = findRestorePoint(key, &index);
    if (index < 0)
        return;
    const QString type = entry.value(QStringLiteral("type")).toString();
    // A restore point job may be reading this very file (restoring to it); the file stays until
    // the job is over.
    if (m_restore->restoreWorking) {
        notifyUser(QStringLiteral("Poczekaj, aż Pacefire skończy pracę z punktem przywracania."),
                   QStringLiteral("Wait until Pacefire finishes with the restore point."), QStringLiteral("warning"));
        return;
    }
    if (type == QLatin1String("soft")) {
        const QString path = entry.value(QStringLiteral("path")).toString();
        if (!path.isEmpty() && QFile::exists(path)) {
            // A file that stays is not reported as deleted: its entry stays too.
            if (!QFile::remove(path)) {
                const QString polish = QStringLiteral("Nie udało się usunąć punktu przywracania ustawień. Plik nadal istnieje: %1").arg(path);
                const QString english = QStringLiteral("The settings restore point could not be deleted. The file is still there: %1").arg(path);
                setLastError(localizedText(polish, english));
                notifyUser(polish, english, QStringLiteral("error"));
                return;
            }
            appendAuditLog(QStringLiteral("soft-restore-delete"), path);
        }
        m_restore->restorePoints.removeAt(index);
        emit restorePointsChanged();
        refreshRestorePoints();
        m_lastNotification = QStringLiteral("soft_restore_deleted");
        emit notificationReady(m_lastNotification, QStringLiteral("success"));
    } else if (type == QLatin1String("hard") || type == QLatin1String("system")) {
        m_lastNotification = QStringLiteral("hard_restore_delete_unsupported");
        setLastError(localizedText(QStringLiteral("Pojedynczych punktów przywracania Windows nie można usuwać. Użyj ustawień Ochrony systemu."),
                                   QStringLiteral("Single Windows restore points cannot be deleted. Use the System Protection settings.")));
        emit notificationReady(m_lastNotification, QStringLiteral("warning"));
    } else {
        refreshRestorePoints();
    }
}

void Backend::deleteRestorePoint(int index)
{
    if (index < 0 || index >= m_restore->restorePoints.size())
        return;
    deleteRestorePointByKey(m_restore->restorePoints.at(index).toMap().value(QStringLiteral("key")).toString());
}
