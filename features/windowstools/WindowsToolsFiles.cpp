#include "features/windowstools/WindowsToolsFiles.h"

#include "features/windowstools/ToolScript.h"
#include "platform/Machine.h"
#include "platform/ScriptMembers.h"

#include <QDir>

#include <algorithm>

QString toolsAppDataDir()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    if (appData.isEmpty())
        return QDir::homePath() + QStringLiteral("/AppData/Roaming/Pacefire");
    return QDir(appData).filePath(QStringLiteral("Pacefire"));
}

QString toolsSettingsFilePath()
{
    return toolsAppDataDir() + QStringLiteral("/settings.ini");
}

QString toolBackupFolder()
{
    return toolsAppDataDir() + QStringLiteral("/WindowsTools");
}

QString toolBackupPath(const QString &id)
{
    const bool plain = !id.isEmpty() && id.size() <= 64
        && std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x80; });
    return plain ? toolBackupFolder() + QLatin1Char('/') + id + QStringLiteral(".json") : QString();
}

QVariantList listToolBackups()
{
    QVariantList ids;
    const QString folder = toolBackupFolder();
    if (!QFileInfo(folder).isDir())
        return ids;
    // A folder in a backup's place stands for a change all the same: its undo tells it damaged.
    for (const QFileInfo &file : StateFile::entries(folder, {QStringLiteral("*.json")}, QDir::Unsorted, QDir::Hidden))
        ids.append(file.completeBaseName());
    return ids;
}

StateFile::JsonMembers parseToolBackupMembers(const QString &script, bool token)
{
    return platform::scriptJsonMembers(script, token ? QStringLiteral("TokenBackupMembers") : QStringLiteral("ValueBackupMembers"));
}

const StateFile::JsonMembers &toolBackupMembers(const QJsonObject &backup)
{
    static const QString script = [] {
        bool ok = false;
        return QString::fromUtf8(toolScriptBytes(&ok));
    }();
    static const StateFile::JsonMembers value = parseToolBackupMembers(script, false);
    static const StateFile::JsonMembers token = parseToolBackupMembers(script, true);
    return backup.value(QLatin1String("Type")).toString() == QLatin1String("token") ? token : value;
}

QString readRegistryString(platform::RegHive hive, const QString &subKey, const QString &name)
{
    platform::RegValue value;
    if (platform::registry().queryValue(hive, subKey, name, &value) != 0 || value.type != platform::RegType::Sz || value.data.size() < 2)
        return {};
    return value.toString();
}

QString tokenValue(const QString &text, const QString &token)
{
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        if (part.left(equals).trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return part.mid(equals + 1).trimmed();
    }
    return {};
}
