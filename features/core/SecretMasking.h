#pragma once

#include <QString>

// Replaces credentials by "[REDACTED]": the user part of an address ("https://user:pass@host"),
// bearer tokens, the credentials of an Authorization or Proxy-Authorization header whatever its
// scheme (Basic, Bearer, Negotiate…), secret-looking "key=value" or "key: value" pairs (token,
// session, code_verifier, password, secret, api key, access key) and the secret parameters of an
// address's query (key, sig, signature, credential, code, auth, X-Amz-Signature and the like) and
// product keys (five groups of five letters and digits); e-mail addresses become "[EMAIL]".
// The one masking the audit log and everything exported for support share.
QString maskSecrets(QString text);
