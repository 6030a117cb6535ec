#include "features/restore/RestoreToPointJobs.h"

#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "features/restore/RestoreFrequencyJournal.h"
#include "features/restore/RestorePointList.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/SoftRestore.h"
#include "playbook/SoftRestoreAction.h"
#include "platform/Registry.h"
#include "platform/statefile/StateFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <exception>

namespace {

constexpr int kSystemRestoreTimeoutMs = 120000;
constexpr int kErrorOutputKept = 300;

} // namespace

RestoreJobResult runSoftRestoreJob(PlaybookEngine &engine, const QString &path, const QList<PlaybookTweak> &advancedSteps)
{
    RestoreJobResult result;
    try {
        // Read as the list reads it: a file that cannot be used is kept aside and told (through
        // the process's reporter, from this worker), never left to fail the same way again.
        StateFile file(path);
        QByteArray bytes;
        if (file.read(&bytes) != StateFile::ReadStatus::Read) {
            result.message = QStringLiteral("Cannot open soft restore file");
            return result;
        }
        QJsonDocument document;
        QString problem;
        if (!StateFile::parseJson(bytes, StateFile::JsonShape::Object, &document, &problem, softRestoreMembers())) {
            file.setDamaged(problem);
            result.message = QStringLiteral("Invalid soft restore JSON");
            return result;
        }
        qint32 applied = 0;
        QStringList failures;
        for (const QJsonValue &element : document.object().value(QStringLiteral("tweaks")).toArray()) {
            const QJsonObject tweakObject = element.toObject();
            const PlaybookTweak *tweak = engine.findTweak(tweakObject.value(QStringLiteral("id")).toString());
            if (!tweak)
                continue;
            QList<SoftRestoreAction> actions;
            for (const QJsonValue &action : tweakObject.value(QStringLiteral("actions")).toArray())
                actions.append(SoftRestoreAction::fromJson(action.toObject()));
            const PlaybookResult outcome = applySoftRestoreActions(*tweak, actions);
            applied += outcome.okCount;
            for (const ActionOutcome &failure : outcome.errors)
                failures.append(failure.message);
        }
        result.ok = failures.isEmpty();
        result.message = failures.value(0);
        // Windows writes what is put back into its registry on the system drive: with no room
        // left there, that is why the settings did not go back.
        if (!result.ok)
            result.noRoomDrive = platform::registryDriveWithoutRoom();
        result.applied = applied;
        result.failed = qint32(failures.size());
        // What is back where it was before the changes has nothing left to undo.
        engine.forgetRestoredChanges(advancedSteps);
    } catch (const QString &message) {
        result = RestoreJobResult();
        result.message = message;
    } catch (const std::exception &e) {
        result = RestoreJobResult();
        result.message = QString::fromUtf8(e.what());
    } catch (...) {
        result = RestoreJobResult();
        result.message = QStringLiteral("soft restore failed");
    }
    return result;
}

bool isOwnRestorePointDescription(const QString &description)
{
    return description.startsWith(QLatin1String("Pacefire "));
}

RestoreJobResult runSystemRestoreJob(int sequence, bool ownPoint)
{
    RestoreJobResult result;
    // The point was made with no interval between points; Windows takes that back with it. The
    // user's value goes on record before the request: on Windows the restart follows at once.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool recorded = ownPoint && recordRestoreFrequencyForRestore(token);
    const PowerShellResult run = runPowerShellBlocking(
        QStringLiteral("Restore-Computer -RestorePoint %1 -Confirm:$false -ErrorAction Stop; Write-Output 'OK'").arg(sequence),
        kSystemRestoreTimeoutMs, nullptr);
    result.ok = run.normalExit && run.output.contains(QLatin1String("OK"));
    if (!result.ok) {
        if (!run.errorOutput.isEmpty())
            result.message = scriptTextHead(run.errorOutput, kErrorOutputKept);
        else
            result.message = run.normalExit ? QStringLiteral("no confirmation") : QStringLiteral("timed out");
        // No restore is coming: the record goes, and the value is as the user keeps it.
        if (recorded)
            revertRestoreFrequencyJournal(token);
    }
    return result;
}
