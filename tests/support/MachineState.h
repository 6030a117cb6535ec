#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The simulated machine's state as the files that hold what tweaks change: "registry.json",
// "services.json", "tasks.json" and "power.json" (the system programs that tweaks start keep
// their state in the registry, where Windows keeps it), and how the state after an undo compares
// with the state before.
class MachineState
{
public:
    // The files of the machine in root, as they are now.
    static MachineState read(const QString &root);

    // What differs in `after` from this state, one line each; empty when undo gave everything
    // back. Every file but the registry must be the same byte for byte. The registry must hold
    // the same keys with the same values (type and bytes), with two exceptions that Windows
    // itself has: the values of a key are compared by name, not in their order (a value deleted
    // and written back comes last in its key), and a key that did not exist before is left out
    // when neither it nor any key below it holds a value (a key created to hold a value stays
    // when the value goes).
    QStringList differencesTo(const MachineState &after) const;

    // This state without a registry key and everything below it ("HKCU\Software\X"; HKCU is the
    // user with the SID given): for the changes that cannot be taken back.
    MachineState withoutRegistryKey(const QString &keyPath, const QString &userSid) const;

private:
    QHash<QString, QByteArray> m_files;
};
