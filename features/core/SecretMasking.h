#pragma once

#include <QString>

// Replaces credentials by "[REDACTED]": the user part of an address ("https://user:pass@host"),
// bearer tokens, the credentials of an Authorization or Proxy-Authorization header whatever its
// scheme (Basic, Bearer, Negotiate…), secret-looking "key=value" or "key: value" pairs (token,
// session, code_verifier, password, secret, api key, access key) and the secret parameters of an
// address's query (key, sig, signature, credential, code, auth, X-Amz-Signature and the like) and
// product keys (five groups of five letters and digits, with or without the dashes); e-mail
// addresses become "[EMAIL]", also as an address writes them ("jan%40example.com").
// The one masking the audit log and everything exported for support share.
QString maskSecrets(QString text);

// The masked text cut to its first `limit` characters: masking first, so that the cut cannot
// leave a piece of a secret that no longer looks like one. For what leaves the program in part
// (an audit line's field, an excerpt of a script's output).
QString maskedHead(const QString &text, qsizetype limit);

// The first `limit` characters of a text the program keeps unmasked and shows in part: where the
// cut would split a secret (as maskSecrets knows them) or a word (a user or computer name, an
// address, a path without blanks), it falls before it instead, so that no piece of either stays
// behind for a later masking to miss. A word longer than a path is cut where it stands; so is the
// first word of a text. Never the first half of a surrogate pair at the end.
QString secretSafeHead(const QString &text, qsizetype limit);
