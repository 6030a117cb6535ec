#include "features/core/JsonFile.h"

#include <QFile>
#include <QSaveFile>

bool writeJsonFile(const QString &path, const QJsonDocument &document, QJsonDocument::JsonFormat format)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(document.toJson(format));
    return file.commit();
}

std::optional<QJsonDocument> readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}
