#include "platform/sim/SimDataProtection.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace platform::sim {

namespace {

const QByteArray kMagic = QByteArrayLiteral("PFDPAPI1");
constexpr int kNonceSize = 16;
constexpr int kTagSize = 32;
constexpr int kSecretSize = 32;
const QString kSecretMember = QStringLiteral("machineSecret");

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// XORs data with the key stream of (key, nonce): block i is SHA-256(key | nonce | i).
QByteArray applyKeyStream(const QByteArray &key, const QByteArray &nonce, const QByteArray &data)
{
    QByteArray out = data;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    quint64 counter = 0;
    for (qsizetype offset = 0; offset < out.size(); ++counter) {
        hash.reset();
        hash.addData(key);
        hash.addData(nonce);
        char counterBytes[8];
        qToLittleEndian(counter, counterBytes);
        hash.addData(QByteArrayView(counterBytes, 8));
        const QByteArray block = hash.result();
        for (qsizetype i = 0; i < block.size() && offset < out.size(); ++i, ++offset)
            out[offset] = char(out[offset] ^ block[i]);
    }
    return out;
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = char(difference | (a[i] ^ b[i]));
    return difference == 0;
}

} // namespace

SimDataProtection::SimDataProtection(const QString &path, SimSystemInfo &system, SimFaults &faults)
    : m_file(path)
    , m_system(system)
    , m_faults(faults)
{
}

bool SimDataProtection::userKeys(Keys *keys)
{
    QByteArray secret = QByteArray::fromBase64(m_file.read().value(kSecretMember).toString().toLatin1());
    if (secret.size() != kSecretSize) {
        // Made once per machine, under the file's lock, so that two processes agree on it.
        const bool stored = m_file.update([&secret](QJsonObject &content) {
            secret = QByteArray::fromBase64(content.value(kSecretMember).toString().toLatin1());
            if (secret.size() == kSecretSize)
                return false;
            secret = randomBytes(kSecretSize);
            content.insert(QStringLiteral("schemaVersion"), 1);
            content.insert(kSecretMember, QString::fromLatin1(secret.toBase64()));
            return true;
        });
        if (!stored || secret.size() != kSecretSize)
            return false;
    }
    const QByteArray userKey = hmac(secret, QByteArrayLiteral("user|") + m_system.userSid().toUtf8());
    keys->encryption = hmac(userKey, QByteArrayLiteral("encrypt"));
    keys->authentication = hmac(userKey, QByteArrayLiteral("authenticate"));
    return true;
}

long SimDataProtection::protect(const QByteArray &data, const QString &description, QByteArray *blob)
{
    if (const auto fault = m_faults.take(QStringLiteral("dpapi"), QStringLiteral("protect"), description); fault && fault->error != 0)
        return fault->error;
    Keys keys;
    if (!userKeys(&keys))
        return win32::AccessDenied;
    const QByteArray nonce = randomBytes(kNonceSize);
    const QByteArray descriptionBytes = description.toUtf8().left(0xFFFF);
    char length[2];
    qToLittleEndian(quint16(descriptionBytes.size()), length);

    QByteArray out = kMagic + nonce + QByteArray(length, 2) + descriptionBytes + applyKeyStream(keys.encryption, nonce, data);
    out += hmac(keys.authentication, out);
    if (blob)
        *blob = out;
    return win32::Success;
}

long SimDataProtection::unprotect(const QByteArray &blob, QByteArray *data)
{
    if (const auto fault = m_faults.take(QStringLiteral("dpapi"), QStringLiteral("unprotect"), QString()); fault && fault->error != 0)
        return fault->error;
    const qsizetype headerSize = kMagic.size() + kNonceSize + 2;
    if (blob.size() < headerSize + kTagSize || !blob.startsWith(kMagic))
        return win32::InvalidData;
    const qsizetype descriptionSize = qFromLittleEndian<quint16>(blob.constData() + kMagic.size() + kNonceSize);
    const qsizetype dataStart = headerSize + descriptionSize;
    if (blob.size() < dataStart + kTagSize)
        return win32::InvalidData;
    Keys keys;
    if (!userKeys(&keys))
        return win32::InvalidData;
    const QByteArray signedPart = blob.left(blob.size() - kTagSize);
    if (!equalInConstantTime(hmac(keys.authentication, signedPart), blob.right(kTagSize)))
        return win32::InvalidData;
    if (data)
        *data = applyKeyStream(keys.encryption, blob.mid(kMagic.size(), kNonceSize), signedPart.mid(dataStart));
    return win32::Success;
}

} // namespace platform::sim
