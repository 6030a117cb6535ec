#pragma once

#include <QList>
#include <QString>

// Replaces credentials by "[REDACTED]": the user part of an address ("https://user:pass@host"),
// bearer tokens, the credentials of an Authorization or Proxy-Authorization header whatever its
// scheme (Basic, Bearer, Negotiate…), secret-looking "key=value" or "key: value" pairs (token,
// session, code_verifier, password, secret, api key, access key), the secret parameters of an
// address's query (key, sig, signature, credential, code, auth, X-Amz-Signature and the like),
// product keys (five groups of five letters and digits, with or without the dashes) and tokens
// that stand without a name (a JSON web token, a GitHub token); e-mail addresses become
// "[EMAIL]", also as an address writes them ("jan%40example.com", encoded twice "jan%2540…").
// The one masking the audit log and everything exported for support share.
QString maskSecrets(QString text);

// The masked text cut to its first `limit` characters: masking first, so that the cut cannot
// leave a piece of a secret that no longer looks like one, and before a "[REDACTED]" or
// "[EMAIL]" it would split. For what leaves the program in part (an audit line's field, an
// excerpt of a script's output).
QString maskedHead(const QString &text, qsizetype limit);

// Where a masking replaces something in a text: the characters from start to before end.
struct MaskedSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
};

// Every item maskSecrets would replace, where it stands in the text.
QList<MaskedSpan> secretSpans(const QString &text);

// A cut at `cut` moved before every span it would split: a span it then falls into begins
// earlier still (a pair whose value is an address), so it moves until it splits none.
qsizetype cutBeforeSpans(const QList<MaskedSpan> &spans, qsizetype cut);

// The cut itself, one fewer when the last character kept would be the first half of a
// surrogate pair.
qsizetype cutWithoutHalfPair(const QString &text, qsizetype cut);
