// Restore points, System Protection and undo.
// Placeholder until restore points and undo land: the interface steps that only gate, check and
// hand over are in place, and turning System Protection on. The protection jobs that a run waits
// for (a Windows restore point, a soft restore file) are stand-ins that report through the same
// state and signals as the real jobs (restoreWorking, restoreDone, restorePointFinished, the
// notification code); the undo state covers only the normal undo. No restore point list,
// restoring or undo runs yet.

#include "features/core/Backend.h"
#include "features/core/ProcessRunner.h"
#include "playbook/SoftRestore.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

// Stand-in for the Windows restore point job: asks Windows for a point and takes its word for it.
bool placeholderHardRestorePointJob(const QString &escapedDescription)
{
    const QString script = QStringLiteral("Checkpoint-Computer -Description '%1' -RestorePointType MODIFY_SETTINGS -ErrorAction Stop "
                                          "-WarningAction SilentlyContinue; Write-Output 'RESTORE_OK'")
                               .arg(escapedDescription);
    return runPowerShellBlocking(script, 150000, nullptr).output.contains(QLatin1String("RESTORE_OK"));
}

// What the stand-in soft restore file job did: the file written, or why it failed.
struct PlaceholderSoftResult
{
    bool ok = false;
    QString pathOrMessage;
};

// Stand-in for the soft restore file job: the file, without pruning older ones.
PlaceholderSoftResult placeholderSoftRestorePointJob(const PlaybookEngine *engine, const QString &name, const QString &notes)
{
    try {
        const QJsonObject content = engine->softRestoreJson(name, notes);
        const QString path = softRestoreFilePath(name);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {false, QStringLiteral("Cannot write soft restore file")};
        file.write(QJsonDocument(content).toJson(QJsonDocument::Indented));
        if (!file.commit())
            return {false, QStringLiteral("Failed to commit soft restore file")};
        return {true, path};
    } catch (const QString &message) {
        return {false, message};
    } catch (const std::exception &e) {
        return {false, QString::fromUtf8(e.what())};
    } catch (...) {
        return {false, QStringLiteral("soft restore capture failed")};
    }
}

} // namespace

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
    // Placeholder: the normal undo counts as available while a catalogue tweak has a stored
    // snapshot; the advanced and one-click scopes stay unavailable.
    m_canUndo = m_playbookLoaded && !m_engine.snapshottedTweakIds().isEmpty();
    emit undoStateChanged();
}

void Backend::markRestoreJobStarted(QFutureWatcherBase *watcher)
{
    m_restoreJobWatcher = watcher;
    m_restoreWorking = true;
    m_restoreDone = false;
    emit restoreWorkingChanged();
    emit restoreDoneChanged();
    refreshUndoState();
}

void Backend::finishRestoreJob(bool success, const QString &code)
{
    m_restoreJobWatcher = nullptr;
    m_lastNotification = code;
    m_restoreWorking = false;
    m_restoreDone = success;
    emit restoreWorkingChanged();
    emit restoreDoneChanged();
    refreshUndoState();
    // A waiting run continues inside restorePointFinished and may post its own notifications;
    // the restore job's code is the one shown last.
    emit restorePointFinished(success);
    m_lastNotification = code;
    emit notificationReady(code, success ? QStringLiteral("success") : QStringLiteral("error"));
    refreshRestorePoints();
}

bool Backend::beginHardRestorePoint(const QString &description, bool)
{
    if (warnIfExternalWorkRunning())
        return false;
    if (m_restoreWorking) {
        notifyUser(QStringLiteral("Poczekaj, aż Pacefire skończy pracę z punktem przywracania."),
                   QStringLiteral("Wait until Pacefire finishes with the restore point."), QStringLiteral("warning"));
        return false;
    }
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("createHardRestorePoint"));
        return false;
    }
    const QString text = description.isEmpty() ? QStringLiteral("Pacefire Hard Restore") : description;
    auto *watcher = new QFutureWatcher<bool>(this);
    markRestoreJobStarted(watcher);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, text] {
        const bool success = watcher->result();
        watcher->deleteLater();
        if (success) {
            trackEvent(QStringLiteral("restore_point_created"), QStringLiteral("hard"));
            appendAuditLog(QStringLiteral("hard-restore-create"), text);
        } else {
            setLastError(localizedText(QStringLiteral("Nie udało się utworzyć punktu przywracania Windows. Włącz Ochronę systemu dla "
                                                      "dysku systemowego."),
                                       QStringLiteral("Windows could not create the restore point. Turn on System Protection for the "
                                                      "system drive.")));
            appendAuditLog(QStringLiteral("hard-restore-create"), m_lastError);
        }
        finishRestoreJob(success, success ? QStringLiteral("hard_restore_created") : QStringLiteral("restore_failed"));
    });
    watcher->setFuture(QtConcurrent::run(placeholderHardRestorePointJob, QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))));
    return true;
}

bool Backend::beginSoftRestorePoint(const QString &name, const QString &notes)
{
    if (m_restoreWorking)
        return false;
    if (!m_playbookLoaded) {
        notifyUser(QStringLiteral("Katalog optymalizacji nie jest wczytany, więc nie można zapisać punktu ustawień."),
                   QStringLiteral("The optimization catalogue is not loaded, so the settings restore point cannot be saved."),
                   QStringLiteral("error"));
        return false;
    }
    auto *watcher = new QFutureWatcher<PlaceholderSoftResult>(this);
    markRestoreJobStarted(watcher);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const PlaceholderSoftResult result = watcher->result();
        watcher->deleteLater();
        appendAuditLog(QStringLiteral("soft-restore-create"), result.pathOrMessage);
        if (result.ok)
            trackEvent(QStringLiteral("restore_point_created"), QStringLiteral("soft"));
        else
            setLastError(result.pathOrMessage);
        finishRestoreJob(result.ok, result.ok ? QStringLiteral("soft_restore_created") : QStringLiteral("restore_failed"));
    });
    watcher->setFuture(QtConcurrent::run(placeholderSoftRestorePointJob, &m_engine, name, notes));
    return true;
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
