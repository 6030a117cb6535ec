// The selective optimization run: its start, the protection of the machine before the first
// change, one tweak per step on the thread pool, the end of the run and cancellation.

#include "features/core/Backend.h"

#include "features/optimization/OptimizationController.h"
#include "features/core/AppContext.h"
#include "features/core/AppPaths.h"
#include "features/core/UnsavedRecordText.h"
#include "features/core/BusyRegistry.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "playbook/PlaybookCatalogue.h"
#include "playbook/PlaybookEngine.h"
#include "features/core/SlowProbe.h"

#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent>

namespace {

constexpr int kNextStepMs = 25;
constexpr int kStepBusyRetryMs = 100;
const QString kSelectionMarker = QStringLiteral("__initialized__");

} // namespace

QStringList Backend::selectedTweakIds() const
{
    if (!m_optimization->playbookLoaded)
        return {};
    const QStringList stored = settings().value(QStringLiteral("optimizationSelections")).toStringList();
    QStringList ids;
    if (stored.contains(kSelectionMarker)) {
        // The user's own choice, in its stored order; ids the catalogue no longer has are left out.
        for (const QString &id : stored) {
            if (id != kSelectionMarker && engine().findTweak(id))
                ids.append(id);
        }
        return ids;
    }
    // Nothing chosen yet: the safe and optional tweaks of the categories every gamer wants.
    static const QStringList defaultCategories = {QStringLiteral("performance"), QStringLiteral("privacy"),
                                                  QStringLiteral("network"), QStringLiteral("debloat")};
    for (const PlaybookTweak &tweak : engine().tweaks()) {
        if (defaultCategories.contains(categoryName(tweak.category))
            && (tweak.risk == PlaybookRisk::Safe || tweak.risk == PlaybookRisk::Optional)) {
            ids.append(tweak.id);
        }
    }
    return ids;
}

void Backend::startOptimization()
{
    if (warnIfExternalWorkRunning())
        return;
    const QStringList ids = selectedTweakIds();
    if (ids.isEmpty() && m_optimization->playbookLoaded) {
        notifyUser(QStringLiteral("Brak zaznaczonych optymalizacji. Wybierz je na stronie Optymalizacja."),
                   QStringLiteral("No optimizations are selected. Choose them on the Optimization page."), QStringLiteral("warning"));
        return;
    }
    beginOptimization(ids, false, false);
}

void Backend::startOptimizationChecked(const QStringList &tweakIds)
{
    beginOptimization(tweakIds, false, false);
}

void Backend::beginOptimization(const QStringList &tweakIds, bool preflightDone, bool automatic)
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning())
        return;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("startOptimization"));
        return;
    }
    QStringList ids;
    for (const QString &id : tweakIds) {
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    const auto nothingSelected = [this] {
        notifyUser(QStringLiteral("Nie wybrano żadnej optymalizacji."), QStringLiteral("No optimization is selected."),
                   QStringLiteral("warning"));
    };
    if (!m_optimization->playbookLoaded) {
        notifyUser(QStringLiteral("Katalog optymalizacji jest niedostępny. Nic nie zmieniono."),
                   QStringLiteral("The optimization catalogue is unavailable. Nothing was changed."), QStringLiteral("warning"));
        return;
    }
    if (ids.isEmpty()) {
        nothingSelected();
        return;
    }
    ids.removeIf([this](const QString &id) { return !engine().findTweak(id); });
    if (ids.isEmpty()) {
        nothingSelected();
        return;
    }
    if (preflightDone) {
        startOptimizationSteps(ids, automatic);
        return;
    }

    // Tweaks whose previous values are all recorded can be taken back by undo; only the others
    // may need Windows to keep a restore point.
    bool anyUnprotected = false;
    bool hardPoint = false;
    for (const QString &id : std::as_const(ids)) {
        const PlaybookTweak &tweak = *engine().findTweak(id);
        if (engine().isFullySnapshotted(tweak))
            continue;
        anyUnprotected = true;
        hardPoint = hardPoint || tweakNeedsRestorePoint(tweak) || !tweakIsReversible(tweak);
    }

    bool started = false;
    if (hardPoint) {
        m_optimization->optimizationPreflight = true;
        m_optimization->optimizationPreflightCancelled = false;
        // An automatic run accepts a restore point Windows made within its usual interval.
        started = beginHardRestorePoint(QStringLiteral("Pacefire optimization preflight"), !automatic);
    } else if ((automatic && !anyUnprotected) || !settings().value(QStringLiteral("restoreBeforeChanges"), true).toBool()) {
        startOptimizationSteps(ids, automatic);
        return;
    } else {
        m_optimization->optimizationPreflight = true;
        m_optimization->optimizationPreflightCancelled = false;
        started = beginSoftRestorePoint(QStringLiteral("Pacefire before optimization"), QStringLiteral("Playbook settings snapshot"));
    }
    if (!started) {
        // The restore job has said why; the run is abandoned.
        m_optimization->optimizationPreflight = false;
        refreshUndoState();
        return;
    }
    emit optimizationPreflightChanged();
    refreshUndoState();
    connect(
        this, &Backend::restorePointFinished, this,
        [this, ids, hardPoint, automatic](bool success) { onOptimizationPreflightFinished(success, ids, hardPoint, automatic); },
        Qt::SingleShotConnection);
}

void Backend::onOptimizationPreflightFinished(bool success, const QStringList &tweakIds, bool hardPoint, bool automatic)
{
    m_optimization->optimizationPreflight = false;
    emit optimizationPreflightChanged();
    refreshUndoState();
    if (m_optimization->optimizationPreflightCancelled)
        return; // the cancel has told the user already
    if (success) {
        if (changeTaskRunning()) {
            notifyUser(QStringLiteral("Optymalizacja nie wystartowała, bo w międzyczasie zaczęło się inne zadanie. Uruchom ją ponownie."),
                       QStringLiteral("The optimization did not start because another task began meanwhile. Start it again."),
                       QStringLiteral("warning"));
            return;
        }
        // The gates and the catalogue decide anew.
        beginOptimization(tweakIds, true, automatic);
        return;
    }
    notifyProtectionFailed(hardPoint);
}

void Backend::notifyProtectionFailed(bool hardPoint)
{
    // The restore job has told why it made no point (a record it could not write, a full
    // system drive), which no System Protection setting mends.
    if (restoreJobToldCause())
        return;
    if (hardPoint) {
        notifyUser(QStringLiteral("Nic nie zmieniono: Windows nie utworzył punktu przywracania. Włącz Ochronę systemu dla dysku "
                                  "systemowego i spróbuj ponownie."),
                   QStringLiteral("Nothing was changed: Windows did not create a restore point. Turn on System Protection for the "
                                  "system drive and try again."),
                   QStringLiteral("error"));
    } else {
        notifyUser(QStringLiteral("Nic nie zmieniono: nie udało się zapisać punktu przywracania ustawień."),
                   QStringLiteral("Nothing was changed: the settings restore point could not be saved."), QStringLiteral("error"));
    }
}

void Backend::startOptimizationSteps(const QStringList &tweakIds, bool automatic)
{
    if (!quickOptimizing())
        trackEvent(QStringLiteral("optimization_started"), QString());
    m_optimization->optimizationAutomatic = automatic;
    m_optimization->isOptimizing = true;
    m_optimization->optimizationRunActive = true;
    m_optimization->optimizationDone = false;
    m_optimization->optimizationStepIndex = 0;
    m_optimization->optimizationFailedCount = 0;
    // Tweaks applied earlier and not undone show as done from the start.
    m_optimization->taskStatus.clear();
    for (const QString &id : std::as_const(m_optimization->completedTweakIds))
        m_optimization->taskStatus.insert(id, QStringLiteral("done"));
    m_optimization->optimizationLog.clear();
    m_optimization->optimizationLogChanged = true;
    m_optimization->optimizationRunIds = tweakIds;
    m_optimization->lastAppliedTweakIds.clear();
    m_optimization->optimizationBaseline = performanceSnapshot();
    m_optimization->optimizationJournalTicket = writeOptimizationJournal(QStringLiteral("running"));
    emit isOptimizingChanged();
    emit optimizationDoneChanged();
    emit taskStatusChanged();
    emit optimizationLogChanged();
    refreshUndoState();
    // Latency and GPU temperature are sampled while the run lasts, for its report.
    keepSlowProbePacing();
    startSlowProbe(true);
    m_optimization->stepTimer->start(0);
}

void Backend::onOptimizationStep()
{
    if (!m_optimization->isOptimizing || !m_optimization->optimizationRunActive)
        return; // left over from an ended or cancelled run
    if (m_optimization->optimizationStepWatcher) {
        m_optimization->stepTimer->start(kStepBusyRetryMs);
        return;
    }
    if (m_optimization->optimizationStepIndex >= m_optimization->optimizationRunIds.size()) {
        finishOptimizationRun();
        return;
    }
    const int index = m_optimization->optimizationStepIndex;
    const QString id = m_optimization->optimizationRunIds.at(index);
    const int total = int(m_optimization->optimizationRunIds.size());
    m_optimization->taskStatus.insert(id, QStringLiteral("working"));
    emit optimizationStep(index, QStringLiteral("working"));
    emit taskStatusChanged();

    const PlaybookTweak *found = engine().findTweak(id);
    if (!found) {
        // Gone from the catalogue since the start (a reload): the step fails, the run goes on.
        setLastError(QStringLiteral("Unknown tweak id: %1").arg(id));
        m_optimization->taskStatus.insert(id, QStringLiteral("error"));
        ++m_optimization->optimizationFailedCount;
        emit optimizationStep(index, QStringLiteral("error"));
        emit taskStatusChanged();
        appendOptimizationLogEntry(id, index, total, id, QStringLiteral("error"));
        ++m_optimization->optimizationStepIndex;
        m_optimization->stepTimer->start(kNextStepMs);
        return;
    }
    const PlaybookTweak tweak = *found;
    auto *watcher = new QFutureWatcher<PlaybookResult>(this);
    m_optimization->optimizationStepWatcher = watcher;
    m_optimization->optimizationStepInFlight = true;
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, id, title = tweak.title, index, total] { onOptimizationStepFinished(watcher, id, title, index, total); });
    PlaybookEngine *engine = &this->engine();
    const StateFileWriter::Ticket journal = m_optimization->optimizationJournalTicket;
    watcher->setFuture(QtConcurrent::run([engine, tweak, journal] {
        // The run's journal is on disk before the step changes anything: without it a crash would
        // leave the step's change unsettled at the next start.
        const StateFileWriter::Outcome written = journal.isValid() ? journal.wait() : StateFileWriter::Outcome{};
        if (!written.ok) {
            PlaybookResult refused;
            refused.tweakId = tweak.id;
            refused.recordNotSaved = true;
            refused.diskFull = written.diskFull;
            refused.errors.append({QString(), tweak.title,
                                   QStringLiteral("The optimization journal could not be saved (%1); nothing was changed").arg(written.error),
                                   ActionOutcomeStatus::Failed});
            return refused;
        }
        return engine->applyTweak(tweak);
    }));
}

void Backend::onOptimizationStepFinished(QFutureWatcher<PlaybookResult> *watcher, const QString &id, const QString &title, int index,
                                         int total)
{
    const PlaybookResult result = watcher->result();
    if (m_optimization->optimizationStepWatcher == watcher) {
        m_optimization->optimizationStepWatcher = nullptr;
        m_optimization->optimizationStepInFlight = false;
    }
    watcher->deleteLater();
    const StateFileWriter::Ticket journal = m_optimization->optimizationJournalTicket;
    const bool journalUnsaved = journal.isDone() && !journal.wait().ok;
    // A record that could not be put on disk ends the run here: what would follow it could not be
    // undone, or not settled after a crash.
    const bool stop = result.recordNotSaved && m_optimization->isOptimizing && m_optimization->optimizationRunActive
        && m_optimization->optimizationStepIndex == index;

    const bool failed = !result.errors.isEmpty();
    const QString status = failed ? QStringLiteral("error") : QStringLiteral("done");
    if (failed) {
        ++m_optimization->optimizationFailedCount;
    } else if (!m_optimization->completedTweakIds.contains(id)) {
        m_optimization->completedTweakIds.append(id);
        if (m_optimization->completedTweakIds.size() != m_optimization->appliedChangesAnnounced) {
            m_optimization->appliedChangesAnnounced = int(m_optimization->completedTweakIds.size());
            emit appliedChangesCountChanged();
        }
    }
    // A step that changed something counts for the report even when it ended with errors.
    if (result.okCount > 0) {
        m_optimization->lastAppliedTweakIds.append(id);
        trackEvent(QStringLiteral("tweak_applied"), id);
    }
    if (!stop)
        m_optimization->optimizationJournalTicket = writeOptimizationJournal(m_optimization->isOptimizing ? QStringLiteral("running")
                                                                                                        : QStringLiteral("cancelled"));
    if (failed)
        setLastError(result.errors.first().message);
    appendAuditLog(QStringLiteral("playbook:%1").arg(id),
                   QStringLiteral("ok=%1 new=%2 err=%3").arg(result.okCount).arg(result.newCount).arg(result.errors.size()));
    m_optimization->taskStatus.insert(id, status);
    emit optimizationStep(index, status);
    emit taskStatusChanged();
    appendOptimizationLogEntry(id, index, total, title, status);

    if (stop) {
        ++m_optimization->optimizationStepIndex;
        stopOptimizationUnrecorded(QFileInfo(optimizationJournalPath()).path(), result.diskFull, journalUnsaved);
        return;
    }
    if (m_optimization->isOptimizing && m_optimization->optimizationRunActive && m_optimization->optimizationStepIndex == index) {
        ++m_optimization->optimizationStepIndex;
        m_optimization->stepTimer->start(kNextStepMs);
        return;
    }
    // The result of the step that was in flight when the run was cancelled.
    refreshPlaybookStatusesAfterChange();
    refreshUndoState();
    quickCatalogueStepSettled();
}

void Backend::finishOptimizationRun()
{
    m_optimization->stepTimer->stop();
    const int total = int(m_optimization->optimizationRunIds.size());
    const int failed = m_optimization->optimizationFailedCount;
    const int applied = total - failed;
    m_optimization->isOptimizing = false;
    m_optimization->optimizationRunActive = false;
    m_optimization->optimizationDone = applied > 0;
    m_optimization->optimizationRunIds.clear();
    releaseSlowProbePacing();
    buildPerformanceReport();
    writeOptimizationJournal(QStringLiteral("completed"));
    if (!quickOptimizing())
        trackEvent(QStringLiteral("optimization_finished"), QString());
    m_optimization->lastOptimizationTime = platform::clock().currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    emit systemHealthChanged();
    if (!quickOptimizing()) {
        if (failed == 0) {
            m_lastNotification = QStringLiteral("optimization_done");
            emit notificationReady(m_lastNotification, QStringLiteral("success"));
            if (applied > 0 && !m_optimization->optimizationAutomatic)
                startFeedbackCheck();
        } else if (applied > 0) {
            notifyUser(QStringLiteral("Optymalizacja zakończona: %1 zastosowano, %2 nie powiodło się. Szczegóły w logu.").arg(applied).arg(failed),
                       QStringLiteral("Optimization finished: %1 applied, %2 failed. See the log for details.").arg(applied).arg(failed),
                       QStringLiteral("warning"));
        } else {
            notifyUser(QStringLiteral("Żadna z wybranych zmian (%1) nie została zastosowana. Szczegóły w logu.").arg(total),
                       QStringLiteral("None of the %1 selected changes was applied. See the log for details.").arg(total),
                       QStringLiteral("error"));
        }
    }
    saveOptimizationLog();
    refreshPlaybookStatusesAfterChange();
    refreshUndoState();
    emit isOptimizingChanged();
    emit optimizationDoneChanged();
    emit taskStatusChanged();
    emit optimizationLogChanged();
    if (quickCatalogueStageRunning())
        quickCatalogueDone(false);
}

Backend::OptimizationStop Backend::stopOptimizationSteps(int firstNotRun)
{
    m_optimization->stepTimer->stop();
    const int total = int(m_optimization->optimizationRunIds.size());
    for (int position = firstNotRun; position < total; ++position)
        m_optimization->taskStatus.insert(m_optimization->optimizationRunIds.at(position), QStringLiteral("cancelled"));
    const OptimizationStop stop{int(m_optimization->lastAppliedTweakIds.size()), qMax(0, total - firstNotRun)};
    m_optimization->isOptimizing = false;
    m_optimization->optimizationDone = false;
    m_optimization->optimizationRunActive = false;
    m_optimization->optimizationRunIds.clear();
    m_optimization->optimizationStepIndex = 0;
    releaseSlowProbePacing();
    emit isOptimizingChanged();
    emit optimizationDoneChanged();
    emit taskStatusChanged();
    return stop;
}

void Backend::settleStoppedOptimization(const OptimizationStop &stop, bool stepInFlight)
{
    appendOptimizationCancelEntry(stop.applied, stop.skipped);
    writeOptimizationJournal(QStringLiteral("cancelled"));
    saveOptimizationLog();
    refreshPlaybookStatusesAfterChange();
    refreshUndoState();
    if (quickCatalogueStageRunning())
        quickCatalogueCancelled(stepInFlight);
}

void Backend::stopOptimizationUnrecorded(const QString &folder, bool diskFull, bool journal)
{
    const OptimizationStop stop = stopOptimizationSteps(m_optimization->optimizationStepIndex);
    // Told in a one-click run too: the disk is what the user has to see to. That run's own notice
    // names its undo.
    const UnsavedRecordText::Words record = journal
        ? UnsavedRecordText::Words{QStringLiteral("zapisu przebiegu optymalizacji"), QStringLiteral("optimization journal")}
        : UnsavedRecordText::Words{QStringLiteral("zapisu poprzednich wartości"), QStringLiteral("record of previous values")};
    const UnsavedRecordText::Words undo = quickOptimizing()
        ? UnsavedRecordText::Words{}
        : UnsavedRecordText::Words{QStringLiteral("„Cofnij zmiany Pacefire”"), QStringLiteral("“Undo Pacefire changes”")};
    const UnsavedRecordText text = stop.applied == 0 ? UnsavedRecordText::refused(folder, record, diskFull)
                                                     : UnsavedRecordText::stopped(folder, record, diskFull, undo);
    notifyCause(text.cause, text.polish, text.english, QStringLiteral("error"));
    if (quickOptimizing())
        noteQuickStageToldCause();
    settleStoppedOptimization(stop, false);
}

void Backend::cancelOptimization()
{
    if (m_optimization->optimizationPreflight) {
        // The restore job goes on to its end; its continuation then starts nothing.
        m_optimization->optimizationPreflightCancelled = true;
        notifyUser(QStringLiteral("Anulowano. Optymalizacja nie rozpocznie się po utworzeniu punktu przywracania."),
                   QStringLiteral("Cancelled. The optimization will not start after the restore point is made."), QStringLiteral("warning"));
        return;
    }
    if (!m_optimization->isOptimizing)
        return;
    // The change in flight finishes; its result is still recorded when it comes.
    const bool busy = m_optimization->optimizationStepWatcher != nullptr;
    const OptimizationStop stop = stopOptimizationSteps(busy ? m_optimization->optimizationStepIndex + 1 : m_optimization->optimizationStepIndex);
    const int applied = stop.applied;
    const int skipped = stop.skipped;
    if (!quickOptimizing()) {
        trackEvent(QStringLiteral("optimization_cancelled"), QString());
        const QString warning = QStringLiteral("warning");
        if (busy) {
            notifyUser(QStringLiteral("Przerwano: bieżąca zmiana zostanie dokończona, pominięto %1. Użyj „Cofnij”, aby odwrócić "
                                      "zastosowane zmiany.")
                           .arg(skipped),
                       QStringLiteral("Cancelled: the current change finishes, %1 skipped. Use Undo to revert the applied changes.").arg(skipped),
                       warning);
        } else if (applied >= 1) {
            notifyUser(QStringLiteral("Przerwano: zastosowano %1, pominięto %2. Użyj „Cofnij”, aby odwrócić zastosowane zmiany.")
                           .arg(applied)
                           .arg(skipped),
                       QStringLiteral("Cancelled: %1 applied, %2 skipped. Use Undo to revert the applied changes.").arg(applied).arg(skipped),
                       warning);
        } else {
            notifyUser(QStringLiteral("Optymalizacja przerwana. Nic nie zmieniono."), QStringLiteral("Optimization cancelled. Nothing was changed."),
                       warning);
        }
    }
    settleStoppedOptimization(stop, busy);
}
