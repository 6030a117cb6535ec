#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Protection of data at rest for the current Windows user (CryptProtectData and
// CryptUnprotectData in the user's scope, no prompt, no extra entropy): protect turns bytes into
// an opaque blob that only the same user on the same computer can turn back. Both answer a Win32
// error code (0 on success).
class DataProtection
{
public:
    virtual ~DataProtection() = default;

    // The description travels in the blob unprotected, as Windows keeps it.
    virtual long protect(const QByteArray &data, const QString &description, QByteArray *blob) = 0;
    // Fails with win32::InvalidData for a blob of another user or computer, or a damaged one.
    virtual long unprotect(const QByteArray &blob, QByteArray *data) = 0;
};

} // namespace platform
