#include "platform/masking/SecretMasking.h"

#include <QRegularExpression>

namespace {

struct MaskRule
{
    QRegularExpression pattern;
    QString replacement;
};

// In the order they are applied: an address's user part before the e-mail addresses that may
// stand in it, header schemes before the pairs they look like, named values before the tokens
// that may be their values.
const QList<MaskRule> &maskRules()
{
    static const QList<MaskRule> rules = {
        {QRegularExpression(QStringLiteral("(?i)\\b([a-z][a-z0-9+.-]*://)[^/\\s@]+@")), QStringLiteral("\\1[REDACTED]@")},
        {QRegularExpression(QStringLiteral("(?i)(bearer\\s+)[^\\s;]+")), QStringLiteral("\\1[REDACTED]")},
        // The scheme word stays, so that a reader still sees which kind of credential went.
        {QRegularExpression(QStringLiteral("(?i)((?:proxy-)?authorization\"?\\s*[:=]\\s*['\"]?(?:[a-z][\\w-]*\\s+)?)[^\\s;,'\"]+")),
         QStringLiteral("\\1[REDACTED]")},
        {QRegularExpression(QStringLiteral(
             "(?i)\"?(token|access_token|refresh_token|code_verifier|session|password|passwd|pwd|secret|client_secret|api[_-]?key|access[_-]?key)\"?"
             "\\s*[:=]\\s*['\"]?[^\\s;,'\"]+")),
         QStringLiteral("\\1=[REDACTED]")},
        // Only inside a query, where "key" or "code" name credentials; "hotkey=F6" or "errorcode=5"
        // in a sentence stay readable.
        {QRegularExpression(QStringLiteral(
             "(?i)([?&](?:(?:[\\w.-]*[-_.])?(?:key|sig|signature|credential|secret|password|token)|apikey|code|auth|awsaccesskeyid|policy)=)"
             "[^&#\\s\"'<>]+")),
         QStringLiteral("\\1[REDACTED]")},
        // A JSON web token without a name before it: three base64url parts, the first two JSON
        // objects ("eyJ…", "ey…"), the signature possibly empty.
        {QRegularExpression(QStringLiteral("(?<![\\w-])eyJ[\\w-]+\\.ey[\\w-]+\\.[\\w-]*")), QStringLiteral("[REDACTED]")},
        // GitHub's tokens, told by their prefixes: classic and OAuth ones (ghp_, gho_, ghu_, ghs_,
        // ghr_) and fine-grained ones (github_pat_).
        {QRegularExpression(QStringLiteral("(?<![\\w-])(?:gh[pousr]_[A-Za-z0-9]{20,}|github_pat_\\w{20,})")), QStringLiteral("[REDACTED]")},
        // Five groups of five letters and digits: a Windows (or Office) product key.
        {QRegularExpression(QStringLiteral("(?i)(?<![\\w-])[a-z0-9]{5}(?:-[a-z0-9]{5}){4}(?![\\w-])")), QStringLiteral("[REDACTED]")},
        // The same 25 characters without their dashes, as a key is pasted or stored. Only the
        // characters product keys are made of, with letters and digits both: a word or a hash of
        // that length is not taken for one.
        {QRegularExpression(QStringLiteral("(?i)(?<![\\w-])(?=[a-z0-9]*\\d)(?=[a-z0-9]*[a-z])[bcdfghjkmnpqrtvwxy2346789]{25}(?![\\w-])")),
         QStringLiteral("[REDACTED]")},
        // Also with its at sign encoded, as an address's query carries it, or encoded twice, as
        // an address carried in another address's query does ("%2540").
        {QRegularExpression(QStringLiteral("(?<![\\w.%+-])[\\w.%+-]+(?:@|%(?:25)*40)[\\w-]+(?:\\.[\\w-]+)*\\.\\p{L}{2,}(?![\\w-])"),
                            QRegularExpression::UseUnicodePropertiesOption),
         QStringLiteral("[EMAIL]")},
    };
    return rules;
}

} // namespace

QString maskSecrets(QString text)
{
    for (const MaskRule &rule : maskRules())
        text.replace(rule.pattern, rule.replacement);
    return text;
}

QString maskedHead(const QString &text, qsizetype limit)
{
    const QString masked = maskSecrets(text);
    if (masked.size() <= limit)
        return masked;
    if (limit <= 0)
        return {};
    static const QRegularExpression mask(QStringLiteral("\\[(?:REDACTED|EMAIL)\\]"));
    QList<MaskedSpan> masks;
    QRegularExpressionMatchIterator it = mask.globalMatch(masked.left(limit + 16));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        masks.append({match.capturedStart(), match.capturedEnd()});
    }
    return masked.left(cutWithoutHalfPair(masked, cutBeforeSpans(masks, limit)));
}

QList<MaskedSpan> secretSpans(const QString &text)
{
    QList<MaskedSpan> spans;
    for (const MaskRule &rule : maskRules()) {
        QRegularExpressionMatchIterator it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            spans.append({match.capturedStart(), match.capturedEnd()});
        }
    }
    return spans;
}

qsizetype cutBeforeSpans(const QList<MaskedSpan> &spans, qsizetype cut)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const MaskedSpan &span : spans) {
            if (span.start < cut && span.end > cut) {
                cut = span.start;
                moved = true;
            }
        }
    }
    return cut;
}

qsizetype cutWithoutHalfPair(const QString &text, qsizetype cut)
{
    return cut > 0 && cut <= text.size() && text.at(cut - 1).isHighSurrogate() ? cut - 1 : cut;
}
