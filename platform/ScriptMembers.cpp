#include "platform/ScriptMembers.h"

#include <QHash>
#include <QRegularExpression>

namespace platform {

StateFile::JsonMembers scriptJsonMembers(const QString &script, const QString &variable)
{
    const QRegularExpression line(QStringLiteral("^\\$%1\\s*=\\s*@\\(([^)]*)\\)\\s*$").arg(variable), QRegularExpression::MultilineOption);
    static const QRegularExpression quoted(QStringLiteral("'(\\w+):(\\w+)'"));
    static const QHash<QString, QJsonValue::Type> types{{QStringLiteral("String"), QJsonValue::String},
                                                        {QStringLiteral("Boolean"), QJsonValue::Bool},
                                                        {QStringLiteral("Int32"), QJsonValue::Double},
                                                        {QStringLiteral("Int64"), QJsonValue::Double},
                                                        {QStringLiteral("Double"), QJsonValue::Double}};
    StateFile::JsonMembers members;
    for (auto it = quoted.globalMatch(line.match(script).captured(1)); it.hasNext();) {
        const QRegularExpressionMatch member = it.next();
        members.append({member.captured(1), types.value(member.captured(2), QJsonValue::Undefined), true});
    }
    return members;
}

} // namespace platform
