#pragma once

#include "features/restore/RestoreJobResult.h"

class PlaybookEngine;

// The workers of restoring to a point, on a pool thread.

// Writes the states a soft restore file recorded back, tweak by tweak (tweaks the catalogue no
// longer has are passed over): ok when no action failed, with the numbers applied and failed and
// the first failure's message.
RestoreJobResult runSoftRestoreJob(const PlaybookEngine &engine, const QString &path);

// Asks Windows System Restore to go back to the point of this sequence number (it does so at
// the next restart): ok when Windows confirmed the request.
RestoreJobResult runSystemRestoreJob(int sequence);
