#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The registry as the program uses it: keys addressed by hive and subkey path (backslashes),
// values as a registry type plus the raw bytes Windows stores. Every call answers with a
// Win32 error code (Win32Error.h): 0 on success, 2 for a missing key or value, 5 when access
// is refused (for example a write below HKEY_LOCAL_MACHINE from a process that is not elevated).
enum class RegHive { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// The native view is the 64-bit registry of a 64-bit process; the 32-bit view redirects
// HKEY_LOCAL_MACHINE\SOFTWARE to its WOW6432Node subtree, as KEY_WOW64_32KEY does.
enum class RegView { Native, Wow64_32 };

namespace RegType {
constexpr quint32 None = 0;
constexpr quint32 Sz = 1;
constexpr quint32 ExpandSz = 2;
constexpr quint32 Binary = 3;
constexpr quint32 Dword = 4;
constexpr quint32 DwordBigEndian = 5;
constexpr quint32 Link = 6;
constexpr quint32 MultiSz = 7;
constexpr quint32 ResourceList = 8;
constexpr quint32 FullResourceDescriptor = 9;
constexpr quint32 ResourceRequirementsList = 10;
constexpr quint32 Qword = 11;
} // namespace RegType

// Access rights of a key, with the values of the Windows SDK so that callers can pass what
// the code they stand in for passes.
namespace RegAccess {
constexpr quint32 QueryValue = 0x0001;
constexpr quint32 SetValue = 0x0002;
constexpr quint32 CreateSubKey = 0x0004;
constexpr quint32 EnumerateSubKeys = 0x0008;
constexpr quint32 Notify = 0x0010;
constexpr quint32 Delete = 0x00010000;
constexpr quint32 Read = 0x00020019;
constexpr quint32 Write = 0x00020006;
constexpr quint32 AllAccess = 0x000F003F;
// The rights that change something: a key opened with any of them needs write access.
constexpr quint32 Modifying = SetValue | CreateSubKey | Delete;
} // namespace RegAccess

struct RegValue
{
    quint32 type = RegType::None;
    QByteArray data;

    static RegValue fromString(const QString &text, quint32 type = RegType::Sz);
    static RegValue fromMultiString(const QStringList &items);
    static RegValue fromDword(quint32 value);
    static RegValue fromQword(quint64 value);
    static RegValue fromBinary(const QByteArray &bytes);

    // Reads the data the way RegGetValue's conversions would: UTF-16LE text up to the first
    // NUL, little-endian numbers (0 when too short), the items of a multi-string.
    QString toString() const;
    QStringList toStringList() const;
    quint32 toDword() const;
    quint64 toQword() const;

    friend bool operator==(const RegValue &a, const RegValue &b)
    {
        return a.type == b.type && a.data == b.data;
    }
};

struct RegValueEntry
{
    QString name;
    RegValue value;
};

class Registry
{
public:
    virtual ~Registry() = default;

    // Whether the key exists and may be opened with the given rights (RegOpenKeyEx).
    virtual long openKey(RegHive hive, const QString &subKey, quint32 access,
                         RegView view = RegView::Native) = 0;
    // Creates the key and its missing parents, or opens it (RegCreateKeyEx).
    virtual long createKey(RegHive hive, const QString &subKey, quint32 access,
                           RegView view = RegView::Native, bool *created = nullptr) = 0;
    // An empty name addresses the key's default value.
    virtual long queryValue(RegHive hive, const QString &subKey, const QString &name,
                            RegValue *value, RegView view = RegView::Native) = 0;
    // The key must exist (a handle to it was opened first on Windows).
    virtual long setValue(RegHive hive, const QString &subKey, const QString &name,
                          const RegValue &value, RegView view = RegView::Native) = 0;
    virtual long deleteValue(RegHive hive, const QString &subKey, const QString &name,
                             RegView view = RegView::Native) = 0;
    // RegDeleteKeyEx: refuses (access denied) a key that still has subkeys.
    virtual long deleteKey(RegHive hive, const QString &subKey, RegView view = RegView::Native) = 0;
    // RegDeleteTree: removes the key's subkeys and values, then the key itself.
    virtual long deleteTree(RegHive hive, const QString &subKey, RegView view = RegView::Native) = 0;
    // Names in the order Windows enumerates them.
    virtual long enumSubKeys(RegHive hive, const QString &subKey, QStringList *names,
                             RegView view = RegView::Native) = 0;
    virtual long enumValues(RegHive hive, const QString &subKey, QList<RegValueEntry> *values,
                            RegView view = RegView::Native) = 0;
};

// Windows keeps its registry on the system drive and writes a changed hive back there. A write
// that fails with ERROR_REGISTRY_IO_FAILED (or a disk-full code) while that drive has less than
// this much room failed for want of room, which is what the user is told, not a refusal.
constexpr qint64 kRegistryRoomBytes = 16LL * 1024 * 1024;
// The system drive's root ("C:\") when it has less room than kRegistryRoomBytes; empty when it
// has more, or its room cannot be read.
QString registryDriveWithoutRoom();
// Whether a registry call's error is one a hive without room gives.
bool isRegistryRoomError(long error);

// "HKEY_LOCAL_MACHINE" style names, as messages and exports show them.
QString hiveName(RegHive hive);
// Accepts the long and the short names ("HKLM", "HKEY_CURRENT_USER"…), letter case ignored.
bool hiveFromName(const QString &name, RegHive *hive);

} // namespace platform
