#pragma once

#include <QString>

// Replaces bearer tokens and secret-looking "key=value" or "key: value" pairs (token, session,
// code_verifier, password, secret, api key, access key) by "[REDACTED]": the masking the audit log
// and everything exported for support share.
QString maskSecrets(QString text);
