// The content of a soft restore file: every catalogue tweak with its status and the current
// state of each of its actions.

#include "playbook/PlaybookEngine.h"

#include "playbook/PlaybookRegistry.h"
#include "playbook/SnapshotCapture.h"
#include "playbook/SnapshotKeys.h"
#include "playbook/SoftRestore.h"

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"

#include <QJsonArray>

namespace {

// Whether a registry value's text, written back as applying a file writes a text, gives the
// value again, type and bytes.
bool textCarriesValue(const PlaybookAction &action, const PlaybookSnapshot &captured)
{
    PlaybookSnapshot text = captured;
    text.hasOriginalData = false;
    return recordedRegistryValue(action, text) == platform::RegValue{captured.originalType, captured.originalData};
}

SoftRestoreAction softRestoreRow(const PlaybookAction &action)
{
    SoftRestoreAction row;
    row.key = actionSnapshotKey(action);
    row.kind = actionKindName(action.kind);
    row.target = actionTargetText(action);
    row.restorable = action.kind != PlaybookActionKind::Command;
    try {
        const PlaybookSnapshot current = captureActionSnapshot(action);
        row.value = current.originalValue;
        row.valueKind = current.originalKind;
        row.exists = softRestoreStateExists(action.kind, current.hasOriginalValue, current.originalValue);
        if (action.kind == PlaybookActionKind::RegistryValue && current.hasOriginalData && !textCarriesValue(action, current)) {
            row.hasData = true;
            row.dataType = current.originalType;
            row.data = current.originalData;
        }
        if (action.kind == PlaybookActionKind::Command) {
            row.exists = false;
            row.value.clear();
        }
    } catch (...) {
        // A state that cannot be read is recorded as such and never written back.
        row.exists = false;
        row.restorable = false;
    }
    return row;
}

} // namespace

QJsonObject PlaybookEngine::softRestoreJson(const QString &name, const QString &notes) const
{
    QJsonObject file{
        {QStringLiteral("version"), 2},
        {QStringLiteral("savedAtUtc"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("machineName"), platform::systemInfo().hostName()},
        {QStringLiteral("name"), name},
    };
    if (!notes.isEmpty())
        file.insert(QStringLiteral("notes"), notes);

    QJsonArray tweaks;
    for (const PlaybookTweak &tweak : m_tweaks) {
        QList<int> statuses;
        QJsonArray actions;
        for (const PlaybookAction &action : tweak.actions) {
            statuses.append(probeAction(action));
            actions.append(softRestoreRow(action).toJson());
        }
        tweaks.append(QJsonObject{
            {QStringLiteral("id"), tweak.id},
            {QStringLiteral("name"), tweak.title},
            {QStringLiteral("category"), categoryName(tweak.category)},
            {QStringLiteral("status"), tweakStatusName(combineTweakStatus(statuses))},
            {QStringLiteral("actions"), actions},
        });
    }
    file.insert(QStringLiteral("tweaks"), tweaks);
    return file;
}
