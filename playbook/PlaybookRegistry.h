#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QString>

struct PlaybookAction;
struct PlaybookSnapshot;

// The registry primitives of the engine. Paths are a hive name ("HKLM", "HKEY_LOCAL_MACHINE",
// "HKCU", "HKCR", "HKU", "HKCC" and their long forms, any letter case), a backslash and the
// subkey; forward slashes read as backslashes. Every access is to the native (64-bit) view;
// documents reach the 32-bit view through explicit Wow6432Node paths. Writes report failure by
// throwing a QString message.

// Splits a path into hive and subkey (everything after the first backslash, possibly empty).
// Fails with "Invalid registry path: %1" or "Unknown registry hive: %1".
bool parseRegistryPath(const QString &path, platform::RegHive *hive, QString *subKey, QString *error);

// Whether a subkey names no key below the hive, only the hive itself.
bool registrySubKeyIsHiveRoot(const QString &subKey);
// The path of a registry key the engine creates or deletes as a whole. Like parseRegistryPath,
// and also refuses a path that names a hive's root ("Refusing to change a whole registry hive:
// %1"): deleting that key would empty the hive. Every place that creates or deletes keys for an
// action (building, applying, restoring, reverting) goes through this.
bool parseRegistryKeyPath(const QString &path, platform::RegHive *hive, QString *subKey, QString *error);
// The same, throwing the parser's message as a QString on failure.
platform::RegHive registryKeyPathOrThrow(const QString &path, QString *subKey);

// The kind whose name ("String" … "MultiString") equals the trimmed text, letter case ignored;
// DWord for anything else.
int registryValueKindFromName(const QString &name);
// The registry type a kind is written with; REG_DWORD for an unknown kind.
quint32 registryTypeOfKind(int kind);
// The kind of a registry type read from the registry; types without a kind of their own
// (REG_NONE, REG_DWORD_BIG_ENDIAN, REG_LINK, the resource lists…) count as DWord.
int registryKindOfType(quint32 type);

// The text form of a value, as snapshots keep it and messages show it: strings without their
// terminating NUL, Binary in Base64, numbers in unsigned decimal, a multi-string's items joined
// by line feeds (up to its first empty item).
QString registryValueText(const QByteArray &bytes, int kind);
// Whether two values are the same: numerically when either is a DWord or QWord, byte for byte
// when either is Binary, otherwise by their texts.
bool registryValuesEqual(const QByteArray &a, int kindA, const QByteArray &b, int kindB);
// The bytes of a value kept as stored text, exactly: the inverse of registryValueText for every
// value in the registry's usual layout. Unlike the data of tweak documents, stored strings are not
// trimmed and stored multi-strings are split at line feeds only, so a value comes back as it was.
QByteArray storedValueBytes(const QString &text, int kind);

// Reads a value's registry type and bytes from the native view (RegOpenKeyEx with KEY_READ, then
// RegQueryValueEx). Returns the Win32 error code: 2 when the key or the value does not exist.
long readRegistryValue(platform::RegHive hive, const QString &subKey, const QString &valueName, platform::RegValue *value);

// Carries out a RegistryValue action: sets the value, or deletes it when deleteValue is set.
void applyRegistryValue(const PlaybookAction &action);
// Deletes one value; a value or key that does not exist counts as deleted. target names the
// value in messages.
void deleteRegistryValue(platform::RegHive hive, const QString &subKey, const QString &target, const QString &valueName);
// The value a snapshot records, as it is written back: the registry type and bytes read at
// capture when the record has them, else the recorded text with its recorded kind (the action's
// valueType when none is recorded).
platform::RegValue recordedRegistryValue(const PlaybookAction &action, const PlaybookSnapshot &snapshot);
// Puts back the value a RegistryValue action found before it changed it (recordedRegistryValue),
// or no value when the snapshot recorded none. Returns whether the registry changed: a value that
// is already exactly as recorded (type and bytes) is left alone.
bool restoreRegistryValue(const PlaybookAction &action, const PlaybookSnapshot &snapshot);
