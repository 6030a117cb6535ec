#pragma once

#include "playbook/PlaybookTweak.h"

#include <QString>
#include <QStringList>

// How one tweak document becomes a catalogue tweak, and the questions the catalogue view and the
// optimization runs ask of a tweak.

// The tweak read from one document below rootPath, or an empty record when the document cannot
// be used: unreadable, not UTF-8, empty, made for another machine (top-level "builds", "cpuArch",
// "option", "exeDir"), or without a buildable action. problems, when given, receives a line for
// each fault of the document itself (unreadable, not UTF-8, malformed or refused items); a
// document that merely does not apply to this machine has none.
PlaybookTweak loadTweakFile(const QString &filePath, const QString &rootPath, QStringList *problems = nullptr);

// The id of the document at a relative path: without ".yml", "/" and "\" as ".", lower case
// ("qol/shell/show-more-pins.yml" → "qol.shell.show-more-pins").
QString tweakIdFromPath(const QString &relativePath);
// The category the document's folders give ("qol/taskbar/…" → taskbar; misc when none fits).
int tweakCategoryFromPath(const QString &relativePath);
// High for security documents, bcdedit, UAC, and changes beyond current-user registry values;
// moderate for the debloat and scripts folders; otherwise safe.
int tweakRiskOf(const QString &relativePath, const QList<PlaybookAction> &actions);

// Whether applying the tweak calls for a Windows restore point first: anything but current-user
// registry values does.
bool tweakNeedsRestorePoint(const PlaybookTweak &tweak);
// Whether every change of the tweak can be taken back automatically: not when it deletes a
// registry key or runs a command without a revert command.
bool tweakIsReversible(const PlaybookTweak &tweak);
