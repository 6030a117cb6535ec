#include "tests/support/MachineState.h"

#include "playbook/PlaybookRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

const char *const kStateFiles[] = {"registry.json", "services.json", "tasks.json", "power.json"};
const QString kRegistry = QStringLiteral("registry.json");

// A registry key's children ("keys") or values ("values") by lower-case name.
QMap<QString, QJsonObject> byName(const QJsonObject &node, const QString &member)
{
    QMap<QString, QJsonObject> entries;
    for (const QJsonValue &entry : node.value(member).toArray())
        entries.insert(entry[QStringLiteral("name")].toString().toLower(), entry.toObject());
    return entries;
}

QMap<QString, QJsonObject> childKeys(const QJsonObject &node)
{
    return byName(node, QStringLiteral("keys"));
}

QMap<QString, QJsonObject> valuesOf(const QJsonObject &node)
{
    return byName(node, QStringLiteral("values"));
}

bool holdsValues(const QJsonObject &node)
{
    if (!node.value(QStringLiteral("values")).toArray().isEmpty())
        return true;
    const QMap<QString, QJsonObject> keys = childKeys(node);
    return std::any_of(keys.cbegin(), keys.cend(), holdsValues);
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void compareKeys(const QString &path, const QJsonObject &before, const QJsonObject &after, QStringList *differences)
{
    const QMap<QString, QJsonObject> valuesBefore = valuesOf(before);
    const QMap<QString, QJsonObject> valuesAfter = valuesOf(after);
    for (auto it = valuesBefore.cbegin(); it != valuesBefore.cend(); ++it) {
        const QString name = path + QStringLiteral(" : ") + it->value(QStringLiteral("name")).toString();
        if (!valuesAfter.contains(it.key()))
            differences->append(QStringLiteral("value gone: ") + name);
        else if (valuesAfter.value(it.key()) != *it)
            differences->append(QStringLiteral("value changed: %1 from %2 to %3").arg(name, compact(*it), compact(valuesAfter.value(it.key()))));
    }
    for (auto it = valuesAfter.cbegin(); it != valuesAfter.cend(); ++it) {
        if (!valuesBefore.contains(it.key()))
            differences->append(QStringLiteral("value added: %1 : %2").arg(path, compact(*it)));
    }

    const QMap<QString, QJsonObject> keysBefore = childKeys(before);
    const QMap<QString, QJsonObject> keysAfter = childKeys(after);
    for (auto it = keysBefore.cbegin(); it != keysBefore.cend(); ++it) {
        const QString child = path + QLatin1Char('\\') + it->value(QStringLiteral("name")).toString();
        if (!keysAfter.contains(it.key()))
            differences->append(QStringLiteral("key gone: ") + child);
        else
            compareKeys(child, *it, keysAfter.value(it.key()), differences);
    }
    for (auto it = keysAfter.cbegin(); it != keysAfter.cend(); ++it) {
        if (!keysBefore.contains(it.key()) && holdsValues(*it))
            differences->append(QStringLiteral("key added with values: ") + path + QLatin1Char('\\') + it->value(QStringLiteral("name")).toString());
    }
}

QJsonObject withoutKey(QJsonObject node, QStringList path)
{
    if (path.isEmpty())
        return node;
    const QString name = path.takeFirst();
    QJsonArray keys;
    for (const QJsonValue &key : node.value(QStringLiteral("keys")).toArray()) {
        const QJsonObject child = key.toObject();
        if (child.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) != 0)
            keys.append(child);
        else if (!path.isEmpty())
            keys.append(withoutKey(child, path));
    }
    node.insert(QStringLiteral("keys"), keys);
    return node;
}

} // namespace

MachineState MachineState::read(const QString &root)
{
    MachineState state;
    for (const char *name : kStateFiles) {
        QFile file(QDir(root).filePath(QLatin1String(name)));
        if (file.open(QIODevice::ReadOnly))
            state.m_files.insert(QLatin1String(name), file.readAll());
    }
    return state;
}

QStringList MachineState::differencesTo(const MachineState &after) const
{
    QStringList differences;
    for (const char *file : kStateFiles) {
        const QString name = QLatin1String(file);
        if (name == kRegistry)
            continue;
        if (m_files.value(name) != after.m_files.value(name))
            differences.append(QStringLiteral("%1 differs: %2 became %3").arg(name, QString::fromUtf8(m_files.value(name)),
                                                                              QString::fromUtf8(after.m_files.value(name))));
    }
    const QJsonObject before = QJsonDocument::fromJson(m_files.value(kRegistry)).object();
    const QJsonObject now = QJsonDocument::fromJson(after.m_files.value(kRegistry)).object();
    if (before.value(QStringLiteral("schemaVersion")) != now.value(QStringLiteral("schemaVersion")))
        differences.append(QStringLiteral("registry.json: another schema version"));
    const QJsonObject rootsBefore = before.value(QStringLiteral("roots")).toObject();
    const QJsonObject rootsNow = now.value(QStringLiteral("roots")).toObject();
    QStringList roots = rootsBefore.keys() + rootsNow.keys();
    roots.removeDuplicates();
    for (const QString &root : std::as_const(roots))
        compareKeys(root, rootsBefore.value(root).toObject(), rootsNow.value(root).toObject(), &differences);
    return differences;
}

MachineState MachineState::withoutRegistryKey(const QString &keyPath, const QString &userSid) const
{
    platform::RegHive hive = platform::RegHive::LocalMachine;
    QString subKey;
    QString error;
    if (!parseRegistryKeyPath(keyPath, &hive, &subKey, &error))
        return *this;
    QString root = QStringLiteral("HKLM");
    switch (hive) {
    case platform::RegHive::ClassesRoot:
        subKey = QStringLiteral("SOFTWARE\\Classes\\") + subKey;
        break;
    case platform::RegHive::CurrentUser:
        root = QStringLiteral("HKU");
        subKey = userSid + QLatin1Char('\\') + subKey;
        break;
    case platform::RegHive::Users:
        root = QStringLiteral("HKU");
        break;
    case platform::RegHive::CurrentConfig:
        root = QStringLiteral("HKCC");
        break;
    case platform::RegHive::LocalMachine:
        break;
    }
    QJsonObject registry = QJsonDocument::fromJson(m_files.value(kRegistry)).object();
    QJsonObject roots = registry.value(QStringLiteral("roots")).toObject();
    roots.insert(root, withoutKey(roots.value(root).toObject(), subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts)));
    registry.insert(QStringLiteral("roots"), roots);
    MachineState state = *this;
    state.m_files.insert(kRegistry, QJsonDocument(registry).toJson(QJsonDocument::Indented));
    return state;
}
