// Settling, after the start, the restore-point frequency an earlier process changed, and telling
// the user once about changes that an earlier version made and this one no longer applies.

#include "features/core/Backend.h"

#include "features/restore/RestoreFrequencyJournal.h"
#include "platform/statefile/SettingsFile.h"

#include <QFileInfo>

#include <algorithm>

void Backend::recoverRestoreFrequency()
{
    // Only an elevated process may write the frequency back; otherwise the journal waits, unread,
    // for a later elevated start.
    if (!QFileInfo::exists(restoreFrequencyJournalPath()) && !QFileInfo(restoreFrequencyJournalPath()).isSymLink())
        return;
    if (!isAdmin())
        return;
    const RestoreFrequencyRevert revert = settleRestoreFrequencyJournal(QString());
    if (revert != RestoreFrequencyRevert::NothingToDo)
        appendAuditLog(QStringLiteral("restore-frequency-recovery"), restoreFrequencyRevertText(revert));
}

void Backend::noticeWithdrawnChanges()
{
    const QString shownKey = QStringLiteral("withdrawnTweakNoticeShown");
    if (settings().value(shownKey, false).toBool())
        return;
    const QStringList keys = undoCandidateKeys();
    const bool withdrawn = std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) {
        return key.contains(QLatin1String("|ExecutionPolicy|")) || key.contains(QLatin1String("|SettingsPageVisibility|"));
    });
    // Nothing is written while no such change exists, so the check repeats at the next start.
    if (!withdrawn)
        return;
    settings().setValue(shownKey, true);
    notifyUser(QStringLiteral("Wcześniejsza wersja Pacefire zmieniła ustawienie, którego już nie stosuje (zasady wykonywania PowerShell "
                              "lub ukryte strony Ustawień). Użyj „Cofnij”, aby przywrócić poprzednią wartość."),
               QStringLiteral("An earlier Pacefire version changed a setting it no longer applies (PowerShell execution policy or "
                              "hidden Settings pages). Use Undo to restore the previous value."),
               QStringLiteral("warning"));
}
