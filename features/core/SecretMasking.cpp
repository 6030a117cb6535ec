#include "features/core/SecretMasking.h"

#include <QRegularExpression>

QString maskSecrets(QString text)
{
    static const QRegularExpression bearer(QStringLiteral("(?i)(bearer\\s+)[^\\s;]+"));
    static const QRegularExpression secretPair(QStringLiteral(
        "(?i)\"?(token|access_token|refresh_token|code_verifier|session|password|passwd|pwd|secret|client_secret|api[_-]?key|access[_-]?key)\"?"
        "\\s*[:=]\\s*['\"]?[^\\s;,'\"]+"));
    text.replace(bearer, QStringLiteral("\\1[REDACTED]"));
    text.replace(secretPair, QStringLiteral("\\1=[REDACTED]"));
    return text;
}
