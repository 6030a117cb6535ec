#include "features/core/SecretMasking.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct MaskRule
{
    QRegularExpression pattern;
    QString replacement;
};

// In the order they are applied: an address's user part before the e-mail addresses that may
// stand in it, header schemes before the pairs they look like.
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
        // Five groups of five letters and digits: a Windows (or Office) product key.
        {QRegularExpression(QStringLiteral("(?i)(?<![\\w-])[a-z0-9]{5}(?:-[a-z0-9]{5}){4}(?![\\w-])")), QStringLiteral("[REDACTED]")},
        // The same 25 characters without their dashes, as a key is pasted or stored. Only the
        // characters product keys are made of, with letters and digits both: a word or a hash of
        // that length is not taken for one.
        {QRegularExpression(QStringLiteral("(?i)(?<![\\w-])(?=[a-z0-9]*\\d)(?=[a-z0-9]*[a-z])[bcdfghjkmnpqrtvwxy2346789]{25}(?![\\w-])")),
         QStringLiteral("[REDACTED]")},
        // Also with its at sign encoded, as an address's query carries it.
        {QRegularExpression(QStringLiteral("(?<![\\w.%+-])[\\w.%+-]+(?:@|%40)[\\w-]+(?:\\.[\\w-]+)*\\.\\p{L}{2,}(?![\\w-])"),
                            QRegularExpression::UseUnicodePropertiesOption),
         QStringLiteral("[EMAIL]")},
    };
    return rules;
}

// How far past a cut a secret that crosses it is looked for: further than any credential,
// address or key reaches, while a long text is not read to its end for it.
constexpr qsizetype kLookPastCut = 4096;
// The longest word a cut moves back for: a Windows path of the classic limit.
constexpr qsizetype kLongestWord = 260;

qsizetype withoutHalfPair(const QString &text, qsizetype cut)
{
    return cut > 0 && text.at(cut - 1).isHighSurrogate() ? cut - 1 : cut;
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
    return limit <= 0 ? QString() : masked.left(withoutHalfPair(masked, limit));
}

QString secretSafeHead(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (limit <= 0)
        return {};
    const QString window = text.left(limit + kLookPastCut);
    qsizetype cut = limit;
    // A secret that begins before the cut and ends after it goes whole; the new cut may split an
    // earlier one (a pair whose value is an address), so the search starts again.
    for (bool moved = true; moved;) {
        moved = false;
        for (const MaskRule &rule : maskRules()) {
            QRegularExpressionMatchIterator it = rule.pattern.globalMatch(window);
            while (it.hasNext() && !moved) {
                const QRegularExpressionMatch match = it.next();
                if (match.capturedStart() >= cut)
                    break;
                if (match.capturedEnd() > cut) {
                    cut = match.capturedStart();
                    moved = true;
                }
            }
        }
    }
    if (cut > 0 && !text.at(cut - 1).isSpace() && !text.at(cut).isSpace()) {
        qsizetype start = cut;
        while (start > 0 && !text.at(start - 1).isSpace())
            --start;
        if (start > 0 && cut - start <= kLongestWord)
            cut = start;
    }
    return text.left(withoutHalfPair(text, cut));
}
