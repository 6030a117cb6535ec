// Settling, once after the start, the work that a crash or a forced exit interrupted.

#include "features/core/Backend.h"

#include "features/quick/JsonStringList.h"
#include "features/quick/QuickTime.h"
#include "features/restore/RestoreFrequencyJournal.h"

#include <QFile>

void Backend::runStartupRecovery()
{
    reloadPlaybook();
    recoverOptimizationJournal();
    refreshAdvancedTaskStatus();

    recoverInterruptedQuickOptimization();
    rebuildQuickResult();
    refreshUndoState();
    emit quickOptimizationChanged();
    rebuildQuickPlan();

    recoverRestoreFrequency();
    noticeWithdrawnChanges();
}

void Backend::recoverInterruptedQuickOptimization()
{
    // A one-click run of this process is its own business; only a run left "running" by an
    // earlier process is settled here. It is not resumed.
    if (m_quickRun.running || m_quickState.value(QStringLiteral("state")).toString() != QLatin1String("running"))
        return;

    m_quickState.insert(QStringLiteral("state"), QStringLiteral("interrupted"));
    m_quickState.insert(QStringLiteral("reason"), QStringLiteral("cancelled"));
    m_quickState.insert(QStringLiteral("finishedAt"), quickLocalTimeText());
    m_quickState.insert(QStringLiteral("dismissed"), false);
    // Without the catalogue the changes of its tweaks cannot be told; the ledger is completed,
    // and the user told, once the catalogue has loaded.
    updateQuickOwnership();
    appendAuditLog(QStringLiteral("quick-optimization-recovery"), QStringLiteral("interrupted"));
    if (m_playbookLoaded)
        postQuickRecoveryNotice();
    else
        m_quickRecoveryNoticePending = true;
}

void Backend::postQuickRecoveryNotice()
{
    m_quickRecoveryNoticePending = false;
    const QuickKeyMap undoable = quickUndoableKeys();
    QStringList ids = jsonStringList(m_quickState.value(QStringLiteral("applied")));
    const QString current = m_quickState.value(QStringLiteral("current")).toString();
    if (!current.isEmpty() && !ids.contains(current))
        ids.append(current);
    bool byQuickUndo = false;
    bool byManualUndo = false;
    for (const QString &id : std::as_const(ids)) {
        const QuickChangeCover cover = quickChangeCover(id, undoable);
        byQuickUndo = byQuickUndo || cover.byQuickUndo;
        byManualUndo = byManualUndo || cover.byManualUndo;
    }

    const QString notice = QStringLiteral("notice");
    const bool nothingChanged = m_quickState.value(QStringLiteral("stage")).toString() == QLatin1String("preflight")
        || (!byQuickUndo && !byManualUndo);
    if (nothingChanged) {
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem nie dokończyła się, bo Pacefire został zamknięty, zanim cokolwiek "
                                  "zmieniła. Możesz uruchomić ją ponownie."),
                   QStringLiteral("The one-click optimization did not finish because Pacefire was closed before it changed anything. "
                                  "You can run it again."),
                   notice);
    } else if (!byManualUndo) {
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem nie dokończyła się, bo Pacefire został zamknięty. Zastosowane zmiany "
                                  "możesz cofnąć na karcie Optymalizacja; ponowne uruchomienie pominie to, co już działa."),
                   QStringLiteral("The one-click optimization did not finish because Pacefire was closed. You can undo the applied "
                                  "changes on the Optimization card; running it again skips what is already in place."),
                   notice);
    } else if (byQuickUndo) {
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem nie dokończyła się, bo Pacefire został zamknięty. Część zastosowanych "
                                  "zmian cofniesz na karcie Optymalizacja („Cofnij tę optymalizację”); te z zapisem z ręcznej "
                                  "optymalizacji – przyciskiem „Cofnij zmiany Pacefire” lub „Cofnij zaawansowane”. Ponowne "
                                  "uruchomienie pominie to, co już działa."),
                   QStringLiteral("The one-click optimization did not finish because Pacefire was closed. You can undo some of the "
                                  "applied changes on the Optimization card (“Undo this optimization”); those recorded by a manual "
                                  "optimization with “Undo Pacefire changes” or “Undo advanced”. Running it again skips what is "
                                  "already in place."),
                   notice);
    } else {
        notifyUser(QStringLiteral("Optymalizacja jednym kliknięciem nie dokończyła się, bo Pacefire został zamknięty. Zmiany, które "
                                  "zdążyła wprowadzić, cofniesz przyciskiem „Cofnij zmiany Pacefire” lub „Cofnij zaawansowane” (mają "
                                  "zapis z ręcznej optymalizacji); ponowne uruchomienie pominie to, co już działa."),
                   QStringLiteral("The one-click optimization did not finish because Pacefire was closed. Undo the changes it made "
                                  "with “Undo Pacefire changes” or “Undo advanced” (they were recorded by a manual optimization); "
                                  "running it again skips what is already in place."),
                   notice);
    }
}

void Backend::recoverRestoreFrequency()
{
    // Only an elevated process may write the frequency back; otherwise the journal waits for a
    // later elevated start.
    if (!QFile::exists(restoreFrequencyJournalPath()) || !isAdmin())
        return;
    const bool restored = revertRestoreFrequencyJournal(QString());
    appendAuditLog(QStringLiteral("restore-frequency-recovery"), restored ? QStringLiteral("restored") : QStringLiteral("failed"));
}

void Backend::noticeWithdrawnChanges()
{
    const QString shownKey = QStringLiteral("withdrawnTweakNoticeShown");
    if (m_settings.value(shownKey, false).toBool())
        return;
    const QStringList keys = undoCandidateKeys();
    const bool withdrawn = std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) {
        return key.contains(QLatin1String("|ExecutionPolicy|")) || key.contains(QLatin1String("|SettingsPageVisibility|"));
    });
    // Nothing is written while no such change exists, so the check repeats at the next start.
    if (!withdrawn)
        return;
    m_settings.setValue(shownKey, true);
    notifyUser(QStringLiteral("Wcześniejsza wersja Pacefire zmieniła ustawienie, którego już nie stosuje (zasady wykonywania PowerShell "
                              "lub ukryte strony Ustawień). Użyj „Cofnij”, aby przywrócić poprzednią wartość."),
               QStringLiteral("An earlier Pacefire version changed a setting it no longer applies (PowerShell execution policy or "
                              "hidden Settings pages). Use Undo to restore the previous value."),
               QStringLiteral("warning"));
}
