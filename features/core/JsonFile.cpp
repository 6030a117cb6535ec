#include "features/core/JsonFile.h"

#include <QJsonArray>
#include <QSaveFile>

bool writeJsonFile(const QString &path, const QJsonDocument &document, QJsonDocument::JsonFormat format)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(document.toJson(format));
    return file.commit();
}

QStringList jsonStringList(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &element : value.toArray())
        strings.append(element.toString());
    return strings;
}
