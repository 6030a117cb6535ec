// The one-click run: its start request, the stage machine on top of the restore-point job and the
// selective and advanced runs, its cancellation, and its finish with the report.

#include "features/core/Backend.h"

#include "features/core/UnsavedRecordText.h"
#include "features/core/WindowProbes.h"
#include "features/optimization/AdvancedSteps.h"
#include "features/quick/ElevatedAsOtherUser.h"
#include "features/quick/QuickTime.h"
#include "platform/Machine.h"
#include "features/quick/QuickController.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

// The ids of the step indexes as the one-click run names them ("advanced.usb").
QStringList advancedIds(const QList<int> &steps)
{
    QStringList ids;
    for (const int index : steps) {
        if (index >= 0 && index < kAdvancedStepCount)
            ids.append(advancedStepId(index));
    }
    return ids;
}

void appendOnce(QJsonObject &state, const QString &field, const QString &id)
{
    QJsonArray list = state.value(field).toArray();
    if (!list.contains(id))
        list.append(id);
    state.insert(field, list);
}

// What the applied items need to take full effect: a restart wins over a sign-out.
QuickEffect appliedEffect(const QStringList &applied)
{
    QuickEffect effect = QuickEffect::Now;
    for (const QString &id : applied) {
        const int row = quickPlanRowIndex(id);
        if (row < 0)
            continue;
        if (quickPlanTable[row].effect == QuickEffect::Restart)
            return QuickEffect::Restart;
        if (quickPlanTable[row].effect == QuickEffect::SignOut)
            effect = QuickEffect::SignOut;
    }
    return effect;
}

} // namespace

void Backend::startQuickOptimization(const QStringList &confirmedIds)
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || warnIfSystemBusy(false))
        return;
    const QString warning = QStringLiteral("warning");
    if (fpsMeasuring() || benchmarkRunning() || proOptimizing()) {
        notifyUser(QStringLiteral("Poczekaj, aż zakończy się pomiar lub kontrola PRO."),
                   QStringLiteral("Wait until the measurement or PRO check finishes."), warning);
        return;
    }
    if (!playbookLoaded()) {
        notifyUser(QStringLiteral("Katalog optymalizacji jest niedostępny. Nic nie zmieniono."),
                   QStringLiteral("The optimization catalogue is unavailable. Nothing was changed."), warning);
        return;
    }
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("startQuickOptimization"));
        return;
    }
    if (elevatedAsOtherUser()) {
        notifyUser(QStringLiteral("Pacefire działa na innym koncie administratora – uruchom go ze swojego konta, aby zmiany trafiły do "
                                  "Twojego profilu."),
                   QStringLiteral("Pacefire runs under another administrator account – start it from your own account so the changes "
                                  "reach your profile."),
                   warning);
        return;
    }
    if (gameOrFullScreenAppActive() || boostedGameWindowShown()) {
        notifyUser(QStringLiteral("Zamknij grę przed optymalizacją: tworzenie punktu przywracania mocno obciąża dysk."),
                   QStringLiteral("Close the game before optimizing: creating a restore point puts a heavy load on the disk."), warning);
        return;
    }
    rebuildQuickPlan();
    const QuickOptimizationPlan plan = m_quick->plan;
    if (!plan.ready) {
        notifyUser(QStringLiteral("Sprawdzam, co już działa. Spróbuj ponownie za chwilę."),
                   QStringLiteral("Checking what is already in place. Try again in a moment."), warning);
        refreshPlaybookStatuses();
        return;
    }
    if (plan.toRun == 0) {
        notifyUser(QStringLiteral("Wszystko z zestawu już działa – nic nie zmieniono."),
                   QStringLiteral("Everything in the set is already in place – nothing was changed."), QStringLiteral("notice"));
        return;
    }
    const QuickOptimizationPlan narrowed = narrowQuickPlan(plan, confirmedIds);
    if (narrowed.toRun == 0) {
        notifyUser(QStringLiteral("Stan komputera zmienił się od otwarcia listy. Otwórz ją ponownie."),
                   QStringLiteral("Your PC changed since the list was opened. Open it again."), warning);
        return;
    }
    if (narrowed.restorePoint == QuickRestorePoint::Hard && systemProtectionState() == QLatin1String("off")) {
        notifyUser(QStringLiteral("Ochrona systemu jest wyłączona, więc Windows nie utworzy punktu przywracania. Włącz ją w potwierdzeniu "
                                  "lub na stronie Punkty przywracania."),
                   QStringLiteral("System Protection is off, so Windows cannot create a restore point. Turn it on in the "
                                  "confirmation or on the Restore Points page."),
                   QStringLiteral("error"));
        return;
    }

    // What the previous runs still own is carried forward; what the planned items' tweaks had
    // recorded before this run stays with whoever recorded it.
    const QuickKeyMap earlier = m_quick->undoableKeys();
    const QuickKeyMap keysBefore = m_quick->snapshotKeysFor(quickPlanRunIds(narrowed));
    QuickRunState run;
    const QuickStep first = beginQuickRun(run, narrowed);
    const auto idsIn = [&narrowed](QuickItemState state) {
        QStringList ids;
        for (const QuickPlanItem &item : narrowed.items) {
            if (item.state == state)
                ids.append(item.id);
        }
        return QJsonArray::fromStringList(ids);
    };
    QString pointName;
    if (narrowed.restorePoint == QuickRestorePoint::Hard)
        pointName = QStringLiteral("Pacefire one-click optimization");
    else if (narrowed.restorePoint == QuickRestorePoint::Soft)
        pointName = QStringLiteral("Pacefire before optimization");
    const QJsonObject previous = m_quick->state;
    m_quick->state = QJsonObject{
        {QStringLiteral("schemaVersion"), 2},
        {QStringLiteral("state"), QStringLiteral("running")},
        {QStringLiteral("stage"), quickStageName(run.stage)},
        {QStringLiteral("startedAt"), quickLocalTimeText()},
        {QStringLiteral("planned"), QJsonArray::fromStringList(run.planned)},
        {QStringLiteral("active"), idsIn(QuickItemState::Active)},
        {QStringLiteral("skippedBattery"), idsIn(QuickItemState::Battery)},
        {QStringLiteral("unavailable"), idsIn(QuickItemState::Unavailable)},
        {QStringLiteral("applied"), QJsonArray()},
        {QStringLiteral("failed"), QJsonArray()},
        {QStringLiteral("keysBefore"), keyMapToJson(keysBefore)},
        {QStringLiteral("earlierKeys"), keyMapToJson(earlier)},
        {QStringLiteral("earlierIds"), QJsonArray::fromStringList(keyMapIds(earlier))},
        {QStringLiteral("battery"), narrowed.battery},
        {QStringLiteral("restorePoint"), quickRestorePointName(narrowed.restorePoint)},
        {QStringLiteral("restorePointName"), pointName},
    };
    // Without the record on disk a crash during the run would go unnoticed and its changes would
    // have no owner: the run holds its gates from here, and its first stage begins only once the
    // record is on disk.
    m_quick->run = run;
    m_quick->result.clear();
    m_quick->doneCount = 0;
    m_quick->stageBase = 0;
    m_quick->currentId.clear();
    m_quick->stageIds.clear();
    m_quick->stopPending = false;
    m_quick->stageToldCause = false;
    const QString started = QStringLiteral("start point=%1 run=[%2]")
                                .arg(quickRestorePointName(narrowed.restorePoint), run.planned.join(QLatin1Char(',')));
    saveQuickState([this, previous, first, started](const StateFileWriter::Outcome &saved) { quickRecordSaved(saved, previous, first, started); });
}

void Backend::quickRecordSaved(const StateFileWriter::Outcome &saved, const QJsonObject &previous, QuickStep first, const QString &started)
{
    // Until here the run showed nowhere; it only held the gates of other changes.
    if (!saved.ok) {
        m_quick->state = previous;
        m_quick->run = QuickRunState();
        // The run ends before it began: what the files written meanwhile reported is told once
        // this refusal has told its cause.
        updateSystemChangeRunning();
        const UnsavedRecordText::Cause cause = UnsavedRecordText::causeOf(saved);
        if (cause != UnsavedRecordText::Cause::Other) {
            const UnsavedRecordText text = UnsavedRecordText::refused(
                QFileInfo(QuickController::statePath()).path(),
                {QStringLiteral("stanu optymalizacji jednym kliknięciem"), QStringLiteral("one-click optimization state")}, cause);
            notifyCause(text.cause, text.polish, text.english, QStringLiteral("error"));
            return;
        }
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem nie wystartowała: nie udało się zapisać jej pliku stanu. Nic nie "
                                  "zmieniono."),
                   QStringLiteral("The one-click optimization did not start: its state file could not be saved. Nothing was changed."),
                   QStringLiteral("error"));
        return;
    }
    trackEvent(QStringLiteral("quick_optimization_started"), QString());
    appendAuditLog(QStringLiteral("quick-optimization"), started);
    emit quickOptimizationChanged();
    updateSystemChangeRunning();
    refreshUndoState();
    continueQuickOptimization(first);
}

bool Backend::boostedGameWindowShown()
{
    const quint32 pid = boostedGamePid();
    if (pid == 0)
        return false;
    WindowSearch search{pid, false};
    platform::desktop().enumerateWindows([&](const platform::WindowInfo &window) { return findMainWindow(window, search); });
    return search.found;
}

void Backend::continueQuickOptimization(QuickStep step)
{
    // A stage that does not begin gives the next step at once (the finish); every other step
    // waits for its job's end.
    for (;;) {
        switch (step.kind) {
        case QuickStepKind::None:
            return;
        case QuickStepKind::HardRestorePoint:
        case QuickStepKind::SoftRestorePoint: {
            holdOptimizationPreflight();
            const bool started = step.kind == QuickStepKind::HardRestorePoint
                ? beginHardRestorePoint(QStringLiteral("Pacefire one-click optimization"), true)
                : beginSoftRestorePoint(QStringLiteral("Pacefire before optimization"),
                                        QStringLiteral("One-click optimization settings snapshot"));
            if (!started) {
                // The restore job has said why.
                releaseOptimizationPreflight();
                refreshUndoState();
                step = quickStageRefused(m_quick->run);
                continue;
            }
            m_quick->state.insert(QStringLiteral("stage"), quickStageName(QuickStage::Preflight));
            saveQuickState();
            emit optimizationPreflightChanged();
            refreshUndoState();
            emit quickOptimizationChanged();
            connect(this, &Backend::restorePointFinished, this, &Backend::quickPreflightDone, Qt::SingleShotConnection);
            return;
        }
        case QuickStepKind::Catalogue:
            m_quick->stageIds = step.catalogueIds;
            m_quick->stageBase = m_quick->doneCount;
            m_quick->state.insert(QStringLiteral("stage"), quickStageName(QuickStage::Catalogue));
            saveQuickState();
            emit quickOptimizationChanged();
            beginOptimization(step.catalogueIds, true, false);
            if (isOptimizing()) {
                // The selective run's own list: its progress indexes count against it.
                m_quick->stageIds = optimizationRunIds();
                return;
            }
            m_quick->stageIds.clear();
            step = quickStageRefused(m_quick->run);
            continue;
        case QuickStepKind::Advanced:
            m_quick->stageBase = m_quick->doneCount;
            m_quick->state.insert(QStringLiteral("stage"), quickStageName(QuickStage::Advanced));
            saveQuickState();
            emit quickOptimizationChanged();
            if (beginAdvancedSteps(step.stepIndices))
                return;
            step = quickStageRefused(m_quick->run);
            continue;
        case QuickStepKind::Finish:
            finishQuickOptimization();
            return;
        }
    }
}

void Backend::quickPreflightDone(bool success)
{
    const bool cancelled = releaseOptimizationPreflight();
    emit optimizationPreflightChanged();
    refreshUndoState();
    // A cancel given during the protection (here or on the optimization page) ends the run.
    if (cancelled && m_quick->run.running)
        m_quick->run.cancelRequested = true;
    m_quick->state.insert(QStringLiteral("restorePointMade"), success);
    saveQuickState();
    continueQuickOptimization(quickPreflightEnded(m_quick->run, success, changeTaskRunning() || m_externalWorkActive));
}

void Backend::quickCatalogueDone(bool cancelled)
{
    QStringList failed;
    QStringList done;
    const QVariantMap statuses = taskStatus();
    for (const QString &id : std::as_const(m_quick->stageIds)) {
        const QString status = statuses.value(id).toString();
        if (status == QLatin1String("error"))
            failed.append(id);
        else if (status == QLatin1String("done"))
            done.append(id);
    }
    m_quick->stageIds.clear();
    m_quick->stopPending = false;
    continueQuickOptimization(quickCatalogueEnded(m_quick->run, cancelled, failed, done));
}

void Backend::noteQuickStageToldCause()
{
    m_quick->stageToldCause = true;
}

void Backend::quickAdvancedDone(bool cancelled)
{
    continueQuickOptimization(
        quickAdvancedEnded(m_quick->run, cancelled, advancedIds(advancedFailedSteps()), advancedIds(advancedAppliedSteps())));
}

void Backend::quickItemProgress(const QString &id, const QString &status)
{
    if (id.isEmpty() || !m_quick->run.running)
        return;
    if (status == QLatin1String("working")) {
        m_quick->currentId = id;
        m_quick->state.insert(QStringLiteral("current"), id);
        saveQuickState();
    } else if (status == QLatin1String("done") || status == QLatin1String("error")) {
        ++m_quick->doneCount;
        appendOnce(m_quick->state, status == QLatin1String("done") ? QStringLiteral("applied") : QStringLiteral("failed"), id);
        m_quick->state.remove(QStringLiteral("current"));
        saveQuickState();
        if (m_quick->currentId == id)
            m_quick->currentId.clear();
    }
    emit quickOptimizationChanged();
}

void Backend::cancelQuickOptimization()
{
    if (!m_quick->run.running)
        return;
    m_quick->run.cancelRequested = true;
    emit quickOptimizationChanged();
    if (m_quick->run.stage == QuickStage::Preflight || m_quick->run.stage == QuickStage::Catalogue)
        cancelOptimization();
    else if (m_quick->run.stage == QuickStage::Advanced)
        cancelAdvancedOptimization();
}

void Backend::finishQuickOptimization()
{
    const QuickRunState &run = m_quick->run;
    const QString reason = quickFinishReasonName(run.finishReason);
    m_quick->state.insert(QStringLiteral("state"), QStringLiteral("finished"));
    m_quick->state.insert(QStringLiteral("stage"), quickStageName(QuickStage::Idle));
    m_quick->state.insert(QStringLiteral("reason"), reason);
    m_quick->state.insert(QStringLiteral("finishedAt"), quickLocalTimeText());
    m_quick->state.insert(QStringLiteral("applied"), QJsonArray::fromStringList(run.applied));
    m_quick->state.insert(QStringLiteral("failed"), QJsonArray::fromStringList(run.failed));
    m_quick->state.insert(QStringLiteral("notReached"), QJsonArray::fromStringList(run.notReached));
    m_quick->state.insert(QStringLiteral("effect"), quickEffectName(appliedEffect(run.applied)));
    m_quick->state.remove(QStringLiteral("current"));
    updateQuickOwnership();
    m_quick->currentId.clear();
    m_quick->stageIds.clear();
    m_quick->stopPending = false;
    rebuildQuickResult();

    const QuickKeyMap cover = m_quick->undoableKeys();
    const auto coveredCount = std::count_if(run.applied.cbegin(), run.applied.cend(), [&](const QString &id) {
        const QuickController::ChangeCover c = m_quick->changeCover(id, cover);
        return c.byQuickUndo && !c.byManualUndo;
    });
    QString hintPl;
    QString hintEn;
    if (coveredCount == run.applied.size()) {
        hintPl = QStringLiteral(" „Cofnij tę optymalizację” odwróci zastosowane zmiany.");
        hintEn = QStringLiteral(" “Undo this optimization” reverts the applied changes.");
    } else if (coveredCount == 0) {
        hintPl = QStringLiteral(" Mają zapis z ręcznej optymalizacji: cofniesz je przyciskiem „Cofnij zmiany Pacefire” lub „Cofnij "
                                "zaawansowane”.");
        hintEn = QStringLiteral(" They were recorded by a manual optimization: undo them with “Undo Pacefire changes” or “Undo advanced”.");
    } else {
        hintPl = QStringLiteral(" „Cofnij tę optymalizację” odwróci część z nich; resztę (zapis z ręcznej optymalizacji) cofniesz "
                                "przyciskiem „Cofnij zmiany Pacefire” lub „Cofnij zaawansowane”.");
        hintEn = QStringLiteral(" “Undo this optimization” reverts some of them; undo the rest (recorded by a manual optimization) with "
                                "“Undo Pacefire changes” or “Undo advanced”.");
    }
    QString suffixPl;
    QString suffixEn;
    const QuickEffect effect = appliedEffect(run.applied);
    if (effect == QuickEffect::Restart) {
        suffixPl = QStringLiteral(" Część zmian zadziała po ponownym uruchomieniu komputera.");
        suffixEn = QStringLiteral(" Some changes take effect after you restart the PC.");
    } else if (effect == QuickEffect::SignOut) {
        suffixPl = QStringLiteral(" Część zmian zadziała po wylogowaniu.");
        suffixEn = QStringLiteral(" Some changes take effect after you sign out.");
    }

    const int applied = int(run.applied.size());
    // Items no stage reached count with the failed ones: they were not applied either.
    const int notApplied = int(run.failed.size() + run.notReached.size());
    switch (run.finishReason) {
    case QuickFinishReason::Done:
        // The counts are items of the one-click set (Windows settings and advanced steps together),
        // which the dashboard's tweak figure and the guard's count of watched changes are not.
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem: zastosowano z zestawu: %1, już działało: %2.")
                           .arg(applied)
                           .arg(run.plan.active)
                       + suffixPl,
                   QStringLiteral("One-click optimization: applied from the set: %1, already in place: %2.")
                           .arg(applied)
                           .arg(run.plan.active)
                       + suffixEn,
                   QStringLiteral("result"));
        break;
    case QuickFinishReason::Partial:
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem: zastosowano z zestawu: %1, nie powiodło się: %2 (szczegóły "
                                  "na karcie Optymalizacja). Uruchom ją ponownie – pominie to, co już działa.")
                           .arg(applied)
                           .arg(notApplied)
                       + suffixPl,
                   QStringLiteral("One-click optimization: applied from the set: %1, failed: %2 (details on the Optimization "
                                  "card). Run it again – it skips what is already in place.")
                           .arg(applied)
                           .arg(notApplied)
                       + suffixEn,
                   QStringLiteral("warning"));
        break;
    case QuickFinishReason::Failed:
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem: żadna zmiana nie została zastosowana (nie powiodło się: %1). "
                                  "Szczegóły na karcie Optymalizacja.")
                       .arg(notApplied),
                   QStringLiteral("One-click optimization: none of the changes was applied (%1 failed). Details on the Optimization card.")
                       .arg(notApplied),
                   QStringLiteral("error"));
        break;
    case QuickFinishReason::Cancelled:
        // A cancel during the protection has been answered by the optimization's own notice; a
        // stage stopped for a cause (a record its disk could not take) has said that nothing was
        // changed.
        if (!run.changesStarted || (m_quick->stageToldCause && applied == 0))
            break;
        if (applied == 0) {
            notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem przerwana. Nic nie zmieniono."),
                       QStringLiteral("One-click optimization stopped. Nothing was changed."), QStringLiteral("warning"));
        } else {
            notifyUser(QStringLiteral("Przerwano: zastosowano %1, pominięto %2.").arg(applied).arg(run.notReached.size()) + hintPl,
                       QStringLiteral("Stopped: %1 applied, %2 skipped.").arg(applied).arg(run.notReached.size()) + hintEn,
                       QStringLiteral("warning"));
        }
        break;
    case QuickFinishReason::PointFailed:
        notifyProtectionFailed(run.plan.restorePoint == QuickRestorePoint::Hard);
        break;
    case QuickFinishReason::Busy:
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem nie wystartowała, bo w międzyczasie zaczęło się inne zadanie. Uruchom "
                                  "ją ponownie."),
                   QStringLiteral("The one-click optimization did not start because another task began meanwhile. Start it again."),
                   QStringLiteral("warning"));
        break;
    case QuickFinishReason::Refused:
        // The stage's job has said why.
        break;
    }

    trackEvent(QStringLiteral("quick_optimization_finished"), reason);
    appendAuditLog(QStringLiteral("quick-optimization"), QStringLiteral("finish reason=%1 applied=%2 failed=%3 notReached=%4")
                                                             .arg(reason)
                                                             .arg(run.applied.size())
                                                             .arg(run.failed.size())
                                                             .arg(run.notReached.size()));
    refreshUndoState();
    emit quickOptimizationFinished(m_quick->result);
    emit quickOptimizationChanged();
    updateSystemChangeRunning();
    rebuildQuickPlan();
}

bool Backend::quickOptimizing() const
{
    return m_quick->run.running;
}

bool Backend::quickCatalogueStageRunning() const
{
    return m_quick->run.running && m_quick->run.stage == QuickStage::Catalogue;
}

bool Backend::quickAdvancedStageRunning() const
{
    return m_quick->run.running && m_quick->run.stage == QuickStage::Advanced;
}

void Backend::quickCatalogueCancelled(bool stepInFlight)
{
    if (!stepInFlight) {
        quickCatalogueDone(true);
        return;
    }
    // The late result of the step in flight ends the one-click catalogue stage.
    m_quick->stopPending = true;
    m_quick->run.cancelRequested = true;
    m_quick->run.finishing = true;
    emit quickOptimizationChanged();
}

void Backend::quickCatalogueStepSettled()
{
    if (!m_quick->stopPending)
        return;
    m_quick->stopPending = false;
    quickCatalogueDone(true);
}
