#include "playbook/SnapshotKeys.h"

#include "playbook/PlaybookAction.h"
#include "playbook/PowerSettings.h"

#include <QStringList>

namespace {

QString setOrDelete(bool deleting)
{
    return deleting ? QStringLiteral("del") : QStringLiteral("set");
}

} // namespace

QString actionSnapshotKey(const PlaybookAction &action)
{
    switch (action.kind) {
    case PlaybookActionKind::RegistryValue:
        return QStringLiteral("reg|%1|%2|%3").arg(action.path, action.valueName, setOrDelete(action.deleteValue));
    case PlaybookActionKind::RegistryKey:
        return QStringLiteral("regkey|%1|%2").arg(action.path, setOrDelete(action.deleteValue));
    case PlaybookActionKind::Service:
        return QStringLiteral("svc|") + action.serviceName;
    case PlaybookActionKind::ScheduledTask:
        return QStringLiteral("task|") + action.taskPath;
    case PlaybookActionKind::Command:
        return QStringLiteral("cmd|") + action.commandId;
    case PlaybookActionKind::PowerSetting:
        return QStringLiteral("power|%1|%2|ac").arg(action.powerSubgroup.toLower(), action.powerSetting.toLower());
    default:
        return {};
    }
}

QString powerValueKey(const QString &plan, const PlaybookAction &action)
{
    return QStringLiteral("power|%1|%2|%3|ac").arg(plan.toLower(), action.powerSubgroup.toLower(), action.powerSetting.toLower());
}

QString planFreeSnapshotKey(const QString &key)
{
    if (!key.startsWith(QLatin1String("power|")))
        return key;
    const QStringList fields = key.split(QLatin1Char('|'));
    if (fields.size() != 5)
        return key;
    return QStringLiteral("power|%1|%2|ac").arg(fields.at(2), fields.at(3));
}

bool parseSnapshotKey(const QString &key, PlaybookAction *action)
{
    const QStringList fields = key.split(QLatin1Char('|'));
    const QString &word = fields.first();
    const qsizetype count = fields.size();
    PlaybookAction parsed;
    bool perPlan = false;
    if (word == QLatin1String("reg") && count == 4) {
        parsed.kind = PlaybookActionKind::RegistryValue;
        parsed.path = fields.at(1);
        parsed.valueName = fields.at(2);
        parsed.deleteValue = fields.at(3) == QLatin1String("del");
    } else if (word == QLatin1String("regkey") && count == 3) {
        parsed.kind = PlaybookActionKind::RegistryKey;
        parsed.path = fields.at(1);
        parsed.deleteValue = fields.at(2) == QLatin1String("del");
    } else if (word == QLatin1String("svc") && count == 2) {
        parsed.kind = PlaybookActionKind::Service;
        parsed.serviceName = fields.at(1);
    } else if (word == QLatin1String("task") && count == 2) {
        parsed.kind = PlaybookActionKind::ScheduledTask;
        parsed.taskPath = fields.at(1);
    } else if (word == QLatin1String("cmd") && count >= 2) {
        // A command id may itself hold "|": everything after the kind word is the id.
        parsed.kind = PlaybookActionKind::Command;
        parsed.commandId = key.mid(4);
    } else if (word == QLatin1String("power") && count == 4) {
        parsed.kind = PlaybookActionKind::PowerSetting;
        parsed.powerSubgroup = fields.at(1);
        parsed.powerSetting = fields.at(2);
    } else if (word == QLatin1String("power") && count == 5 && parsePowerGuid(fields.at(1), nullptr)) {
        parsed.kind = PlaybookActionKind::PowerSetting;
        parsed.powerSubgroup = fields.at(2);
        parsed.powerSetting = fields.at(3);
        perPlan = true;
    } else {
        return false;
    }
    // Rebuilding the key and comparing makes the parser strict: a last field other than
    // "set"/"del" or "ac", or power GUIDs not in lower case, do not come back the same.
    const QString rebuilt = perPlan ? powerValueKey(fields.at(1), parsed) : actionSnapshotKey(parsed);
    if (rebuilt != key)
        return false;
    if (action)
        *action = parsed;
    return true;
}

QString actionTargetText(const PlaybookAction &action)
{
    switch (action.kind) {
    case PlaybookActionKind::RegistryValue:
        return action.path + QLatin1Char('\\') + action.valueName;
    case PlaybookActionKind::RegistryKey:
        return action.path;
    case PlaybookActionKind::Service:
        return action.serviceName;
    case PlaybookActionKind::ScheduledTask:
        return action.taskPath;
    case PlaybookActionKind::Command:
        return action.command;
    case PlaybookActionKind::PowerSetting:
        return QStringLiteral("power %1/%2 (AC)").arg(action.powerSubgroup, action.powerSetting);
    default:
        return {};
    }
}
