// "Undo this optimization": takes back exactly the changes the one-click ledger lists, newest
// first, and nothing a manual optimization recorded.

#include "features/core/Backend.h"

#include "features/quick/ElevatedAsOtherUser.h"
#include "features/quick/QuickController.h"
#include "playbook/PlaybookEngine.h"

#include <algorithm>

QList<std::pair<QString, QStringList>> Backend::quickUndoEntries() const
{
    const QuickKeyMap ledger = m_quick->undoableKeys();
    QStringList order = orderQuickItemIds(keyMapIds(ledger));
    std::reverse(order.begin(), order.end());
    QList<std::pair<QString, QStringList>> entries;
    for (const QString &id : std::as_const(order)) {
        const QStringList keys = ledger.value(id);
        QStringList revert;
        // In the order the tweak records them, so that reversed the last change goes first; keys
        // its current definition no longer produces come after them, and so are reverted first.
        if (const PlaybookTweak *tweak = m_quick->tweakFor(id)) {
            for (const QString &key : engine().snapshotKeysOf(*tweak)) {
                if (keys.contains(key))
                    revert.append(key);
            }
        }
        for (const QString &key : keys) {
            if (!revert.contains(key))
                revert.append(key);
        }
        std::reverse(revert.begin(), revert.end());
        entries.append({id, revert});
    }
    return entries;
}

void Backend::undoQuickOptimization()
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || warnIfSystemBusy(false))
        return;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("undoQuickOptimization"));
        return;
    }
    if (elevatedAsOtherUser()) {
        notifyUser(QStringLiteral("Pacefire działa na innym koncie administratora – uruchom go ze swojego konta, aby cofnąć zmiany w "
                                  "Twoim profilu."),
                   QStringLiteral("Pacefire runs under another administrator account – start it from your own account to undo the "
                                  "changes in your profile."),
                   QStringLiteral("warning"));
        return;
    }
    const QList<std::pair<QString, QStringList>> entries = quickUndoEntries();
    if (entries.isEmpty()) {
        notifyUser(QStringLiteral("Nie ma zmian tej optymalizacji do cofnięcia."), QStringLiteral("There are no changes of this optimization to undo."),
                   QStringLiteral("notice"));
        refreshUndoState();
        return;
    }
    QStringList ids;
    for (const auto &entry : entries)
        ids.append(entry.first);
    trackEvent(QStringLiteral("quick_optimization_undo"), QString());
    appendAuditLog(QStringLiteral("undo-quick"), ids.join(QLatin1Char(',')));
    // No tweak is reverted as a whole: only the listed keys, so a manual record stays.
    startUndo({}, UndoScope::Quick, {}, entries);
}

bool Backend::canUndoQuick() const
{
    return undoStored(UndoScope::Quick) && !changeTaskRunning() && !m_quick->run.running;
}

bool Backend::quickChangeHasSnapshots(const QString &id) const
{
    return m_quick->changeHasSnapshots(id);
}

QStringList Backend::quickUndoableItemIds() const
{
    return orderQuickItemIds(keyMapIds(m_quick->undoableKeys()));
}
