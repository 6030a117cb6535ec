#include "playbook/PlaybookRegistry.h"

#include "playbook/ActionBuilder.h"
#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookSnapshot.h"
#include "playbook/SnapshotKeys.h"

#include "platform/Machine.h"
#include "platform/Win32Error.h"

#include <QtEndian>

using platform::RegHive;
using platform::RegValue;
namespace RegAccess = platform::RegAccess;
namespace RegType = platform::RegType;
namespace win32 = platform::win32;

namespace {

// The registry type each value kind is written with, and read back as.
struct KindAndType
{
    int kind;
    quint32 type;
};
const KindAndType kKindsAndTypes[] = {
    {RegistryValueKind::String, RegType::Sz},
    {RegistryValueKind::ExpandString, RegType::ExpandSz},
    {RegistryValueKind::Binary, RegType::Binary},
    {RegistryValueKind::DWord, RegType::Dword},
    {RegistryValueKind::QWord, RegType::Qword},
    {RegistryValueKind::MultiString, RegType::MultiSz},
};

// The number a value holds for comparisons: its first 8 bytes when it has them, else its first
// 4, else 0 (little-endian, unsigned).
quint64 comparableNumber(const QByteArray &bytes)
{
    if (bytes.size() >= 8)
        return qFromLittleEndian<quint64>(bytes.constData());
    if (bytes.size() >= 4)
        return qFromLittleEndian<quint32>(bytes.constData());
    return 0;
}

bool isNumberKind(int kind)
{
    return kind == RegistryValueKind::DWord || kind == RegistryValueKind::QWord;
}

QString utf16Text(const QByteArray &bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

// Creates or opens the key for setting values (RegCreateKeyEx with KEY_SET_VALUE) and writes one
// value. openFailure gets the action's path and the error, writeFailure its target and the error.
void writeRegistryValue(const PlaybookAction &action, RegHive hive, const QString &subKey, const RegValue &value,
                        const QString &openFailure, const QString &writeFailure)
{
    platform::Registry &registry = platform::registry();
    long error = registry.createKey(hive, subKey, RegAccess::SetValue);
    if (error != win32::Success)
        throw openFailure.arg(action.path, QString::number(error));
    error = registry.setValue(hive, subKey, action.valueName, value);
    if (error != win32::Success)
        throw writeFailure.arg(actionTargetText(action), QString::number(error));
}

RegHive parsedPathOrThrow(const QString &path, QString *subKey)
{
    RegHive hive = RegHive::LocalMachine;
    QString error;
    if (!parseRegistryPath(path, &hive, subKey, &error))
        throw error;
    return hive;
}

} // namespace

bool parseRegistryPath(const QString &path, RegHive *hive, QString *subKey, QString *error)
{
    const QString copy = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const qsizetype slash = copy.indexOf(QLatin1Char('\\'));
    if (copy.isEmpty() || slash <= 0) {
        if (error)
            *error = QStringLiteral("Invalid registry path: %1").arg(path);
        return false;
    }
    const QString hiveName = copy.left(slash).toUpper();
    RegHive found = RegHive::LocalMachine;
    // The hive name is taken exactly as written: no blanks around it.
    if (hiveName.trimmed() != hiveName || !platform::hiveFromName(hiveName, &found)) {
        if (error)
            *error = QStringLiteral("Unknown registry hive: %1").arg(hiveName);
        return false;
    }
    if (hive)
        *hive = found;
    if (subKey)
        *subKey = copy.mid(slash + 1);
    return true;
}

bool registrySubKeyIsHiveRoot(const QString &subKey)
{
    return QString(subKey).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'), Qt::SkipEmptyParts).isEmpty();
}

bool parseRegistryKeyPath(const QString &path, RegHive *hive, QString *subKey, QString *error)
{
    QString parsedSubKey;
    if (!parseRegistryPath(path, hive, &parsedSubKey, error))
        return false;
    if (registrySubKeyIsHiveRoot(parsedSubKey)) {
        if (error)
            *error = QStringLiteral("Refusing to change a whole registry hive: %1").arg(path);
        return false;
    }
    if (subKey)
        *subKey = parsedSubKey;
    return true;
}

RegHive registryKeyPathOrThrow(const QString &path, QString *subKey)
{
    RegHive hive = RegHive::LocalMachine;
    QString error;
    if (!parseRegistryKeyPath(path, &hive, subKey, &error))
        throw error;
    return hive;
}

int registryValueKindFromName(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (int kind = RegistryValueKind::String; kind <= RegistryValueKind::MultiString; ++kind) {
        if (trimmed.compare(registryValueKindName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return RegistryValueKind::DWord;
}

quint32 registryTypeOfKind(int kind)
{
    for (const KindAndType &row : kKindsAndTypes) {
        if (row.kind == kind)
            return row.type;
    }
    return RegType::Dword;
}

int registryKindOfType(quint32 type)
{
    for (const KindAndType &row : kKindsAndTypes) {
        if (row.type == type)
            return row.kind;
    }
    return RegistryValueKind::DWord;
}

QString registryValueText(const QByteArray &bytes, int kind)
{
    switch (kind) {
    case RegistryValueKind::String:
    case RegistryValueKind::ExpandString: {
        if (bytes.size() < 2)
            return {};
        QString text = utf16Text(bytes);
        if (text.endsWith(QChar(u'\0')))
            text.chop(1);
        return text;
    }
    case RegistryValueKind::Binary:
        return QString::fromLatin1(bytes.toBase64());
    case RegistryValueKind::DWord:
        return bytes.size() < 4 ? QStringLiteral("0") : QString::number(qFromLittleEndian<quint32>(bytes.constData()));
    case RegistryValueKind::QWord:
        return bytes.size() < 8 ? QStringLiteral("0") : QString::number(qFromLittleEndian<quint64>(bytes.constData()));
    case RegistryValueKind::MultiString: {
        QStringList items;
        QString current;
        for (const QChar c : utf16Text(bytes)) {
            if (c != QChar(u'\0')) {
                current.append(c);
                continue;
            }
            if (current.isEmpty())
                break; // an empty string ends the list
            items.append(current);
            current.clear();
        }
        if (!current.isEmpty())
            items.append(current);
        return items.join(QLatin1Char('\n'));
    }
    default:
        return QString::fromUtf8(bytes);
    }
}

bool registryValuesEqual(const QByteArray &a, int kindA, const QByteArray &b, int kindB)
{
    if (isNumberKind(kindA) || isNumberKind(kindB))
        return comparableNumber(a) == comparableNumber(b);
    if (kindA == RegistryValueKind::Binary || kindB == RegistryValueKind::Binary)
        return a == b;
    return registryValueText(a, kindA) == registryValueText(b, kindB);
}

QByteArray storedValueBytes(const QString &text, int kind)
{
    switch (kind) {
    case RegistryValueKind::String:
    case RegistryValueKind::ExpandString:
        return RegValue::fromString(text).data;
    case RegistryValueKind::Binary:
        return QByteArray::fromBase64(text.toLatin1());
    case RegistryValueKind::DWord:
    case RegistryValueKind::QWord:
        return registryDataFromText(text, kind);
    case RegistryValueKind::MultiString:
        return RegValue::fromMultiString(text.split(QLatin1Char('\n'))).data;
    default:
        return text.toUtf8();
    }
}

long readRegistryValue(RegHive hive, const QString &subKey, const QString &valueName, RegValue *value)
{
    platform::Registry &registry = platform::registry();
    const long error = registry.openKey(hive, subKey, RegAccess::Read);
    if (error != win32::Success)
        return error;
    return registry.queryValue(hive, subKey, valueName, value);
}

void applyRegistryValue(const PlaybookAction &action)
{
    QString subKey;
    const RegHive hive = parsedPathOrThrow(action.path, &subKey);
    if (action.deleteValue) {
        deleteRegistryValue(hive, subKey, actionTargetText(action), action.valueName);
        return;
    }
    writeRegistryValue(action, hive, subKey, RegValue{registryTypeOfKind(action.valueType), action.data},
                       QStringLiteral("Unable to open or create registry key: %1 (error %2)"),
                       QStringLiteral("Failed to set registry value: %1 (error %2)"));
}

void deleteRegistryValue(RegHive hive, const QString &subKey, const QString &target, const QString &valueName)
{
    platform::Registry &registry = platform::registry();
    const long openError = registry.openKey(hive, subKey, RegAccess::SetValue);
    if (openError == win32::FileNotFound)
        return;
    if (openError == win32::Success) {
        const long error = registry.deleteValue(hive, subKey, valueName);
        if (error == win32::Success || error == win32::FileNotFound)
            return;
        throw QStringLiteral("Cannot delete registry value %1 (error %2)").arg(target, QString::number(error));
    }
    // The key may be read but not written (no elevation): nothing is wrong when the value is
    // not there anyway.
    if (registry.openKey(hive, subKey, RegAccess::QueryValue) == win32::Success
        && registry.queryValue(hive, subKey, valueName, nullptr) == win32::FileNotFound) {
        return;
    }
    throw QStringLiteral("Cannot open registry key to delete %1 (error %2)").arg(target, QString::number(openError));
}

RegValue recordedRegistryValue(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    if (snapshot.hasOriginalData)
        return RegValue{snapshot.originalType, snapshot.originalData};
    const int kind = snapshot.originalKind.isEmpty() ? action.valueType : registryValueKindFromName(snapshot.originalKind);
    return RegValue{registryTypeOfKind(kind), storedValueBytes(snapshot.originalValue, kind)};
}

bool restoreRegistryValue(const PlaybookAction &action, const PlaybookSnapshot &snapshot)
{
    QString subKey;
    const RegHive hive = parsedPathOrThrow(action.path, &subKey);
    RegValue current;
    const long readError = readRegistryValue(hive, subKey, action.valueName, &current);
    if (!snapshot.hasOriginalValue) {
        if (readError == win32::FileNotFound)
            return false;
        deleteRegistryValue(hive, subKey, actionTargetText(action), action.valueName);
        return true;
    }
    const RegValue recorded = recordedRegistryValue(action, snapshot);
    if (readError == win32::Success && current == recorded)
        return false;
    writeRegistryValue(action, hive, subKey, recorded, QStringLiteral("Cannot open registry key %1 (error %2)"),
                       QStringLiteral("Cannot restore registry value %1 (error %2)"));
    return true;
}
