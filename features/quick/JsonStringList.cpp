#include "features/quick/JsonStringList.h"

#include <QJsonArray>

QStringList jsonStringList(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &element : value.toArray()) {
        if (element.isString())
            strings.append(element.toString());
    }
    return strings;
}
