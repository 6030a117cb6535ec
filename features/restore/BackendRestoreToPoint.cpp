// Going back to a restore point: a soft restore file applied by the program itself, or a
// Windows restore point handed to System Restore, which performs it at the next restart.

#include "features/core/Backend.h"

#include "features/core/UnsavedRecordText.h"
#include "features/optimization/AdvancedSteps.h"
#include "features/restore/RestoreJobResult.h"
#include "features/restore/RestoreToPointJobs.h"
#include "features/restore/RestoreController.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "playbook/PlaybookEngine.h"

#include <QFile>

void Backend::restoreToPoint(int index)
{
    if (index < 0 || index >= m_restore->restorePoints.size())
        return;
    restoreToPointByKey(m_restore->restorePoints.at(index).toMap().value(QStringLiteral("key")).toString());
}

void Backend::restoreToPointByKey(const QString &key)
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning())
        return;
    int index = -1;
    const QVariantMap entry = findRestorePoint(key, &index);
    if (index < 0) {
        notifyUser(QStringLiteral("Lista punktów zmieniła się. Wybierz punkt ponownie."),
                   QStringLiteral("The list of points changed. Choose the point again."), QStringLiteral("warning"));
        refreshRestorePoints();
        return;
    }
    const QString type = entry.value(QStringLiteral("type")).toString();
    trackEvent(QStringLiteral("restore_started"), type);

    if (type == QLatin1String("soft")) {
        const QString path = entry.value(QStringLiteral("path")).toString();
        if (path.isEmpty() || !QFile::exists(path)) {
            setLastError(localizedText(QStringLiteral("Brak pliku punktu przywracania ustawień."),
                                       QStringLiteral("The settings restore file is missing.")));
            emit restorePointFinished(false);
            // Deleted since the list was read: the user is told why the point went from the list.
            notifyUser(QStringLiteral("Brak pliku punktu przywracania ustawień, więc niczego nie przywrócono."),
                       QStringLiteral("The settings restore file is missing, so nothing was restored."), QStringLiteral("error"));
            refreshRestorePoints();
            return;
        }
        if (!isAdmin()) {
            emit adminRequired(QStringLiteral("restoreToPoint"));
            return;
        }
        PlaybookEngine *engine = &this->engine();
        const QList<PlaybookTweak> steps = advancedStepTweaks();
        startRestoreJob(false, [engine, path, steps] { return runSoftRestoreJob(*engine, path, steps); },
                        [this, path] { finishSoftRestore(path); });
        return;
    }

    if (type == QLatin1String("hard") || type == QLatin1String("system")) {
        if (!isAdmin()) {
            emit adminRequired(QStringLiteral("restoreToPoint"));
            return;
        }
        const QVariant seqValue = entry.value(QStringLiteral("seq"));
        bool isNumber = false;
        const int sequence = seqValue.toInt(&isNumber);
        if (!isNumber || sequence < 1) {
            setLastError(QStringLiteral("Invalid hard restore sequence number"));
            emit restorePointFinished(false);
            return;
        }
        appendAuditLog(QStringLiteral("hard-restore-apply"), QStringLiteral("seq=%1 requested").arg(sequence));
        const bool ownPoint = isOwnRestorePointDescription(entry.value(QStringLiteral("name")).toString());
        startRestoreJob(false, [sequence, ownPoint] { return runSystemRestoreJob(sequence, ownPoint); },
                        [this, sequence] { finishSystemRestore(sequence); });
        return;
    }

    setLastError(QStringLiteral("Unknown restore point type"));
    emit restorePointFinished(false);
}

void Backend::finishSoftRestore(const QString &path)
{
    const RestoreJobResult result = takeRestoreJobResult();
    appendAuditLog(QStringLiteral("soft-restore-apply"),
                   QStringLiteral("%1 ok=%2 err=%3 %4")
                       .arg(path, QString::number(result.applied), QString::number(result.failed), result.message));
    if (result.applied > 0) {
        // The tweak guard takes the restored states as its new baseline, and a status probe or
        // guard check that read the machine before them is dropped.
        settings().setValue(QStringLiteral("tweakGuard/rebaseline"), true);
        markTweakStatusesStale();
    }
    if (!result.ok)
        setLastError(result.message.isEmpty() ? QStringLiteral("soft_restore_failed") : result.message);
    emit restoreWorkingChanged();
    emit restoreDoneChanged();
    settleRestoredRecords();

    if (result.ok) {
        announceRestoreJob(true, QStringLiteral("soft_restore_applied"));
    } else if (!result.noRoomDrive.isEmpty()) {
        // The cause of every failure at once: told once, with both counts.
        emit restorePointFinished(false);
        m_lastNotification = QStringLiteral("restore_failed");
        const QString drive = result.noRoomDrive;
        const QString cause = UnsavedRecordText::causeKey(UnsavedRecordText::Cause::DiskFull, drive);
        if (result.applied > 0) {
            notifyCause(cause,
                        QStringLiteral("Przywrócono %1 ustawień, %2 nie udało się przywrócić: dysk %3 jest pełny, więc Windows nie mógł ich "
                                       "zapisać. Zwolnij miejsce na dysku i przywróć punkt ponownie.")
                            .arg(result.applied)
                            .arg(result.failed)
                            .arg(drive),
                        QStringLiteral("%1 settings restored, %2 could not be restored: the disk %3 is full, so Windows could not save "
                                       "them. Free some space on the disk and restore the point again.")
                            .arg(result.applied)
                            .arg(result.failed)
                            .arg(drive),
                        QStringLiteral("warning"));
        } else {
            notifyCause(cause,
                        QStringLiteral("Nie przywrócono żadnego ustawienia: dysk %1 jest pełny, więc Windows nie mógł ich zapisać. Zwolnij "
                                       "miejsce na dysku i spróbuj ponownie.")
                            .arg(drive),
                        QStringLiteral("No setting was restored: the disk %1 is full, so Windows could not save them. Free some space on "
                                       "the disk and try again.")
                            .arg(drive),
                        QStringLiteral("error"));
        }
    } else if (result.applied > 0) {
        emit restorePointFinished(false);
        notifyUser(QStringLiteral("Przywrócono %1 ustawień, %2 nie udało się przywrócić.").arg(result.applied).arg(result.failed),
                   QStringLiteral("%1 settings restored, %2 could not be restored.").arg(result.applied).arg(result.failed),
                   QStringLiteral("warning"));
    } else {
        announceRestoreJob(false, QStringLiteral("restore_failed"));
    }
}

void Backend::finishSystemRestore(int sequence)
{
    const RestoreJobResult result = takeRestoreJobResult();
    QString code;
    if (result.ok) {
        // The tweak guard recognises the restart that performs the restore by these two.
        settings().setValue(QStringLiteral("tweakGuard/restoreTickMs"), qint64(platform::clock().tickCount()));
        settings().setValue(QStringLiteral("tweakGuard/restoreWallMs"), platform::clock().currentMSecsSinceEpoch());
        code = QStringLiteral("hard_restore_started");
    } else {
        setLastError(localizedText(QStringLiteral("Windows nie rozpoczął przywracania systemu: %1"),
                                   QStringLiteral("Windows did not start the system restore: %1"))
                         .arg(result.message));
        code = QStringLiteral("restore_failed");
    }
    m_lastNotification = code;
    appendAuditLog(QStringLiteral("hard-restore-apply"),
                   QStringLiteral("seq=%1 success=%2 %3").arg(sequence).arg(result.ok ? 1 : 0).arg(result.message));
    emit restoreWorkingChanged();
    emit restoreDoneChanged();
    refreshUndoState();
    announceRestoreJob(result.ok, code);
}

void Backend::settleRestoredRecords()
{
    // The job ended the records of what is back in its previous state: every figure that counts
    // changes (applied tweaks, the one-click changes, what undo and the guard see) follows.
    pruneQuickKeys();
    refreshUndoState();
    refreshPlaybookStatuses();
    refreshAdvancedTaskStatus();
    rebuildQuickResult();
    emit quickOptimizationChanged();
}

void Backend::settleAfterSystemRestore()
{
    // A Windows restore takes the machine back at the restart after the request; the first start
    // after it ends the records of what came back, as the soft restore does at once.
    const QString tickKey = QStringLiteral("tweakGuard/restoreTickMs");
    const QString wallKey = QStringLiteral("tweakGuard/restoreWallMs");
    if (!settings().contains(tickKey) || !settings().contains(wallKey)
        || !platform::restartedSince(platform::clock(), settings().value(tickKey).toLongLong(), settings().value(wallKey).toLongLong())) {
        return;
    }
    PlaybookEngine *engine = &this->engine();
    const QList<PlaybookTweak> steps = advancedStepTweaks();
    startRestoreJob(
        false,
        [engine, steps] {
            engine->forgetRestoredChanges(steps);
            RestoreJobResult result;
            result.ok = true;
            return result;
        },
        [this] {
            // Settling is no restore of the user's: the outcome the page shows stays the last one's.
            const bool done = m_restore->restoreDone;
            takeRestoreJobResult();
            m_restore->restoreDone = done;
            emit restoreWorkingChanged();
            settleRestoredRecords();
        });
}