#pragma once

#include "features/updates/UpdateNotice.h"

#include <QString>

// Starting the installation of a verified package: the update script through the elevation
// prompt. The caller quits the program once it has started.
struct UpdateInstallInputs
{
    QString packagePath; // local path of the verified package
    QString sha256;
    qint64 processId = 0; // this program's process
    QString programImage; // Windows path of this program's executable
    QString version; // the version the package holds
};

enum class UpdateInstallStart {
    Started, // the elevated script runs and waits for this process to end
    Declined, // the user declined the elevation prompt
    Cancelled, // the shell could not start the script
    ScriptFailed, // no script could be made for these paths
};

// Starts the script elevated. Unless it started, the package is deleted; once it has, the
// package is the script's to read and the program's to delete at its next start.
UpdateInstallStart startUpdateInstaller(const UpdateInstallInputs &inputs);

// The notification and usage-event item of an outcome.
UpdateNotice updateInstallNotice(UpdateInstallStart outcome);
