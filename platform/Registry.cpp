#include "platform/Registry.h"

#include "platform/Volumes.h"
#include "platform/Win32Error.h"

#include <QtEndian>

namespace platform {

namespace {

QByteArray utf16Bytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xff));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

// The UTF-16 strings of the data, split at NUL characters (an odd last byte is ignored).
QList<QString> utf16Pieces(const QByteArray &data)
{
    QList<QString> pieces;
    QString current;
    const qsizetype units = data.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = char16_t(quint8(data[2 * i])) | char16_t(quint8(data[2 * i + 1])) << 8;
        if (u == 0) {
            pieces.append(current);
            current.clear();
        } else {
            current.append(QChar(u));
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

} // namespace

RegValue RegValue::fromString(const QString &text, quint32 type)
{
    QByteArray bytes = utf16Bytes(text);
    bytes.append(2, '\0');
    return {type, bytes};
}

RegValue RegValue::fromMultiString(const QStringList &items)
{
    QByteArray bytes;
    for (const QString &item : items) {
        bytes.append(utf16Bytes(item));
        bytes.append(2, '\0');
    }
    bytes.append(2, '\0');
    return {RegType::MultiSz, bytes};
}

RegValue RegValue::fromDword(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return {RegType::Dword, bytes};
}

RegValue RegValue::fromQword(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return {RegType::Qword, bytes};
}

RegValue RegValue::fromBinary(const QByteArray &bytes)
{
    return {RegType::Binary, bytes};
}

QString RegValue::toString() const
{
    switch (type) {
    case RegType::Dword:
        return QString::number(toDword());
    case RegType::Qword:
        return QString::number(toQword());
    case RegType::MultiSz:
        return toStringList().join(QLatin1Char('\n'));
    default: {
        const QList<QString> pieces = utf16Pieces(data);
        return pieces.isEmpty() ? QString() : pieces.first();
    }
    }
}

QStringList RegValue::toStringList() const
{
    QStringList items;
    for (const QString &piece : utf16Pieces(data)) {
        if (piece.isEmpty())
            break;
        items.append(piece);
    }
    return items;
}

quint32 RegValue::toDword() const
{
    if (data.size() < 4)
        return 0;
    if (type == RegType::DwordBigEndian)
        return qFromBigEndian<quint32>(data.constData());
    return qFromLittleEndian<quint32>(data.constData());
}

quint64 RegValue::toQword() const
{
    if (data.size() >= 8)
        return qFromLittleEndian<quint64>(data.constData());
    return toDword();
}

QString hiveName(RegHive hive)
{
    switch (hive) {
    case RegHive::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegHive::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RegHive::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegHive::Users:
        return QStringLiteral("HKEY_USERS");
    case RegHive::CurrentConfig:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    }
    return {};
}

bool hiveFromName(const QString &name, RegHive *hive)
{
    static const struct {
        const char *longName;
        const char *shortName;
        RegHive hive;
    } table[] = {
        {"HKEY_CLASSES_ROOT", "HKCR", RegHive::ClassesRoot},
        {"HKEY_CURRENT_USER", "HKCU", RegHive::CurrentUser},
        {"HKEY_LOCAL_MACHINE", "HKLM", RegHive::LocalMachine},
        {"HKEY_USERS", "HKU", RegHive::Users},
        {"HKEY_CURRENT_CONFIG", "HKCC", RegHive::CurrentConfig},
    };
    const QString upper = name.trimmed().toUpper();
    for (const auto &row : table) {
        if (upper == QLatin1String(row.longName) || upper == QLatin1String(row.shortName)) {
            if (hive)
                *hive = row.hive;
            return true;
        }
    }
    return false;
}

QString registryDriveWithoutRoom()
{
    const QString root = systemVolumeRoot();
    const qint64 free = freeBytesOf(root);
    return free >= 0 && free < kRegistryRoomBytes ? root : QString();
}

bool isRegistryRoomError(long error)
{
    return error == win32::RegistryIoFailed || error == win32::DiskFull || error == win32::HandleDiskFull;
}

} // namespace platform
