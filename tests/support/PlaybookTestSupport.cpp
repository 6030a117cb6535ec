#include "tests/support/PlaybookTestSupport.h"

#include "playbook/PlaybookRegistry.h"
#include "playbook/SnapshotKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace PlaybookTestSupport {

QString describe(const PlaybookAction &action)
{
    const QString key = actionSnapshotKey(action);
    switch (action.kind) {
    case PlaybookActionKind::RegistryValue:
        if (action.deleteValue)
            return key;
        return key + QLatin1Char('=') + registryValueText(action.data, action.valueType) + QLatin1Char(':')
            + registryValueKindName(action.valueType);
    case PlaybookActionKind::Command:
        return key + QLatin1Char('=') + action.command;
    case PlaybookActionKind::Service:
        return key + QLatin1Char('=') + QString::number(action.serviceStartType);
    case PlaybookActionKind::ScheduledTask:
        return key + (action.taskEnable ? QLatin1String("=enable") : QLatin1String("=disable"));
    default:
        return key;
    }
}

QStringList describe(const QList<PlaybookAction> &actions)
{
    QStringList lines;
    for (const PlaybookAction &action : actions)
        lines.append(describe(action));
    return lines;
}

QHash<QString, QString> keyMap(const QStringList &pairs)
{
    QHash<QString, QString> keys;
    for (const QString &pair : pairs)
        keys.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return keys;
}

QString thrownBy(const std::function<void()> &call)
{
    try {
        call();
    } catch (const QString &message) {
        return message;
    }
    return QString();
}

bool writeFile(const QString &root, const QString &relativePath, const QByteArray &content)
{
    const QString path = QDir(root).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

PlaybookAction powerAction(const QString &subgroup, const QString &setting, quint32 value)
{
    PlaybookAction action;
    action.kind = PlaybookActionKind::PowerSetting;
    action.powerSubgroup = subgroup;
    action.powerSetting = setting;
    action.powerAcValue = qint32(value);
    return action;
}

PlaybookAction sleepAction(quint32 seconds)
{
    return powerAction(kSleepSubgroup, kSleepSetting, seconds);
}

platform::sim::Fault fault(const QString &facility, const QString &op, long error, const QString &target, int times)
{
    platform::sim::Fault f;
    f.facility = facility;
    f.op = op;
    f.target = target;
    f.error = error;
    f.times = times;
    return f;
}

platform::sim::Fault heldCall(const QString &facility, const QString &op, const QString &target, const QString &gate)
{
    platform::sim::Fault f = fault(facility, op, 0, target, 1);
    f.gate = gate;
    return f;
}

void addCanned(platform::sim::SimMachine &machine, const QString &program, const QString &exactCommand, int exitCode,
               const QString &errorOutput, bool oem)
{
    platform::sim::CommandResponse response;
    response.program = program;
    response.match = QLatin1Char('^') + QRegularExpression::escape(exactCommand) + QLatin1Char('$');
    response.exitCode = exitCode;
    response.errorOutput = errorOutput;
    response.oem = oem;
    machine.commands().add(response);
}

} // namespace PlaybookTestSupport
