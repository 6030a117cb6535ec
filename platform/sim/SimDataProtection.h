#pragma once

#include "platform/DataProtection.h"
#include "platform/sim/SimStateFile.h"

namespace platform::sim {

class SimFaults;
class SimSystemInfo;

// The data protection of the simulated machine. A blob is the data encrypted and authenticated
// with a key derived from a secret of the machine (kept in "dataprotection.json" of its folder,
// made on first use) and the user's security identifier: another user, another machine, or one
// changed byte makes it unreadable. The construction: a random 16-byte nonce, a key stream of
// SHA-256 blocks over the encryption key, the nonce and a block counter, and an HMAC-SHA-256
// tag over everything before it. Faults: facility "dpapi", ops "protect" (target the
// description) and "unprotect".
class SimDataProtection final : public DataProtection
{
public:
    SimDataProtection(const QString &path, SimSystemInfo &system, SimFaults &faults);

    long protect(const QByteArray &data, const QString &description, QByteArray *blob) override;
    long unprotect(const QByteArray &blob, QByteArray *data) override;

private:
    struct Keys
    {
        QByteArray encryption;
        QByteArray authentication;
    };
    // The current user's keys; false when the machine's secret cannot be read or made.
    bool userKeys(Keys *keys);

    SimStateFile m_file;
    SimSystemInfo &m_system;
    SimFaults &m_faults;
};

} // namespace platform::sim
