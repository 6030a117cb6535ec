#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// One action's row in a soft restore file: the state its target had when the file was written.
struct SoftRestoreAction
{
    // The action's snapshot key (plan-free for a power setting).
    QString key;
    // "RegistryValue" … "PowerSetting", "Unknown".
    QString kind;
    QString target;
    // The recorded state as text, as a snapshot keeps it.
    QString value;
    // The value kind name of a registry value, "PowerAC" for a power setting, else empty.
    QString valueKind;
    // Whether the recorded state is present (a registry value that existed, a key that existed…).
    bool exists = false;
    // Whether applying the file may rewrite this target: false for a command and for a target
    // whose state could not be read.
    bool restorable = true;
    // A registry value that its text does not carry exactly (an empty REG_SZ, a string without
    // its NUL, an empty item of a multi-string, REG_NONE…): its registry type and bytes as they
    // were read, which applying the file writes back. None where the text reproduces the value,
    // and in files written before they were kept: those rows are applied from their text.
    bool hasData = false;
    quint32 dataType = 0;
    QByteArray data;

    // "value" is null unless the state exists and has text; "valueKind" only when not empty;
    // "valueType" (a number) and "valueData" (base64) only with data.
    QJsonObject toJson() const;
    // Absent texts read as empty, an absent or null "value" as empty, an absent "exists" as
    // false and an absent "restorable" as true. Data count only as a whole pair (a type from 0
    // to 0xFFFFFFFF and base64 bytes) of a state that exists.
    static SoftRestoreAction fromJson(const QJsonObject &object);
};
