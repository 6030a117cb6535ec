#pragma once

#include <QByteArray>
#include <QString>

// The numbers of the enumerations below are stored (snapshot store, soft restore files) and
// compared: they never change.

// What an action changes: the value of `PlaybookAction::kind`.
namespace PlaybookActionKind {
enum : qint32 {
    RegistryValue = 0,
    RegistryKey = 1,
    Service = 2,
    ScheduledTask = 3,
    Command = 4,
    PowerSetting = 5,
};
} // namespace PlaybookActionKind

// The kind of a registry value's data: the value of `PlaybookAction::valueType`.
namespace RegistryValueKind {
enum : qint32 {
    String = 0, // REG_SZ
    ExpandString = 1, // REG_EXPAND_SZ
    Binary = 2, // REG_BINARY
    DWord = 3, // REG_DWORD
    QWord = 4, // REG_QWORD
    MultiString = 5, // REG_MULTI_SZ
};
} // namespace RegistryValueKind

// One typed step of a tweak. Which fields an action uses depends on its kind; the others keep
// the values of a newly made action.
struct PlaybookAction
{
    qint32 kind = PlaybookActionKind::RegistryValue;
    // RegistryValue and RegistryKey: the key, hive name first ("HKLM\SOFTWARE\…").
    QString path;
    // RegistryValue: an empty name is the key's default value.
    QString valueName;
    qint32 valueType = RegistryValueKind::DWord;
    // RegistryValue: the bytes to write, in the registry's own layout for valueType.
    QByteArray data;
    // RegistryValue: delete the value instead of setting it. RegistryKey: delete the key
    // (false: create it).
    bool deleteValue = false;
    QString serviceName;
    // The Service Control Manager's numbers: 0 boot … 4 disabled.
    qint32 serviceStartType = 4;
    // The task's full path in the task scheduler, beginning with a backslash.
    QString taskPath;
    bool taskEnable = false;
    // Command: "<document>#<item>:cmd|ps|run", the identity snapshot keys name.
    QString commandId;
    QString command;
    QString revertCommand;
    // Command: exit code 0 means the change is in place; empty when there is none.
    QString statusCommand;
    bool powerShell = false;
    // A failure of this action does not fail its tweak.
    bool ignoreErrors = false;
    QString powerSubgroup;
    QString powerSetting;
    // Compared and written as an unsigned 32-bit number.
    qint32 powerAcValue = 0;
};

// "RegistryValue", "RegistryKey", "Service", "ScheduledTask", "Command", "PowerSetting";
// "Unknown" for any other number.
QString actionKindName(int kind);
// "String", "ExpandString", "Binary", "DWord", "QWord", "MultiString"; empty for any other number.
QString registryValueKindName(int kind);
