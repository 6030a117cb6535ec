#include "features/quick/JsonStringList.h"

#include <QJsonArray>

QStringList jsonStringList(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &element : value.toArray())
        strings.append(element.toString());
    return strings;
}
