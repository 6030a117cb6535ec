#include "features/leftovers/GamesCacheNames.h"

#include "features/leftovers/LeftoverPath.h"
#include "platform/statefile/StateFileWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QHash<QString, QString> parseGamesCacheNames(const QByteArray &json)
{
    QHash<QString, QString> names;
    const QJsonArray games = QJsonDocument::fromJson(json).object().value(QLatin1String("games")).toArray();
    for (const QJsonValue &game : games) {
        const QJsonObject object = game.toObject();
        const QString name = object.value(QLatin1String("name")).toString().trimmed();
        const QString installPath = object.value(QLatin1String("installPath")).toString().trimmed();
        if (!name.isEmpty() && !installPath.isEmpty())
            names.insert(pathKey(installPath), name);
    }
    return names;
}

QHash<QString, QString> readGamesCacheNames(const QString &path)
{
    if (path.isEmpty())
        return {};
    // A game scan that has just ended may still have its cache on the way to the disk.
    StateFileWriter::instance().flush(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > gamesCacheLimit)
        return {};
    return parseGamesCacheNames(file.read(gamesCacheLimit));
}
