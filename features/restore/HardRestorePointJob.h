#pragma once

#include "features/restore/RestoreJobResult.h"

#include <QString>

// The worker of a Windows restore point, on a pool thread: asks Windows for a point (the
// creation cmdlet, then the CIM method) and checks that one exists. escapedDescription is the
// description ready for a single-quoted PowerShell string (escapePowerShellSingleQuoted).
// requireFreshPoint: the point must be made now under this description, with Windows' creation
// interval lowered meanwhile under the creation-frequency journal; otherwise any point of the
// last 24 hours will do. ok when a point was verified. When the journal could not be written the
// result names its folder and why (nothing was changed); when Windows made no point while System
// Protection is on and the system drive has less room than System Restore needs, it names that
// drive.
RestoreJobResult runHardRestorePointJob(const QString &escapedDescription, bool requireFreshPoint);

// System Restore makes no point on a drive with less room than this free.
constexpr qint64 kRestorePointRoomBytes = 300LL * 1024 * 1024;
