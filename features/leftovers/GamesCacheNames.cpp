#include "features/leftovers/GamesCacheNames.h"

#include "features/core/AppPaths.h"
#include "features/leftovers/LeftoverPath.h"
#include "platform/statefile/StateFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QHash<QString, QString> namesOf(const QJsonObject &cache)
{
    QHash<QString, QString> names;
    const QJsonArray games = cache.value(QLatin1String("games")).toArray();
    for (const QJsonValue &game : games) {
        const QJsonObject object = game.toObject();
        const QString name = object.value(QLatin1String("name")).toString().trimmed();
        const QString installPath = object.value(QLatin1String("installPath")).toString().trimmed();
        if (!name.isEmpty() && !installPath.isEmpty())
            names.insert(pathKey(installPath), name);
    }
    return names;
}

} // namespace

QHash<QString, QString> parseGamesCacheNames(const QByteArray &json)
{
    return namesOf(QJsonDocument::fromJson(json).object());
}

QHash<QString, QString> readGamesCacheNames(const QString &path)
{
    if (path.isEmpty())
        return {};
    // Read as the booster reads it (a scan that has just ended may still have its cache on the
    // way to the disk, which the keeper waits for): a cache that cannot be used is kept aside and
    // told, not passed over without a word.
    StateFile cache(path, gamesCacheLimit);
    QJsonDocument document;
    if (cache.readJson(StateFile::JsonShape::Object, &document, gamesCacheMembers()) != StateFile::ReadStatus::Read)
        return {};
    return namesOf(document.object());
}
