#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Game names of the game booster's games cache, by pathKey of the install folder. A missing,
// oversized (above 16 MiB) or malformed cache gives no names; a damaged one is kept aside and
// told as the booster's own read does.
constexpr qint64 gamesCacheLimit = 16777216;

QHash<QString, QString> readGamesCacheNames(const QString &path);
QHash<QString, QString> parseGamesCacheNames(const QByteArray &json);
