#pragma once

#include <QString>

// Where the update's files live on this side of the installer.

// The private per-user folder that receives downloaded packages (the local application-data
// folder's Pacefire\Updates), created when missing and readable by its owner only; empty when
// it cannot be made or is not a plain folder (a link planted in its place).
QString updatePackageFolder();
// "Pacefire-<version>-update.zip" in folder.
QString updatePackagePath(const QString &folder, const QString &version);
// The log the installer leaves in the user's temporary folder when an installation failed.
QString updateErrorLogPath();
