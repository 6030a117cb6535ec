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
    // Beside the text, which earlier versions read, what the text cannot hold.
    if (exists && hasData) {
        object.insert(QStringLiteral("valueType"), qint64(dataType));
        object.insert(QStringLiteral("valueData"), QString::fromLatin1(data.toBase64()));
    }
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
    const QJsonValue type = object.value(QStringLiteral("valueType"));
    const QJsonValue bytes = object.value(QStringLiteral("valueData"));
    if (row.exists && type.isDouble() && bytes.isString() && type.toDouble() >= 0 && type.toDouble() <= 0xFFFFFFFF
        && type.toDouble() == double(type.toInteger())) {
        const auto decoded = QByteArray::fromBase64Encoding(bytes.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            row.hasData = true;
            row.dataType = quint32(type.toInteger());
            row.data = *decoded;
        }
    }
    return row;
}
