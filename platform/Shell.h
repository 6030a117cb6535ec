#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// What the program asks of the Windows shell.
class Shell
{
public:
    virtual ~Shell() = default;

    // Starts a program through the elevation prompt, as ShellExecuteEx with the verb "runas"
    // does. `program` is the local path of the executable. Answers 0 once the elevated process
    // has started, win32::Cancelled (1223) when the user declined the prompt, and another Win32
    // error code when the program could not be started.
    virtual long runElevated(const QString &program, const QStringList &arguments) = 0;

    // Moves one file or folder (a local path) to the Recycle Bin of its volume. 0 with the
    // item's place inside the Recycle Bin; otherwise a Win32 error code, and the item stays
    // where it was.
    virtual long moveToRecycleBin(const QString &path, QString *placeInBin) = 0;
};

} // namespace platform
