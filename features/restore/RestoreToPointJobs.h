#pragma once

#include "features/restore/RestoreJobResult.h"

#include "playbook/PlaybookTweak.h"

#include <QList>

class PlaybookEngine;

// The workers of restoring to a point, on a pool thread.

// Writes the states a soft restore file recorded back, tweak by tweak (tweaks the catalogue no
// longer has are passed over): ok when no action failed, with the numbers applied and failed and
// the first failure's message. Then the records of the changes that are back in their previous
// state end (PlaybookEngine::forgetRestoredChanges, which knows the advanced steps' actions
// too), as an undo would leave them.
RestoreJobResult runSoftRestoreJob(PlaybookEngine &engine, const QString &path, const QList<PlaybookTweak> &advancedSteps);

// Asks Windows System Restore to go back to the point of this sequence number (it does so at
// the next restart): ok when Windows confirmed the request. For a point the program made
// (ownPoint), whose registry holds the restore-point creation frequency lowered to 0, the user's
// value is recorded first, for the start after the restart to put back.
RestoreJobResult runSystemRestoreJob(int sequence, bool ownPoint);

// Whether a Windows restore point of this description is one the program made: every point it
// makes is named "Pacefire …" ("Pacefire Hard Restore", "Pacefire optimization preflight"…).
bool isOwnRestorePointDescription(const QString &description);
