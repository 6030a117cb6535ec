#include "features/quick/QuickKeyMap.h"

#include "features/core/JsonFile.h"
#include "features/quick/QuickPlan.h"
#include "playbook/PlaybookTweak.h"
#include "playbook/PowerSettings.h"

#include <QJsonArray>

QJsonObject keyMapToJson(const QuickKeyMap &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value().isEmpty())
            object.insert(it.key(), QJsonArray::fromStringList(it.value()));
    }
    return object;
}

QuickKeyMap keyMapFromJson(const QJsonValue &value)
{
    QuickKeyMap map;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QStringList keys = jsonStringList(it.value());
        if (!keys.isEmpty())
            map.insert(it.key(), keys);
    }
    return map;
}

QStringList keyMapIds(const QuickKeyMap &map)
{
    QStringList ids;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value().isEmpty())
            ids.append(it.key());
    }
    return ids;
}

void mergeQuickKeys(const std::function<bool(const QString &key)> &keep, QuickKeyMap &result, const QuickKeyMap &source)
{
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        if (quickPlanRowIndex(it.key()) < 0)
            continue;
        for (const QString &key : it.value()) {
            if (key.isEmpty() || !keep(key))
                continue;
            QStringList &keys = result[it.key()];
            if (!keys.contains(key))
                keys.append(key);
        }
    }
}

QStringList tweakChangeKeys(const PlaybookTweak &tweak)
{
    QStringList keys;
    for (const PlaybookAction &action : tweak.actions) {
        QString key;
        try {
            key = activePlanSnapshotKey(action);
        } catch (...) {
            continue;
        }
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}
