#include "playbook/SoftRestore.h"

#include "playbook/EngineDataFolder.h"
#include "playbook/PlaybookTweak.h"
#include "playbook/SnapshotCapture.h"
#include "playbook/SnapshotKeys.h"
#include "playbook/SnapshotRestore.h"

#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QDir>
#include <QFile>
#include <QHash>

QString softRestoreDir()
{
    const QString dir = QDir(engineDataDir()).filePath(QStringLiteral("Restores"));
    QDir().mkpath(dir);
    return dir;
}

QString softRestoreFilePath(const QString &name)
{
    QString safe = name;
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        safe.replace(c, QLatin1Char('_'));
    safe = safe.trimmed();
    if (safe.isEmpty())
        safe = QStringLiteral("restore");
    const QDir dir(softRestoreDir());
    const QString stamp = platform::clock().currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = dir.filePath(QStringLiteral("%1-%2.json").arg(stamp, safe.left(48)));
    for (int counter = 1; QFile::exists(path); ++counter)
        path = dir.filePath(QStringLiteral("%1-%2-%3.json").arg(stamp, safe.left(40)).arg(counter));
    return path;
}

bool softRestoreStateExists(int actionKind, bool hasState, const QString &stateText)
{
    if (actionKind == PlaybookActionKind::RegistryKey)
        return stateText == QLatin1String("1");
    return hasState;
}

namespace {

// Recorded and current states compare as trimmed texts, letter case ignored.
bool sameState(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

PlaybookResult applySoftRestoreActions(const PlaybookTweak &tweak, const QList<SoftRestoreAction> &rows,
                                       const PlaybookProgress &progress)
{
    PlaybookResult result;
    result.tweakId = tweak.id;
    QHash<QString, SoftRestoreAction> byKey;
    for (const SoftRestoreAction &row : rows) {
        if (!row.key.isEmpty())
            byKey.insert(row.key, row);
    }
    for (const PlaybookAction &action : tweak.actions) {
        if (action.kind == PlaybookActionKind::Command)
            continue;
        const auto row = byKey.constFind(actionSnapshotKey(action));
        if (row == byKey.cend() || !row->restorable)
            continue;
        // A value whose bytes the row keeps is in its recorded state only as those bytes.
        const bool exact = row->hasData && action.kind == PlaybookActionKind::RegistryValue;
        try {
            const PlaybookSnapshot current = captureActionSnapshot(action);
            if (row->exists == softRestoreStateExists(action.kind, current.hasOriginalValue, current.originalValue)
                && (exact ? current.hasOriginalData && current.originalType == row->dataType && current.originalData == row->data
                          : sameState(row->value, current.originalValue))) {
                continue;
            }
        } catch (...) {
            // A state that cannot be read counts as different: the recorded one is written back.
        }
        try {
            if (progress)
                progress(QStringLiteral("Restoring: %1").arg(actionTargetText(action)));
            PlaybookSnapshot recorded;
            recorded.kind = row->kind;
            recorded.target = actionTargetText(action);
            recorded.originalValue = row->value;
            recorded.hasOriginalValue = row->exists;
            recorded.originalKind = row->valueKind;
            recorded.hasOriginalData = exact;
            recorded.originalType = row->dataType;
            recorded.originalData = row->data;
            recorded.capturedAt = platform::clock().currentDateTimeUtc();
            // A service or task that is gone has no state left to write back: nothing to count.
            if (restoreActionFromSnapshot(action, recorded) != RestoreEffect::TargetGone)
                ++result.okCount;
        } catch (const QString &message) {
            result.errors.append(recordActionOutcome(action, message, ActionOutcomeStatus::Failed));
        } catch (...) {
            result.errors.append(recordActionOutcome(action, QStringLiteral("restore failed"), ActionOutcomeStatus::Failed));
        }
    }
    return result;
}
