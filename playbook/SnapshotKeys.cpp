#include "playbook/SnapshotKeys.h"

#include "playbook/PlaybookAction.h"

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
