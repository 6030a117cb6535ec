#pragma once

#include "playbook/PlaybookSnapshot.h"

struct PlaybookAction;

// Reads the state an action's target has now, as the snapshot store keeps it: a registry
// value's stored text and kind (none when it does not exist), "1"/"0" for whether a key exists,
// a service's start type, "True"/"False" for a task, "<plan>|<value>" for a power setting in the
// active plan; a command has no state. capturedAt is the current UTC time. Changes nothing.
// Throws a QString for an unknown action kind ("Unknown action kind"), a power setting that
// cannot be read ("Cannot read the active power plan", "This power setting is not available on
// this PC: %1") and a process runner failure while a task is read; any other target that cannot
// be read gives a snapshot without a previous state.
PlaybookSnapshot captureActionSnapshot(const PlaybookAction &action);

// The capture kind names: "RegistryValueAction" … "PowerSettingAction"; empty for an unknown kind.
QString captureKindName(int actionKind);
