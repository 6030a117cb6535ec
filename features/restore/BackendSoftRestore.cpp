// Soft restore points: the program's own settings snapshots in the folder "Restores".

#include "features/core/Backend.h"
#include "features/core/UnsavedRecordText.h"

#include "features/restore/RestoreJobResult.h"
#include "features/restore/SoftRestorePointJob.h"
#include "features/restore/RestoreController.h"
#include "playbook/PlaybookEngine.h"

void Backend::createRestorePoint()
{
    createSoftRestorePoint(QStringLiteral("Pacefire Soft Restore"), QStringLiteral("Playbook settings snapshot"));
}

void Backend::createSoftRestorePoint(const QString &name, const QString &notes)
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning())
        return;
    // Only an empty name takes the default; a name of blanks is the user's and names the point.
    beginSoftRestorePoint(name.isEmpty() ? QStringLiteral("Pacefire Soft Restore") : name, notes);
}

void Backend::createSoftRestorePoint(const QString &name)
{
    createSoftRestorePoint(name, QString());
}

void Backend::createSoftRestorePoint()
{
    createSoftRestorePoint(QString(), QString());
}

bool Backend::beginSoftRestorePoint(const QString &name, const QString &notes)
{
    if (m_restore->restoreWorking)
        return false;
    if (!playbookLoaded()) {
        notifyUser(QStringLiteral("Katalog optymalizacji nie jest wczytany, więc nie można zapisać punktu ustawień."),
                   QStringLiteral("The optimization catalogue is not loaded, so the settings restore point cannot be saved."),
                   QStringLiteral("error"));
        return false;
    }
    const PlaybookEngine *engine = &this->engine();
    startRestoreJob(true, [engine, name, notes] { return runSoftRestorePointJob(*engine, name, notes); },
                    [this] { finishSoftRestorePoint(); });
    return true;
}

void Backend::finishSoftRestorePoint()
{
    const RestoreJobResult result = takeRestoreJobResult();
    appendAuditLog(QStringLiteral("soft-restore-create"), result.ok ? result.path : result.message);
    const QString code = result.ok ? QStringLiteral("soft_restore_created") : QStringLiteral("restore_failed");
    m_lastNotification = code;
    if (result.ok)
        trackEvent(QStringLiteral("restore_point_created"), QStringLiteral("soft"));
    else
        setLastError(result.message.isEmpty() ? QStringLiteral("soft_restore_failed") : result.message);
    m_restore->lastJobToldCause = false;
    emit restoreWorkingChanged();
    emit restoreDoneChanged();
    refreshUndoState();
    emit restorePointCreated(result.ok);
    if (!result.ok && !result.recordFolder.isEmpty()) {
        // The file could not be written for a cause of its folder's: told as that, once, in place
        // of the code that says only that it failed.
        tellRestoreJobCause(result, QStringLiteral("punktu przywracania ustawień"), QStringLiteral("settings restore point"),
                            QStringLiteral("soft-restore-create"));
    } else {
        announceRestoreJob(result.ok, code);
    }
    refreshRestorePoints();
}
