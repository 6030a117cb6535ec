// Windows restore points, and what every restore job shares: one job at a time on the thread
// pool, restoreWorking while it runs, restoreDone and restorePointFinished at its end.

#include "features/core/Backend.h"

#include "features/core/ProcessRunner.h"
#include "features/core/UnsavedRecordText.h"
#include "features/restore/HardRestorePointJob.h"
#include "features/restore/RestoreJobResult.h"
#include "features/restore/RestoreController.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

UnsavedRecordText::Words restoreIntervalRecord()
{
    return {QStringLiteral("zapisu odstępu między punktami przywracania, który obniża na czas tworzenia punktu"),
            QStringLiteral("record of the restore-point interval it lowers while the point is made")};
}

} // namespace

void Backend::startRestoreJob(bool makesPoint, const std::function<RestoreJobResult()> &job, const std::function<void()> &finished)
{
    m_restore->restoreWorking = true;
    emit restoreWorkingChanged();
    if (makesPoint) {
        m_restore->restoreDone = false;
        emit restoreDoneChanged();
    }
    refreshUndoState();
    auto *watcher = new QFutureWatcher<RestoreJobResult>(this);
    m_restore->restoreJobWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, finished);
    watcher->setFuture(QtConcurrent::run(job));
}

RestoreJobResult Backend::takeRestoreJobResult()
{
    auto *watcher = static_cast<QFutureWatcher<RestoreJobResult> *>(m_restore->restoreJobWatcher);
    m_restore->restoreJobWatcher = nullptr;
    const RestoreJobResult result = watcher->result();
    watcher->deleteLater();
    m_restore->restoreWorking = false;
    m_restore->restoreDone = result.ok;
    return result;
}

void Backend::announceRestoreJob(bool ok, const QString &code)
{
    emit restorePointFinished(ok);
    m_lastNotification = code;
    emit notificationReady(code, ok ? QStringLiteral("success") : QStringLiteral("error"));
}

bool Backend::restoreJobToldCause() const
{
    return m_restore->lastJobToldCause;
}

void Backend::tellRestoreJobCause(const RestoreJobResult &result, const QString &recordPolish, const QString &recordEnglish,
                                  const QString &category)
{
    UnsavedRecordText text;
    if (!result.recordFolder.isEmpty()) {
        text = UnsavedRecordText::refused(result.recordFolder, {recordPolish, recordEnglish}, UnsavedRecordText::Cause(result.recordCause));
    } else {
        text = {QStringLiteral("Nic nie zmieniono: Windows nie utworzył punktu przywracania, bo na dysku %1 zostało mniej niż %2 wolnego "
                               "miejsca, którego potrzebuje Przywracanie systemu. Zwolnij miejsce na dysku i spróbuj ponownie.")
                    .arg(result.noRoomDrive, formatSize(double(kRestorePointRoomBytes) / 1048576.0)),
                QStringLiteral("Nothing was changed: Windows did not create a restore point because the disk %1 has less than the %2 "
                               "of free space System Restore needs. Free some space on the disk and try again.")
                    .arg(result.noRoomDrive, formatSize(double(kRestorePointRoomBytes) / 1048576.0)),
                UnsavedRecordText::causeKey(UnsavedRecordText::Cause::DiskFull, result.noRoomDrive)};
    }
    m_restore->lastJobToldCause = true;
    setLastError(localizedText(text.polish, text.english));
    appendAuditLog(category, m_lastError);
    // Shown last, after what the callers waiting for the point did (they add nothing of their
    // own), and once for the action: the files its writes met on the way are the same cause.
    m_lastNotification = QStringLiteral("restore_failed");
    emit restorePointFinished(false);
    notifyCause(text.cause, text.polish, text.english, QStringLiteral("error"));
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

bool Backend::beginHardRestorePoint(const QString &description, bool requireFreshPoint)
{
    if (warnIfExternalWorkRunning())
        return false;
    if (m_restore->restoreWorking) {
        notifyUser(QStringLiteral("Poczekaj, aż Pacefire skończy pracę z punktem przywracania."),
                   QStringLiteral("Wait until Pacefire finishes with the restore point."), QStringLiteral("warning"));
        return false;
    }
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("createHardRestorePoint"));
        return false;
    }
    const QString name = description.isEmpty() ? QStringLiteral("Pacefire Hard Restore") : description;
    // The description comes from the interface and goes into a script that runs elevated: the
    // job gets it ready for a single-quoted string, every quote character doubled.
    const QString escaped = escapePowerShellSingleQuoted(name);
    startRestoreJob(
        true, [escaped, requireFreshPoint] { return runHardRestorePointJob(escaped, requireFreshPoint); },
        [this, name] { finishHardRestorePoint(name); });
    return true;
}

void Backend::finishHardRestorePoint(const QString &description)
{
    const RestoreJobResult result = takeRestoreJobResult();
    const QString category = QStringLiteral("hard-restore-create");
    const bool causeKnown = !result.ok && (!result.recordFolder.isEmpty() || !result.noRoomDrive.isEmpty());
    QString code;
    if (result.ok) {
        code = QStringLiteral("hard_restore_created");
        trackEvent(QStringLiteral("restore_point_created"), QStringLiteral("hard"));
        appendAuditLog(category, description);
    } else if (!causeKnown) {
        code = QStringLiteral("restore_failed");
        setLastError(localizedText(QStringLiteral("Nie udało się utworzyć punktu przywracania Windows. Włącz Ochronę systemu dla dysku "
                                                  "systemowego."),
                                   QStringLiteral("Windows could not create the restore point. Turn on System Protection for the "
                                                  "system drive.")));
        appendAuditLog(category, m_lastError);
    }
    m_restore->lastJobToldCause = false;
    m_lastNotification = code;
    emit restoreWorkingChanged();
    emit restoreDoneChanged();
    refreshUndoState();
    emit restorePointCreated(result.ok);
    if (causeKnown)
        tellRestoreJobCause(result, restoreIntervalRecord().polish, restoreIntervalRecord().english, category);
    else
        announceRestoreJob(result.ok, code);
    refreshRestorePoints();
}
