#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The state one action's target had before the engine first changed it.
struct PlaybookSnapshot
{
    // The capture kind name: "RegistryValueAction", "RegistryKeyAction", "ServiceAction",
    // "ScheduledTaskAction", "CommandAction", "PowerSettingAction".
    QString kind;
    // The action's target text, for messages.
    QString target;
    // The previous state as text (a registry value's stored text, "1"/"0" for a key, a start
    // type, "True"/"False" for a task, "<plan>|<value>" for a power setting).
    QString originalValue;
    // False when there was nothing to record (the registry value did not exist, the state could
    // not be read, a command).
    bool hasOriginalValue = false;
    // The value kind name of a registry value, "PowerAC" for a power setting, else empty.
    QString originalKind;
    // A registry value exactly as it was read: its registry type and raw bytes, which the text
    // form cannot always carry (REG_NONE, REG_DWORD_BIG_ENDIAN, a string without its NUL, empty
    // items of a multi-string, a DWORD of odd length…). Restoring writes these back when present;
    // a record made before they were kept has none and is restored from its text.
    bool hasOriginalData = false;
    quint32 originalType = 0;
    QByteArray originalData;
    // A registry value or key whose key did not exist: the outermost key on its path that did
    // not exist either (the hive's name as the action writes it, then the subkey), which the
    // change creates with every key below it. Undo deletes those of them still empty. Empty when
    // the change creates no key, and in records made before this was kept: their keys stay.
    QString createdKey;
    // The id of the tweak whose application made this record (an advanced step's
    // "advanced.<word>"), which tells the undo scopes that share a target apart. Empty in records
    // made before it was kept.
    QString recordedFor;
    // UTC.
    QDateTime capturedAt;
};
