#include "features/core/ScriptText.h"

#include "platform/ScriptFields.h"
#include "platform/masking/IdentityMask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue cutTexts(const QJsonValue &value, const QStringList &pathKeys, qsizetype limit)
{
    switch (value.type()) {
    case QJsonValue::String: {
        const QString text = value.toString();
        return text.size() > limit ? QJsonValue(scriptTextHead(text, limit)) : value;
    }
    case QJsonValue::Array: {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(cutTexts(item, pathKeys, limit));
        return array;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QJsonObject cut;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key();
            cut.insert(scriptTextHead(key), cutTexts(it.value(), pathKeys, pathKeys.contains(key) ? kScriptPathLimit : kScriptTextLimit));
        }
        return cut;
    }
    default:
        return value;
    }
}

} // namespace

QString scriptTextHead(const QString &text, qsizetype limit)
{
    return keptTextHead(text, limit);
}

QString scriptOutputTooLargeText()
{
    return QStringLiteral("The output passed %1 bytes; the process was stopped.").arg(kScriptOutputLimit);
}

bool isScriptOutputTooLarge(const QString &errorText)
{
    return errorText == scriptOutputTooLargeText();
}

QJsonValue parseScriptJson(const QByteArray &json, const QStringList &pathKeys)
{
    if (json.size() > kScriptOutputLimit)
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (document.isArray())
        return cutTexts(document.array(), pathKeys, kScriptTextLimit);
    if (document.isObject())
        return cutTexts(document.object(), pathKeys, kScriptTextLimit);
    return QJsonValue(QJsonValue::Undefined);
}

QStringList scriptLineFields(QStringView line)
{
    QStringList fields;
    for (const QStringView field : line.split(u'|'))
        fields.append(scriptTextHead(platform::ScriptFields::unescape(field).trimmed()));
    return fields;
}
