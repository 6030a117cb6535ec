#pragma once

#include "platform/sim/SimMachine.h"

#include <QTemporaryDir>

#include <memory>

// A fresh simulated Windows machine in a temporary folder, installed as the machine of the test
// process, with the process environment (APPDATA, TEMP…) pointed at it. Gone with the object.
// The vendor's service is a local origin that refuses, unless the test's settings name another
// (see RefusingVendor.h).
class TestMachine
{
public:
    // How the machine's folder is reached: directly, or through a folder of the host that is a
    // symbolic link (as a home folder that is one).
    enum class Reach { Direct, ThroughLink };

    // parentFolder: where the machine's folder is made (a disk of the test's own); the test's
    // temporary folder when empty.
    explicit TestMachine(const platform::sim::SimMachine::Options &options = {}, Reach reach = Reach::Direct,
                         const QString &parentFolder = QString());
    ~TestMachine();

    bool isValid() const { return m_machine != nullptr; }
    QString root() const { return m_root; }
    platform::sim::SimMachine &sim() { return *m_machine; }
    std::shared_ptr<platform::sim::SimMachine> shared() { return m_machine; }

    // Makes the test process elevated or not, whatever the machine's session says.
    void setElevated(bool elevated) { m_machine->simSystem().setElevationOverride(elevated ? 1 : 0); }
    // Makes the session elevated or not: this process and the Windows programs it starts, which
    // inherit its token (PowerShell scripts that need administrator rights).
    void setSessionElevated(bool elevated);
    // Sets one value of a section of "machine.json" ("user"/"sid", "session"/"elevationPrompt"…).
    void setMachineValue(const QString &section, const QString &key, const QJsonValue &value);
    // The local path of a Windows path on this machine.
    QString local(const QString &windowsPath) const;
    // The stand-in for Windows programs, built beside the tests.
    static QString standinPath();

private:
    QTemporaryDir m_dir;
    QString m_root;
    std::shared_ptr<platform::sim::SimMachine> m_machine;
};
