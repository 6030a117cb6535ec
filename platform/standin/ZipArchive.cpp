#include "ZipArchive.h"

#include <QtEndian>

#include <array>

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentral = 0x06054b50;

// A little-endian field of the archive, 0 where it does not lie wholly inside it. The callers
// check their offsets against the archive's size already; the check here is what lets the
// compiler see that no read leaves the archive.
template<typename T>
T field(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at > b.size() - qsizetype(sizeof(T)))
        return 0;
    return qFromLittleEndian<T>(b.constData() + at);
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    return field<quint16>(b, at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return field<quint32>(b, at);
}

void put16(QByteArray &b, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

} // namespace

quint32 ZipArchive::crc32(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool ZipArchive::read(const QByteArray &archive, QList<Entry> *entries, QString *error)
{
    const auto fail = [error](const QString &text) {
        *error = text;
        return false;
    };
    // The end record sits in the last 22 bytes plus a comment of up to 64 KiB.
    qsizetype end = -1;
    for (qsizetype at = archive.size() - 22; at >= 0 && at >= archive.size() - 22 - 65535; --at) {
        if (u32(archive, at) == kEndOfCentral) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return fail(QStringLiteral("the file is not a ZIP archive"));
    const quint16 count = u16(archive, end + 10);
    qsizetype at = u32(archive, end + 16);
    entries->clear();
    for (quint16 i = 0; i < count; ++i) {
        if (at + 46 > archive.size() || u32(archive, at) != kCentralHeader)
            return fail(QStringLiteral("the archive's directory is damaged"));
        const quint16 method = u16(archive, at + 10);
        const quint32 crc = u32(archive, at + 16);
        const quint32 compressed = u32(archive, at + 20);
        const quint16 nameLength = u16(archive, at + 28);
        const quint16 extraLength = u16(archive, at + 30);
        const quint16 commentLength = u16(archive, at + 32);
        const quint32 local = u32(archive, at + 42);
        if (at + 46 + nameLength > archive.size())
            return fail(QStringLiteral("the archive's directory is damaged"));
        const QString name = QString::fromUtf8(archive.mid(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;

        if (qsizetype(local) + 30 > archive.size() || u32(archive, local) != kLocalHeader)
            return fail(QStringLiteral("the entry %1 is damaged").arg(name));
        const qsizetype dataAt = qsizetype(local) + 30 + u16(archive, local + 26) + u16(archive, local + 28);
        if (dataAt + qsizetype(compressed) > archive.size())
            return fail(QStringLiteral("the entry %1 is cut short").arg(name));
        if (method != 0)
            return fail(QStringLiteral("the entry %1 is compressed with method %2, which the simulated Expand-Archive does not unpack")
                            .arg(name)
                            .arg(method));
        const QByteArray data = archive.mid(dataAt, compressed);
        if (crc32(data) != crc)
            return fail(QStringLiteral("the entry %1 fails its CRC check").arg(name));
        entries->append({name, data});
    }
    return true;
}

QByteArray ZipArchive::writeStored(const QList<Entry> &entries)
{
    QByteArray archive;
    QByteArray directory;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const quint32 crc = crc32(entry.data);
        const quint32 offset = quint32(archive.size());
        put32(archive, kLocalHeader);
        put16(archive, 20); // version needed
        put16(archive, 0x0800); // names in UTF-8
        put16(archive, 0); // stored
        put32(archive, 0); // time and date
        put32(archive, crc);
        put32(archive, quint32(entry.data.size()));
        put32(archive, quint32(entry.data.size()));
        put16(archive, quint16(name.size()));
        put16(archive, 0);
        archive.append(name);
        archive.append(entry.data);

        put32(directory, kCentralHeader);
        put16(directory, 20); // made by
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, quint32(entry.data.size()));
        put32(directory, quint32(entry.data.size()));
        put16(directory, quint16(name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory.append(name);
    }
    const quint32 directoryAt = quint32(archive.size());
    archive.append(directory);
    put32(archive, kEndOfCentral);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint16(entries.size()));
    put16(archive, quint16(entries.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryAt);
    put16(archive, 0);
    return archive;
}
