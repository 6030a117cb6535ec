#include "features/restore/HardRestorePointJob.h"

#include "features/core/ProcessRunner.h"
#include "features/core/UnsavedRecordText.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "features/restore/SystemProtectionProbe.h"
#include "platform/Volumes.h"

#include <QFileInfo>
#include <QUuid>

namespace {

constexpr int kScriptTimeoutMs = 150000;

// Any point made no earlier than 24 hours before the script started counts, also one Windows
// made before and for which it declined a new one.
const QString kRecentPointCheck = QStringLiteral(
    "$start = Get-Date; %1; $rp = Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Where-Object { "
    "[Management.ManagementDateTimeConverter]::ToDateTime($_.CreationTime) -ge $start.AddHours(-24) } | Select-Object -First 1; "
    "if ($rp) { Write-Output 'RESTORE_OK' } else { Write-Output 'RESTORE_MISSING' }");

// The newest point of exactly this description must have been made within the last two minutes.
const QString kExactPointCheck = QStringLiteral(
    "$start = Get-Date; %1; $rp = Get-ComputerRestorePoint -ErrorAction SilentlyContinue | Where-Object { $_.Description -eq '%2' } | "
    "Sort-Object SequenceNumber | Select-Object -Last 1; if ($rp -and "
    "[Management.ManagementDateTimeConverter]::ToDateTime($rp.CreationTime) -ge $start.AddMinutes(-2)) { Write-Output 'RESTORE_OK' } "
    "else { Write-Output 'RESTORE_MISSING' }");

// A command that fails stops its script (-ErrorAction Stop) before the check prints anything.
const QString kCreationCommands[] = {
    QStringLiteral("Checkpoint-Computer -Description '%1' -RestorePointType MODIFY_SETTINGS -ErrorAction Stop -WarningAction "
                   "SilentlyContinue"),
    QStringLiteral("Invoke-CimMethod -Namespace root/default -ClassName SystemRestore -MethodName CreateRestorePoint -Arguments "
                   "@{Description='%1'; RestorePointType=[uint32]12; EventType=[uint32]100} -ErrorAction Stop | Out-Null"),
};

} // namespace

RestoreJobResult runHardRestorePointJob(const QString &escapedDescription, bool requireFreshPoint)
{
    RestoreJobResult result;
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    StateFileWriter::Outcome journal;
    if (requireFreshPoint && !overrideRestoreFrequency(token, &journal)) {
        // The journal is the first thing written; a registry value that could not be read has
        // no folder to name.
        if (!journal.ok) {
            result.recordFolder = QFileInfo(restoreFrequencyJournalPath()).path();
            result.recordCause = int(UnsavedRecordText::causeOf(journal));
        }
        return result;
    }

    for (const QString &command : kCreationCommands) {
        // Each placeholder is filled in one pass, so text of the description is never read as
        // a placeholder.
        const QString creation = command.arg(escapedDescription);
        const QString script = requireFreshPoint ? kExactPointCheck.arg(creation, escapedDescription) : kRecentPointCheck.arg(creation);
        if (runPowerShellBlocking(script, kScriptTimeoutMs, nullptr).output.contains(QLatin1String("RESTORE_OK"))) {
            result.ok = true;
            break;
        }
    }
    if (requireFreshPoint)
        revertRestoreFrequencyJournal(token);
    if (!result.ok) {
        // Windows says why only in words of its own language: what it needs is looked at instead.
        // With System Protection on, a system drive without the room System Restore keeps for a
        // point is the cause.
        const QString root = platform::systemVolumeRoot();
        const qint64 free = platform::freeBytesOf(root);
        if (free >= 0 && free < kRestorePointRoomBytes && readSystemProtectionState(root) == QLatin1String("on"))
            result.noRoomDrive = root;
    }
    return result;
}
