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

QString Backend::restoreJobFullFolder() const
{
    return m_restore->lastJobFullFolder;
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
        true,
        [escaped, requireFreshPoint] {
            RestoreJobResult result;
            result.ok = runHardRestorePointJob(escaped, requireFreshPoint, &result.fullFolder);
            return result;
        },
        [this, name] { finishHardRestorePoint(name); });
    return true;
}

void Backend::finishHardRestorePoint(const QString &description)
{
    const RestoreJobResult result = takeRestoreJobResult();
    const QString category = QStringLiteral("hard-restore-create");
    QString code;
    if (result.ok) {
        code = QStringLiteral("hard_restore_created");
        trackEvent(QStringLiteral("restore_point_created"), QStringLiteral("hard"));
        appendAuditLog(category, description);
    } else if (!result.fullFolder.isEmpty()) {
        // Windows was not asked at all: the interval it keeps could not be recorded before it
        // was lowered.
        code = QStringLiteral("restore_failed");
        const UnsavedRecordText text = UnsavedRecordText::refused(result.fullFolder, restoreIntervalRecord(), true);
        setLastError(localizedText(text.polish, text.english));
        appendAuditLog(category, m_lastError);
        notifyUser(text.polish, text.english, QStringLiteral("error"));
    } else {
        code = QStringLiteral("restore_failed");
        setLastError(localizedText(QStringLiteral("Nie udało się utworzyć punktu przywracania Windows. Włącz Ochronę systemu dla dysku "
                                                  "systemowego."),
                                   QStringLiteral("Windows could not create the restore point. Turn on System Protection for the "
                                                  "system drive.")));
        appendAuditLog(category, m_lastError);
    }
    m_restore->lastJobFullFolder = result.fullFolder;
    m_lastNotification = code;
    emit restoreWorkingChanged();
    emit restoreDoneChanged();
    refreshUndoState();
    emit restorePointCreated(result.ok);
    announceRestoreJob(result.ok, code);
    refreshRestorePoints();
}
