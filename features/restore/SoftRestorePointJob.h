#pragma once

#include "features/restore/RestoreJobResult.h"

class PlaybookEngine;

// The name of the soft restore points made before an optimization; only these are pruned.
inline constexpr char kAutomaticSoftRestoreName[] = "Pacefire before optimization";
// How many automatic soft restore files are kept.
inline constexpr int kAutomaticSoftRestoreKept = 5;

// The worker of a soft restore point, on a pool thread: writes the engine's soft restore JSON
// for name and notes into a new file of the soft restore folder, atomically, and after an
// automatic point deletes all but the newest automatic files. ok with the file's path, or a
// message; a failure changes no earlier file.
RestoreJobResult runSoftRestorePointJob(const PlaybookEngine &engine, const QString &name, const QString &notes);

// Deletes every automatic soft restore file of the folder but the kAutomaticSoftRestoreKept
// whose names sort last (the newest stamps). Failed deletions are ignored.
void pruneAutomaticSoftRestoreFiles(const QString &folder);
