#include "tests/support/PlaybookTestSupport.h"

#include "playbook/PlaybookRegistry.h"
#include "playbook/SnapshotKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace PlaybookTestSupport
