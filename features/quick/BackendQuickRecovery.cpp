// Settling a one-click run that an earlier process left running.

#include "features/core/Backend.h"

#include "features/core/JsonFile.h"
#include "features/quick/QuickController.h"
#include "features/quick/QuickTime.h"

void Backend::recoverInterruptedQuickOptimization()
{
    // A one-click run of this process is its own business; only a run left "running" by an
    // earlier process is settled here. It is not resumed.
    if (m_quick->run.running || m_quick->state.value(QStringLiteral("state")).toString() != QLatin1String("running"))
        return;

    m_quick->state.insert(QStringLiteral("state"), QStringLiteral("interrupted"));
    m_quick->state.insert(QStringLiteral("reason"), QStringLiteral("cancelled"));
    m_quick->state.insert(QStringLiteral("finishedAt"), quickLocalTimeText());
    m_quick->state.insert(QStringLiteral("dismissed"), false);
    // Without the catalogue the changes of its tweaks cannot be told; the ledger is completed,
    // and the user told, once the catalogue has loaded.
    updateQuickOwnership();
    appendAuditLog(QStringLiteral("quick-optimization-recovery"), QStringLiteral("interrupted"));
    if (playbookLoaded())
        postQuickRecoveryNotice();
    else
        m_quick->recoveryNoticePending = true;
}

void Backend::postQuickRecoveryNotice()
{
    m_quick->recoveryNoticePending = false;
    const QuickKeyMap undoable = m_quick->undoableKeys();
    QStringList ids = jsonStringList(m_quick->state.value(QStringLiteral("applied")));
    const QString current = m_quick->state.value(QStringLiteral("current")).toString();
    if (!current.isEmpty() && !ids.contains(current))
        ids.append(current);
    bool byQuickUndo = false;
    bool byManualUndo = false;
    for (const QString &id : std::as_const(ids)) {
        const QuickController::ChangeCover cover = m_quick->changeCover(id, undoable);
        byQuickUndo = byQuickUndo || cover.byQuickUndo;
        byManualUndo = byManualUndo || cover.byManualUndo;
    }

    const QString notice = QStringLiteral("notice");
    const bool nothingChanged = m_quick->state.value(QStringLiteral("stage")).toString() == QLatin1String("preflight")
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
