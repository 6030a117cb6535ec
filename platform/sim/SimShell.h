#pragma once

#include "platform/Shell.h"

namespace platform::sim {

class SimFaults;
class SimSystemInfo;

// The shell of the simulated machine. The elevation prompt is answered as the machine's
// "machine.json" says under "session" / "elevationPrompt": "accept" (the default), "decline"
// (the user says no: 1223) or "fail" (the shell refuses: 5); a fault of facility "shell", op
// "runas" and the program's path as target answers with its own error first. An accepted
// prompt really starts the program, on this machine and marked elevated.
// The Recycle Bin is the freedesktop trash in "C/$Recycle.Bin/<SID>/Trash" (the process's
// XDG_DATA_HOME points there, SimMachine::applyProcessEnvironment); a fault of facility "shell",
// op "recycle" and the item's local path as target refuses a move with its error.
class SimShell final : public Shell
{
public:
    SimShell(const QString &root, SimSystemInfo &system, SimFaults &faults);

    long runElevated(const QString &program, const QStringList &arguments) override;
    long moveToRecycleBin(const QString &path, QString *placeInBin) override;

private:
    QString m_root;
    SimSystemInfo &m_system;
    SimFaults &m_faults;
};

} // namespace platform::sim
