#include "features/core/SecretMasking.h"

#include <QRegularExpression>

QString maskSecrets(QString text)
{
    static const QRegularExpression userInfo(QStringLiteral("(?i)\\b([a-z][a-z0-9+.-]*://)[^/\\s@]+@"));
    static const QRegularExpression bearer(QStringLiteral("(?i)(bearer\\s+)[^\\s;]+"));
    // The scheme word stays, so that a reader still sees which kind of credential went.
    static const QRegularExpression authorization(QStringLiteral(
        "(?i)((?:proxy-)?authorization\"?\\s*[:=]\\s*['\"]?(?:[a-z][\\w-]*\\s+)?)[^\\s;,'\"]+"));
    static const QRegularExpression secretPair(QStringLiteral(
        "(?i)\"?(token|access_token|refresh_token|code_verifier|session|password|passwd|pwd|secret|client_secret|api[_-]?key|access[_-]?key)\"?"
        "\\s*[:=]\\s*['\"]?[^\\s;,'\"]+"));
    // Only inside a query, where "key" or "code" name credentials; "hotkey=F6" or "errorcode=5"
    // in a sentence stay readable.
    static const QRegularExpression queryParameter(QStringLiteral(
        "(?i)([?&](?:(?:[\\w.-]*[-_.])?(?:key|sig|signature|credential|secret|password|token)|apikey|code|auth|awsaccesskeyid|policy)=)"
        "[^&#\\s\"'<>]+"));
    // Five groups of five letters and digits: a Windows (or Office) product key.
    static const QRegularExpression productKey(QStringLiteral("(?i)(?<![\\w-])[a-z0-9]{5}(?:-[a-z0-9]{5}){4}(?![\\w-])"));
    static const QRegularExpression mailAddress(QStringLiteral(
        "(?<![\\w.%+-])[\\w.%+-]+@[\\w-]+(?:\\.[\\w-]+)*\\.\\p{L}{2,}(?![\\w-])"), QRegularExpression::UseUnicodePropertiesOption);
    text.replace(userInfo, QStringLiteral("\\1[REDACTED]@"));
    text.replace(bearer, QStringLiteral("\\1[REDACTED]"));
    text.replace(authorization, QStringLiteral("\\1[REDACTED]"));
    text.replace(secretPair, QStringLiteral("\\1=[REDACTED]"));
    text.replace(queryParameter, QStringLiteral("\\1[REDACTED]"));
    text.replace(productKey, QStringLiteral("[REDACTED]"));
    text.replace(mailAddress, QStringLiteral("[EMAIL]"));
    return text;
}
