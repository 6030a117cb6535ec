#pragma once

#include <QString>

struct PlaybookAction;
struct PlaybookSnapshot;

// What putting a target back did.
enum class RestoreEffect {
    // The target already held the recorded state and was left alone.
    Unchanged,
    // The target was changed back (a command's revert always counts as a change).
    Changed,
    // The service or scheduled task no longer exists: there is nothing left to put back.
    TargetGone,
};

// Puts an action's target back into the state a snapshot recorded: the inverse of
// captureActionSnapshot. Reads the snapshot's previous state (its exact registry data when it has
// them) and the action's target fields; changes only the system, never the snapshot store.
// Throws a QString message on failure, and PlaybookNoRollback for a registry key the action
// deleted and a command without a revert command.
RestoreEffect restoreActionFromSnapshot(const PlaybookAction &action, const PlaybookSnapshot &snapshot);

// Whether the action's target holds the state the snapshot recorded, so that restoring it would
// change nothing: read only. A target that cannot be read does not; a command never does (its
// previous state is unknown). A service or task whose previous state could not be read does,
// as restoring it does nothing.
bool targetHoldsSnapshot(const PlaybookAction &action, const PlaybookSnapshot &snapshot);

// Deletes the keys a registry value's or key's change created on the way (the snapshot's
// createdKey and every key below it on the action's path), each only while it is empty, deepest
// first; keys that existed before the change, and a key that holds anything now, stay. Whether a
// key was deleted. Restoring from the snapshot does this itself.
bool removeCreatedKeys(const PlaybookAction &action, const PlaybookSnapshot &snapshot);

// Deletes a registry key with all its subkeys and values (RegDeleteTree); the outcome is not
// examined, so a missing key counts as deleted. Refuses a hive's root with the message of
// parseRegistryKeyPath; throws the parser's message for a path that does not parse.
void deleteRegistryKeyTree(const QString &path);
