#include "features/core/JsonFile.h"

#include "platform/statefile/StateFileWriter.h"

#include <QJsonArray>

bool writeJsonFile(const QString &path, const QJsonDocument &document, QJsonDocument::JsonFormat format, StateFileWriter::Outcome *outcome)
{
    return StateFileWriter::replaceNow(path, document.toJson(format), outcome);
}

QStringList jsonStringList(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &element : value.toArray())
        strings.append(element.toString());
    return strings;
}
