#include "playbook/PowerSettings.h"

#include "playbook/PlaybookTweak.h"
#include "playbook/SnapshotKeys.h"

#include "platform/Machine.h"
#include "platform/PowerManagement.h"

#include <QRegularExpression>

using platform::PowerFunction;

bool PowerApi::isComplete() const
{
    return getActiveScheme && setActiveScheme && readAcValueIndex && writeAcValueIndex;
}

PowerApi loadPowerApi()
{
    platform::PowerManagement &power = platform::power();
    PowerApi api;
    if (power.hasFunction(PowerFunction::GetActiveScheme))
        api.getActiveScheme = [&power](QUuid *scheme) { return power.getActiveScheme(scheme); };
    if (power.hasFunction(PowerFunction::SetActiveScheme))
        api.setActiveScheme = [&power](const QUuid &scheme) { return power.setActiveScheme(scheme); };
    if (power.hasFunction(PowerFunction::ReadAcValueIndex)) {
        api.readAcValueIndex = [&power](const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 *value) {
            return power.readAcValueIndex(scheme, subgroup, setting, value);
        };
    }
    if (power.hasFunction(PowerFunction::WriteAcValueIndex)) {
        api.writeAcValueIndex = [&power](const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 value) {
            return power.writeAcValueIndex(scheme, subgroup, setting, value);
        };
    }
    return api;
}

bool parsePowerGuid(const QString &text, QUuid *guid)
{
    // QUuid alone accepts trailing text and unbalanced braces; a GUID here is exactly 36 digits
    // and hyphens, or those in a pair of braces.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}"
        "|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return false;
    const QUuid parsed = QUuid::fromString(trimmed);
    if (parsed.isNull())
        return false;
    if (guid)
        *guid = parsed;
    return true;
}

bool activePowerPlanGuid(QUuid *scheme)
{
    const PowerApi api = loadPowerApi();
    if (!api.isComplete())
        return false;
    QUuid active;
    if (api.getActiveScheme(&active) != 0 || active.isNull())
        return false;
    if (scheme)
        *scheme = active;
    return true;
}

QString powerPlanText(const QUuid &plan)
{
    return plan.toString(QUuid::WithoutBraces).toLower();
}

QString activePlanSnapshotKey(const PlaybookAction &action)
{
    if (action.kind != PlaybookActionKind::PowerSetting)
        return actionSnapshotKey(action);
    QUuid active;
    if (!activePowerPlanGuid(&active))
        throw QStringLiteral("Cannot read the active power plan");
    return powerValueKey(powerPlanText(active), action);
}

QStringList powerSnapshotKeys(const PlaybookTweak &tweak)
{
    QStringList keys;
    for (const PlaybookAction &action : tweak.actions) {
        const QString key = activePlanSnapshotKey(action);
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}
