#pragma once

#include "features/cleaning/CleanLocation.h"
#include "features/cleaning/DeleteTree.h"

// Where each cleaning item lives on disk: the single source of every item's folders and files.
// Reads the environment, the registry (Steam's folder) and a few listings on every call; writes
// nothing; reentrant. A base folder that is empty or not absolute yields none of its locations,
// so nothing is ever looked for relative to the current folder.

// The item's locations in the catalogue's order; empty for an unknown key, for the four items
// cleaned by special actions, and for every key while LOCALAPPDATA or APPDATA is not set.
QList<CleanLocation> cleanLocationsFor(const QString &itemKey);
// The safe delete's options for one location: its rules, the cancel flag (may be null) and the
// machine's current time.
DeleteTreeOptions deleteTreeOptionsFor(const CleanLocation &location, const std::atomic<bool> *cancel);
// The environment variable's value with forward slashes; empty when it is unset, empty or not
// an absolute path.
QString envDir(const char *name);
// Steam's folder from the registry (HKCU\Software\Valve\Steam, "SteamPath") as a local path;
// empty when the value is missing or not an absolute Windows path.
QString steamInstallDir();
