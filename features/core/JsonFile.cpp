#include "features/core/JsonFile.h"

#include <QSaveFile>

bool writeJsonFile(const QString &path, const QJsonDocument &document, QJsonDocument::JsonFormat format)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(document.toJson(format));
    return file.commit();
}
