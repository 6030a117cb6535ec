#pragma once

#include <QString>

// The worker of a Windows restore point, on a pool thread: asks Windows for a point (the
// creation cmdlet, then the CIM method) and checks that one exists. escapedDescription is the
// description ready for a single-quoted PowerShell string (escapePowerShellSingleQuoted).
// requireFreshPoint: the point must be made now under this description, with Windows' creation
// interval lowered meanwhile under the creation-frequency journal; otherwise any point of the
// last 24 hours will do. True when a point was verified. *fullFolder (when given) is set to the
// journal's folder when the journal could not be written for want of room: nothing was changed.
bool runHardRestorePointJob(const QString &escapedDescription, bool requireFreshPoint, QString *fullFolder = nullptr);
