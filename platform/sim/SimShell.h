#pragma once

#include "platform/Shell.h"
#include "platform/sim/SimStateFile.h"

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
// op "recycle" and the item's local path as target refuses a move with its error; with the
// output "deleteForGood" the shell deletes the item and answers that error, or success without
// a place in the bin when the error is 0.
// The icons executables hold live in "icons.json" (by lower-case Windows path): a file without
// one holds no icon, and the shell shows a generic 32×32 program icon for it. Ops "extractIcon"
// and "fileIcon" with the file's local path as target make those calls fail.
class SimShell final : public Shell
{
public:
    SimShell(const QString &root, SimSystemInfo &system, SimFaults &faults);

    long runElevated(const QString &program, const QStringList &arguments) override;
    long moveToRecycleBin(const QString &path, QString *placeInBin) override;
    long extractIcon(const QString &path, int edge, ShellIcon *icon) override;
    bool fileIcon(const QString &path, ShellIcon *icon) override;

    // The executable at the Windows path holds an icon of that size and colour (0xAARRGGBB);
    // a width of 0 takes the icon away.
    void setExecutableIcon(const QString &windowsPath, int width, int height, quint32 argb);
    // How often the icon calls were made, to tell a cached answer from a new extraction.
    int iconCalls();

private:
    QString m_root;
    SimSystemInfo &m_system;
    SimFaults &m_faults;
    SimStateFile m_icons;
};

} // namespace platform::sim
