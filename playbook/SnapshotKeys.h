#pragma once

#include <QString>

struct PlaybookAction;

// Snapshot keys name the target of one action: a kind word and the target's fields separated by
// "|", inserted exactly as the action holds them (power GUIDs in lower case). They index the
// snapshot store and identify a change for undo. Pure functions: no store, no system, no throw.

// "reg|<path>|<value name>|set|del", "regkey|<path>|set|del", "svc|<name>", "task|<path>",
// "cmd|<command id>", and for a power setting the plan-free "power|<subgroup>|<setting>|ac";
// empty for an unknown kind.
QString actionSnapshotKey(const PlaybookAction &action);
// The per-plan key of a power setting, "power|<plan>|<subgroup>|<setting>|ac", all lower case.
// Reads only the action's two power fields.
QString powerValueKey(const QString &plan, const PlaybookAction &action);
// The plan-free form of a per-plan power key ("power|<plan>|<subgroup>|<setting>|ac" →
// "power|<subgroup>|<setting>|ac"); any other text comes back unchanged.
QString planFreeSnapshotKey(const QString &key);
// Rebuilds the action a key names: true with *action overwritten when the key is well formed,
// false with *action untouched otherwise. Strict: the key must be exactly what the rebuilt
// action gives. The action carries only what the key names (no data, no revert command, no
// plan), so it can restore its target from a snapshot but never be applied.
bool parseSnapshotKey(const QString &key, PlaybookAction *action);
// The name of an action's target in messages and snapshots: "<path>\<value name>" for a value,
// the key's path, the service name, the task path, the command text, or
// "power <subgroup>/<setting> (AC)"; empty for an unknown kind.
QString actionTargetText(const PlaybookAction &action);
