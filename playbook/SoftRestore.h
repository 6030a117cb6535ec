#pragma once

#include "playbook/PlaybookResult.h"
#include "playbook/SoftRestoreAction.h"

#include <QList>
#include <QString>

struct PlaybookTweak;

// Soft restore files: the program's own restore points for tweak settings, plain indented JSON
// files "Restores/<yyyyMMdd-HHmmss>-<name>.json" in the engine's folder that record, for every
// catalogue tweak and action, the state its target had when the file was written
// (PlaybookEngine::softRestoreJson builds the content).

// The folder of the soft restore files, created when missing.
QString softRestoreDir();
// The path a new soft restore file of this name takes: the local time of writing, "-" and the
// name with the characters Windows does not allow in file names replaced by "_" (trimmed,
// "restore" when nothing is left, at most 48 characters); when that file exists, the name cut to
// 40 characters and a counter from 1 that makes it free.
QString softRestoreFilePath(const QString &name);
// Puts the recorded states of one tweak's actions back: every restorable row whose state differs
// from the target's state now is restored (a registry value whose bytes the row keeps, to those
// bytes exactly; any other row as its text, compared trimmed and without regard to letter case);
// commands never run. Rows are matched to the actions by key (a later row wins). Never throws:
// each failed action is one Failed outcome, and the others go on. newCount stays 0; the snapshot
// store is neither read nor changed.
PlaybookResult applySoftRestoreActions(const PlaybookTweak &tweak, const QList<SoftRestoreAction> &rows,
                                       const PlaybookProgress &progress = {});

// Whether a target's state exists, as a soft restore file and its application judge it from a
// capture: a registry key when it existed ("1"); anything else when a state was read.
bool softRestoreStateExists(int actionKind, bool hasState, const QString &stateText);
