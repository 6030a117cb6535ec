#include "playbook/SoftRestoreAction.h"

QJsonObject SoftRestoreAction::toJson() const
{
    QJsonObject object{
        {QStringLiteral("key"), key},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("target"), target},
        {QStringLiteral("value"), exists && !value.isEmpty() ? QJsonValue(value) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("exists"), exists},
        {QStringLiteral("restorable"), restorable},
    };
    if (!valueKind.isEmpty())
        object.insert(QStringLiteral("valueKind"), valueKind);
    return object;
}

SoftRestoreAction SoftRestoreAction::fromJson(const QJsonObject &object)
{
    SoftRestoreAction row;
    row.key = object.value(QStringLiteral("key")).toString();
    row.kind = object.value(QStringLiteral("kind")).toString();
    row.target = object.value(QStringLiteral("target")).toString();
    row.value = object.value(QStringLiteral("value")).toString();
    row.valueKind = object.value(QStringLiteral("valueKind")).toString();
    row.exists = object.value(QStringLiteral("exists")).toBool(false);
    row.restorable = object.value(QStringLiteral("restorable")).toBool(true);
    return row;
}
